// The shell: a script of Xojo statements run against the plugin loaded in an
// emulated host. The whole script is parsed and checked first (names,
// overloads, types), then run statement by statement. What it prints goes to
// `out`: Print's values, the plugin's log lines as each call writes them, and
// "ClassName: message" for an exception a call raised (the statement stops
// there, the script goes on). A line that does not parse or check, or that
// cannot run, is reported to `err` as "line N: ...".
#pragma once

#include <ostream>
#include <string>

#include "host/host.h"

namespace shell {

// 0 when the script ran to its end, 2 after a line it reported to `err`.
int Run(host::Instance& h, const std::string& script, std::ostream& out, std::ostream& err);

}  // namespace shell
