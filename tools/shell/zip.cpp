/*
 * Reads ZIP archives held in memory. List finds the end record, walks the central directory from
 * there and returns its entries; Extract takes one of those entries with the same archive bytes,
 * finds the data through the local header, copies or inflates it, and checks its size and CRC-32.
 * Inflate does the decompression and also works alone on a raw deflate stream. Offsets and lengths
 * come from the archive itself, so they are compared with its size before the bytes they lead to
 * are read.
 */
#include "tools/shell/zip.h"

#include <zlib.h>

#include <algorithm>

namespace zip {

namespace {

// Reads up to four bytes, lowest first, by starting at the highest: 50 4B 03 04 gives 0x04034b50.
// It checks no bounds; the caller must know that at + width lies within b.
uint32_t Le(std::span<const uint8_t> b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
  return v;
}

bool Fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

// A stream that ends below the limit succeeds with fewer bytes, so a caller who expects an exact
// size compares it afterwards.
std::optional<std::vector<uint8_t>> Inflate(std::span<const uint8_t> stream, size_t limit,
                                            std::string* error) {
  // Deflate expands at most about 1032 to 1: an announced size beyond that is
  // refused before any memory is taken for it.
  if (limit / 1032 > stream.size() + 1) {
    // For example, 1,000,000 bytes announced for a stream of 100: 968 is more than 101.
    Fail(error, "inflated size announced larger than its stream can hold");
    return std::nullopt;
  }
  z_stream z{};
  // Negative window bits: a raw deflate stream, as ZIP stores it.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    Fail(error, "zlib could not start inflating");
    return std::nullopt;
  }
  // One byte more than announced, so that a stream holding more is told from
  // one holding exactly the limit.
  std::vector<uint8_t> out(limit + 1);
  size_t in_at = 0;
  size_t out_at = 0;
  // zlib counts in uInt: hand it pieces it can count. It answers Z_BUF_ERROR
  // once it can make no progress (input used up, or output full).
  constexpr size_t kPiece = size_t{1} << 30;
  int status = Z_OK;
  // Z_OK means some progress was made, so the loop cannot spin in place. Each pass points zlib at
  // what is left and adds what it used, the piece given less the piece remaining.
  while (status == Z_OK) {
    const size_t in_left = stream.size() - in_at;
    const size_t out_left = out.size() - out_at;
    z.next_in = const_cast<Bytef*>(stream.data() + in_at);
    z.avail_in = static_cast<uInt>(std::min(in_left, kPiece));
    z.next_out = out.data() + out_at;
    z.avail_out = static_cast<uInt>(std::min(out_left, kPiece));
    const uInt in_given = z.avail_in;
    const uInt out_given = z.avail_out;
    status = inflate(&z, Z_NO_FLUSH);
    in_at += in_given - z.avail_in;
    out_at += out_given - z.avail_out;
  }
  // Comes before the checks so that each return below has already freed zlib's state.
  inflateEnd(&z);
  // Tested before the status: a full buffer also ends in Z_BUF_ERROR, which would otherwise be
  // reported as a stream that ends early.
  if (out_at > limit) {
    Fail(error, "inflated data larger than announced");
    return std::nullopt;
  }
  if (status != Z_STREAM_END) {
    Fail(error, status == Z_DATA_ERROR ? "damaged deflate stream" : "deflate stream ends early");
    return std::nullopt;
  }
  out.resize(out_at);
  return out;
}

std::optional<std::vector<Entry>> List(std::span<const uint8_t> archive, std::string* error) {
  constexpr size_t kEndSize = 22;
  if (archive.size() < kEndSize) {
    Fail(error, "too short for a ZIP archive");
    return std::nullopt;
  }
  // The end record sits at the very end, after a comment of up to 64 KiB.
  size_t end = archive.size() - kEndSize;
  // The longest comment is 65535 bytes, so an archive of 100000 bytes is searched from 99978 down
  // to 34443 at most.
  const size_t lowest = archive.size() > kEndSize + 0xFFFF ? archive.size() - kEndSize - 0xFFFF : 0;
  while (Le(archive, end, 4) != 0x06054b50u) {
    // Tested before the decrement, which would wrap below offset 0.
    if (end == lowest) {
      Fail(error, "no end of central directory: not a ZIP archive");
      return std::nullopt;
    }
    --end;
  }
  const uint32_t count = Le(archive, end + 10, 2);
  const uint32_t dir_size = Le(archive, end + 12, 4);
  const uint32_t dir_at = Le(archive, end + 16, 4);
  // The sum is taken in 64 bits because two 32-bit fields could wrap and seem to fit.
  if (static_cast<uint64_t>(dir_at) + dir_size > end) {
    Fail(error, "central directory outside the archive");
    return std::nullopt;
  }
  std::vector<Entry> entries;
  size_t at = dir_at;
  for (uint32_t i = 0; i < count; ++i) {
    // 46 is the fixed part of a directory record. This check also catches an extra field or
    // comment that carried the previous step too far.
    if (at + 46 > end || Le(archive, at, 4) != 0x02014b50u) {
      Fail(error, "damaged central directory");
      return std::nullopt;
    }
    Entry e;
    const uint32_t flags = Le(archive, at + 8, 2);
    e.method = static_cast<uint16_t>(Le(archive, at + 10, 2));
    e.crc = Le(archive, at + 16, 4);
    e.compressed_size = Le(archive, at + 20, 4);
    e.size = Le(archive, at + 24, 4);
    const uint32_t name_len = Le(archive, at + 28, 2);
    const uint32_t extra_len = Le(archive, at + 30, 2);
    const uint32_t comment_len = Le(archive, at + 32, 2);
    e.local_header = Le(archive, at + 42, 4);
    if (at + 46 + name_len > end) {
      Fail(error, "damaged central directory");
      return std::nullopt;
    }
    e.name.assign(reinterpret_cast<const char*>(archive.data() + at + 46), name_len);
    if ((flags & 1) != 0) {
      Fail(error, "encrypted entry " + e.name);
      return std::nullopt;
    }
    // All ones in a size field means that the real size is in a ZIP64 extra field, which is not
    // read here.
    if (e.compressed_size == 0xFFFFFFFFu || e.size == 0xFFFFFFFFu) {
      Fail(error, "ZIP64 entry " + e.name);
      return std::nullopt;
    }
    entries.push_back(std::move(e));
    at += 46 + name_len + extra_len + comment_len;
  }
  return entries;
}

std::optional<std::vector<uint8_t>> Extract(std::span<const uint8_t> archive, const Entry& entry,
                                            std::string* error) {
  const size_t at = entry.local_header;
  if (at + 30 > archive.size() || Le(archive, at, 4) != 0x04034b50u) {
    Fail(error, "damaged local header of " + entry.name);
    return std::nullopt;
  }
  // The name and extra lengths are read again because the local extra field may differ in length
  // from the central one. The data size comes from the directory, since a local header may leave
  // it zero.
  const size_t data = at + 30 + Le(archive, at + 26, 2) + Le(archive, at + 28, 2);
  if (data + entry.compressed_size > archive.size()) {
    Fail(error, entry.name + " runs past the end of the archive");
    return std::nullopt;
  }
  const auto stored = archive.subspan(data, entry.compressed_size);
  std::optional<std::vector<uint8_t>> bytes;
  if (entry.method == 0) {
    bytes.emplace(stored.begin(), stored.end());
  } else if (entry.method == 8) {
    std::string why;
    bytes = Inflate(stored, entry.size, &why);
    if (!bytes) {
      Fail(error, entry.name + ": " + why);
      return std::nullopt;
    }
  } else {
    Fail(error, entry.name + " is compressed with method " + std::to_string(entry.method));
    return std::nullopt;
  }
  // Catches a stored entry whose two sizes differ and a deflate stream that ended below its
  // announced size.
  if (bytes->size() != entry.size) {
    Fail(error, entry.name + " holds " + std::to_string(bytes->size()) + " bytes, not " +
                    std::to_string(entry.size));
    return std::nullopt;
  }
  // The CRC covers the uncompressed bytes, so it can be checked only now.
  if (Crc32(bytes->data(), bytes->size()) != entry.crc) {
    Fail(error, entry.name + " fails its CRC-32 check");
    return std::nullopt;
  }
  return bytes;
}

}  // namespace zip
