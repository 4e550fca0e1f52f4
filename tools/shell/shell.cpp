#include "tools/shell/shell.h"

#include <list>

#include "tools/shell/checker.h"
#include "tools/shell/evaluator.h"
#include "tools/shell/script.h"

namespace shell {

namespace {

// A message with its control bytes written as \xhh, so that a terminal shows
// it as it is (a NUL, an escape sequence or a line end inside it included).
std::string Escaped(std::string_view text) {
  std::string r;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      static constexpr char kDigits[] = "0123456789abcdef";
      r += "\\x";
      r += kDigits[u >> 4];
      r += kDigits[u & 15];
    } else {
      r += c;
    }
  }
  return r;
}

void Report(std::ostream& err, int line, std::string_view why) {
  err << "line " << line << ": " << Escaped(why) << "\n";
}

void ReportUnhandled(std::ostream& out, const Unhandled& u) {
  const Value& e = u.exception;
  const std::string cls = e.thrown ? e.thrown->cls : "NilObjectException";
  const std::string message = e.thrown ? e.thrown->message : "";
  out << Escaped(cls) << (message.empty() ? "" : ": " + Escaped(message)) << "\n";
}

}  // namespace

int Run(host::Instance& h, const std::string& script, std::ostream& out, std::ostream& err,
        Limits limits, int64_t* returned) {
  int line = 0;
  std::string error;
  auto parsed = Parse(script, &line, &error);
  if (!parsed) {
    Report(err, line, error);
    return 2;
  }
  const Catalog catalog = CatalogOf(h);
  Checker checker(h, catalog);
  try {
    checker.Check(*parsed);
  } catch (const ScriptError& e) {
    Report(err, e.line, e.what());
    return 2;
  }
  for (const std::string& l : h.load_log()) out << l << "\n";
  Evaluator evaluator(h, out, limits);
  try {
    evaluator.Run(*parsed);
  } catch (const ScriptError& e) {
    out.flush();
    Report(err, e.line, e.what());
    return 2;
  } catch (const Unhandled& u) {
    ReportUnhandled(out, u);
    out.flush();
    return 1;
  }
  if (returned != nullptr && evaluator.returned().type.kind == Kind::Integer) {
    *returned = evaluator.returned().i;
  }
  out.flush();
  return 0;
}

namespace {

// Whether the lines so far leave a block open: the parser says so by
// reporting a block "without its end".
bool Unfinished(const std::string& text) {
  int line = 0;
  std::string error;
  if (Parse(text, &line, &error)) return false;
  return error.find("without its end") != std::string::npos ||
         (!text.empty() && text.size() >= 2 && text[text.size() - 2] == '_');
}

}  // namespace

int Interact(host::Instance& h, std::istream& in, std::ostream& out, std::ostream& err,
             const std::string& prompt) {
  const Catalog catalog = CatalogOf(h);
  Checker checker(h, catalog);
  Evaluator evaluator(h, out);
  std::list<Script> kept;  // the Subs and Functions stay callable
  for (const std::string& l : h.load_log()) out << l << "\n";
  std::string pending;
  std::string text;
  for (;;) {
    out << (pending.empty() ? prompt : std::string("... ")) << std::flush;
    if (!std::getline(in, text)) break;
    pending += text + "\n";
    if (Unfinished(pending)) continue;
    const std::string piece = std::move(pending);
    pending.clear();
    int line = 0;
    std::string error;
    auto parsed = Parse(piece, &line, &error);
    // A bare expression shows its value: a line that is no statement, or a
    // call that gives a value.
    const Expr* shown = nullptr;
    const bool single = parsed && parsed->functions.empty() && parsed->main.size() == 1 &&
                        parsed->main[0].kind == StmtKind::Call;
    if (!parsed || single) {
      int l2 = 0;
      std::string e2;
      if (auto as_show = Parse("Show " + piece, &l2, &e2)) {
        parsed = std::move(as_show);
        shown = parsed->main[0].value.get();
      }
    }
    if (!parsed) {
      Report(err, line, error);
      continue;
    }
    try {
      checker.Check(*parsed);
    } catch (const ScriptError& e) {
      if (shown != nullptr && (parsed = Parse(piece, &line, &error))) {
        // Not a value after all: check it as the statement it was written as.
        shown = nullptr;
        try {
          checker.Check(*parsed);
        } catch (const ScriptError& e2) {
          Report(err, e2.line, e2.what());
          continue;
        }
      } else {
        Report(err, e.line, e.what());
        continue;
      }
    }
    kept.push_back(std::move(*parsed));
    try {
      evaluator.Run(kept.back());
    } catch (const ScriptError& e) {
      Report(err, e.line, e.what());
    } catch (const Unhandled& u) {
      ReportUnhandled(out, u);
    }
  }
  if (!pending.empty()) {
    int line = 0;
    std::string error;
    if (!Parse(pending, &line, &error)) Report(err, line, error);
  }
  out << "\n";
  return 0;
}

}  // namespace shell
