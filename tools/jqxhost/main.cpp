// jqxhost: the plugin in the emulated host from the command line.
//   jqxhost list [--host-version V] [--summary] [PLUGIN]
//   jqxhost run [--host-version V] [PLUGIN] [FILE|-]
//   jqxhost run [--host-version V] [PLUGIN] -e STATEMENT [-e STATEMENT ...]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "host/host.h"
#include "simd/level.h"
#include "tools/shell/plugin_file.h"
#include "tools/shell/project.h"
#include "tools/shell/shell.h"

namespace {

// Goes to standard error through Usage() and to standard output for --help. The argument loop in
// main has to accept the same forms.
constexpr const char* kUsage =
    "usage: jqxhost list [--host-version V] [--summary] [PLUGIN]\n"
    "       jqxhost run [--host-version V] [PLUGIN] [FILE|-]\n"
    "       jqxhost run [--host-version V] [PLUGIN] -e STATEMENT [-e STATEMENT ...]\n"
    "       jqxhost --help | --version\n";

// Follows kUsage only when help is the command itself; "jqxhost list --help" prints the usage text
// alone.
constexpr const char* kHelp =
    "Loads the MemoryBlockJQX plugin into the emulated Xojo host.\n"
    "\n"
    "  list   prints what the plugin registered: a line 'host V control N form F',\n"
    "         then KIND<TAB>OWNER<TAB>FLAGS<TAB>TEXT for each registration;\n"
    "         --summary adds a line counting them and one naming the vector\n"
    "         level the kernels use (and what JQX_CPU_LEVEL did to it).\n"
    "  run    runs Xojo code against the plugin: a script FILE, standard input\n"
    "         (- or no FILE; on a terminal line by line with a prompt), or each\n"
    "         -e STATEMENT as one line. The Xojo a console application's Run\n"
    "         event holds: Var, If, For, While, Do, Select Case, Try, Sub and\n"
    "         Function, Print(String), Str, EncodeHex, ..., every method, global\n"
    "         and property of the plugin; Show expr writes a value in the shell's\n"
    "         display form. A script that does not check is refused whole with\n"
    "         'line N: ...' on standard error and exit status 2; an exception no\n"
    "         Try catches ends the run with 'ClassName: message', status 1. FILE\n"
    "         may be a .xojo_project (or its folder): its modules' methods are\n"
    "         defined and App.Run runs with the arguments (FILE, --quick); the\n"
    "         exit status is what Run returns.\n"
    "\n"
    "  PLUGIN        the plugin library or a .xojo_plugin package (default: the\n"
    "                library this build made)\n"
    "  --host-version V\n"
    "                the host's version, a number of 0 or more (default 2019.1):\n"
    "                2013.0 up to below 3000.0 get the module form, others the\n"
    "                class-extension form\n"
    "\n"
    "Exit status: 0 done; 1 the plugin did not load, the host reported a fault, or\n"
    "an exception ended the script; 2 a usage or script error, or a FILE that is a\n"
    "directory, unreadable or binary.\n";

// The vector level the plugin's kernels use here, by the plugin's own rule
// (the processor, lowered by JQX_CPU_LEVEL), and what JQX_CPU_LEVEL did:
// "level: avx2", "level: sse2 (JQX_CPU_LEVEL lowered it from avx2)",
// "level: avx2 (JQX_CPU_LEVEL=fast is not a level: ignored)".
std::string LevelLine() {
  using namespace jqx::simd;
  // The two levels are compared first below, so the variable is said to have lowered the level
  // only when the result really differs. The later branches explain why a value had no effect.
  const Level chosen = Chosen(), detected = Detected();
  std::string line = std::string("level: ") + LevelName(chosen);
  const char* env = std::getenv("JQX_CPU_LEVEL");
  if (env == nullptr) return line;
  const std::string value = env;
  const int named = LevelNamed(env);
  bool here = false;
  // A name can be a known level and still belong to another architecture, so membership is checked
  // apart from the negative result that marks an unknown name.
  for (Level l : ArchitectureLevels()) here = here || l == named;
  if (chosen != detected) {
    line += std::string(" (JQX_CPU_LEVEL lowered it from ") + LevelName(detected) + ")";
  } else if (named < 0) {
    line += " (JQX_CPU_LEVEL=" + value + " is not a level: ignored)";
  } else if (!here) {
    line += " (JQX_CPU_LEVEL=" + value + " is not a level of this architecture: ignored)";
  } else if (named > detected) {
    // A value that names the detected level itself matches none of these branches, and the line
    // stays without a note.
    line += " (JQX_CPU_LEVEL=" + value + " is above what this processor runs: ignored)";
  }
  return line;
}

// Returns the status for a usage error, so callers can write "return Usage()".
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Accepts the text only if strtod consumes all of it: "2019.1" passes, "2019.1x" stops at the x
// and is refused. The empty test is needed because strtod then leaves end at the start, which is
// also the end of the text. "inf", "nan" and overflowing values such as "1e999" fail the finite
// test. *version is written only on success.
bool ParseVersion(const std::string& text, double* version) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || v < 0) {
    std::fprintf(stderr,
                 "jqxhost: the host version must be a finite number of 0 or more, not '%s'\n",
                 text.c_str());
    return false;
  }
  *version = v;
  return true;
}

