// Statements, one a line:
//   Var|Dim NAME[([bound])][, NAME...] As [New] TYPE[(args)] [= expr][, ...]
//   target = expr          (a variable, a property, a setter form, an element)
//   call                   (with parentheses, or its arguments after a blank)
//   Call call              (the same, its result dropped, as Xojo writes it)
//   Show expr              (the value in the shell's display form)
//   If c Then ... [ElseIf c Then ...] [Else ...] End If, and If c Then stmt [Else stmt]
//   For i [As T] = a To|DownTo b [Step s] ... Next [i];  For Each x [As T] In a ... Next
//   While c ... Wend;  Do [Until|While c] ... Loop [Until|While c]
//   Exit [For|While|Do|Sub|Function];  Continue [For|While|Do]
//   Select Case v / Case a, b To c, Is < d / Case Else / End Select
//   Try ... Catch [e [As T]] ... Finally ... End Try;  Raise expr;  Return [expr]
//   Sub|Function NAME([ByRef|Optional] p As T [= default], ...) [As T] ... End Sub|Function
// Expressions, loosest first: Or Xor, And, comparisons (= <> < > <= >= Is),
// + -, * / \ Mod, unary - and Not, ^, member access and calls, literals and
// names. Every subtree's depth is counted and kept below kMaxDepth.
#include <stdexcept>

#include "host/fold.h"
#include "tools/shell/lexer.h"
#include "tools/shell/script.h"

namespace shell {

namespace {

using host::IEqual;

// Name() and Simple() refuse these words, so `Var next As Integer` fails with "expected a variable
// name". A new statement or operator word has to be added here too, or it would still pass as a
// variable's name.
bool IsKeyword(std::string_view name) {
  for (const char* k :
       {"var",      "dim",    "as",       "new",   "call",  "true",     "false",   "nil",
        "not",      "rem",    "and",      "or",    "xor",   "mod",      "if",      "then",
        "else",     "elseif", "end",      "for",   "each",  "in",       "to",      "downto",
        "step",     "next",   "while",    "wend",  "do",    "loop",     "until",   "exit",
        "continue", "select", "case",     "is",    "try",   "catch",    "finally", "raise",
        "return",   "sub",    "function", "byref", "byval", "optional", "show"}) {
    if (IEqual(name, k)) return true;
  }
  return false;
}

// Xojo words the shell knows but does not run.
bool IsUnsupported(std::string_view name) {
  for (const char* k :
       {"const",         "static",      "redim",     "goto",       "class",     "module",
        "interface",     "enum",        "structure", "property",   "event",     "addhandler",
        "removehandler", "with",        "declare",   "using",      "namespace", "global",
        "shared",        "self",        "me",        "super",      "isa",       "addressof",
        "weakaddressof", "gettypeinfo", "ctype",     "paramarray", "extends",   "assigns",
        "private",       "public",      "protected", "break",      "return_"}) {
    if (IEqual(name, k)) return true;
  }
  return false;
}

// Thrown from any depth of the descent and caught only in Parse(), so no parsing method has to
// hand an error back. `line` is the line's number in the script, not an index into lines_.
struct ParseError : std::runtime_error {
  ParseError(int line, const std::string& why) : std::runtime_error(why), line(line) {}
  int line;
};

// A line that is not blank. `tokens` ends with Tok::End and holds at least one token before it,
// since Parse() drops lines with nothing but the end; Peek() relies on the list not being empty.
struct TokenLine {
  int number = 0;
  std::vector<Token> tokens;
};

// A recursive descent over one cursor, line_ and pos_. A statement method starts on the
// statement's first line and leaves the cursor on its last, and the caller moves on from there.
// FunctionDef() differs: it steps past its own End line.
class Parser {
 public:
  explicit Parser(std::vector<TokenLine> lines) : lines_(std::move(lines)) {}

