/*
 * Turns the reference pages' examples into the text files of a console project, and checks the
 * structure of such files. XojoProject builds everything in memory: for a page with entries it
 * writes a module of example methods plus a Run function, adds the runner and timing modules, and
 * ends with the App class that calls them. Generated code is passed around as vectors of lines,
 * which Method indents and Module wraps. The examples of a module share one array of printed
 * lines, so its Run function notes where an example's lines begin before calling it.
 * CheckXojoProject works from the file texts alone, first reading the project file and then
 * matching tags and code lines in the others with a stack.
 */
#include "tools/reference/project.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace reference {

namespace {

// Used as file stem, as name on the Module= line and as name in the module's own declaration;
// CheckXojoProject reports a declaration that differs from the project line.
constexpr const char* kRunner = "ExampleRunner";
constexpr const char* kTimings = "ExampleTimings";

// "copy-search.md" -> "CopySearchExamples".
std::string ModuleName(const std::string& file) {
  // Without a dot, rfind gives npos and substr keeps the whole name. Starting with upper set
  // capitalises the first letter as well.
  std::string name;
  bool upper = true;
  for (char c : file.substr(0, file.rfind('.'))) {
    if (c == '-' || c == '_') {
      upper = true;
    } else {
      // Only a to z are changed, so a digit or a capital after a dash is copied as it is and still
      // ends the word start.
      name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      upper = false;
    }
  }
  return name + "Examples";
}

// An item's ID: 16 hex digits from its name (FNV-1a), the same each build.
std::string ItemId(const std::string& name) {
  // The XOR comes before the multiplication, which is what makes it FNV-1a. The product is meant
  // to wrap at 64 bits, and unsigned arithmetic defines that. Another order or constant would
  // change the ID of every item.
  uint64_t h = 14695981039346656037ull;
  for (char c : name) {
    h ^= static_cast<uint8_t>(c);
    h *= 1099511628211ull;
  }
  // Holds 16 digits and the terminating zero. The format pads with zeros and uses capitals because
  // the item pattern in CheckXojoProject accepts just 16 characters from 0-9 and A-F.
  char text[20];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(h));
  return std::string("&h") + text;
}

// A string literal in Xojo code: a quote inside is written twice, so say "hi" becomes "say
// ""hi""". Line breaks are not translated, so callers pass one line at a time.
std::string Quoted(const std::string& s) {
  std::string r = "\"";
  for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}

// Splits at line feeds. A final line feed adds no empty line, but empty lines in between are kept:
// "a\n\nb\n" gives a, an empty line and b.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A code line of the example with its Print calls made Append calls to the
// array that collects what it prints. Text inside string literals is kept.
std::string Collecting(const std::string& line) {
  // The array parameter that XojoProject declares on each example method; the two spellings have
  // to agree.
  constexpr const char* kAppend = "examplePrinted.Append(";
  size_t first = line.find_first_not_of(" \t");
  // The statement form has no parentheses, so one is added at the end of the line: Print x becomes
  // examplePrinted.Append(x). The indentation in front is kept.
  if (first != std::string::npos && line.compare(first, 6, "Print ") == 0) {
    return line.substr(0, first) + kAppend + line.substr(first + 6) + ")";
  }
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A doubled quote inside a literal flips the state twice, so the scan is still inside the
    // literal after it.
    if (c == '"') quoted = !quoted;
    // Names that merely end in Print, such as MyPrint(, and member calls such as log.Print( are
    // left alone, because the character before must not be a letter, digit, underscore or dot.
    const bool word_start = i == 0 || !(std::isalnum(static_cast<unsigned char>(line[i - 1])) ||
                                        line[i - 1] == '_' || line[i - 1] == '.');
    if (!quoted && word_start && line.compare(i, 6, "Print(") == 0) {
      out += kAppend;
      // Five here and one more from the loop step over the six characters of Print(. The argument
      // and its closing parenthesis are then copied unchanged.
      i += 5;
      continue;
    }
    out += c;
  }
  return out;
}

// A method's text as the IDE writes it: code lines indented by two tabs and
// two spaces.
std::string Method(const std::string& flags, const std::string& signature,
                   const std::vector<std::string>& code, const std::string& end) {
  // The Flags part and the indentation are what CheckXojoProject looks for. The caller has to pass
  // an end line that fits the signature, End Sub for a Sub and End Function for a Function.
  std::string m = "\t#tag Method, Flags = " + flags + "\n\t\t" + signature + "\n";
  for (const std::string& line : code) m += "\t\t  " + line + "\n";
  return m + "\t\t" + end + "\n\t#tag EndMethod\n\n";
}

