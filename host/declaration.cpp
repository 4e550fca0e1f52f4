/*
 * Turns the text of a Xojo method declaration into a Declaration, maps its type names to boundary
 * types, and compares or prints the parsed form. Parsing is recursive descent over one cursor: Run
 * reads the name, the parameters and the return type, then requires the end of the text, and only
 * then checks rules that span the whole declaration. Defaults stay as the literal was written;
 * they are judged against the parameter's type through the same table that the boundary type
 * functions use. Names outside that table are treated as Object. Comparison and printing work on
 * the parsed structure, so spacing in the source does not matter to them.
 */
#include "host/declaration.h"

#include <cctype>
#include <set>

#include "host/fold.h"

namespace host {

namespace {

// The cast matters: the cctype functions are undefined for negative values, which a plain char
// above 0x7F can have.
bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A single-use reader. Ident, Eat and Keyword leave the cursor where it was when they do not
// match, so callers can try alternatives; Literal may stop midway, which puts the reported column
// near the offending character.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  std::optional<Declaration> Run(std::string* error) {
    Declaration d;
    SkipBlanks();
    if (!Ident(&d.name)) return Fail(error, "expected a method name");
    SkipBlanks();
    if (Eat('(')) {
      // Recorded so that printing can tell "Name()" from "Name", which both have no parameters.
      d.has_parens = true;
      SkipBlanks();
      if (!Eat(')')) {
        for (;;) {
          DeclParam p;
          // After a comma the loop comes straight back here, so a trailing comma fails for want of
          // a parameter name.
          if (!Param(&p, error)) return std::nullopt;
          d.params.push_back(std::move(p));
          SkipBlanks();
          if (Eat(')')) break;
          if (!Eat(','))
            return Fail(error, "expected ',' or ')' after parameter " + d.params.back().name);
        }
      }
      SkipBlanks();
    }
    if (Keyword("as")) {
      if (!Type(&d.return_type, &d.return_array)) return Fail(error, "expected a return type");
      SkipBlanks();
    }
    // Leftover text is an error, not ignored: "Foo bar" stops at 'bar' and reports column 5.
    if (pos_ != s_.size())
      return Fail(error, "unexpected text '" + std::string(s_.substr(pos_)) + "'");
    // Runs last because its rules need the full parameter list and the return type.
    if (!Check(d, error)) return std::nullopt;
    return d;
  }