  Script Run() {
    Script s;
    while (line_ < lines_.size()) {
      Start(line_);
      // Word() has consumed the keyword, so the cursor goes back to 0 for FunctionDef(), which
      // reads it again to learn whether a result is declared. The loop then continues without
      // NextLine(), because FunctionDef() has already advanced.
      if (Word("sub") || Word("function")) {
        pos_ = 0;
        s.functions.push_back(FunctionDef());
        continue;
      }
      pos_ = 0;
      // Simple() would refuse these as keywords anyway; testing them here gives a message that
      // names the real mistake.
      if (AtWord("end") || AtWord("next") || AtWord("wend") || AtWord("loop") || AtWord("else") ||
          AtWord("elseif") || AtWord("case") || AtWord("catch") || AtWord("finally")) {
        Fail("'" + Peek().text + "' without the statement that opens its block");
      }
      s.main.push_back(Statement());
      NextLine();
    }
    return s;
  }

 private:
  // ------------------------------------------------------------ tokens

  void Start(size_t line) {
    line_ = line;
    pos_ = 0;
  }
  const std::vector<Token>& T() const { return lines_[line_].tokens; }
  const Token& Peek(size_t ahead = 0) const {
    const auto& t = T();
    // Looking past the end yields the closing Tok::End again, so callers may peek ahead without
    // checking the length first.
    return t[std::min(pos_ + ahead, t.size() - 1)];
  }
  bool At(Tok k) const { return Peek().kind == k; }
  bool AtEnd() const { return At(Tok::End); }
  bool AtPunct(std::string_view p) const { return Peek().kind == Tok::Punct && Peek().text == p; }
  // Consumes the token on a match and otherwise leaves the cursor alone, so alternatives can be
  // tried one after another. Word() works the same way for names.
  bool Punct(std::string_view p) {
    if (AtPunct(p)) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool AtWord(std::string_view w, size_t ahead = 0) const {
    return Peek(ahead).kind == Tok::Name && IEqual(Peek(ahead).text, w);
  }
  bool Word(std::string_view w) {
    if (AtWord(w)) {
      ++pos_;
      return true;
    }
    return false;
  }
  int Line() const { return lines_[line_].number; }
  // The message describes the token under the cursor, so a check has to fail before it steps over
  // the offending token. line_ must be a valid index here.
  [[noreturn]] void Fail(const std::string& why) {
    const Token& t = Peek();
    std::string near = t.kind == Tok::End      ? "the end of the line"
                       : t.kind == Tok::String ? "a string"
                                               : "'" + t.text + "'";
    throw ParseError(Line(),
                     why + ", found " + near + " (column " + std::to_string(t.column) + ")");
  }
  [[noreturn]] void Unsupported(const std::string& what) {
    throw ParseError(Line(), "the shell does not run " + what);
  }
  void Expect(std::string_view p) {
    if (!Punct(p)) Fail("expected '" + std::string(p) + "'");
  }
  void ExpectWord(std::string_view w) {
    if (!Word(w)) Fail("expected '" + std::string(w) + "'");
  }
  void EndOfLine() {
    if (!AtEnd()) Fail("expected the end of the statement");
  }
  std::string Name(const char* what) {
    // This test comes before the general one so that a word such as `self` is reported as
    // something the shell does not run, not as a missing name.
    if (At(Tok::Name) && IsUnsupported(Peek().text)) Unsupported(Peek().text);
    if (!At(Tok::Name) || IsKeyword(Peek().text)) Fail(std::string("expected ") + what);
    return T()[pos_++].text;
  }
  // The next line; false at the end of the script.
  bool NextLine() {
    // At the end line_ becomes lines_.size(), which stops the loop in Run(). T(), Peek() and
    // Line() index lines_ with it and must not be called in that state.
    if (line_ + 1 >= lines_.size()) {
      line_ = lines_.size();
      return false;
    }
    Start(line_ + 1);
    return true;
  }
  ExprPtr Node(ExprKind k, int column) const {
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->column = column;
    return e;
  }
  // Makes a node one level deeper than its deepest child; call it once for each child, before or
  // after the child is moved in as long as its depth was read first. Nest alone is not enough: `a
  // + a + a` grows a left-leaning tree in a loop without recursing, and this limit is what bounds
  // later recursive walks over it, including its destruction.
  void Deepen(Expr& e, int child) {
    e.depth = std::max(e.depth, child + 1);
    if (e.depth > kMaxDepth) {
      throw ParseError(Line(), "the expression nests deeper than " + std::to_string(kMaxDepth) +
                                   " levels (column " + std::to_string(e.column) + ")");
    }
  }
  // Bounds the parser's own recursion while it is alive. Blocks and expressions share one counter,
  // and a pair of parentheses costs two levels, one in Expression() and one in Unary(). If the
  // constructor throws, the destructor does not run and nest_ stays raised, which is harmless as
  // the error ends the parse.
  struct Nest {
    Nest(Parser& p) : p(p) {
      if (++p.nest_ > kMaxDepth) {
        throw ParseError(p.Line(),
                         "the code nests deeper than " + std::to_string(kMaxDepth) + " levels");
      }
    }
    ~Nest() { --p.nest_; }
    Parser& p;
  };

  // ------------------------------------------------------------ blocks

  // The statements up to a line that starts with one of the words (left as
  // the current line, its cursor after the word); fails at the script's end.
  Block Body(std::initializer_list<const char*> ends, const std::string& opener) {
    Nest nest(*this);
    Block b;
    const int first = Line();
    for (;;) {
      // Moves on before reading anything, so the opening line must have been checked with
      // EndOfLine() first; tokens left on it would be dropped silently.
      if (!NextLine()) {
        // Puts line_ back on a real line, as NextLine() has left it past the end. The error names
        // the opening line, where the unclosed block starts.
        line_ = lines_.size() - 1;
        throw ParseError(first, opener + " without its end");
      }
      for (const char* w : ends) {
        // AtWord() only looks, so the cursor still rests on the closing word. Callers step over it
        // with Word() or ++pos_ and check what follows, such as the `If` in `End If`.
        if (AtWord(w)) return b;
      }
      // Subs and functions are accepted only by Run(), at the top level of the script.
      if (AtWord("sub") || AtWord("function")) Fail("a " + Peek().text + " inside a block");
      b.push_back(Statement());
    }
  }

  std::unique_ptr<Function> FunctionDef() {
    auto f = std::make_unique<Function>();
    f->returns = Word("function");
    if (!f->returns) ExpectWord("sub");
    f->line = Line();
    f->name = Name("a name for the method");
    if (Punct("(")) {
      if (!Punct(")")) {
        do {
          FunctionParam p;
          for (;;) {
            // The modifiers may come in any order. ByVal is consumed and changes nothing, since a
            // parameter is by value unless byref is set.
            if (Word("byref")) {
              p.byref = true;
            } else if (Word("byval")) {
            } else if (Word("optional")) {
              p.optional = true;
            } else {
              break;
            }
          }
          p.name = Name("a parameter name");
          if (Punct("(")) {
            Expect(")");
            p.array = true;
          }
          ExpectWord("as");
          p.type_name = Name("a type name");
          if (Punct("=")) p.default_value = Expression();
          f->params.push_back(std::move(p));
        } while (Punct(","));
        Expect(")");
      }
    }
    if (f->returns) {
      ExpectWord("as");
      f->result_name = Name("the result's type");
      if (Punct("(")) {
        Expect(")");
        f->result_array = true;
      }
    }
    EndOfLine();
    const char* kind = f->returns ? "function" : "sub";
    f->body = Body({"end"}, f->returns ? "Function" : "Sub");
    // Body() could stop only at `end`, so this steps over that word without testing it again.
    ++pos_;
    if (!Word(kind)) Fail(std::string("expected 'End ") + (f->returns ? "Function" : "Sub") + "'");
    EndOfLine();
    // Leaves the End line for Run(), or sets line_ to the end when the script stops here.
    NextLine();
    return f;
  }

  // One statement starting at the current line's cursor; leaves the cursor
  // on the statement's last line.
  Stmt Statement() {
    Stmt s;
    s.line = Line();
    if (At(Tok::Punct) && Peek().text == "#") Unsupported("#" + Peek(1).text);
    if (Word("var") || Word("dim")) {
      Declare(&s);
      EndOfLine();
    } else if (Word("if")) {
      If(&s);
    } else if (Word("for")) {
      For(&s);
    } else if (Word("while")) {
      s.kind = StmtKind::While;
      s.conds.push_back(Expression());
      EndOfLine();
      s.bodies.push_back(Body({"wend"}, "While"));
      ++pos_;
      EndOfLine();
    } else if (Word("do")) {
      Do(&s);
    } else if (Word("exit") || Word("continue")) {
      // Both words share this branch, so the token just consumed tells which one it was.
      s.kind = IEqual(T()[pos_ - 1].text, "exit") ? StmtKind::Exit : StmtKind::Continue;
      for (const char* w : {"for", "while", "do", "sub", "function"}) {
        if (Word(w)) s.word = w;
      }
      if (s.kind == StmtKind::Continue && (s.word == "sub" || s.word == "function")) {
        Fail("Continue goes on with a loop");
      }
      EndOfLine();
    } else if (Word("select")) {
      Select(&s);
    } else if (Word("try")) {
      Try(&s);
    } else if (Word("raise")) {
      s.kind = StmtKind::Raise;
      s.value = Expression();
      EndOfLine();
    } else if (Word("return")) {
      s.kind = StmtKind::Return;
      if (!AtEnd()) s.value = Expression();
      EndOfLine();
    } else {
      Simple(&s);
      EndOfLine();
    }
    return s;
  }

  // A statement that fits on one line (also after a one-line If's Then).
  void Simple(Stmt* s) {
    // Statement() handles declarations, Raise, Return, Exit and Continue itself, so those branches
    // here serve the one-line If. Words that open a block fall through to the keyword check and
    // are refused, which keeps blocks out of a one-line If.
    if (Word("var") || Word("dim")) {
      Declare(s);
    } else if (Word("call")) {
      s->kind = StmtKind::Call;
      s->value = Postfix();
    } else if (Word("show")) {
      s->kind = StmtKind::Show;
      s->value = Expression();
    } else if (Word("raise")) {
      s->kind = StmtKind::Raise;
      s->value = Expression();
    } else if (Word("return")) {
      s->kind = StmtKind::Return;
      // In `If c Then Return Else Foo` the Else belongs to the If, so it must not be read as the
      // start of a returned value.
      if (!AtEnd() && !AtWord("else")) s->value = Expression();
    } else if (Word("exit") || Word("continue")) {
      s->kind = IEqual(T()[pos_ - 1].text, "exit") ? StmtKind::Exit : StmtKind::Continue;
      for (const char* w : {"for", "while", "do", "sub", "function"}) {
        if (Word(w)) s->word = w;
      }
    } else {
      if (At(Tok::Name) && IsUnsupported(Peek().text)) Unsupported(Peek().text);
      if (At(Tok::Name) && IsKeyword(Peek().text)) {
        Fail("expected a statement");
      }
      // Reads only a Postfix(), because Expression() would take the `=` as a comparison. In `x = y
      // = 2` the first sign assigns and the second, read by Expression(), compares.
      ExprPtr first = Postfix();
      if (Punct("=")) {
        s->kind = StmtKind::Assign;
        s->target = std::move(first);
        s->value = Expression();
      } else {
        s->kind = StmtKind::Call;
        if (!AtEnd() && !AtWord("else")) {
          // A call whose arguments follow without parentheses.
          if (first->kind != ExprKind::Name && first->kind != ExprKind::Member) {
            Fail("expected the end of the statement");
          }
          // Wraps the callee in a Call node, so `Foo 1, 2` has the same shape as `Foo(1, 2)`
          // except that `parens` is not set. `Foo -1` comes here as well and passes -1, since
          // Postfix() stops before the minus sign.
          auto call = Node(ExprKind::Call, first->column);
          Deepen(*call, first->depth);
          call->object = std::move(first);
          do {
            call->args.push_back(Expression());
            Deepen(*call, call->args.back()->depth);
          } while (Punct(","));
          first = std::move(call);
        }
        s->value = std::move(first);
      }
    }
  }

  void Declare(Stmt* s) {
    s->kind = StmtKind::Declare;
    for (;;) {
      // NAME[(bound)], NAME... As TYPE
      size_t group = s->decls.size();
      do {
        VarDecl d;
        d.name = Name("a variable name");
        if (Punct("(")) {
          d.array = true;
          if (!Punct(")")) {
            // An empty pair of parentheses leaves the bound unset. Expression() stops at a comma,
            // so one found here means a second dimension.
            d.bound = Expression();
            if (AtPunct(",")) Unsupported("arrays of more than one dimension");
            Expect(")");
          }
        }
        s->decls.push_back(std::move(d));
      } while (Punct(","));
      if (!Word("as")) Fail("expected 'As'");
      const int column = Peek().column;
      const bool is_new = Word("new");
      const std::string type_name = Name("a type name");
      ExprPtr init;
      if (is_new) {
        if (s->decls.back().array) Fail("an array cannot be made with New");
        init = Node(ExprKind::New, column);
        init->name = type_name;
        Arguments(init.get());
      } else if (Punct("=")) {
        init = Expression();
      }
      // An initial value, New included, needs a group of exactly one name: `Var a, b As Integer =
      // 1` is refused. That is why it can go to the last declaration below.
      if (init && s->decls.size() - group != 1) Fail("one value for several names");
      for (size_t i = group; i < s->decls.size(); ++i) {
        s->decls[i].type_name = type_name;
        s->decls[i].is_new = is_new;
      }
      s->decls.back().init = std::move(init);
      if (!Punct(",")) return;
    }
  }

  void If(Stmt* s) {
    s->kind = StmtKind::If;
    s->conds.push_back(Expression());
    ExpectWord("then");
    if (!AtEnd()) {
      // The one-line form.
      Stmt then;
      // Each branch holds exactly one statement, stored as a block of its own so that both forms
      // of If have the same shape.
      then.line = Line();
      Simple(&then);
      s->bodies.emplace_back().push_back(std::move(then));
      if (Word("else")) {
        Stmt other;
        other.line = Line();
        Simple(&other);
        s->bodies.emplace_back().push_back(std::move(other));
      }
      EndOfLine();
      return;
    }
    for (;;) {
      // Each condition has the body at the same index, and an Else adds one body more. If, ElseIf
      // and Else together give two conditions and three bodies.
      s->bodies.push_back(Body({"elseif", "else", "end"}, "If"));
      if (Word("elseif")) {
        s->conds.push_back(Expression());
        ExpectWord("then");
        EndOfLine();
        continue;
      }
      if (Word("else")) {
        if (AtWord("if")) Fail("write ElseIf");
        EndOfLine();
        // Only `end` closes the Else part, so a later ElseIf or second Else reaches Statement()
        // and is refused there.
        s->bodies.push_back(Body({"end"}, "If"));
      }
      ++pos_;  // End
      if (!Word("if")) Fail("expected 'End If'");
      EndOfLine();
      return;
    }
  }

  void For(Stmt* s) {
    const bool each = Word("each");
    s->kind = each ? StmtKind::ForEach : StmtKind::For;
    // The loop variable is kept as a Name expression in `target`, and type_name is set only when
    // the loop declares it with As.
    s->target = Node(ExprKind::Name, Peek().column);
    s->target->name = Name("the loop's variable");
    if (Word("as")) s->type_name = Name("a type name");
    if (each) {
      ExpectWord("in");
      s->value = Expression();
    } else {
      Expect("=");
      s->value = Expression();
      if (Word("downto")) {
        s->down = true;
      } else {
        ExpectWord("to");
      }
      // Neither `to`, `downto` nor `step` is an operator, so each Expression() stops in front of
      // them. Without a Step the field is left unset.
      s->limit = Expression();
      if (Word("step")) s->step = Expression();
    }
    EndOfLine();
    s->bodies.push_back(Body({"next"}, each ? "For Each" : "For"));
    ++pos_;
    // The name after Next is optional, but when given it has to be this loop's variable; this
    // catches loops closed in the wrong order.
    if (At(Tok::Name) && !IEqual(Peek().text, s->target->name)) {
      Fail("expected 'Next' or 'Next " + s->target->name + "'");
    }
    if (At(Tok::Name)) ++pos_;
    EndOfLine();
  }

  void Do(Stmt* s) {
    s->kind = StmtKind::Do;
    if (Word("until") || Word("while")) {
      s->test_first = true;
      // Until and While share one condition slot, and this flag tells them apart. With neither
      // word at either end, conds stays empty.
      s->until = IEqual(T()[pos_ - 1].text, "until");
      s->conds.push_back(Expression());
    }
    EndOfLine();
    s->bodies.push_back(Body({"loop"}, "Do"));
    ++pos_;
    if (Word("until") || Word("while")) {
      // The condition may stand at the Do or at the Loop, not at both, so conds never holds more
      // than one entry.
      if (s->test_first) Fail("a Do loop tests its condition once");
      s->until = IEqual(T()[pos_ - 1].text, "until");
      s->conds.push_back(Expression());
    }
    EndOfLine();
  }

  void Select(Stmt* s) {
    s->kind = StmtKind::Select;
    ExpectWord("case");
    s->value = Expression();
    EndOfLine();
    // Held for the whole Select, on top of the Nest that Body() takes for each case, so statements
    // inside a Case lie two levels deeper.
    Nest nest(*this);
    const int first = Line();
    // Until the first Case, only blank lines (dropped already) may come.
    if (!NextLine()) throw ParseError(first, "Select Case without its end");
    // Every turn starts on a line whose first word is still unread: the one after Select Case at
    // first, then the one at which Body() stopped.
    for (;;) {
      if (Word("end")) {
        if (!Word("select")) Fail("expected 'End Select'");
        EndOfLine();
        return;
      }
      if (!Word("case")) Fail("expected 'Case'");
      Case c;
      if (Word("else")) {
        EndOfLine();
      } else {
        // `Case 1, 5 To 9, Is > 20` gives three items: value 1; value 5 with upper 9; and value 20
        // with `is` set to ">". Case Else leaves the list of items empty, which is how it is told
        // apart.
        do {
          CaseItem item;
          if (Word("is")) {
            for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
              // Once an operator is found, the remaining ones are skipped, so just one token is
              // taken.
              if (item.is.empty() && Punct(op)) item.is = op;
            }
            if (item.is.empty()) Fail("expected a comparison after 'Is'");
          }
          item.value = Expression();
          // A range is read only for a plain value; a `To` after an Is comparison is left over and
          // refused by EndOfLine().
          if (item.is.empty() && Word("to")) item.upper = Expression();
          c.items.push_back(std::move(item));
        } while (Punct(","));
        EndOfLine();
      }
      c.body = Body({"case", "end"}, "Select Case");
      s->cases.push_back(std::move(c));
    }
  }