// The name has to be the one on the module's line in the project file, since the check compares
// them.
std::string Module(const std::string& name, const std::string& body) {
  return "#tag Module\nProtected Module " + name + "\n" + body + "\nEnd Module\n#tag EndModule\n";
}

// The documented output as a String expression, one line per code line.
std::vector<std::string> Expected(const std::string& output) {
  // The lines that count as printed output, in order, without their line feeds.
  std::vector<std::string> kept;
  for (const std::string& l : Lines(output)) {
    // Log lines go to the system log, not to Print.
    if (l.rfind("JQX Debug: ", 0) != 0) kept.push_back(l);
  }
  // An example with no printed output still needs the assignment, because expected is one variable
  // reused by all checks of the module and would otherwise hold the previous example's text.
  if (kept.empty()) return {"expected = \"\""};
  std::vector<std::string> code;
  for (size_t i = 0; i < kept.size(); ++i) {
    // For the output lines a and b this gives expected = "a" + Chr(10) + _ and then "b" on a
    // continuation line. No line feed follows the last one, just as ExampleCheck joins the printed
    // lines with Chr(10) only between them.
    std::string line = (i == 0 ? "expected = " : "  ") + Quoted(kept[i]);
    if (i + 1 < kept.size()) line += " + Chr(10) + _";
    code.push_back(line);
  }
  return code;
}

// ExampleCheck joins printed(first) up to the last element. An example that printed nothing gives
// an empty string, which matches the empty expected text. As the lines are joined before
// comparing, one Print of a text with a line feed equals two Prints.
std::string RunnerModule() {
  std::string body = Method(
      "&h0",
      "Function ExampleCheck(name As String, expected As String, printed() As String, first As "
      "Integer) As Integer",
      {"// 0 when the lines the example printed (from `first` on) are its documented",
       "// output, else 1.", "Var got As String", "For i As Integer = first To printed.Ubound",
       "  If i > first Then got = got + Chr(10)", "  got = got + printed(i)", "Next",
       "// Compared byte for byte: = on Strings ignores case.",
       "If EncodeHex(got) = EncodeHex(expected) Then", "  Print(\"ok \" + name)", "  Return 0",
       "End If", "Print(\"FAILED \" + name)", "Print(\"  expected:\")", "Print(expected)",
       "Print(\"  printed:\")", "Print(got)", "Return 1"},
      "End Function");
  return Module(kRunner, body);
}

// One method timed against the same work as a plain Xojo loop over the
// block: `setup` makes the blocks, `call` is one call of the method, `loop`
// the loop body over i (0 to size - 1, or `step`).
struct Timed {
  // Also the suffix of the generated Time method, so a name may appear once in the table.
  const char* name;
  std::vector<std::string> setup;
  std::string call;
  std::vector<std::string> loop;
  // The loop's increment in bytes, and the distance of its last index from size: with step 2 and
  // size 64, i runs from 0 to 62, so a two-byte access stays inside the block.
  int step;
};

