// jqxpack: writes a .xojo_plugin package, a ZIP archive of the same bytes
// whenever its inputs hold the same bytes:
//   jqxpack OUT.zip PREFIX DIR...
// Every file below each DIR goes in as PREFIX/<its path below DIR>, with an
// entry for each folder above it. Entries are stored (not compressed), in
// byte order of their names, all dated 1980-01-01 00:00 with fixed
// permissions; nothing of the build machine (times, owners, modes, the order
// a folder lists in) reaches the archive. Two DIRs giving the same path is
// an error.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../shell/crc32.h"

namespace fs = std::filesystem;

namespace {

class Out {
 public:
  void u16(uint32_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

struct Item {
  fs::path source;  // empty for a folder
  std::vector<uint8_t> data;
  uint32_t crc = 0;
  uint32_t offset = 0;
};

constexpr uint32_t kDosTime = 0;                           // 00:00:00
constexpr uint32_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
constexpr uint32_t kFolderMode = 040755, kFileMode = 0100644;

void Header(Out& out, const std::string& name, const Item& it, bool central) {
  const bool folder = it.source.empty();
  out.u32(central ? 0x02014b50 : 0x04034b50);
  if (central) out.u16((3u << 8) | 20u);  // made by: Unix, ZIP 2.0
  out.u16(folder ? 20 : 10);              // needed to extract
  out.u16(0);                             // flags
  out.u16(0);                             // stored
  out.u16(kDosTime);
  out.u16(kDosDate);
  out.u32(it.crc);
  out.u32(static_cast<uint32_t>(it.data.size()));
  out.u32(static_cast<uint32_t>(it.data.size()));
  out.u16(static_cast<uint32_t>(name.size()));
  out.u16(0);  // extra field
  if (central) {
    out.u16(0);  // comment
    out.u16(0);  // disk
    out.u16(0);  // internal attributes
    out.u32(((folder ? kFolderMode : kFileMode) << 16) | (folder ? 0x10u : 0u));
    out.u32(it.offset);
  }
  out.raw(name.data(), name.size());
}

bool Fail(const std::string& what) {
  std::cerr << "jqxpack: " << what << "\n";
  return false;
}

bool Collect(const std::string& prefix, const fs::path& dir, std::map<std::string, Item>* items) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Fail(dir.string() + " is not a folder");
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  if (ec) return Fail("cannot list " + dir.string() + ": " + ec.message());
  for (const fs::path& f : files) {
    const std::string name = prefix + "/" + f.lexically_relative(dir).generic_string();
    if (items->count(name) != 0) return Fail("two files for " + name);
    Item it;
    it.source = f;
    std::ifstream in(f, std::ios::binary);
    it.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return Fail("cannot read " + f.string());
    if (it.data.size() >= 0xFFFFFFFFu) return Fail(f.string() + " is too large");
    it.crc = zip::Crc32(it.data.data(), it.data.size());
    (*items)[name] = std::move(it);
    // Every folder above it.
    for (size_t at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1)) {
      (*items)[name.substr(0, at + 1)];
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: jqxpack OUT.zip PREFIX DIR...\n";
    return 2;
  }
  std::string prefix = argv[2];
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  std::map<std::string, Item> items;  // std::map: sorted by name
  for (int i = 3; i < argc; ++i) {
    if (!Collect(prefix, argv[i], &items)) return 1;
  }
  if (items.size() > 0xFFFF) return Fail("too many entries"), 1;
  Out out;
  for (auto& [name, it] : items) {
    it.offset = static_cast<uint32_t>(out.size());
    Header(out, name, it, false);
    if (!it.data.empty()) out.raw(it.data.data(), it.data.size());
  }
  const size_t directory = out.size();
  for (const auto& [name, it] : items) Header(out, name, it, true);
  const size_t end = out.size();
  out.u32(0x06054b50);
  out.u16(0);
  out.u16(0);
  out.u16(static_cast<uint32_t>(items.size()));
  out.u16(static_cast<uint32_t>(items.size()));
  out.u32(static_cast<uint32_t>(end - directory));
  out.u32(static_cast<uint32_t>(directory));
  out.u16(0);
  if (out.size() >= 0xFFFFFFFFu) return Fail("the archive would be too large"), 1;

  const std::string path = argv[1];
  const std::string temp = path + ".part";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.bytes().data()),
            static_cast<std::streamsize>(out.size()));
    if (!f) return Fail("cannot write " + temp + ": " + std::strerror(errno)), 1;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) return Fail("cannot write " + path + ": " + ec.message()), 1;
  return 0;
}