  void Try(Stmt* s) {
    s->kind = StmtKind::Try;
    EndOfLine();
    s->bodies.push_back(Body({"catch", "finally", "end"}, "Try"));
    for (;;) {
      if (Word("catch")) {
        Catch c;
        c.line = Line();
        if (!AtEnd()) {
          // A bare Catch leaves both the name and the type unset, and a name without As leaves
          // just the type unset.
          c.name = Name("the exception's variable");
          if (Word("as")) c.type_name = Name("an exception class");
        }
        EndOfLine();
        c.body = Body({"catch", "finally", "end"}, "Try");
        s->catches.push_back(std::move(c));
        continue;
      }
      if (Word("finally")) {
        if (s->finally) Fail("one Finally a Try");
        EndOfLine();
        // Stops at Catch and Finally too, though neither may follow, so that the next line can say
        // what is wrong with the order.
        s->finally = Body({"catch", "finally", "end"}, "Try");
        if (AtWord("catch") || AtWord("finally")) Fail("Finally comes last");
        continue;
      }
      // Body() stops only at one of its three words, and the other two were tried above, so this
      // one is End.
      ++pos_;  // End
      if (!Word("try")) Fail("expected 'End Try'");
      EndOfLine();
      return;
    }
  }

  // ------------------------------------------------------------ expressions