 private:
  // Columns count from 1 while pos_ counts from 0. The empty result lets Run return the call
  // directly; Param ignores it and returns false.
  std::optional<Declaration> Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why + " at column " + std::to_string(pos_ + 1);
    return std::nullopt;
  }

  void SkipBlanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool Eat(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Ident(std::string* out) {
    if (pos_ >= s_.size() || !IdentStart(s_[pos_])) return false;
    size_t start = pos_;
    while (pos_ < s_.size() && IdentChar(s_[pos_])) ++pos_;
    *out = std::string(s_.substr(start, pos_ - start));
    return true;
  }
  // A whole word, case-insensitive; consumes it and the blanks after it.
  bool Keyword(std::string_view word) {
    size_t save = pos_;
    std::string w;
    // The word passed in must already be in folded form. Ident takes the longest word, so
    // "assigns" is never mistaken for "as" with a rest.
    if (!Ident(&w) || host::Fold(w) != word) {
      pos_ = save;
      return false;
    }
    SkipBlanks();
    return true;
  }
  // Type: identifier, dotted parts allowed, optional "()".
  bool Type(std::string* out, bool* array) {
    SkipBlanks();
    std::string part;
    if (!Ident(&part)) return false;
    *out = part;
    // A dot is taken only when a name follows it, so the Ident call below cannot fail and a
    // trailing dot is left for the caller to reject.
    while (pos_ + 1 < s_.size() && s_[pos_] == '.' && IdentStart(s_[pos_ + 1])) {
      ++pos_;
      Ident(&part);
      *out += "." + part;
    }
    // The array flag is only ever set, so callers pass it in as false. Blanks are given back if no
    // "(" follows, and an unclosed "(" moves the cursor back to just after the type name.
    size_t save = pos_;
    SkipBlanks();
    if (Eat('(')) {
      SkipBlanks();
      if (!Eat(')')) {
        pos_ = save;
        return false;
      }
      *array = true;
    } else {
      pos_ = save;
    }
    return true;
  }

  bool Param(DeclParam* p, std::string* error) {
    SkipBlanks();
    // Reads leading modifiers, in whatever order and number. Byval and optional are accepted but
    // leave no mark in p.
    for (;;) {
      size_t save = pos_;
      std::string w;
      if (!Ident(&w)) {
        Fail(error, "expected a parameter name");
        return false;
      }
      const std::string lw = host::Fold(w);
      size_t after = pos_;
      SkipBlanks();
      std::string next;
      size_t peek = pos_;
      // Looks one word ahead without consuming it. A modifier word counts as one only if a name
      // other than "as" follows: "byref x as Integer" has a modifier, while "byref as Integer"
      // declares a parameter called byref.
      const bool nextIsName = Ident(&next) && host::Fold(next) != "as";
      pos_ = peek;
      if ((lw == "extends" || lw == "assigns" || lw == "byref" || lw == "byval" ||
           lw == "optional") &&
          nextIsName && after != pos_) {
        if (lw == "extends") p->extends = true;
        if (lw == "assigns") p->assigns = true;
        if (lw == "byref") p->byref = true;
        continue;
      }
      // The word was not a modifier, so it is put back to be read as the parameter name.
      pos_ = save;
      break;
    }
    if (!Ident(&p->name)) {
      Fail(error, "expected a parameter name");
      return false;
    }
    SkipBlanks();
    if (Eat('(')) {
      SkipBlanks();
      if (!Eat(')')) {
        Fail(error, "expected ')' after '(' of array parameter " + p->name);
        return false;
      }
      p->array = true;
      SkipBlanks();
    }
    if (!Keyword("as")) {
      Fail(error, "expected 'as Type' after parameter " + p->name);
      return false;
    }
    bool typeArray = false;
    if (!Type(&p->type, &typeArray)) {
      Fail(error, "expected a type for parameter " + p->name);
      return false;
    }
    // The parentheses may follow the name or the type: "a() as Integer" and "a as Integer()" both
    // end up as an array parameter of type Integer.
    if (typeArray) p->array = true;
    SkipBlanks();
    if (Eat('=')) {
      SkipBlanks();
      std::string lit;
      if (!Literal(&lit)) {
        Fail(error, "expected a literal default for parameter " + p->name);
        return false;
      }
      p->default_value = lit;
    }
    return true;
  }

  // Only delimits the literal and copies its source text, quotes and prefix included; no value is
  // computed. Whether it suits the type is decided later by DefaultFits.
  bool Literal(std::string* out) {
    size_t start = pos_;
    if (pos_ < s_.size() && s_[pos_] == '"') {
      ++pos_;
      for (;;) {
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] == '"') {
          // A doubled quote is a quote inside the string, so both characters are skipped; a single
          // one ends the literal.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '"') {
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        ++pos_;
      }
    } else if (pos_ < s_.size() && s_[pos_] == '&') {
      ++pos_;
      if (pos_ >= s_.size()) return false;
      const char base = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_])));
      ++pos_;
      // Accepts the digits of the chosen base only, so "&b102" stops before the 2 and the rest
      // fails in the caller.
      auto ok = [base](char c) {
        if (base == 'h') return std::isxdigit(static_cast<unsigned char>(c)) != 0;
        if (base == 'b') return c == '0' || c == '1';
        if (base == 'o') return c >= '0' && c <= '7';
        return false;
      };
      if (base != 'h' && base != 'b' && base != 'o') return false;
      size_t digits = pos_;
      while (pos_ < s_.size() && ok(s_[pos_])) ++pos_;
      if (pos_ == digits) return false;
    } else if (pos_ < s_.size() && IdentStart(s_[pos_])) {
      std::string w;
      Ident(&w);
      const std::string lw = host::Fold(w);
      // Other bare words, such as the name of a constant, are refused as defaults.
      if (lw != "true" && lw != "false" && lw != "nil") return false;
    } else {
      if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
      // Counts digits on both sides of the point, so "5." and ".5" pass while "." or a lone sign
      // does not.
      size_t digits = 0;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
        ++pos_, ++digits;
      if (pos_ < s_.size() && s_[pos_] == '.') {
        ++pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
          ++pos_, ++digits;
      }
      if (digits == 0) return false;
      if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
        ++pos_;
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
        size_t exp = pos_;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
        // An exponent needs a digit of its own: "1e5" passes, "1e" and "1e+" do not.
        if (pos_ == exp) return false;
      }
    }
    *out = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  // What the grammar alone does not say.
  bool Check(const Declaration& d, std::string* error) {
    std::set<std::string> names;
    for (size_t i = 0; i < d.params.size(); ++i) {
      const DeclParam& p = d.params[i];
      // No column is added here: the cursor is already at the end of the text and would point at
      // nothing useful.
      auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
      };
      // Compared after folding, so "a" and "A" clash.
      if (!names.insert(host::Fold(p.name)).second) return fail("parameter " + p.name + " twice");
      if (p.extends && i != 0) return fail("extends on parameter " + p.name + ", not the first");
      if (p.assigns && i + 1 != d.params.size()) {
        return fail("assigns on parameter " + p.name + ", not the last");
      }
      if (p.assigns && !d.return_type.empty())
        return fail("assigns in a method with a return type");
      if (p.extends && p.default_value) return fail("default on the extends parameter");
      if (p.default_value && !DefaultFits(p)) {
        return fail("default " + *p.default_value + " does not fit parameter " + p.name + " as " +
                    p.type);
      }
    }
    return true;
  }

  // Judges the form of the literal against the type. The caller must have made sure a default is
  // present, since it is dereferenced here.
  static bool DefaultFits(const DeclParam& p) {
    if (p.array) return false;
    const std::string lit = host::Fold(*p.default_value);
    // A class name is not in the table and becomes Object, whose only default is nil.
    const BoundaryType t = BoundaryTypeFor(p.type).value_or(BoundaryType::Object);
    const bool isString = !lit.empty() && lit[0] == '"';
    const bool isBool = lit == "true" || lit == "false";
    const bool isNil = lit == "nil";
    const bool isNumber = !isString && !isBool && !isNil;
    // The '&' test comes first because 'e' is also a hex digit: "&hFE" folds to text containing
    // 'e' yet is an integer.
    const bool isFloat = isNumber && lit[0] != '&' && lit.find_first_of(".e") != std::string::npos;
    switch (t) {
      case BoundaryType::String:
        return isString;
      case BoundaryType::Boolean:
        return isBool;
      case BoundaryType::Double:
      case BoundaryType::Single:
        return isNumber;
      case BoundaryType::Ptr:
        // An address may be given as nil or as an integer literal in decimal or with an '&'
        // prefix, but not with a point or exponent.
        return isNil || (isNumber && !isFloat);
      case BoundaryType::MemoryBlock:
      case BoundaryType::Object:
      case BoundaryType::Array:
      case BoundaryType::Void:
        return isNil;
      case BoundaryType::UInt64:
      case BoundaryType::UInt32:
      case BoundaryType::UInt16:
      case BoundaryType::UInt8:
        // Unsigned types refuse a leading minus, even for "-0"; a leading plus is accepted.
        return isNumber && !isFloat && lit[0] != '-';
      case BoundaryType::Int64:
      case BoundaryType::Int32:
      case BoundaryType::Int16:
      case BoundaryType::Int8:
        return isNumber && !isFloat;
    }
    return false;
  }

  // A view, not a copy: the text must outlive the parser. What goes into the Declaration is copied
  // into strings.
  std::string_view s_;
  size_t pos_ = 0;
};

