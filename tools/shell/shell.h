// The shell: Xojo code run against the plugin loaded in an emulated host.
// A script is parsed and checked whole first (names, overloads, types, what
// Xojo's compiler would refuse), then run. What it prints goes to `out`:
// Print's strings, Show's values, the plugin's log lines as each call writes
// them, and "ClassName: message" for an exception no Try caught, which ends
// the run. A line that does not parse or check, or cannot run, is reported
// to `err` as "line N: ...", control bytes escaped.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "host/host.h"
#include "tools/shell/evaluator.h"

namespace shell {

// 0 when the script ran to its end, 1 after an exception no Try caught, 2
// after a line it reported to `err`. `returned`, when given, receives the
// Integer the main body's Return gave (unchanged without one).
int Run(host::Instance& h, const std::string& script, std::ostream& out, std::ostream& err,
        Limits limits = {}, int64_t* returned = nullptr);

// Interactive use: reads `in` line by line, writing `prompt` before each
// statement ("... " inside an open block), and runs each statement (or block,
// once complete) as it comes; a line that is a bare expression shows its value
// as Show does. Errors are reported and the session goes on. Returns 0.
int Interact(host::Instance& h, std::istream& in, std::ostream& out, std::ostream& err,
             const std::string& prompt);

}  // namespace shell
