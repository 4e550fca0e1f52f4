// jqxhost: loads the plugin into the emulated host and shows what it registered.
//   jqxhost list [--host-version V] [PLUGIN]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: jqxhost list [--host-version V] [PLUGIN]\n");
  return 2;
}

// Returns 2 for an unreadable version, 1 when the host reported a failure or a declaration error,
// and 0 otherwise.
int List(const std::string& version_text, const std::string& plugin) {
  char* end = nullptr;
  const double version = std::strtod(version_text.c_str(), &end);
  // The whole text must be a number: "2019.1x" stops at the x, and an empty text leaves end at its
  // start.
  if (end == version_text.c_str() || *end != '\0') {
    std::fprintf(stderr, "jqxhost: not a host version: %s\n", version_text.c_str());
    return 2;
  }
  int failures = 0;
  // Installed before the load, so failures during loading also count towards the exit status.
  host::set_failure_reporter([&failures](const std::string& message) {
    ++failures;
    std::fprintf(stderr, "jqxhost: %s\n", message.c_str());
  });
  host::Options options;
  options.version = version;
  options.plugin_path = plugin;
  auto h = host::Instance::load(options);
  std::printf("host %s control %d form %s\n", version_text.c_str(), h->control_version(),
              h->form().c_str());
  for (const host::Registration& r : h->registrations()) {
    std::string text = r.text;
    if ((r.kind == "method" || r.kind == "global") && r.setter != nullptr) text += " (setter)";
    // Four tab-separated fields per registration: kind, owner, flags in hex, and the declaration
    // text.
    std::printf("%s\t%s\t0x%x\t%s\n", r.kind.c_str(), r.owner.c_str(), r.flags, text.c_str());
  }
  for (const std::string& e : h->registration_errors()) {
    std::fprintf(stderr, "jqxhost: declaration error: %s\n", e.c_str());
  }
  // Sends the listing out while h still exists; it is destroyed when this function returns.
  std::fflush(stdout);
  return failures == 0 && h->registration_errors().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) != "list") return Usage();
  std::string version = "2019.1";
  std::string plugin;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--host-version") {
      // The value is the next argument, so the index moves past it here and the loop does not take
      // it for a plugin path.
      if (++i >= argc) return Usage();
      version = argv[i];
    } else if (a.rfind("--host-version=", 0) == 0) {
      // 15 is the length of "--host-version=", so "--host-version=3000.0" yields "3000.0". An
      // empty value gets through here and is rejected by List.
      version = a.substr(15);
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else if (plugin.empty()) {
      plugin = a;
    } else {
      // A second path is a usage error, as only one plugin can be listed per run.
      return Usage();
    }
  }
  return List(version, plugin);
}