// Writes RunExampleTimings, which calls one Time method per table row for each size, ReportTiming,
// which prints a result, and then the Time methods themselves.
std::string TimingsModule() {
  // The two sides of a row have to do equal work. FindByteJQX gets its match in the last byte so
  // that both sides scan the whole block, and the 16-bit swap turns 4660 into 52 * 256 + 18 =
  // 13330.
  const std::vector<Timed> timed = {
      {"FindByteJQX",
       {"mb.Byte(size - 1) = 1", "Var found As Integer"},
       "found = mb.FindByteJQX(0, size, 1)",
       {"If mb.Byte(i) = 1 Then", "  found = i", "  Exit", "End If"},
       1},
      {"FillBytesJQX", {}, "mb.FillBytesJQX(0, size, 171)", {"mb.Byte(i) = 171"}, 1},
      {"InvertBytesJQX", {}, "mb.InvertBytesJQX(0, size)", {"mb.Byte(i) = 255 - mb.Byte(i)"}, 1},
      {"SwapBytes16JQX",
       {"Var v As Integer"},
       "mb.SwapBytes16JQX(0, size)",
       {"v = mb.UInt16Value(i)", "mb.UInt16Value(i) = (v Mod 256) * 256 + v \\ 256"},
       2},
      {"BitwiseXOrJQX",
       {"Var other As New MemoryBlock(size)", "Var dest As New MemoryBlock(size)"},
       "dest = mb.BitwiseXOrJQX(other, dest)",
       {"dest.Byte(i) = mb.Byte(i) Xor other.Byte(i)"},
       1},
      {"MinJQX",
       {"Var a As New MemoryBlock(size)", "Var b As New MemoryBlock(size)",
        "Var accepted As Boolean"},
       "accepted = mb.MinJQX(a, b)",
       {"If a.Byte(i) < b.Byte(i) Then", "  mb.Byte(i) = a.Byte(i)", "Else",
        "  mb.Byte(i) = b.Byte(i)", "End If"},
       1},
  };
  std::string body;
  std::vector<std::string> run = {
      "// Each method against a plain Xojo loop doing the same work, on 64 B, 4 KiB",
      "// and 1 MiB; each size repeated until `budget` bytes have been processed.",
      "Print(\"Timings: microseconds for each size repeated up to \" + Str(budget) + \" bytes \" + "
      "_",
      "  \"(at least once), the method against a plain Xojo loop over the block, and the \" + _",
      "  \"speed-up. Run in jqxhost, \" + _",
      "  \"the loops are interpreted and these figures mean nothing: build the project \" + _",
      "  \"in Xojo for real ones.\")",
      "Var sizes() As Integer = Array(64, 4096, 1048576)",
      "For k As Integer = 0 To sizes.Ubound"};
  // These calls stand inside the loop over sizes, so all methods are timed at 64 bytes before any
  // is timed at 4096.
  for (const Timed& t : timed) run.push_back("  Time" + std::string(t.name) + "(sizes(k), budget)");
  run.push_back("Next");
  body += Method("&h0", "Sub RunExampleTimings(budget As Integer)", run, "End Sub");
  // Raising plugin to at least 1 keeps the division from having a zero divisor when the clock
  // shows no time passed. With plain 350 and plugin 100, tenths is 35 and prints as 3.5.
  body += Method(
      "&h0", "Sub ReportTiming(name As String, size As Integer, plugin As Double, plain As Double)",
      {"If plugin < 1 Then plugin = 1",
       "// Whole microseconds and tenths of the speed-up: Integers print the same everywhere.",
       "Var pluginUs As Integer = plugin", "Var plainUs As Integer = plain",
       "Var tenths As Integer = plain * 10 / plugin",
       "Print(\"  \" + name + \" \" + Str(size) + \" B: \" + Str(pluginUs) + \" us, loop \" + _",
       "  Str(plainUs) + \" us, speed-up \" + Str(tenths \\ 10) + \".\" + Str(tenths Mod 10) + "
       "\"x\")"},
      "End Sub");
  for (const Timed& t : timed) {
    // The block and the setup lines come before the clock is read, so allocation is not part of
    // either figure.
    std::vector<std::string> code = {"Var mb As New MemoryBlock(size)"};
    for (const std::string& s : t.setup) code.push_back(s);
    // A budget of 16777216 gives 262144 rounds at 64 bytes and 16 at 1 MiB. A budget of 1 divides
    // to 0, which the next line raises to one round.
    code.push_back("Var reps As Integer = budget \\ size");
    code.push_back("If reps < 1 Then reps = 1");
    code.push_back("Var start As Double = System.Microseconds");
    code.push_back("For r As Integer = 1 To reps");
    code.push_back("  " + t.call);
    code.push_back("Next");
    code.push_back("Var plugin As Double = System.Microseconds - start");
    // The clock is read afresh here; otherwise the loop's figure would include the method's time.
    code.push_back("start = System.Microseconds");
    // The same number of rounds as for the method, which is what makes the two totals comparable.
    // An Exit in the loop body leaves just the inner loop, not this one.
    code.push_back("For r As Integer = 1 To reps");
    // Step is written out only when it is not 1, giving for example For i As Integer = 0 To size -
    // 2 Step 2.
    code.push_back("  For i As Integer = 0 To size - " + std::to_string(t.step) +
                   (t.step == 1 ? "" : " Step " + std::to_string(t.step)));
    for (const std::string& l : t.loop) code.push_back("    " + l);
    code.push_back("  Next");
    code.push_back("Next");
    code.push_back("Var plain As Double = System.Microseconds - start");
    code.push_back("ReportTiming(\"" + std::string(t.name) + "\", size, plugin, plain)");
    body += Method("&h0", "Sub Time" + std::string(t.name) + "(size As Integer, budget As Integer)",
                   code, "End Sub");
  }
  return Module(kTimings, body);
}

}  // namespace