  // "(a, b)" after a callee or a New type, if there is one.
  void Arguments(Expr* e) {
    if (!Punct("(")) return;
    // Records that parentheses were written, which distinguishes `Foo()` from `Foo` when there are
    // no arguments.
    e->parens = true;
    if (Punct(")")) return;
    do {
      e->args.push_back(Expression());
      Deepen(*e, e->args.back()->depth);
    } while (Punct(","));
    Expect(")");
  }

  ExprPtr Binary(const char* op, ExprPtr left, ExprPtr right, int column) {
    auto b = Node(ExprKind::Binary, column);
    b->op = op;
    Deepen(*b, std::max(left->depth, right->depth));
    b->object = std::move(left);
    b->right = std::move(right);
    return b;
  }

  // One left-associative level: operands of `next` joined by any of `ops`
  // (punctuation, or words such as "mod").
  ExprPtr Level(std::initializer_list<const char*> ops, ExprPtr (Parser::*next)()) {
    // Builds the tree to the left: `a - b - c` becomes (a - b) - c. Each level names the next
    // tighter one as `next`, so the chain of calls from Expression() down to Power() is the order
    // of precedence.
    ExprPtr left = (this->*next)();
    for (;;) {
      const int column = Peek().column;
      const char* found = nullptr;
      for (const char* op : ops) {
        const bool word = op[0] >= 'a' && op[0] <= 'z';
        // The test for nullptr keeps a second operator from being consumed. In `a + -b` the list
        // goes on to "-" after "+" has matched, and the sign of b would be lost.
        if (found == nullptr && (word ? Word(op) : Punct(op))) found = op;
      }
      if (found == nullptr) return left;
      left = Binary(found, std::move(left), (this->*next)(), column);
    }
  }

