// The debug log lines the plugin's sources can write, found in the sources,
// and the lines the reference documents, so that the two can be compared.
#pragma once

#include <string>
#include <vector>

namespace reference {

// One LogMessageX call's line: its message (the text after the prefix) and
// how many values its format adds after the message.
struct LogLine {
  std::string where;  // "FILE:LINE"
  std::string message;
  int values = 0;
};

// The lines of the LogMessageX calls in one source file. A message is a
// string literal (or either literal of a conditional), a constant of the
// file, a parameter of the function around the call (resolved at each call
// of that function in the file) or the first text of the rows of a table of
// the file ("m.name"). A message the scan cannot resolve is reported in
// *problems.
std::vector<LogLine> LogLinesOf(const std::string& file, const std::string& source,
                                std::vector<std::string>* problems);

// The documented lines: every table row of a Markdown text whose first cell
// is a code span beginning with "JQX Debug: ", e.g. `JQX Debug: SourceSize 2, 0`.
struct DocumentedLine {
  int line = 0;
  std::string text;  // the code span, prefix included
};
std::vector<DocumentedLine> DocumentedLogLines(const std::string& markdown);

// Whether a documented line shows a line of this message and number of
// values: the message after the prefix, then nothing, one value, or two
// values separated by ", ".
bool Documents(const DocumentedLine& d, const LogLine& l);

}  // namespace reference