ProjectFiles XojoProject(const std::vector<Page>& pages, const std::string& name,
                         bool class_extension_form) {
  // Keyed by file name, so two pages that lead to the same module name would share one slot.
  ProjectFiles files;
  // Type=Console has to stay the first line, which CheckXojoProject insists on. An item line holds
  // the name, the file, the item's ID and the folder's ID; the items all sit at the top level.
  std::string project =
      "Type=Console\nRBProjectVersion=2019.011\nMinIDEVersion=20070100\n"
      "Class=App;App.xojo_code;" +
      ItemId("App") + ";&h0000000000000000;false\n";
  for (const char* m : {kRunner, kTimings}) {
    project += std::string("Module=") + m + ";" + m + ".xojo_code;" + ItemId(m) +
               ";&h0000000000000000;false\n";
  }
  files[std::string(kRunner) + ".xojo_code"] = RunnerModule();
  files[std::string(kTimings) + ".xojo_code"] = TimingsModule();

  std::vector<std::string> run = {
      "// Every example of the reference, then the timings. The exit code is the",
      "// number of examples whose output differs from the documented one.",
      "Var failures As Integer", "Var examples As Integer"};
  // Shared by all pages, not reset per module, so a method name is unique in the whole project.
  std::set<std::string> taken;
  size_t examples = 0;
  for (const Page& p : pages) {
    // A page that is only an introduction gets no module and no Run call.
    if (p.entries.empty()) continue;
    const std::string module = ModuleName(p.file);
    std::string body;
    std::vector<std::string> checks = {
        "// The examples of " + p.title + ", each called with the array that collects",
        "// what it prints, then compared with its documented output.",
        "Var failures As Integer",
        "Var expected As String",
        "Var printed() As String",
        "Var first As Integer"};
    for (const Entry& e : p.entries) {
      for (size_t k = 0; k < e.examples.size(); ++k) {
        // The name is looked for as a whole word anywhere in the example's code, comments and
        // strings included. An example left out here is not counted in the total either.
        if (class_extension_form &&
            std::regex_search(e.examples[k].code, std::regex(R"(\bDebugging\b)"))) {
          continue;
        }
        // A method per example: Ex_Name, Ex_Name_2 for the next of the name.
        std::string method = "Ex_" + e.name;
        // The first free number is taken, starting at 2: an entry Find with three examples gives
        // Ex_Find, Ex_Find_2 and Ex_Find_3. Overloads of one name continue the same count.
        for (int n = 2; taken.count(method) != 0; ++n) {
          method = "Ex_" + e.name + "_" + std::to_string(n);
        }
        taken.insert(method);
        // Overloads share a name, so the heading in the first comment line tells which entry the
        // method belongs to.
        std::vector<std::string> code = {"// " + e.heading};
        for (const std::string& l : Lines(e.examples[k].code)) code.push_back(Collecting(l));
        body += Method("&h0", "Sub " + method + "(examplePrinted() As String)", code, "End Sub");
        // Has to be read before the call, because printed keeps growing over the module's
        // examples. After three collected lines Ubound is 2, so first is 3, where the next
        // example's output begins.
        checks.push_back("first = printed.Ubound + 1");
        checks.push_back(method + "(printed)");
        for (const std::string& l : Expected(e.examples[k].output)) checks.push_back(l);
        // The report name is the method name without its leading Ex_, so it keeps the number that
        // tells overloads and further examples apart.
        checks.push_back("failures = failures + ExampleCheck(" + Quoted(method.substr(3)) +
                         ", expected, printed, first)");
        ++examples;
      }
    }
    checks.push_back("Return failures");
    // The Run function is put in front of the example methods it calls, although the methods were
    // generated first.
    files[module + ".xojo_code"] = Module(
        module,
        Method("&h0", "Function Run" + module + "() As Integer", checks, "End Function") + body);
    project += "Module=" + module + ";" + module + ".xojo_code;" + ItemId(module) +
               ";&h0000000000000000;false\n";
    // Called without parentheses, as the function takes no arguments. The line is added per
    // module, so the examples run in page order.
    run.push_back("failures = failures + Run" + module);
  }
  // The total is fixed when the project is generated; only the number of failures is known when it
  // runs.
  run.push_back("Print(Str(" + std::to_string(examples) + " - failures) + \" of " +
                std::to_string(examples) +
                " examples print their documented output, \" + Str(failures) + \" failed.\")");
  run.push_back("// \"--quick\": each timing once (jqxhost runs the project so).");
  run.push_back("Var budget As Integer = 16777216");
  // The bound is tested in an If of its own so that args(1) is read only when an argument was
  // given.
  run.push_back("If args.Ubound >= 1 Then");
  run.push_back("  If args(1) = \"--quick\" Then budget = 1");
  run.push_back("End If");
  run.push_back("RunExampleTimings(budget)");
  run.push_back("Return failures");
  // The Run event is written by hand because Method writes a Method tag with Flags, while an event
  // has a plain Event tag. Its code lines get the same two tabs and two spaces.
  files["App.xojo_code"] =
      "#tag Class\nProtected Class App\nInherits ConsoleApplication\n\t#tag Event\n"
      "\t\tFunction Run(args() as String) As Integer\n" +
      [&] {
        std::string code;
        for (const std::string& l : run) code += "\t\t  " + l + "\n";
        return code;
      }() +
      "\t\tEnd Function\n\t#tag EndEvent\n\n\n\t#tag ViewBehavior\n\t#tag EndViewBehavior\n"
      "End Class\n#tag EndClass\n";
  // Added last, when the lines of all modules have been collected. The extension is how
  // CheckXojoProject finds this file.
  files[name + ".xojo_project"] = project;
  return files;
}