  ExprPtr Expression() {
    Nest nest(*this);
    return Level({"or", "xor"}, &Parser::Conjunction);
  }
  ExprPtr Conjunction() { return Level({"and"}, &Parser::Comparison); }
  ExprPtr Comparison() { return Level({"=", "<>", "<=", ">=", "<", ">", "is"}, &Parser::Additive); }
  ExprPtr Additive() { return Level({"+", "-"}, &Parser::Multiplicative); }
  ExprPtr Multiplicative() { return Level({"*", "/", "\\", "mod"}, &Parser::Unary); }

  // Sits below the multiplicative level and above Power(), so `-2 ^ 2` is -(2 ^ 2), and `Not a =
  // b` compares (Not a) with b.
  ExprPtr Unary() {
    // Needed because a row of signs or Nots recurses here without passing through Expression().
    Nest nest(*this);
    const int column = Peek().column;
    std::string op;
    if (Punct("-")) {
      op = "-";
    } else if (Word("not")) {
      op = "not";
    } else {
      return Power();
    }
    ExprPtr operand = Unary();
    // A negative literal stays a literal, so that -1 can be any signed type.
    if (op == "-" && operand->kind == ExprKind::Literal) {
      Value& v = operand->literal;
      if (v.type.kind == Kind::Integer) {
        // Negates in unsigned arithmetic, where wrapping is defined. The lowest int64_t has no
        // positive counterpart, and negating it directly would be undefined behaviour.
        v.i = static_cast<int64_t>(0 - static_cast<uint64_t>(v.i));
        operand->column = column;
        return operand;
      }
      if (v.type.kind == Kind::Double) {
        v.d = -v.d;
        operand->column = column;
        return operand;
      }
    }
    auto u = Node(ExprKind::Unary, column);
    u->op = op;
    Deepen(*u, operand->depth);
    u->object = std::move(operand);
    return u;
  }

