// The package reader: a .xojo_plugin whose library is deflated, as an
// archiver other than ours writes it, is opened and loaded; a damaged,
// truncated or oversized deflate stream is refused with its reason.
#include "tools/shell/zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/shell/plugin_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Deflate(const Bytes& data) {
  z_stream z{};
  // Negative window bits make zlib write a raw deflate stream, without its own header and
  // checksum, which is the form a ZIP entry holds.
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  // deflateBound gives the worst-case size for these settings, so it has to follow deflateInit2;
  // with that much room a single Z_FINISH call reaches Z_STREAM_END, and the buffer is cut to
  // total_out afterwards.
  Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Appends the low `width` bytes of v, lowest first, as ZIP stores its numbers: 0x04034b50 with
// width 4 becomes 50 4B 03 04. Width must not exceed 4, the size of v.
void Put(Bytes* b, uint32_t v, int width) {
  for (int i = 0; i < width; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A ZIP archive of deflated files (method 8), written field by field.
Bytes DeflatedZip(const std::vector<std::pair<std::string, Bytes>>& files) {
  // One pass fills both buffers: `zip` takes each local header with its data, `dir` the matching
  // central directory record, which can only be appended once all the data is in place.
  Bytes zip, dir;
  for (const auto& [name, data] : files) {
    const Bytes packed = Deflate(data);
    // The checksum covers the unpacked bytes, not the deflated ones.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size())));
    // Taken before the local header is written, since the directory record must point at that
    // header's first byte.
    const uint32_t at = static_cast<uint32_t>(zip.size());
    // These 26 bytes are identical in the local header and the directory record, so both are
    // written from here and cannot disagree.
    auto fields = [&](Bytes* b) {
      Put(b, 20, 2);  // version needed
      Put(b, 0, 2);   // flags
      Put(b, 8, 2);   // deflated
      Put(b, 0, 4);   // time and date
      Put(b, crc, 4);
      Put(b, static_cast<uint32_t>(packed.size()), 4);
      Put(b, static_cast<uint32_t>(data.size()), 4);
      Put(b, static_cast<uint32_t>(name.size()), 2);
      Put(b, 0, 2);  // extra field
    };
    Put(&zip, 0x04034b50u, 4);
    fields(&zip);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), packed.begin(), packed.end());
    Put(&dir, 0x02014b50u, 4);
    Put(&dir, 20, 2);  // made by
    fields(&dir);
    Put(&dir, 0, 2);  // comment
    Put(&dir, 0, 2);  // disk
    Put(&dir, 0, 2);  // internal attributes
    Put(&dir, 0, 4);  // external attributes
    Put(&dir, at, 4);
    dir.insert(dir.end(), name.begin(), name.end());
  }
  // Must be read before `dir` is appended, while the size of `zip` is still the directory's
  // offset.
  const uint32_t dir_at = static_cast<uint32_t>(zip.size());
  zip.insert(zip.end(), dir.begin(), dir.end());
  Put(&zip, 0x06054b50u, 4);
  Put(&zip, 0, 4);  // disks
  // The end record holds the entry count twice: for this disk and for the whole archive.
  Put(&zip, static_cast<uint32_t>(files.size()), 2);
  Put(&zip, static_cast<uint32_t>(files.size()), 2);
  Put(&zip, static_cast<uint32_t>(dir.size()), 4);
  Put(&zip, dir_at, 4);
  Put(&zip, 0, 2);  // comment
  return zip;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, not an error; the size check in the
  // caller catches that.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(Zip, LoadsAPackageWhoseLibraryIsDeflated) {
  std::string error;
  const auto built = shell::PluginFile::Open("", &error);
  ASSERT_NE(built, nullptr) << error;
  const Bytes library = ReadFile(built->library());
  ASSERT_GT(library.size(), 1000u);
  const std::string name = std::filesystem::path(built->library()).filename().string();
  const std::string entry =
      std::string("MemoryBlockJQX/Build Resources/") + shell::PlatformFolder() + "/" + name;
  // The library goes second, so its local header lies at a nonzero offset and the reader has to
  // follow the directory to find it.
  const Bytes archive =
      DeflatedZip({{"MemoryBlockJQX/readme.txt", Bytes(5000, 'x')}, {entry, library}});

  const auto entries = zip::List(archive, &error);
  ASSERT_TRUE(entries) << error;
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[1].method, 8);
  EXPECT_LT((*entries)[1].compressed_size, library.size());
  const auto out = zip::Extract(archive, (*entries)[1], &error);
  ASSERT_TRUE(out) << error;
  EXPECT_TRUE(*out == library);

  // A name of its own: copies of the suite may run at the same time.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto path = std::filesystem::temp_directory_path() /
                    ("jqx_deflated_" + std::to_string(stamp) + ".xojo_plugin");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Open reads it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(archive.data()),
             static_cast<std::streamsize>(archive.size()));
  const auto package = shell::PluginFile::Open(path.string(), &error);
  ASSERT_NE(package, nullptr) << error;
  EXPECT_EQ(package->shown(), path.string());
  const auto h = package->Load(2019.1);
  ASSERT_NE(h, nullptr);
  std::filesystem::remove(path);
}

TEST(Zip, RefusesBrokenDeflateStreams) {
  Bytes text;
  // The six-letter pattern moves up one letter every 500 bytes, from "abcabd" to "fghfgi", so the
  // text packs well without being uniform.
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<uint8_t>("abcabd"[i % 6] + i / 500));
  const Bytes packed = Deflate(text);
  std::string error;
  // The intact stream with its exact size must pass first, so that each refusal below comes from
  // the one thing its case changes.
  const auto whole = zip::Inflate(packed, text.size(), &error);
  ASSERT_TRUE(whole) << error;
  EXPECT_TRUE(*whole == text);

  struct Case {
    const char* what;
    Bytes stream;
    size_t limit;
    const char* error;
  };
  Bytes damaged = packed;
  damaged[0] = 0xFF;  // block type 3, which deflate has not
  // The limit is the announced size: 2999 is one byte short of the text, while 2000 times the
  // packed size exceeds deflate's maximum ratio of about 1032 to 1.
  const Case cases[] = {
      {"cut short", Bytes(packed.begin(), packed.begin() + packed.size() / 2), text.size(),
       "deflate stream ends early"},
      {"damaged", damaged, text.size(), "damaged deflate stream"},
      {"more than announced", packed, text.size() - 1, "inflated data larger than announced"},
      {"announced beyond what the stream can hold", packed, packed.size() * 2000,
       "inflated size announced larger than its stream can hold"},
      {"empty", Bytes{}, 10, "deflate stream ends early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that a message left by the previous case cannot satisfy the comparison.
    error.clear();
    EXPECT_FALSE(zip::Inflate(c.stream, c.limit, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