// Makes "True" equal "true" and "&hFF" equal "&hff", while strings keep their case. Values are not
// worked out, so "&hFF" and "255" remain different.
std::string CanonicalDefault(const std::string& lit) {
  if (!lit.empty() && lit[0] == '"') return lit;
  return host::Fold(lit);
}

}  // namespace

std::optional<Declaration> ParseDeclaration(std::string_view text, std::string* error) {
  return Parser(text).Run(error);
}

std::optional<BoundaryType> BoundaryTypeFor(std::string_view xojo_type) {
  static const struct {
    const char* xojo;
    BoundaryType c;
  } kTable[] = {
      {"integer", BoundaryType::Int64},   {"int64", BoundaryType::Int64},
      {"uinteger", BoundaryType::UInt64}, {"uint64", BoundaryType::UInt64},
      {"int32", BoundaryType::Int32},     {"uint32", BoundaryType::UInt32},
      {"int16", BoundaryType::Int16},     {"uint16", BoundaryType::UInt16},
      {"int8", BoundaryType::Int8},       {"uint8", BoundaryType::UInt8},
      {"byte", BoundaryType::UInt8},      {"boolean", BoundaryType::Boolean},
      {"single", BoundaryType::Single},   {"double", BoundaryType::Double},
      {"ptr", BoundaryType::Ptr},         {"memoryblock", BoundaryType::MemoryBlock},
      {"string", BoundaryType::String},   {"object", BoundaryType::Object},
  };
  // The names in the table are written in folded form; a new row must be too, or it would never
  // match.
  const std::string t = host::Fold(xojo_type);
  for (const auto& row : kTable) {
    if (t == row.xojo) return row.c;
  }
  return std::nullopt;
}