  // Groups to the left as well, so `2 ^ 3 ^ 2` is (2 ^ 3) ^ 2 = 64. The operands are Postfix(), so
  // a negative exponent needs parentheses: `2 ^ (-1)`.
  ExprPtr Power() { return Level({"^"}, &Parser::Postfix); }

  ExprPtr Postfix() {
    ExprPtr e = Primary();
    for (;;) {
      const int column = Peek().column;
      if (Punct(".")) {
        auto m = Node(ExprKind::Member, column);
        // Takes the name straight from the token instead of through Name(), so that members called
        // like a keyword, such as `x.End`, can be reached.
        if (!At(Tok::Name)) Fail("expected a member name after '.'");
        m->name = T()[pos_++].text;
        Deepen(*m, e->depth);
        m->object = std::move(e);
        e = std::move(m);
      } else if (AtPunct("(")) {
        // Refuses a call on a call's result, as in `f(1)(2)`, while `f(1).g(2)` passes because the
        // second callee is a Member.
        if (e->kind != ExprKind::Name && e->kind != ExprKind::Member) {
          Fail("only a name or a member can be called");
        }
        auto c = Node(ExprKind::Call, e->column);
        Deepen(*c, e->depth);
        c->object = std::move(e);
        Arguments(c.get());
        e = std::move(c);
      } else {
        return e;
      }
    }
  }

