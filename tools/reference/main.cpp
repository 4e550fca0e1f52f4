// jqxdoc: builds the reference page out of the docs/ pages and checks them
// against the plugin.
//   jqxdoc html --out FILE --version V --jqxhost PATH [--package FILE] PAGE...
//   jqxdoc check-listing --jqxhost PATH [--plugin FILE] PAGE...
//   jqxdoc check-examples --jqxhost PATH [--plugin FILE] [--source DIR] MARKDOWN...
//   jqxdoc check-page --dom FILE [--query Q] PAGE...
//   jqxdoc check-log --source DIR MARKDOWN...
//   jqxdoc project --out DIR --name NAME [--form class-extension] PAGE...
//   jqxdoc check-project --dir DIR
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/reference/log_lines.h"
#include "tools/reference/page.h"
#include "tools/reference/project.h"
#include "tools/reference/reference.h"
#include "tools/shell/zip.h"

namespace {

namespace fs = std::filesystem;

// Options are kept under their names with the dashes, as in "--out"; the other arguments stay in
// the order given.
struct Args {
  std::map<std::string, std::string> options;
  std::vector<std::string> files;
};

// A file that cannot be opened reads as empty text, without an error. Binary mode keeps the bytes
// as they are, which the zip data and the exact output comparisons depend on.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Inside single quotes the shell interprets nothing, so only the quote itself needs care: it's
// becomes 'it'\''s'. Paths put into the command lines below go through here.
std::string Quote(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return r + "'";
}

// Runs a shell command line; its exit status (-1 when it did not exit).
int System(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stops at the first page that cannot be read, after printing why; *pages then holds those read
// before it, and the callers give up.
bool ReadPages(const std::vector<std::string>& files, std::vector<reference::Page>* pages) {
  for (const std::string& f : files) {
    std::string error;
    auto page = reference::ReadPage(f, &error);
    if (!page) {
      std::cerr << error << "\n";
      return false;
    }
    pages->push_back(std::move(*page));
  }
  // Entries are reached by their anchors from every page.
  std::map<std::string, std::string> anchors;
  for (const auto& p : *pages) {
    for (const auto& e : p.entries) {
      // emplace leaves an existing anchor alone, so on a clash the iterator names the page that
      // had it first.
      auto [it, fresh] = anchors.emplace(e.anchor, p.file);
      if (!fresh) {
        std::cerr << p.file << ": " << e.heading << ": the anchor " << e.anchor << " is taken in "
                  << it->second << "\n";
        return false;
      }
    }
  }
  return true;
}

// A temporary directory that lasts as long as the object. Its name depends on the process id
// alone, so two objects in one process would share a directory and the first destroyed would empty
// it for the other; each command here creates one.
class Scratch {
 public:
  Scratch() {
    dir_ = fs::temp_directory_path() / ("jqxdoc-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    // The error code form does not throw on a failed removal, which a destructor must not do.
    fs::remove_all(dir_, ec);
  }
  std::string File(const std::string& name, const std::string& text = "") const {
    const std::string path = (dir_ / name).string();
    // The file is created or emptied even without text, so a name used again starts afresh. The
    // temporary stream is closed at the end of the statement, before a command reads the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

 private:
  fs::path dir_;
};

// The method and property lines of `jqxhost list`, without the flags, sorted.
std::vector<std::string> Listing(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    size_t at = 0;
    // Three tab-ended fields are split off and the remainder is the declaration. The third field
    // is dropped: "method", "A", "B", "C" between tabs becomes "method", "A", "C". Lines with
    // fewer tabs are skipped.
    for (int i = 0; i < 3; ++i) {
      const size_t tab = line.find('\t', at);
      if (tab == std::string::npos) break;
      fields.push_back(line.substr(at, tab - at));
      at = tab + 1;
    }
    if (fields.size() != 3) continue;
    const std::string& kind = fields[0];
    if (kind != "method" && kind != "property" && kind != "global") continue;
    lines.push_back(kind + "\t" + fields[1] + "\t" + line.substr(at));
  }
  // CheckListing passes the result to set_difference, which needs sorted input.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The result carries its own leading blank and is empty without the option, so callers can append
// it to a command unconditionally.
std::string PluginArg(const Args& a) {
  const auto p = a.options.find("--plugin");
  std::string arg;
  if (p != a.options.end()) arg = std::string(" ") += Quote(p->second);
  return arg;
}

#ifdef JQX_REFERENCE_HTML
// The host versions whose registrations the Compatibility lines compare: the
// two forms' edges and a version inside each.
constexpr const char* kProbedVersions[] = {"2011.4", "2012.5", "2013.0",
                                           "2019.1", "2023.1", "3000.0"};

// Lists the registrations for several host versions, gathers the platforms of the package if one
// is given, and hands both to BuildPage with the entries. Nothing is written to the output file
// until these steps have succeeded.
int Html(const Args& a) {
  std::vector<reference::Page> pages;
  if (!ReadPages(a.files, &pages)) return 1;
  reference::Registrations registrations;
  Scratch scratch;
  // The versions run in ascending order, which CompatibilityOf relies on when it merges
  // neighbouring listings into ranges.
  for (const char* version : kProbedVersions) {
    const std::string out = scratch.File("listing.txt");
    const int status = System(Quote(a.options.at("--jqxhost")) + " list --host-version " + version +
                              PluginArg(a) + " >" + Quote(out));
    if (status != 0) {
      std::cerr << "jqxhost list --host-version " << version << " failed (" << status << ")\n";
      return 1;
    }
    registrations.listings.emplace_back(version, Listing(Read(out)));
  }
  // The package is optional; without it the platform list stays empty and CompatibilityOf leaves
  // out its platform sentence.
  if (const auto package = a.options.find("--package"); package != a.options.end()) {
    const std::string bytes = Read(package->second);
    std::string error;
    const auto entries =
        zip::List(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!entries) {
      std::cerr << package->second << ": " << error << "\n";
      return 1;
    }
    const std::string prefix = "MemoryBlockJQX/Build Resources/";
    for (const zip::Entry& e : *entries) {
      if (e.name.rfind(prefix, 0) != 0) continue;
      const std::string rest = e.name.substr(prefix.size());
      const size_t slash = rest.find('/');
      // The first folder below the prefix is the platform: "P/lib" gives P. A file directly below
      // the prefix has no slash, and "P/" is the bare folder, so neither proves that a platform
      // has content.
      if (slash == std::string::npos || slash + 1 == rest.size()) continue;
      const std::string platform = rest.substr(0, slash);
      auto& list = registrations.platforms;
      if (std::find(list.begin(), list.end(), platform) == list.end()) list.push_back(platform);
    }
    std::sort(registrations.platforms.begin(), registrations.platforms.end());
  }
  const auto out = a.options.find("--out");
  const auto version = a.options.find("--version");
  // Main has checked that --out is present, so the iterator is used without a test; a missing
  // --version becomes an empty string.
  std::ofstream(out->second, std::ios::binary) << reference::BuildPage(
      pages, version == a.options.end() ? "" : version->second, registrations);
  return 0;
}
#endif

// Compares what the host registers with what the pages lead one to expect, for each of three host
// versions. Differences are counted and printed so that one run shows them for every version, but
// a failing jqxhost ends the check at once.
int CheckListing(const Args& a) {
  std::vector<reference::Page> pages;
  if (!ReadPages(a.files, &pages)) return 1;
  const std::string jqxhost = a.options.at("--jqxhost");
  Scratch scratch;
  int failures = 0;
  size_t entries = 0;
  for (const auto& p : pages) entries += p.entries.size();
  for (const char* version : {"2012.0", "2019.1", "3000.0"}) {
    const std::string out = scratch.File("listing.txt");
    const int status = System(Quote(jqxhost) + " list --host-version " + version + PluginArg(a) +
                              " >" + Quote(out));
    if (status != 0) {
      std::cerr << "jqxhost list --host-version " << version << " failed (" << status << ")\n";
      return 1;
    }
    const auto got = Listing(Read(out));
    std::vector<std::string> errors;
    // Of the three versions, the middle one is expected to register the module form and the two
    // outer ones the class extension form.
    const bool module_form = std::string(version) == "2019.1";
    const auto want = reference::ExpectedListing(pages, module_form, &errors);
    for (const std::string& e : errors) {
      std::cerr << e << "\n";
      ++failures;
    }
    std::vector<std::string> missing, extra;
    // Both lists must be sorted alike. Repeated lines count: one registered twice but expected
    // once is reported once. "Missing" is meant from the reference's side, so it holds
    // registrations the pages lack.
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(),
                        std::back_inserter(missing));
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                        std::back_inserter(extra));
    for (const std::string& m : missing) {
      std::cerr << "host " << version << ": registered but not in the reference: " << m << "\n";
    }
    for (const std::string& x : extra) {
      std::cerr << "host " << version << ": in the reference but not registered: " << x << "\n";
    }
    failures += static_cast<int>(missing.size() + extra.size());
    std::cout << "host " << version << " (" << (module_form ? "module" : "class-extension")
              << " form): " << got.size() << " registrations, " << want.size() << " expected from "
              << entries << " entries\n";
  }
  return failures == 0 ? 0 : 1;
}

void ShowDifference(const std::string& where, const std::string& want, const std::string& got,
                    const std::string& err) {
  std::cerr << where << ": the output differs\n--- documented\n" << want << "--- printed\n" << got;
  if (!err.empty()) std::cerr << "--- standard error\n" << err;
  std::cerr << "---\n";
}

// Runs the examples and console sessions of the given files and compares what they print with what
// is documented. A failure is counted and the run goes on; the exit status is 1 if there was at
// least one.
int CheckExamples(const Args& a) {
  const std::string jqxhost = a.options.at("--jqxhost");
  const auto source = a.options.find("--source");
  Scratch scratch;
  int failures = 0, checked = 0;
  for (const std::string& file : a.files) {
    const std::string text = Read(file);
    std::vector<std::pair<std::string, reference::Example>> examples;
    std::string error;
    // A file that reads as a page with entries gives its examples with their headings, for clearer
    // messages. Other Markdown, including a file ReadPage refuses, is searched for examples
    // directly, so the error text is not used.
    if (auto page = reference::ReadPage(file, &error); page && !page->entries.empty()) {
      for (const auto& e : page->entries) {
        for (const auto& x : e.examples) examples.emplace_back(e.heading, x);
      }
    } else {
      for (const auto& x : reference::ExamplesOf(text)) examples.emplace_back("", x);
    }
    for (const auto& [entry, x] : examples) {
      const std::string where =
          file + ":" + std::to_string(x.line) + (entry.empty() ? "" : " (" + entry + ")");
      const std::string script = scratch.File("example.xojo", x.code);
      const std::string out = scratch.File("out.txt"), err = scratch.File("err.txt");
      const int status = System(Quote(jqxhost) + " run" + PluginArg(a) + " " + Quote(script) +
                                " >" + Quote(out) + " 2>" + Quote(err));
      const std::string got = Read(out), errors = Read(err);
      ++checked;
      // Output on standard error fails an example even when the exit status is 0. One without
      // documented output need only pass this test.
      if (status != 0 || !errors.empty()) {
        std::cerr << where << ": jqxhost run exited with " << status << "\n" << errors;
        ++failures;
      } else if (x.has_output && got != x.output) {
        ShowDifference(where, x.output, got, errors);
        ++failures;
      }
    }
    // Console sessions: the commands as a user types them at the top of the
    // source tree, the build's own jqxhost standing in for build/run/jqxhost.
    for (const auto& c : reference::ConsoleCommandsOf(text)) {
      // One pass, so that a replacement is never looked at again.
      std::string command;
      for (size_t at = 0; at < c.command.size();) {
        bool replaced = false;
        // Either documented path is replaced by the quoted --jqxhost value; at a position where
        // neither begins, one character is copied and the scan moves on.
        for (const std::string built : {"build/run/jqxhost", "build/release/jqxhost"}) {
          if (c.command.compare(at, built.size(), built) == 0) {
            command += Quote(jqxhost);
            at += built.size();
            replaced = true;
            break;
          }
        }
        if (!replaced) command += c.command[at++];
      }
      const std::string in = scratch.File("in.txt", c.input), out = scratch.File("out.txt");
      const std::string dir = source != a.options.end() ? source->second : ".";
      // The parentheses make the redirections cover the whole command, pipes and lists included.
      // The exit status is ignored and both output streams are compared together, so a session may
      // document a command that fails. As cd comes first, a relative --jqxhost path would be
      // looked up from that directory.
      System("cd " + Quote(dir) + " && (" + command + ") <" + Quote(in) + " >" + Quote(out) +
             " 2>&1");
      const std::string got = Read(out);
      ++checked;
      if (got != c.output) {
        ShowDifference(file + ":" + std::to_string(c.line) + " ($ " + c.command + ")", c.output,
                       got, "");
        ++failures;
      }
    }
  }
  std::cout << checked << " examples run, " << failures << " failed\n";
  return failures == 0 ? 0 : 1;
}

// CheckDom decides the result; the entries are counted again with the same Matches only for the
// summary line. A missing --query is treated as an empty one.
int CheckPage(const Args& a) {
  std::vector<reference::Page> pages;
  if (!ReadPages(a.files, &pages)) return 1;
  const std::string dom = Read(a.options.at("--dom"));
  const auto q = a.options.find("--query");
  const std::string query = q == a.options.end() ? "" : q->second;
  const auto problems = reference::CheckDom(pages, dom, query);
  for (const std::string& p : problems) std::cerr << p << "\n";
  size_t shown = 0, total = 0;
  for (const auto& p : pages) {
    for (const auto& e : p.entries) {
      ++total;
      shown += reference::Matches(p, e, query) ? 1 : 0;
    }
  }
  std::cout << "?q=" << query << ": " << shown << " of " << total << " entries shown"
            << (problems.empty() ? "" : ", with problems") << "\n";
  return problems.empty() ? 0 : 1;
}

// Every line the plugin's sources can write to the debug log is documented,
// and every documented line is one they can write.
int CheckLog(const Args& a) {
  // Scans the sources, then the Markdown files, and compares the two lists in both directions.
  // Problems from the scan itself go into the same list, so a message that could not be traced
  // fails the check too.
  const fs::path source = a.options.at("--source");
  std::vector<reference::LogLine> written;
  std::vector<std::string> problems;
  size_t files = 0;
  // The directories are relative to --source and must exist, as the iterator throws otherwise.
  for (const char* dir : {"frame", "plugin", "extensions", "classes"}) {
    for (const auto& f : fs::recursive_directory_iterator(source / dir)) {
      const std::string ext = f.path().extension().string();
      if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      // The generic form uses forward slashes on every platform, which the prefix test below
      // needs, and makes the places in the messages relative to --source.
      const std::string rel = fs::relative(f.path(), source).generic_string();
      // The log itself: it writes what it is handed.
      if (rel.rfind("frame/log", 0) == 0) continue;
      ++files;
      for (auto& l : reference::LogLinesOf(rel, Read(f.path().string()), &problems)) {
        written.push_back(std::move(l));
      }
    }
  }
  std::vector<reference::DocumentedLine> documented;
  for (const std::string& file : a.files) {
    for (auto d : reference::DocumentedLogLines(Read(file))) {
      documented.push_back(std::move(d));
    }
  }
  for (const auto& l : written) {
    // One documented line may serve several calls that write the same message, and the reverse
    // holds below, so the two counts need not be equal.
    const bool found = std::any_of(documented.begin(), documented.end(),
                                   [&](const auto& d) { return reference::Documents(d, l); });
    if (!found) {
      problems.push_back(l.where + ": the line \"JQX Debug: " + l.message + "\" with " +
                         std::to_string(l.values) + " value(s) is not documented");
    }
  }
  for (const auto& d : documented) {
    const bool found = std::any_of(written.begin(), written.end(),
                                   [&](const auto& l) { return reference::Documents(d, l); });
    if (!found) {
      problems.push_back("line " + std::to_string(d.line) + ": `" + d.text +
                         "` is documented, but no source writes it");
    }
  }
  for (const std::string& p : problems) std::cerr << p << "\n";
  std::cout << written.size() << " log lines in " << files << " sources, " << documented.size()
            << " documented, " << problems.size() << " problems\n";
  return problems.empty() ? 0 : 1;
}

// The examples as a Xojo project in DIR: its files, nothing else.
int Project(const Args& a) {
  // The pages are read before DIR is touched, so a page with an error leaves the old project in
  // place.
  std::vector<reference::Page> pages;
  if (!ReadPages(a.files, &pages)) return 1;
  const fs::path dir = a.options.at("--out");
  std::error_code ec;
  // Removes DIR with everything in it, so that files of an earlier run do not stay behind; --out
  // must not name a directory that holds anything else.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  // Only the exact value "class-extension" selects that form; another value, or no option, gives
  // the other one.
  const auto form = a.options.find("--form");
  const auto files = reference::XojoProject(
      pages, a.options.at("--name"), form != a.options.end() && form->second == "class-extension");
  for (const auto& [name, text] : files) std::ofstream(dir / name, std::ios::binary) << text;
  return 0;
}

// Reads the regular files directly in DIR, without its subdirectories, under their bare names.
// These are the same keys Project uses when it writes the files, so its output can be checked as
// it is.
int CheckProject(const Args& a) {
  reference::ProjectFiles files;
  for (const auto& f : fs::directory_iterator(a.options.at("--dir"))) {
    if (f.is_regular_file()) files[f.path().filename().string()] = Read(f.path().string());
  }
  const auto problems = reference::CheckXojoProject(files);
  for (const std::string& p : problems) std::cerr << p << "\n";
  std::cout << files.size() << " files of the project, " << problems.size() << " problems\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace

// Splits the arguments into options and files, then hands them to the command named first. The
// exit status is 2 for wrong usage, 1 when a command fails or finds problems, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: jqxdoc html|check-listing|check-examples|check-page [options] FILE...\n";
    return 2;
  }
  const std::string command = argv[1];
  Args a;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option takes the next argument as its value, whatever that looks like, and a repeated
    // option keeps its last value. An argument with dashes at the very end has no value to take
    // and is treated as a file.
    if (arg.rfind("--", 0) == 0 && i + 1 < argc) {
      a.options[arg] = argv[++i];
    } else {
      a.files.push_back(arg);
    }
  }
  // The commands read their required options with at() or without a test, so a new required option
  // has to be asked for here before its command is called.
  auto need = [&](const char* option) {
    if (a.options.count(option) != 0) return true;
    std::cerr << "jqxdoc " << command << ": " << option << " is missing\n";
    return false;
  };
#ifdef JQX_REFERENCE_HTML
  // Known only to builds that define the macro; in others "html" ends at the unknown command
  // message. When both options are missing, the first alone is reported, since && stops there.
  if (command == "html") return need("--out") && need("--jqxhost") ? Html(a) : 2;
#endif
  if (command == "check-listing") return need("--jqxhost") ? CheckListing(a) : 2;
  if (command == "check-examples") return need("--jqxhost") ? CheckExamples(a) : 2;
  if (command == "check-page") return need("--dom") ? CheckPage(a) : 2;
  if (command == "check-log") return need("--source") ? CheckLog(a) : 2;
  if (command == "project") return need("--out") && need("--name") ? Project(a) : 2;
  if (command == "check-project") return need("--dir") ? CheckProject(a) : 2;
  std::cerr << "jqxdoc: unknown command " << command << "\n";
  return 2;
}
