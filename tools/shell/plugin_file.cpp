/*
 * Turns the path a user gives into a library file the host can load. PluginFile::Open() judges the
 * file by its leading bytes, uses a library in place, and writes the one for this platform out of
 * a package to a temporary file that the destructor removes. Load() installs the failure reporter
 * before it calls the host and takes a change in the shared count gFailures as a failed load. Two
 * paths are kept throughout, the one that is loaded and the one that messages show.
 */
#include "tools/shell/plugin_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "tools/shell/zip.h"

namespace shell {

namespace {

// Counts over the whole process and is never reset, so a caller compares the values before and
// after a step.
int gFailures = 0;

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  // Goes on after the inserted text, so a replacement that contains `from` is not replaced again
  // and the loop ends.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

bool StartsWith(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> magic) {
  // std::equal reads as many bytes from `b` as `magic` has, so a shorter file must be turned away
  // first.
  if (b.size() < magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), b.begin());
}

bool IsLibrary(const std::vector<uint8_t>& b) {
  return StartsWith(b, {0x7F, 'E', 'L', 'F'}) || StartsWith(b, {'M', 'Z'}) ||
         StartsWith(b, {0xCF, 0xFA, 0xED, 0xFE}) || StartsWith(b, {0xCE, 0xFA, 0xED, 0xFE}) ||
         StartsWith(b, {0xFE, 0xED, 0xFA, 0xCF}) || StartsWith(b, {0xCA, 0xFE, 0xBA, 0xBE});
}

bool IsZip(const std::vector<uint8_t>& b) {
  return StartsWith(b, {'P', 'K', 3, 4}) || StartsWith(b, {'P', 'K', 5, 6});
}

}  // namespace

const char* PlatformFolder() { return JQX_PLATFORM_FOLDER; }

void ReportHostFailures(const std::string& shown, const std::string& library) {
  // Captures both strings by value, because the reporter is called after this function has
  // returned.
  host::set_failure_reporter([shown, library](const std::string& message) {
    ++gFailures;
    // The host loads a copy of its own; its messages name that copy.
    static const std::regex kCopy("/tmp/jqx-plugin-[A-Za-z0-9]{6}\\.so");
    std::string text = std::regex_replace(message, kCopy, shown);
    if (library != shown) text = ReplaceAll(text, library, shown);
    std::fprintf(stderr, "jqxhost: %s\n", text.c_str());
  });
}

int HostFailures() { return gFailures; }

std::unique_ptr<PluginFile> PluginFile::Open(const std::string& path, std::string* error) {
  std::unique_ptr<PluginFile> f(new PluginFile());
  if (path.empty()) {
    f->library_ = f->shown_ = JQX_DEFAULT_PLUGIN;
    return f;
  }
  f->library_ = f->shown_ = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // temporary_ is still false here, so the destructor leaves the user's own file alone.
  if (IsLibrary(bytes)) return f;
  if (!IsZip(bytes)) {
    *error = path + " is neither a plugin library nor a .xojo_plugin package";
    return nullptr;
  }
  std::string why;
  const auto entries = zip::List(bytes, &why);
  if (!entries) {
    *error = path + ": " + why;
    return nullptr;
  }
  const std::string root = "MemoryBlockJQX/Build Resources/";
  const std::string folder = root + PlatformFolder() + "/";
  const zip::Entry* library = nullptr;
  std::vector<std::string> platforms;
  for (const zip::Entry& e : *entries) {
    if (e.name.empty() || e.name.back() == '/' || e.name.compare(0, root.size(), root) != 0) {
      continue;
    }
    // Takes only files directly in the platform's folder; one in a subfolder counts towards the
    // platforms but is not loaded. If several qualify, the last one wins.
    if (e.name.compare(0, folder.size(), folder) == 0 &&
        e.name.find('/', folder.size()) == std::string::npos) {
      library = &e;
    }
    // The part between the root and the next slash: "MemoryBlockJQX/Build Resources/Linux
    // x86-64/a.so" gives "Linux x86-64".
    const std::string platform =
        e.name.substr(root.size(), e.name.find('/', root.size()) - root.size());
    platforms.push_back(platform);
  }
  if (library == nullptr) {
    std::string has;
    for (const std::string& p : platforms) has += (has.empty() ? "" : ", ") + p;
    *error = path + " holds no library for " + PlatformFolder() +
             (has.empty() ? " (nor for any platform)" : " (it has: " + has + ")");
    return nullptr;
  }
  const auto data = zip::Extract(bytes, *library, &why);
  if (!data) {
    *error = path + ": " + why;
    return nullptr;
  }
  const std::string name = library->name.substr(folder.size());
  std::random_device random;
  char tag[20];
  // Two values of eight hex digits and the terminating zero take 17 of the 20 bytes.
  std::snprintf(tag, sizeof tag, "%08x%08x", random(), random());
  const std::filesystem::path temp =
      std::filesystem::temp_directory_path() / ("jqxhost-" + std::string(tag) + "-" + name);
  std::ofstream outf(temp, std::ios::binary);
  outf.write(reinterpret_cast<const char*>(data->data()),
             static_cast<std::streamsize>(data->size()));
  // Closing flushes what is still buffered, so a write that fails only then is seen by the check
  // below.
  outf.close();
  if (!outf) {
    *error = "cannot write " + temp.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  // shown_ keeps the package's path, so messages go on naming the file the user gave.
  f->library_ = temp.string();
  f->temporary_ = true;
  return f;
}

PluginFile::~PluginFile() {
  if (temporary_) std::remove(library_.c_str());
}

std::unique_ptr<host::Instance> PluginFile::Load(double version) const {
  ReportHostFailures(shown_, library_);
  const int before = gFailures;
  host::Options options;
  options.version = version;
  options.plugin_path = library_;
  auto h = host::Instance::load(options);
  // Any failure reported during the load discards the instance, even if the host returned one.
  if (gFailures != before) return nullptr;
  return h;
}

}  // namespace shell