  ExprPtr Primary() {
    const Token& t = Peek();
    // Builds the node and consumes the token. `t` stays valid after ++pos_, as it refers to the
    // token in lines_ and not to the cursor.
    auto lit = [&](Value v) {
      auto e = Node(ExprKind::Literal, t.column);
      e->literal = std::move(v);
      e->literal.type.literal = true;
      ++pos_;
      return e;
    };
    switch (t.kind) {
      case Tok::Integer:
        return lit(Value::Int(Kind::Integer, t.integer));
      case Tok::Double:
        return lit(Value::Float(Kind::Double, t.number));
      case Tok::String:
        return lit(Value::Str(t.text));
      case Tok::Name: {
        if (IEqual(t.text, "true")) return lit(Value::Bool(true));
        if (IEqual(t.text, "false")) return lit(Value::Bool(false));
        if (IEqual(t.text, "nil")) {
          Value v;
          v.type.kind = Kind::Nil;
          return lit(v);
        }
        if (IEqual(t.text, "if")) Unsupported("the If() operator");
        if (IEqual(t.text, "new")) {
          const int column = t.column;
          ++pos_;
          auto n = Node(ExprKind::New, column);
          // The argument list belongs to New, so in `New T(1).Name` the member is taken from the
          // new object.
          n->name = Name("a type name after New");
          Arguments(n.get());
          return n;
        }
        auto n = Node(ExprKind::Name, t.column);
        n->name = Name("a value");
        return n;
      }
      case Tok::Punct:
        if (t.text == "(") {
          ++pos_;
          // Parentheses leave no node behind; only the shape of the tree keeps the grouping. Their
          // nesting is therefore bounded by Nest and not by Deepen().
          ExprPtr inner = Expression();
          Expect(")");
          return inner;
        }
        break;
      case Tok::End:
        break;
    }
    Fail("expected a value");
  }

  std::vector<TokenLine> lines_;
  // Index of the current line in lines_; equal to its size once the script is used up.
  size_t line_ = 0;
  size_t pos_ = 0;
  // The number of Nest objects alive now.
  int nest_ = 0;
};

}  // namespace

// Writes *error_line and *error only on failure. All lines are tokenized before any is parsed, so
// a bad token near the end of the script is reported ahead of a syntax error near its start.
std::optional<Script> Parse(const std::string& script, int* error_line, std::string* error) {
  std::vector<TokenLine> lines;
  for (const Line& line : SplitLines(script)) {
    std::string why;
    auto tokens = Tokenize(line.text, &why);
    if (!tokens) {
      *error_line = line.number;
      *error = why;
      return std::nullopt;
    }
    // Dropping these lines leaves gaps between the stored numbers, which is why each TokenLine
    // carries its own.
    if (tokens->size() == 1) continue;  // blank or only a comment
    lines.push_back({line.number, std::move(*tokens)});
  }
  try {
    return Parser(std::move(lines)).Run();
  } catch (const ParseError& e) {
    *error_line = e.line;
    *error = e.what();
    return std::nullopt;
  }
}

}  // namespace shell