BoundaryType ParamBoundaryType(const DeclParam& p) {
  // Tested before the type name, so an array of Integer is Array and not Int64.
  if (p.array) return BoundaryType::Array;
  return BoundaryTypeFor(p.type).value_or(BoundaryType::Object);
}

BoundaryType ResultBoundaryType(const Declaration& d) {
  if (d.return_type.empty()) return BoundaryType::Void;
  if (d.return_array) return BoundaryType::Array;
  return BoundaryTypeFor(d.return_type).value_or(BoundaryType::Object);
}

bool SameDeclaration(const Declaration& a, const Declaration& b) {
  // Type names compare case-insensitively, as Xojo reads them.
  auto sameType = [](const std::string& x, const std::string& y) {
    return host::Fold(x) == host::Fold(y);
  };
  // Whether empty parentheses were written is not compared, so "Foo" and "Foo()" are the same
  // declaration.
  if (a.name != b.name || a.params.size() != b.params.size()) return false;
  if (a.return_array != b.return_array) return false;
  if (a.return_type.empty() != b.return_type.empty()) return false;
  if (!a.return_type.empty() && !sameType(a.return_type, b.return_type)) return false;
  for (size_t i = 0; i < a.params.size(); ++i) {
    const DeclParam& p = a.params[i];
    const DeclParam& q = b.params[i];
    if (p.extends != q.extends || p.assigns != q.assigns || p.byref != q.byref ||
        p.array != q.array || p.name != q.name || !sameType(p.type, q.type)) {
      return false;
    }
    if (p.default_value.has_value() != q.default_value.has_value()) return false;
    if (p.default_value &&
        CanonicalDefault(*p.default_value) != CanonicalDefault(*q.default_value)) {
      return false;
    }
  }
  return true;
}

// Modifiers come out in a fixed order and a parameter's array mark goes after its name, wherever
// it was written: "Foo( byref a as Integer() )" becomes "Foo(byref a() as Integer)".
std::string FormatDeclaration(const Declaration& d) {
  std::string out = d.name;
  if (d.has_parens || !d.params.empty()) {
    out += "(";
    for (size_t i = 0; i < d.params.size(); ++i) {
      const DeclParam& p = d.params[i];
      if (i) out += ", ";
      if (p.extends) out += "extends ";
      if (p.assigns) out += "assigns ";
      if (p.byref) out += "byref ";
      out += p.name;
      if (p.array) out += "()";
      out += " as " + p.type;
      if (p.default_value) out += " = " + *p.default_value;
    }
    out += ")";
  }
  if (!d.return_type.empty()) out += " as " + d.return_type + (d.return_array ? "()" : "");
  return out;
}

}  // namespace host