// Puts the count before the word: 1 and "class" give "1 class", 2 and "property" give "2
// properties". Kinds without a special form just take an s.
std::string Plural(const std::string& kind, int n) {
  std::string word = kind;
  if (n != 1) word = kind == "property" ? "properties" : kind == "class" ? "classes" : kind + "s";
  return std::to_string(n) + " " + word;
}

// Decides by suffix first, which needs no file on disk and is case-sensitive. Otherwise it looks
// at the first two bytes: 0x7F 'E' begins an ELF library, "PK" a ZIP archive.
bool LooksLikePlugin(const std::string& path) {
  for (const char* suffix : {".so", ".dylib", ".dll", ".xojo_plugin"}) {
    const std::string s = suffix;
    if (path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0) {
      return true;
    }
  }
  std::ifstream in(path, std::ios::binary);
  // Zeroed so that a missing or very short file leaves bytes that match neither signature, and the
  // answer is false.
  char magic[4] = {};
  in.read(magic, 4);
  return (magic[0] == 0x7F && magic[1] == 'E') || (magic[0] == 'P' && magic[1] == 'K');
}

// Declaration errors do not stop the listing: they go to standard error after the registrations
// and turn the exit status into 1.
int List(double version, const std::string& version_text, bool summary, const std::string& plugin) {
  std::string error;
  auto file = shell::PluginFile::Open(plugin, &error);
  if (!file) {
    std::fprintf(stderr, "jqxhost: %s\n", error.c_str());
    return 1;
  }
  auto h = file->Load(version);
  if (!h) return 1;
  std::printf("host %s control %d form %s\n", version_text.c_str(), h->control_version(),
              h->form().c_str());
  std::map<std::string, int> counts;
  for (const host::Registration& r : h->registrations()) {
    std::string text = r.text;
    // Only methods and globals get the note; a property with a setter is printed without it.
    if ((r.kind == "method" || r.kind == "global") && r.setter != nullptr) text += " (setter)";
    std::printf("%s\t%s\t0x%x\t%s\n", r.kind.c_str(), r.owner.c_str(), r.flags, text.c_str());
    ++counts[r.kind];
  }
  for (const std::string& e : h->registration_errors()) {
    std::fprintf(stderr, "jqxhost: declaration error: %s\n", e.c_str());
  }
  if (summary) {
    std::string line;
    // This array fixes the order of the kinds, which the map would give alphabetically. A kind not
    // named here is still listed above but is left out of the summary. One class and 12 methods
    // give "1 class, 12 methods".
    for (const char* kind :
         {"class-extension", "module", "class", "method", "property", "global"}) {
      if (counts[kind] == 0) continue;
      line += (line.empty() ? "" : ", ") + Plural(kind, counts[kind]);
    }
    const bool package = file->library() != file->shown();
    std::printf("summary: %s; %s form at host %s; %s %s\n", line.c_str(), h->form().c_str(),
                version_text.c_str(), package ? "package" : "library", file->shown().c_str());
    std::printf("%s\n", LevelLine().c_str());
  }
  std::fflush(stdout);
  // Uses the total failure count, so faults raised while loading count too; Run compares against a
  // count taken after loading.
  return shell::HostFailures() == 0 && h->registration_errors().empty() ? 0 : 1;
}

// The text of a script file, or a message why it is not one: a directory, a
// file that cannot be read, or bytes that are not text (a NUL among them).
bool ReadScript(const std::string& path, std::string* script, std::string* why) {
  // With an error code a missing path yields false instead of throwing, and the failed open below
  // reports it.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *why = path + " is a directory, not a script";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  // An empty file sets the fail bit on text, which is not consulted, so it reads as an empty
  // script and succeeds.
  text << in.rdbuf();
  if (in.bad()) {
    *why = "cannot read " + path;
    return false;
  }
  *script = text.str();
  if (script->find('\0') != std::string::npos) {
    *why = path + " is a binary file, not a script";
    return false;
  }
  return true;
}

bool StdinIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdin)) != 0;
#else
  return isatty(STDIN_FILENO) != 0;
#endif
}