// Collects problems instead of stopping at the first one; just a missing project file ends the
// check at once, since nothing else could be matched against it.
std::vector<std::string> CheckXojoProject(const ProjectFiles& files) {
  std::vector<std::string> problems;
  const std::string* project = nullptr;
  for (const auto& [file, text] : files) {
    // 13 is the length of .xojo_project, and the longer size demanded here means that the name
    // before it is not empty.
    if (file.size() > 13 && file.compare(file.size() - 13, 13, ".xojo_project") == 0) {
      if (project != nullptr) problems.push_back("a second project file: " + file);
      // With two project files the later one by name is used, and the earlier one is then also
      // reported below as a file that is not in the project.
      project = &text;
    }
  }
  if (project == nullptr) return {"no .xojo_project file"};
  static const std::regex kKeyValue(R"re(^[A-Za-z][A-Za-z0-9]*=.*$)re");
  static const std::regex kItem(
      R"re(^(Class|Module)=([A-Za-z_][A-Za-z0-9_]*);([A-Za-z0-9_]+\.xojo_code);&h([0-9A-F]{16});&h([0-9A-F]{16});(false|true)$)re");
  // Filled from the project file first, then looked up for each code file to learn what kind and
  // name it has to declare.
  std::map<std::string, std::pair<std::string, std::string>> items;  // file -> kind, name
  std::set<std::string> ids;
  const std::vector<std::string> lines = Lines(*project);
  if (lines.empty() || lines[0] != "Type=Console") {
    problems.push_back("project line 1 is not Type=Console");
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "project line " + std::to_string(i + 1) + ": ";
    std::smatch m;
    if (!std::regex_match(lines[i], kKeyValue)) {
      problems.push_back(where + "not key=value: " + lines[i]);
    } else if (lines[i].rfind("Class=", 0) == 0 || lines[i].rfind("Module=", 0) == 0) {
      // A line that fails here is not entered in items, so the file it meant is reported a second
      // time below as not in the project file.
      if (!std::regex_match(lines[i], m, kItem)) {
        problems.push_back(where + "not KIND=Name;File.xojo_code;&hID;&hFOLDER;false: " + lines[i]);
        continue;
      }
      // The set spans classes and modules, so an ID used by one of each is also a repeat.
      if (!ids.insert(m[4]).second) problems.push_back(where + "the ID &h" + m[4].str() + " again");
      if (m[5] != "0000000000000000") problems.push_back(where + "an item in a folder not listed");
      if (files.count(m[3]) == 0) problems.push_back(where + "no file " + m[3].str());
      items[m[3]] = {m[1], m[2]};
    }
  }
  for (const auto& entry : files) {
    // Named, not bound: the lambda below captures them.
    const std::string& file = entry.first;
    const std::string& text = entry.second;
    if (&text == project) continue;
    const auto item = items.find(file);
    if (item == items.end()) {
      problems.push_back(file + ": not in the project file");
      continue;
    }
    const std::string& kind = item->second.first;
    const std::string& name = item->second.second;
    // Tags and the code lines that open and close inside them.
    std::vector<std::pair<std::string, size_t>> open;  // what closes it, line
    const std::vector<std::string> code = Lines(text);
    // Takes an index from 0 and reports a line from 1.
    auto fail = [&](size_t i, const std::string& why) {
      problems.push_back(file + ":" + std::to_string(i + 1) + ": " + why);
    };
    static const std::regex kOpenTag(
        R"re(^\t*#tag (Class|Module|Method|Event|ViewBehavior|Property|Note)(, .*)?$)re");
    static const std::regex kCloseTag(
        R"re(^\t*#tag End(Class|Module|Method|Event|ViewBehavior|Property|Note)$)re");
    // This pattern and the other structural ones allow only tabs in front. A code line has two
    // spaces after its tabs, so an example's text cannot be mistaken for a tag, a head or an end
    // line.
    static const std::regex kHead(
        R"re(^\t*(Protected |Private )?(Class|Module) ([A-Za-z_][A-Za-z0-9_]*)$)re");
    static const std::regex kRoutine(
        R"re(^\t*(Private |Public |Protected )?(Sub|Function) [A-Za-z_][A-Za-z0-9_]*\(.*\)( As .+)?$)re");
    static const std::regex kEnd(R"re(^\t*End (Class|Module|Sub|Function)$)re");
    // Set by a Method or Event tag and used up by the very next line, which has to be the Sub or
    // Function line.
    bool routine_expected = false;
    for (size_t i = 0; i < code.size(); ++i) {
      std::smatch m;
      const std::string& l = code[i];
      if (std::regex_match(l, m, kOpenTag)) {
        open.push_back({"#tag End" + m[1].str(), i});
        routine_expected = m[1] == "Method" || m[1] == "Event";
        // When the tag has nothing after its name, the second group is an empty string and fails
        // the Flags pattern too. Event tags are not held to this.
        if ((m[1] == "Method" || m[1] == "Property") &&
            !std::regex_match(m[2].str(), std::regex(R"re(^, Flags = &h[0-9A-F]+$)re"))) {
          fail(i, "a " + m[1].str() + " tag without its Flags");
        }
        continue;
      }
      if (std::regex_match(l, m, kCloseTag)) {
        // On a mismatch nothing is popped, so the block that was open stays on the stack and may
        // be reported again as not closed.
        if (open.empty() || open.back().first != "#tag End" + m[1].str()) {
          fail(i, "#tag End" + m[1].str() + " closes " +
                      (open.empty() ? std::string("nothing")
                                    : "what " + open.back().first + " closes"));
        } else {
          open.pop_back();
        }
        continue;
      }
      if (routine_expected) {
        routine_expected = false;
        if (std::regex_match(l, m, kRoutine)) {
          // Remembers which of the two was opened, so a Sub ended by End Function is reported.
          open.push_back({"End " + m[2].str(), i});
          continue;
        }
        fail(i, "a method tag without a Sub or Function line");
        continue;
      }
      if (std::regex_match(l, m, kHead)) {
        if (m[2] != kind || m[3] != name)
          fail(i, "the " + kind + " " + name + " is declared as " + l);
        // Pushed even when kind or name is wrong, so that the matching End line does not cause a
        // second, misleading problem.
        open.push_back({"End " + m[2].str(), i});
        continue;
      }
      if (std::regex_match(l, m, kEnd)) {
        if (open.empty() || open.back().first != "End " + m[1].str()) {
          fail(i, l + " closes " + (open.empty() ? std::string("nothing") : open.back().first));
        } else {
          open.pop_back();
        }
        continue;
      }
      // Code lines: inside a method, two tabs and two spaces first.
      if (!open.empty() &&
          (open.back().first == "End Sub" || open.back().first == "End Function") && !l.empty() &&
          l.rfind("\t\t  ", 0) != 0) {
        fail(i, "a code line not indented by two tabs and two spaces");
      }
    }
    // What is left on the stack was never closed; the line reported is the one that opened it.
    for (const auto& [closer, line] : open) fail(line, "not closed by " + closer);
    const std::string first = kind == "Class" ? "#tag Class" : "#tag Module";
    if (code.empty() || code[0] != first) fail(0, "the file does not start with " + first);
  }
  return problems;
}

}  // namespace reference
