// Statements:
//   Var|Dim NAME[([bound])] As [New] TYPE[(args)] [= expr]
//   Print [expr]
//   target = expr          (a variable, a property, a setter form, an element)
//   call                   (with parentheses, or its arguments after a blank)
//   Call call              (the same, its result dropped, as Xojo writes it)
// Expressions, loosest first: comparisons (= <> < > <= >=), + and -, *,
// unary - and Not, member access and calls, literals and names.
#include <stdexcept>

#include "tools/shell/lexer.h"
#include "tools/shell/script.h"

namespace shell {

namespace {

bool IEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool IsKeyword(std::string_view name) {
  for (const char* k :
       {"var", "dim", "as", "new", "print", "call", "true", "false", "nil", "not", "rem"}) {
    if (IEqual(name, k)) return true;
  }
  return false;
}

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  Stmt Statement() {
    Stmt s;
    if (Word("var") || Word("dim")) {
      Declare(&s);
    } else if (Word("call")) {
      // Call f(...): a call whose result is dropped.
      s.kind = StmtKind::Call;
      s.value = Postfix();
    } else if (Word("print")) {
      s.kind = StmtKind::Print;
      if (!At(Tok::End)) s.value = Expression();
    } else {
      ExprPtr first = Postfix();
      if (Punct("=")) {
        s.kind = StmtKind::Assign;
        s.target = std::move(first);
        s.value = Expression();
      } else {
        s.kind = StmtKind::Call;
        if (!At(Tok::End)) {
          // A call whose arguments follow without parentheses.
          if (first->kind != ExprKind::Name && first->kind != ExprKind::Member) {
            Fail("expected the end of the statement");
          }
          auto call = Node(ExprKind::Call, first->column);
          call->object = std::move(first);
          do {
            call->args.push_back(Expression());
          } while (Punct(","));
          first = std::move(call);
        }
        s.value = std::move(first);
      }
    }
    if (!At(Tok::End)) Fail("expected the end of the statement");
    return s;
  }

 private:
  const Token& Peek() const { return t_[pos_]; }
  bool At(Tok k) const { return Peek().kind == k; }
  bool Punct(std::string_view p) {
    if (Peek().kind == Tok::Punct && Peek().text == p) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (Peek().kind == Tok::Name && IEqual(Peek().text, w)) {
      ++pos_;
      return true;
    }
    return false;
  }
  [[noreturn]] void Fail(const std::string& why) {
    const Token& t = Peek();
    std::string near = t.kind == Tok::End      ? "the end of the line"
                       : t.kind == Tok::String ? "a string"
                                               : "'" + t.text + "'";
    throw ParseError(why + ", found " + near + " (column " + std::to_string(t.column) + ")");
  }
  void Expect(std::string_view p) {
    if (!Punct(p)) Fail("expected '" + std::string(p) + "'");
  }
  std::string Name(const char* what) {
    if (!At(Tok::Name) || IsKeyword(Peek().text)) Fail(std::string("expected ") + what);
    return t_[pos_++].text;
  }
  static ExprPtr Node(ExprKind k, int column) {
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->column = column;
    return e;
  }

  void Declare(Stmt* s) {
    s->kind = StmtKind::Declare;
    s->var = Name("a variable name");
    if (Punct("(")) {
      s->var_array = true;
      if (!Punct(")")) {
        s->bound = Expression();
        Expect(")");
      }
    }
    if (!Word("as")) Fail("expected 'As'");
    const int column = Peek().column;
    s->is_new = Word("new");
    s->type_name = Name("a type name");
    if (s->is_new) {
      if (s->var_array) Fail("an array cannot be made with New");
      auto n = Node(ExprKind::New, column);
      n->name = s->type_name;
      Arguments(n.get());
      s->init = std::move(n);
    }
    if (Punct("=")) {
      if (s->is_new) Fail("expected the end of the statement");
      s->init = Expression();
    }
  }

  // "(a, b)" after a callee or a New type, if there is one.
  void Arguments(Expr* e) {
    if (!Punct("(")) return;
    e->parens = true;
    if (Punct(")")) return;
    do {
      e->args.push_back(Expression());
    } while (Punct(","));
    Expect(")");
  }

  ExprPtr Expression() {
    ExprPtr left = Additive();
    for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
      const int column = Peek().column;
      if (Punct(op)) return Binary(op, std::move(left), Additive(), column);
    }
    return left;
  }

  ExprPtr Additive() {
    ExprPtr left = Multiplicative();
    for (;;) {
      const int column = Peek().column;
      const char* op = Punct("+") ? "+" : Punct("-") ? "-" : nullptr;
      if (op == nullptr) return left;
      left = Binary(op, std::move(left), Multiplicative(), column);
    }
  }

  ExprPtr Multiplicative() {
    ExprPtr left = Unary();
    for (;;) {
      const int column = Peek().column;
      if (!Punct("*")) return left;
      left = Binary("*", std::move(left), Unary(), column);
    }
  }

  static ExprPtr Binary(const char* op, ExprPtr left, ExprPtr right, int column) {
    auto b = Node(ExprKind::Binary, column);
    b->op = std::string(op);
    b->object = std::move(left);
    b->right = std::move(right);
    return b;
  }

  ExprPtr Unary() {
    const int column = Peek().column;
    std::string op;
    if (Punct("-")) {
      op = "-";
    } else if (Word("not")) {
      op = "not";
    } else {
      return Postfix();
    }
    ExprPtr operand = Unary();
    // A negative literal stays a literal, so that -1 can be any signed type.
    if (op == "-" && operand->kind == ExprKind::Literal) {
      Value& v = operand->literal;
      if (v.type.kind == Kind::Integer) {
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
    u->object = std::move(operand);
    return u;
  }

  ExprPtr Postfix() {
    ExprPtr e = Primary();
    for (;;) {
      const int column = Peek().column;
      if (Punct(".")) {
        auto m = Node(ExprKind::Member, column);
        m->name = Name("a member name after '.'");
        m->object = std::move(e);
        e = std::move(m);
      } else if (At(Tok::Punct) && Peek().text == "(") {
        if (e->kind != ExprKind::Name && e->kind != ExprKind::Member) {
          Fail("only a name or a member can be called");
        }
        auto c = Node(ExprKind::Call, e->column);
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
        if (IEqual(t.text, "new")) {
          const int column = t.column;
          ++pos_;
          auto n = Node(ExprKind::New, column);
          n->name = Name("a type name after New");
          Arguments(n.get());
          return n;
        }
        auto n = Node(ExprKind::Name, t.column);
        n->name = Name("a name");
        return n;
      }
      case Tok::Punct:
        if (t.text == "(") {
          ++pos_;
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

  std::vector<Token> t_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<std::vector<Stmt>> Parse(const std::string& script, int* error_line,
                                       std::string* error) {
  std::vector<Stmt> out;
  for (const Line& line : SplitLines(script)) {
    std::string why;
    auto tokens = Tokenize(line.text, &why);
    if (!tokens) {
      *error_line = line.number;
      *error = why;
      return std::nullopt;
    }
    if (tokens->size() == 1) continue;  // blank or only a comment
    try {
      Parser p(std::move(*tokens));
      Stmt s = p.Statement();
      s.line = line.number;
      out.push_back(std::move(s));
    } catch (const ParseError& e) {
      *error_line = line.number;
      *error = e.what();
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace shell