// Takes the script from the statements if there are any, then from standard input, a project or a
// plain file. The script is obtained before the plugin is opened, so an unreadable one ends with
// status 2 without loading anything.
int Run(double version, const std::string& plugin, const std::string& script_path,
        const std::vector<std::string>& statements) {
  std::string script;
  // An empty path and "-" mean the same, and any -e statement keeps standard input from being read
  // as the script.
  const bool from_input = statements.empty() && (script_path.empty() || script_path == "-");
  const std::string project = from_input ? "" : shell::ProjectFile(script_path);
  const bool terminal = from_input && StdinIsTerminal();
  if (!statements.empty()) {
    for (const std::string& s : statements) script += s + "\n";
  } else if (from_input) {
    // On a terminal nothing is read here, since reading to the end would block before the prompt;
    // Interact takes the lines from std::cin later.
    if (!terminal) {
      std::ostringstream in;
      in << std::cin.rdbuf();
      script = in.str();
      if (script.find('\0') != std::string::npos) {
        std::fprintf(stderr, "jqxhost: standard input is binary, not a script\n");
        return 2;
      }
    }
  } else if (!project.empty()) {
    std::string why;
    // The project always runs with its own path and --quick as arguments.
    auto s = shell::ProjectScript(project, {project, "--quick"}, &why);
    if (!s) {
      std::fprintf(stderr, "jqxhost: %s\n", why.c_str());
      return 2;
    }
    script = std::move(*s);
  } else {
    std::string why;
    if (!ReadScript(script_path, &script, &why)) {
      std::fprintf(stderr, "jqxhost: %s\n", why.c_str());
      return 2;
    }
  }
  std::string error;
  auto file = shell::PluginFile::Open(plugin, &error);
  if (!file) {
    std::fprintf(stderr, "jqxhost: %s\n", error.c_str());
    return 1;
  }
  auto h = file->Load(version);
  if (!h) return 1;
  // Taken after loading, so that only failures during the script change its status.
  const int before = shell::HostFailures();
  // An interactive session returns the status of Interact directly and skips the failure check
  // below.
  if (terminal) return shell::Interact(*h, std::cin, std::cout, std::cerr, "jqx> ");
  // Used only for a project, where values above 125 are capped: 300 becomes exit status 125.
  int64_t returned = 0;
  const int status = shell::Run(*h, script, std::cout, std::cerr, {}, &returned);
  std::cout.flush();
  // A failing script keeps its own status, even if the host counted failures as well.
  if (status != 0) return status;
  if (shell::HostFailures() != before) return 1;
  // A project's exit status is what App.Run returned.
  return project.empty() ? 0 : static_cast<int>(std::min<int64_t>(returned, 125));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    std::fputs("\n", stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("MemoryBlockJQX %s\n%s\n", JQX_VERSION, LevelLine().c_str());
    return 0;
  }
  // Checked before the options, so the loop below has only list and run to tell apart.
  if (command != "list" && command != "run") return Usage();
  // Kept as text beside the parsed number because List prints the version as it was typed.
  std::string version_text = "2019.1";
  bool summary = false;
  std::vector<std::string> positional, statements;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--host-version") {
      // The next argument is taken as the value whatever it looks like, even if it starts with a
      // dash.
      if (++i >= argc) return Usage();
      version_text = argv[i];
    } else if (a.rfind("--host-version=", 0) == 0) {
      // 15 is the length of "--host-version=". Nothing after the sign gives an empty text, which
      // ParseVersion refuses.
      version_text = a.substr(15);
    } else if (a == "--summary" && command == "list") {
      // With run, --summary falls through to the unknown-option branch, as -e does with list.
      summary = true;
    } else if (a == "-e" && command == "run") {
      if (++i >= argc) return Usage();
      statements.push_back(argv[i]);
    } else if (a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" does not get here because of the size test; it is kept as a positional argument
      // meaning standard input.
      std::fprintf(stderr, "jqxhost: unknown option %s\n", a.c_str());
      return Usage();
    } else {
      positional.push_back(a);
    }
  }
  double version = 0;
  // Parsed after the loop, so of several --host-version options only the last one counts and is
  // checked.
  if (!ParseVersion(version_text, &version)) return 2;
  if (command == "list") {
    if (positional.size() > 1) return Usage();
    return List(version, version_text, summary, positional.empty() ? "" : positional[0]);
  }
  // A single positional without -e is ambiguous: "-" is the script, a path that LooksLikePlugin
  // accepts is the plugin, and anything else is the script. Whatever stays empty selects the
  // default, which for the script is standard input.
  std::string plugin, script;
  if (!statements.empty()) {
    if (positional.size() > 1) return Usage();
    // With -e the script is already given, so a positional can only be the plugin.
    if (!positional.empty()) plugin = positional[0];
  } else if (positional.size() == 2) {
    // Two positionals are taken by order alone, without looking at the files.
    plugin = positional[0];
    script = positional[1];
  } else if (positional.size() == 1) {
    (positional[0] != "-" && LooksLikePlugin(positional[0]) ? plugin : script) = positional[0];
  } else if (positional.size() > 2) {
    return Usage();
  }
  return Run(version, plugin, script, statements);
}
