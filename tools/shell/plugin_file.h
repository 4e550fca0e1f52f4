// The plugin a command loads: a library file as it is, or the library for
// this platform out of a .xojo_plugin package (a ZIP archive holding
// MemoryBlockJQX/Build Resources/<platform>/<library>). Messages about it
// name the file the user gave, never a temporary copy.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace shell {

// The package folder of the platform this program was built for, e.g.
// "Linux x86-64".
const char* PlatformFolder();

class PluginFile {
 public:
  // Opens `path` (empty: the library this build made). Nullptr and the
  // reason in *error when it is neither a library nor a package holding one
  // for this platform.
  static std::unique_ptr<PluginFile> Open(const std::string& path, std::string* error);
  ~PluginFile();
  PluginFile(const PluginFile&) = delete;
  PluginFile& operator=(const PluginFile&) = delete;

  const std::string& library() const { return library_; }  // what the host loads
  const std::string& shown() const { return shown_; }      // how messages name it

  // Loads it into a fresh host. Every failure the host reports is written
  // to stderr as "jqxhost: ..." with temporary paths replaced by shown();
  // nullptr when the load failed.
  std::unique_ptr<host::Instance> Load(double version) const;

 private:
  PluginFile() = default;
  std::string library_;
  std::string shown_;
  bool temporary_ = false;
};

// Reports host failures on stderr from now on, naming `shown` where the host
// names a temporary copy; returns how many have been reported so far.
void ReportHostFailures(const std::string& shown, const std::string& library);
int HostFailures();

}  // namespace shell
