/*
 * Turns a Xojo project into the text of one script. ProjectFile settles which project file a path
 * means; ProjectScript then reads that file line by line and passes the code file of each module,
 * and of App, to Routines, which appends the routines it finds to one shared string. Whether the
 * project is a console one with a Run event is judged after the last line, since the order of the
 * lines does not matter. A failure ends the work with its reason in *error, which must not be
 * null.
 */
#include "tools/shell/project.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace shell {

namespace {

namespace fs = std::filesystem;

// The size test comes first: without it the subtraction would wrap for an s shorter than t.
bool EndsWith(const std::string& s, const std::string& t) {
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// Carriage returns go too, because the files are opened in binary and getline leaves the one of a
// CRLF line end. A blank line finds no position and gives the empty string.
std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  const size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Doubles each quote inside, as a Basic string literal needs: a"b becomes "a""b".
std::string Quoted(const std::string& s) {
  std::string r = "\"";
  for (char c : s) r += c == '"' ? std::string("\"\"") : std::string(1, c);
  return r + "\"";
}

// The routines of one code file: the lines from each Sub or Function line
// after a #tag Method (or, in the App class, #tag Event) to its End line.
bool Routines(const std::string& file, const std::string& text, bool app, std::string* script,
              bool* has_run, std::string* error) {
  std::istringstream in(text);
  std::string line;
  enum { kOutside, kHead, kBody } state = kOutside;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trimmed(line);
    if (state == kOutside) {
      // Method tags match by prefix, so a tag with flags after it still counts; the event tag must
      // be the whole line.
      if (t.rfind("#tag Method", 0) == 0 || (app && t == "#tag Event")) {
        state = kHead;
      } else if (t.rfind("#tag Property", 0) == 0 || t.rfind("#tag Constant", 0) == 0) {
        *error = file + ":" + std::to_string(number) +
                 ": module properties and constants are not supported by the shell";
        return false;
      }
      continue;
    }
    if (state == kHead) {
      std::string head = t;
      if (app) {
        // The Run event, made a Function of the script.
        if (head.rfind("Function Run(", 0) != 0) {
          *error = file + ":" + std::to_string(number) + ": App has an event other than Run";
          return false;
        }
        // 13 is the length of "Function Run(", so the parameters and the result type follow the
        // new name unchanged.
        head = "Function App_Run(" + head.substr(13);
        *has_run = true;
      }
      // The routines land in one flat script, so the scope word is dropped: "Private Sub Load()"
      // becomes "Sub Load()".
      for (const char* scope : {"Private ", "Public ", "Protected ", "Global "}) {
        if (head.rfind(scope, 0) == 0) head = head.substr(std::string(scope).size());
      }
      *script += head + "\n";
      state = kBody;
      continue;
    }
    if (t == "End Sub" || t == "End Function") {
      *script += t + "\n\n";
      state = kOutside;
      continue;
    }
    *script += t + "\n";
  }
  if (state != kOutside) {
    *error = file + ": a method without its end";
    return false;
  }
  return true;
}

}  // namespace

std::string ProjectFile(const std::string& path) {
  // With an error_code, the checks below answer false for a path that does not exist instead of
  // throwing, and the result is "".
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && EndsWith(path, ".xojo_project")) return path;
  if (!fs::is_directory(path, ec)) return "";
  std::string found;
  for (const auto& f : fs::directory_iterator(path, ec)) {
    if (f.is_regular_file() && EndsWith(f.path().string(), ".xojo_project")) {
      if (!found.empty()) return "";  // two projects: which one is meant?
      found = f.path().string();
    }
  }
  return found;
}

std::optional<std::string> ProjectScript(const std::string& project_file,
                                         const std::vector<std::string>& arguments,
                                         std::string* error) {
  std::ifstream in(project_file, std::ios::binary);
  if (!in) {
    *error = project_file + ": cannot read it";
    return std::nullopt;
  }
  const fs::path dir = fs::path(project_file).parent_path();
  std::string script, line;
  bool has_app = false, has_run = false, console = false;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trimmed(line);
    if (line == "Type=Console") console = true;
    const bool is_class = line.rfind("Class=", 0) == 0;
    if (!is_class && line.rfind("Module=", 0) != 0) continue;
    // KIND=Name;File.xojo_code;&hID;&hFOLDER;false
    std::vector<std::string> fields;
    // Module=Util;Util.xojo_code;&h1;&h0;false splits into five fields, of which the first two are
    // used.
    std::stringstream parts(line.substr(line.find('=') + 1));
    std::string field;
    while (std::getline(parts, field, ';')) fields.push_back(field);
    const std::string where = project_file + ":" + std::to_string(number);
    if (fields.size() < 2) {
      *error = where + ": not Name;File";
      return std::nullopt;
    }
    if (is_class && fields[0] != "App") {
      *error = where + ": the class " + fields[0] + " (the shell runs modules and App only)";
      return std::nullopt;
    }
    std::ifstream code(dir / fields[1], std::ios::binary);
    if (!code) {
      *error = where + ": cannot read " + fields[1];
      return std::nullopt;
    }
    std::ostringstream text;
    text << code.rdbuf();
    has_app = has_app || is_class;
    if (!Routines(fields[1], text.str(), is_class, &script, &has_run, error)) return std::nullopt;
  }
  if (!console) {
    *error = project_file + ": not a console project (no Type=Console)";
    return std::nullopt;
  }
  if (!has_app || !has_run) {
    *error = project_file + ": no App class with its Run event";
    return std::nullopt;
  }
  // The main body: arguments app and x give two Append lines in that order, before the Return.
  script += "Var args() As String\n";
  for (const std::string& a : arguments) script += "args.Append(" + Quoted(a) + ")\n";
  script += "Return App_Run(args)\n";
  return script;
}

}  // namespace shell
