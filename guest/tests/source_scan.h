// A reader of the guest program's own sources, enough of C++ to follow the
// routines' calls: tokens, the namespace/function/block structure, named
// constants with the namespaces that see them (own namespace, enclosing
// namespaces, using-declarations, using-directives, namespace aliases,
// function-local names), the functions with their parameters, and the value
// of a constant expression (literals, names, casts, arithmetic, and both arms
// of a conditional whose condition is not constant).
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace scan {

// Turns a source tree into tokens, a list of functions and a table of named definitions, then
// answers what a name or expression means at a given token. Reading comes first: `read_tree` lexes
// each file and `walk` records, per token, the function and namespace around it, filling the
// shared `files`, `fns` and `defs`. After that, `eval` parses a token range and gets named
// constants through `value_of`, which uses `lookup` and then evaluates the initializer it found,
// so the two call each other. Lookups see only what has been read, so the whole tree must be read
// before values are asked for.
struct tok {
  enum kind { id, num, punct, str } k;
  // Empty for string and character literals, so a brace or semicolon inside quotes can't upset the
  // bracket matching.
  std::string s;
  int line;
};

// A scope frame while walking a file.
enum class frame_kind { ns, cls, enm, fn, block, init };

struct def {
  // A `variable` is a name whose value isn't known. It is still recorded because it hides an outer
  // constant of the same name: `lookup` finds it first and `value_of` then gives nothing, not the
  // outer value.
  enum kind { constant, variable, alias, function } k;
  std::string name;
  std::string ns;  // enclosing namespaces joined by "::" ("" global); "@" for anonymous ones
  int file;
  int at;                      // token index of the name
  int fn;                      // enclosing function (index) or -1 at namespace scope
  // Half-open range in the tokens of `file`. Left at 0, 0 when there is no initializer, which
  // `eval` answers with no value.
  int expr_b = 0, expr_e = 0;  // initializer tokens
  std::string target = {};     // alias: the qualified name it brings in
  int func = -1;               // function: its index
};

// One body found by `walk`. `def::func`, `def::fn` and `file::fn_at` hold indices into
// `program::fns`, so entries must keep their positions. The body range is half-open: `body_e` is
// the index of the closing brace.
struct function {
  std::string name;
  std::vector<std::string> params;
  int file;
  int body_b, body_e;  // tokens inside the braces
  int parent;          // enclosing function of a lambda, else -1
  std::string ns;
  int line;
};

struct file {
  std::string path;  // relative to the scanned root
  bool header;
  std::vector<tok> t;
  std::vector<int> fn_at;  // per token: innermost function or -1
  std::vector<int> ns_at;  // per token: index into namespaces
  // Entry 0 is the global namespace, "". A namespace that is closed and opened again keeps its
  // first index.
  std::vector<std::string> namespaces;
  std::map<std::string, std::string> ns_aliases;  // namespace a = b::c
};

inline bool is_id_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
inline bool is_id_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits source text into tokens, counting lines as it goes. White space, comments and
// preprocessor lines leave no token, so macros aren't expanded and the code in both branches of an
// `#if` is read.
inline std::vector<tok> lex(const std::string& s) {
  std::vector<tok> out;
  int line = 1;
  size_t i = 0;
  bool line_start = true;
  const size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
      line_start = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#' && line_start) {  // a preprocessor line, with its continuations
      while (i < n && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
          ++line;
          i += 2;
          continue;
        }
        ++i;
      }
      continue;
    }
    line_start = false;
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') ++line;
        ++i;
      }
      i += 2;
      continue;
    }
    // An escape skips the character after it, so `\"` doesn't end the literal. The line is saved
    // first because the literal may run over a line end, and the token reports where it began.
    if (c == '"' || c == '\'') {
      const int l = line;
      ++i;
      while (i < n && s[i] != c) {
        if (s[i] == '\\')
          ++i;
        else if (s[i] == '\n')
          ++line;
        ++i;
      }
      ++i;
      out.push_back({tok::str, "", l});
      continue;
    }
    if (is_id_start(c)) {
      size_t j = i;
      while (j < n && is_id_char(s[j])) ++j;
      out.push_back({tok::id, s.substr(i, j - i), line});
      i = j;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t j = i;
      // Hex literals take no signed exponent. `1e-5` is one token, but `0x1E+2` must come apart as
      // `0x1E`, `+`, `2`, or the sum would be lost inside a malformed number.
      const bool hex = c == '0' && i + 1 < n && (s[i + 1] == 'x' || s[i + 1] == 'X');
      while (j < n) {
        const char d = s[j];
        // A quote counts as a digit separator only when a letter or digit follows it, as in
        // `0x800A'5400`.
        if (is_id_char(d) || d == '.' ||
            (d == '\'' && j + 1 < n && std::isalnum(static_cast<unsigned char>(s[j + 1])))) {
          ++j;
          continue;
        }
        if (!hex && (d == '+' || d == '-') && (s[j - 1] == 'e' || s[j - 1] == 'E')) {
          ++j;
          continue;
        }
        break;
      }
      out.push_back({tok::num, s.substr(i, j - i), line});
      i = j;
      continue;
    }
    // Pairs are joined so that a lone `=` or `:` has one meaning for `walk`: `==` is never taken
    // for an initializer, nor `::` for the end of a label. Longer operators come apart, `<<=` into
    // `<<` and `=`; the token before that `=` isn't a name, so no declaration is seen there.
    static const char* const two[] = {
        "::", "->", "<<", ">>", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "|=", "&=", "++", "--"};
    bool done = false;
    for (const char* p : two) {
      if (i + 1 < n && s[i] == p[0] && s[i + 1] == p[1]) {
        out.push_back({tok::punct, p, line});
        i += 2;
        done = true;
        break;
      }
    }
    if (done) continue;
    out.push_back({tok::punct, std::string(1, c), line});
    ++i;
  }
  return out;
}

// A literal's value; nothing for floats.
inline std::optional<uint64_t> number(const std::string& s) {
  // Separators go first, then the suffix: `0x800A'5400u` becomes `0x800A5400`. The float test is
  // skipped for hex, where `e` and `f` are digits. The text must not be empty, which holds for
  // what `lex` produces.
  std::string d;
  for (char c : s)
    if (c != '\'') d += c;
  const bool hex = d.size() > 2 && d[0] == '0' && (d[1] == 'x' || d[1] == 'X');
  if (!hex && (d.find('.') != std::string::npos || d.find('e') != std::string::npos ||
               d.find('E') != std::string::npos || d.back() == 'f' || d.back() == 'F'))
    return std::nullopt;
  while (!d.empty() && (d.back() == 'u' || d.back() == 'U' || d.back() == 'l' || d.back() == 'L')) d.pop_back();
  try {
    size_t used = 0;
    const uint64_t v =
        hex ? std::stoull(d.substr(2), &used, 16) : std::stoull(d, &used, d.size() > 1 && d[0] == '0' ? 8 : 10);
    // The whole text must have been used. `0b101` is tried as octal because of its leading 0,
    // stops after one character of five, and so gives nothing.
    if (used != (hex ? d.size() - 2 : d.size())) return std::nullopt;
    return v;
  } catch (...) {
    // `stoull` throws when there are no digits or the value doesn't fit in 64 bits; both count as
    // having no value.
    return std::nullopt;
  }
}

struct program {
  std::vector<file> files;
  std::vector<function> fns;
  std::multimap<std::string, def> defs;

  // ---- reading ------------------------------------------------------------------------
  void read_tree(const std::string& root) {
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (!e.is_regular_file()) continue;
      const auto p = e.path();
      const std::string rel = std::filesystem::relative(p, root).generic_string();
      // The tests' own folders and fixtures are no part of the program.
      if (rel.rfind("tests/", 0) == 0 || rel.find("/tests/") != std::string::npos || rel.rfind("testing/", 0) == 0)
        continue;
      if (p.extension() != ".cpp" && p.extension() != ".h") continue;
      paths.push_back(p);
    }
    // Directory iteration has no fixed order. Sorting gives files the same indices on every run,
    // and also settles which of several matching definitions `lookup` meets first, since equal
    // keys in `defs` stay in the order they were added.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths) {
      std::ifstream in(p);
      std::stringstream ss;
      ss << in.rdbuf();
      file f;
      f.path = std::filesystem::relative(p, root).generic_string();
      f.header = p.extension() == ".h";
      f.t = lex(ss.str());
      // The file must be in `files` before `walk` runs, because `walk` and its helpers reach it by
      // index. No file is added during a walk, so the references held there stay valid.
      files.push_back(std::move(f));
      walk(int(files.size()) - 1);
    }
  }

  static std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : "::") + x;
    return s;
  }

  // The index of the token that closes the bracket opened at `i`.
  static int close_of(const std::vector<tok>& t, int i) {
    const std::string o = t[i].s;
    const std::string c = o == "(" ? ")" : o == "[" ? "]" : "}";
    int d = 0;
    for (int j = i; j < int(t.size()); ++j) {
      if (t[j].k != tok::punct) continue;
      if (t[j].s == o)
        ++d;
      else if (t[j].s == c && --d == 0)
        return j;
    }
    return int(t.size()) - 1;
  }
  // The mirror of `close_of`, walking back from a closing bracket; 0 when no partner is found.
  static int open_of(const std::vector<tok>& t, int i) {
    const std::string c = t[i].s;
    const std::string o = c == ")" ? "(" : c == "]" ? "[" : "{";
    int d = 0;
    for (int j = i; j >= 0; --j) {
      if (t[j].k != tok::punct) continue;
      if (t[j].s == c)
        ++d;
      else if (t[j].s == o && --d == 0)
        return j;
    }
    return 0;
  }

  // Parameter names of a parameter list between the parentheses at `b` and `e`.
  static std::vector<std::string> params(const std::vector<tok>& t, int b, int e) {
    std::vector<std::string> out;
    int d = 0;
    std::string last;
    bool in_default = false;
    for (int j = b + 1; j < e; ++j) {
      const tok& x = t[j];
      if (x.k == tok::punct && (x.s == "(" || x.s == "[" || x.s == "{" || x.s == "<"))
        ++d;
      else if (x.k == tok::punct && (x.s == ")" || x.s == "]" || x.s == "}" || x.s == ">"))
        --d;
      else if (d == 0 && x.k == tok::punct && x.s == ",") {
        out.push_back(last);
        last.clear();
        in_default = false;
        continue;
      } else if (d == 0 && x.k == tok::punct && x.s == "=")
        in_default = true;
      if (d == 0 && !in_default && x.k == tok::id) last = x.s;
    }
    // An empty list gives no entry, but a nameless last parameter after others, such as `...`,
    // still adds an empty name so that positions match the arguments.
    if (!last.empty() || !out.empty()) out.push_back(last);
    return out;
  }

  // Words that may stand before a parenthesis without naming a function. `walk` uses this to tell
  // the block of `if (...) {` from a function body.
  static bool is_control(const std::string& s) {
    return s == "if" || s == "for" || s == "while" || s == "switch" || s == "catch" || s == "sizeof" || s == "return" ||
           s == "alignof" || s == "decltype";
  }

  struct frame {
    frame_kind k;
    int fn;                  // function index for fn frames
    int close;               // token index of the closing brace
    std::string enum_scope;  // enum frames: the scope its enumerators live in
  };

  // The key is copied from `d` before `d` is moved from, since a pair builds its first member
  // before its second.
  void add_def(def d) { defs.emplace(d.name, std::move(d)); }

  // Walks one file: scopes per token, namespaces, functions, definitions.
  void walk(int fi) {
    file& f = files[fi];
    const auto& t = f.t;
    const int n = int(t.size());
    f.fn_at.assign(n, -1);
    f.ns_at.assign(n, 0);
    std::vector<std::string> ns;
    f.namespaces.push_back("");
    std::vector<frame> st;
    std::vector<int> ns_depth;  // st size at each namespace push
    // Nearly every decision below looks back to this token, so each branch that ends a statement
    // has to move it forward. A stale value would let an earlier `const` or `struct` colour the
    // next declaration.
    int stmt = 0;               // first token of the current statement
    int cur_ns = 0;
    auto cur_fn = [&]() {
      // Looks out past blocks and classes, so code in a nested block still belongs to the function
      // around it.
      for (int k = int(st.size()) - 1; k >= 0; --k)
        if (st[k].k == frame_kind::fn) return st[k].fn;
      return -1;
    };
    auto top = [&]() { return st.empty() ? frame_kind::ns : st.back().k; };
    auto set_ns = [&]() {
      const std::string s = join(ns);
      // Finds or adds the joined name, so leaving a namespace returns to the index its parent had
      // before.
      auto it = std::find(f.namespaces.begin(), f.namespaces.end(), s);
      if (it == f.namespaces.end()) {
        f.namespaces.push_back(s);
        cur_ns = int(f.namespaces.size()) - 1;
      } else
        cur_ns = int(it - f.namespaces.begin());
    };
    for (int i = 0; i < n; ++i) {
      // Frames are closed by position, one token after their closing brace, so the brace itself
      // still belongs to the scope it ends. Several frames may end at the same point.
      while (!st.empty() && i > st.back().close) {
        if (st.back().k == frame_kind::ns) {
          ns.pop_back();
          set_ns();
        }
        st.pop_back();
        stmt = i;
      }
      f.fn_at[i] = cur_fn();
      f.ns_at[i] = cur_ns;
      const tok& x = t[i];
      if (x.k == tok::punct && x.s == "{") {
        const frame_kind in = top();
        frame fr{frame_kind::block, -1, close_of(t, i), ""};
        const tok* p = i > 0 ? &t[i - 1] : nullptr;
        bool head_ns =
            stmt < i && t[stmt].k == tok::id &&
            (t[stmt].s == "namespace" || (t[stmt].s == "inline" && stmt + 1 < i && t[stmt + 1].s == "namespace"));
        bool head_cls = false, head_enum = false, enum_class = false;
        std::string cls_name;
        // Looks for a class or enum keyword in the statement's head, stopping at the first `(` or
        // `=`. Without that stop, `struct` in a parameter list or an initializer would make a
        // function body look like a class.
        for (int j = stmt; j < i; ++j) {
          if (t[j].k != tok::id) {
            if (t[j].s == "(" || t[j].s == "=") break;
            continue;
          }
          if (t[j].s == "struct" || t[j].s == "class" || t[j].s == "union") {
            if (!head_enum)
              head_cls = true;
            else
              enum_class = true;
            if (j + 1 < i && t[j + 1].k == tok::id) cls_name = t[j + 1].s;
          }
          if (t[j].s == "enum") {
            head_enum = true;
            head_cls = false;
            if (j + 1 < i && t[j + 1].k == tok::id) cls_name = t[j + 1].s;
          }
        }
        // For `enum class E` the name is the identifier after `class`, not the one after `enum`.
        if (head_enum && enum_class) {
          for (int j = stmt; j < i; ++j)
            if (t[j].s == "class" || t[j].s == "struct") {
              if (j + 1 < i && t[j + 1].k == tok::id) cls_name = t[j + 1].s;
              break;
            }
        }
        // Braces inside an initializer are initializers too. Together with the skip further down,
        // this keeps nested lists from being read as blocks or declarations.
        if (in == frame_kind::init) {
          fr.k = frame_kind::init;
        } else if (p && p->k == tok::punct &&
                   (p->s == "=" || p->s == "," || p->s == "(" || p->s == "[" || p->s == "{" || p->s == "?" ||
                    (p->s == ":" && in == frame_kind::init))) {
          fr.k = frame_kind::init;
        } else if (p && p->k == tok::id && p->s == "return") {
          fr.k = frame_kind::init;
        } else if (head_ns && in == frame_kind::ns) {
          fr.k = frame_kind::ns;
          std::string name;
          for (int j = stmt; j < i; ++j)
            if (t[j].k == tok::id && t[j].s != "namespace" && t[j].s != "inline")
              name += (name.empty() ? "" : "::") + t[j].s;
          // `namespace a::b` is pushed as one entry, so a single pop leaves it. An unnamed
          // namespace becomes `@` and the file's path, which differs per file and can't clash with
          // a real name.
          ns.push_back(name.empty() ? "@" + f.path : name);
          set_ns();
          f.fn_at[i] = cur_fn();
          f.ns_at[i] = cur_ns;
        } else if (head_enum && in != frame_kind::fn && in != frame_kind::block) {
          fr.k = frame_kind::enm;
          std::string scope = join(ns);
          // Enumerators of a scoped enum need its name as a qualifier, those of a plain enum
          // don't. In namespace `a`, `enum class E` files them under `a::E` and `enum E` under
          // `a`.
          fr.enum_scope = enum_class ? scope + (scope.empty() ? "" : "::") + cls_name : scope;
        } else if (head_enum) {
          fr.k = frame_kind::enm;
          fr.enum_scope = "";
        } else if (head_cls) {
          // A class adds nothing to `ns`, so its member constants and inline functions are filed
          // under the namespace around it.
          fr.k = frame_kind::cls;
        } else if (p && p->k == tok::punct && p->s == ")") {
          // What stands before the matching `(` decides what `) {` opens: a control word gives a
          // block, `]` a lambda, and anything else a function, but only at namespace or class
          // scope, since plain functions can't be defined inside a body.
          const int o = open_of(t, i - 1);
          const tok* q = o > 0 ? &t[o - 1] : nullptr;
          if (q && q->k == tok::id && is_control(q->s))
            fr.k = frame_kind::block;
          else if (q && q->k == tok::punct && q->s == "]")
            fr.k = frame_kind::fn;  // a lambda
          else if (in == frame_kind::ns || in == frame_kind::cls)
            fr.k = frame_kind::fn;
          else
            fr.k = frame_kind::block;
          if (fr.k == frame_kind::fn) fr.fn = add_function(fi, o, i, q && q->s == "]", cur_fn(), join(ns));
        } else if (p && p->k == tok::id &&
                   (p->s == "const" || p->s == "noexcept" || p->s == "override" || p->s == "mutable") &&
                   (in == frame_kind::ns || in == frame_kind::cls || (i > 1 && t[i - 2].s == ")"))) {
          // Steps back over the trailing specifiers to the parameter list, so `f() const noexcept
          // {` is still read as a function.
          int k = i - 1;
          while (k > 0 && t[k].k == tok::id) --k;
          if (t[k].s == ")") {
            const int o = open_of(t, k);
            fr.k = frame_kind::fn;
            fr.fn = add_function(fi, o, i, o > 0 && t[o - 1].s == "]", cur_fn(), join(ns));
          }
        } else if (p && p->k == tok::id && p->s != "else" && p->s != "do" && p->s != "try" &&
                   (in == frame_kind::fn || in == frame_kind::block)) {
          fr.k = frame_kind::init;  // T x{...}
        } else if (p && p->k == tok::id && p->s != "else" && p->s != "do" && p->s != "try" && in == frame_kind::ns &&
                   stmt < i) {
          fr.k = frame_kind::init;
        }
        st.push_back(fr);
        stmt = i + 1;
        // The opening brace was marked with the outer function at the top of the loop; it now goes
        // to the function it opens.
        if (fr.k == frame_kind::fn) f.fn_at[i] = fr.fn;
        continue;
      }
      if (x.k == tok::punct && x.s == "}") {
        stmt = i + 1;
        continue;
      }
      const frame_kind in = top();
      // Commas, semicolons and `=` inside an initializer declare nothing. Its tokens are read
      // later by `eval` through the range stored with the definition.
      if (in == frame_kind::init) continue;
      if (x.k == tok::punct && x.s == ";") {
        statement(fi, stmt, i, cur_fn(), join(ns));
        stmt = i + 1;
        continue;
      }
      if (x.k == tok::punct && x.s == ":" &&
          (in == frame_kind::block || in == frame_kind::fn || in == frame_kind::cls)) {
        // A case label, a label, an access specifier: a new statement starts after it.
        if (stmt < i && (t[stmt].s == "case" || t[stmt].s == "default" || t[stmt].s == "public" ||
                         t[stmt].s == "private" || t[stmt].s == "protected" || i == stmt + 1)) {
          stmt = i + 1;
          continue;
        }
      }
      // The token before must be `{` or `,`. In `A = B + C,` this accepts `A` and leaves out `B`
      // and `C`, which are part of the value.
      if (in == frame_kind::enm && x.k == tok::id && i + 1 < n &&
          (t[i + 1].s == "=" || t[i + 1].s == "," || t[i + 1].s == "}") &&
          (i == 0 || t[i - 1].s == "{" || t[i - 1].s == ",")) {
        // The function is -1 even for an enum inside a class, so enumerators are found as
        // namespace members.
        def d{def::constant, x.s, st.back().enum_scope, fi, i, -1};
        if (t[i + 1].s == "=") {
          int e = i + 2;
          int dd = 0;
          while (e < n && !(dd == 0 && (t[e].s == "," || t[e].s == "}"))) {
            if (t[e].s == "(") ++dd;
            if (t[e].s == ")") --dd;
            ++e;
          }
          d.expr_b = i + 2;
          d.expr_e = e;
        } else {
          d.k = def::variable;  // counted enumerators carry no address
        }
        add_def(d);
      }
      // Declarations with an initializer: `[const|constexpr] T name = expr` (also after a comma).
      if (x.k == tok::punct && x.s == "=" && i > 0 && t[i - 1].k == tok::id &&
          (in == frame_kind::ns || in == frame_kind::fn || in == frame_kind::block || in == frame_kind::cls)) {
        int pd = 0;
        // A declaration needs another identifier, its type, before the name: `u32 x = 1` passes
        // and `x = 1` doesn't. A `.` or `->` marks an assignment to a member. A parenthesis still
        // open at the `=` means a default argument, not a declaration.
        bool is_const = false, decl = false;
        for (int j = stmt; j < i - 1; ++j) {
          if (t[j].s == "(" || t[j].s == "[") ++pd;
          if (t[j].s == ")" || t[j].s == "]") --pd;
          if (t[j].k == tok::id && (t[j].s == "const" || t[j].s == "constexpr")) is_const = true;
          if (t[j].k == tok::id && t[j].s != "return" && t[j].s != "using") decl = true;
          if (t[j].s == "." || t[j].s == "->" || t[j].s == "using") {
            decl = false;
            break;
          }
        }
        // The open parenthesis of the header would fail the depth test below, so it is reset. The
        // name is recorded as a variable even when written `const`, and so hides an outer constant
        // without giving a value.
        if (t[stmt].s == "for" || t[stmt].s == "if" || t[stmt].s == "while" || t[stmt].s == "switch") {
          // `for (u32 i = 0; ...)`, `if (const u32 x = ...; ...)`: a local name
          is_const = false;
          decl = true;
          pd = 0;
        }
        if (decl && pd == 0) {
          // The initializer ends at a `,` or `;` outside brackets or at a bracket it didn't open.
          // In `const u32 a = f(1, 2), b = 3;` the comma inside the call is passed over, and `b`
          // is still constant because the statement began with `const`.
          int e = i + 1;
          int dd = 0;
          while (e < n) {
            const std::string& s = t[e].s;
            if (s == "(" || s == "[" || s == "{")
              ++dd;
            else if (s == ")" || s == "]" || s == "}") {
              if (dd == 0) break;
              --dd;
            } else if (dd == 0 && (s == ";" || s == ","))
              break;
            ++e;
          }
          def d{is_const ? def::constant : def::variable, t[i - 1].s, join(ns), fi, i - 1, cur_fn()};
          d.expr_b = i + 1;
          d.expr_e = e;
          add_def(d);
        }
      }
    }
  }

  // Records a body and, when it has a usable name, a definition for it. `open` is the parenthesis
  // of the parameter list and `brace` the opening brace. Unnamed lambdas and `GUEST_ROUTINE`
  // bodies enter `fns` only, so `lookup` can't find them by name.
  int add_function(int fi, int open, int brace, bool lambda, int parent, const std::string& ns) {
    const auto& t = files[fi].t;
    function fn;
    fn.file = fi;
    fn.params = params(t, open, close_of(t, open));
    fn.body_b = brace + 1;
    fn.body_e = close_of(t, brace);
    // Only a lambda sees the names of the function around it, so only a lambda keeps a parent.
    fn.parent = lambda ? parent : -1;
    fn.ns = ns;
    fn.line = t[brace].line;
    if (lambda) {
      // auto name = [..](..) {
      int k = open - 1;
      if (t[k].s == "]") k = open_of(t, k) - 1;
      if (k > 0 && t[k].s == "=" && t[k - 1].k == tok::id) fn.name = t[k - 1].s;
    } else if (open > 0 && t[open - 1].k == tok::id) {
      fn.name = t[open - 1].s;
      // What stands in these parentheses are macro arguments. Kept as parameters, they would hide
      // constants of the same name within the body.
      if (fn.name == "GUEST_ROUTINE") fn.params.clear();
    }
    fns.push_back(fn);
    const int idx = int(fns.size()) - 1;
    if (!fn.name.empty() && fn.name != "GUEST_ROUTINE") {
      std::string q = ns;
      // A member defined out of line (`ns::f(...)`): its qualifier joins the namespace.
      int k = open - 2;
      while (!lambda && k >= 1 && t[k].s == "::" && t[k - 1].k == tok::id) {
        q = q.empty() ? t[k - 1].s : q + "::" + t[k - 1].s;
        k -= 2;
      }
      // A named lambda inside a function is local to it. Its `=` has already recorded a variable
      // at the name itself; this entry sits at the `]` that follows, so `lookup`, which prefers
      // the later position, finds the function.
      def d{def::function, fn.name, q, fi, open - 1, lambda ? parent : -1};
      d.func = idx;
      add_def(d);
    }
    return idx;
  }

  // A statement at `;`: using-declarations, using-directives, namespace aliases.
  void statement(int fi, int b, int e, int fn, const std::string& ns) {
    file& f = files[fi];
    const auto& t = f.t;
    if (b >= e) return;
    if (t[b].s == "using" && b + 1 < e && t[b + 1].s == "namespace") {
      std::string q;
      for (int j = b + 2; j < e; ++j) q += t[j].s;
      // No identifier can contain `@`, so all directives share this key without meeting a real
      // name.
      def d{def::alias, "@using", ns, fi, b, fn};
      d.target = q;
      add_def(d);
      return;
    }
    // The `=` test leaves out type aliases such as `using T = X`, which bring in no existing name.
    if (t[b].s == "using" && b + 1 < e && t[b + 2].s != "=") {
      std::string q;
      for (int j = b + 1; j < e; ++j) q += t[j].s;
      const size_t c = q.rfind("::");
      if (c == std::string::npos) return;
      def d{def::alias, q.substr(c + 2), ns, fi, e - 1, fn};
      d.target = q;
      add_def(d);
      return;
    }
    if (t[b].s == "namespace" && b + 2 < e && t[b + 2].s == "=") {
      std::string q;
      for (int j = b + 3; j < e; ++j) q += t[j].s;
      // Kept per file without regard to scope; a later alias of the same name replaces the earlier
      // one.
      f.ns_aliases[t[b + 1].s] = q;
    }
  }

  // ---- names --------------------------------------------------------------------------------
  struct where {
    int file;
    int at;
  };

  static bool ns_prefix(const std::string& pre, const std::string& full) {
    return pre.empty() || full == pre ||
           (full.size() > pre.size() && full.compare(0, pre.size(), pre) == 0 &&
            full.compare(pre.size(), 2, "::") == 0);
  }
  static bool anon(const std::string& ns) { return ns.find('@') != std::string::npos; }

  // Is function `g` the function at `w` or one that encloses it (a lambda's parents)?
  bool encloses(int g, int fn) const {
    // Follows lambda parents outwards and ends at -1. Any other function has no parent and so
    // encloses only itself.
    for (int k = fn; k >= 0; k = fns[k].parent)
      if (k == g) return true;
    return false;
  }

  // The namespaces a qualifier written at `w` may stand for.
  std::vector<std::string> qualifier(const std::string& q, where w) const {
    // Lists candidates in the order to try them. `b::c` written in namespace `a::x` gives
    // `a::x::b::c`, `a::b::c`, then `b::c`. If the file has an alias for `b`, its expansion comes
    // before all of these.
    const file& f = files[w.file];
    std::string first = q.substr(0, q.find("::"));
    std::string rest = q.size() > first.size() ? q.substr(first.size()) : "";
    std::vector<std::string> out;
    auto a = f.ns_aliases.find(first);
    if (a != f.ns_aliases.end()) out.push_back(a->second + rest);
    // Relative to each enclosing namespace, innermost first.
    std::string cur = f.namespaces[f.ns_at[w.at]];
    while (true) {
      out.push_back(cur.empty() ? q : cur + "::" + q);
      if (cur.empty()) break;
      const size_t c = cur.rfind("::");
      cur = c == std::string::npos ? "" : cur.substr(0, c);
    }
    return out;
  }

  // The definition a name written at `w` means, or null. `qual` is its
  // qualifier ("" when written unqualified).
  const def* lookup(const std::string& name, const std::string& qual, where w, int depth = 0) const {
    // Directives and aliases may lead back to each other; the limit ends such a circle with no
    // result.
    if (depth > 8) return nullptr;
    const file& f = files[w.file];
    const int fn = f.fn_at[w.at];
    auto range = defs.equal_range(name);
    if (!qual.empty()) {
      for (const std::string& q : qualifier(qual, w)) {
        for (auto it = range.first; it != range.second; ++it) {
          const def& d = it->second;
          // A qualified name can't mean a local, so only definitions at namespace scope count.
          if (d.fn >= 0) continue;
          if (d.ns != q) continue;
          if (anon(d.ns) && d.file != w.file) continue;
          return resolve_alias(&d, depth);
        }
        // Names brought into that namespace by a using-directive.
        auto dr = defs.equal_range("@using");
        for (auto it = dr.first; it != dr.second; ++it) {
          if (it->second.ns != q || it->second.fn >= 0) continue;
          if (const def* d = lookup(name, it->second.target, w, depth + 1)) return d;
        }
      }
      return nullptr;
    }
    // Parameters of the function (and of the functions a lambda sits in).
    for (int k = fn; k >= 0; k = fns[k].parent)
      for (const auto& p : fns[k].params)
        if (p == name) return nullptr;
    // Locals before the use, nearest first.
    const def* best = nullptr;
    for (auto it = range.first; it != range.second; ++it) {
      const def& d = it->second;
      // A local counts only if it stands before the use, in the same function or in one that
      // encloses the lambda using it.
      if (d.file != w.file || d.fn < 0 || d.at >= w.at || !encloses(d.fn, fn)) continue;
      if (!best || d.at > best->at) best = &d;
    }
    if (best) return resolve_alias(best, depth);
    // Namespace members: the file's own first, then the headers', innermost namespace first.
    std::string cur = f.namespaces[f.ns_at[w.at]];
    while (true) {
      // Members of an unnamed namespace of this file are members of the enclosing one.
      const std::string unnamed = (cur.empty() ? "@" : cur + "::@") + f.path;
      auto member = [&](const def& d) { return d.ns == cur || (d.file == w.file && d.ns == unnamed); };
      for (int pass = 0; pass < 2; ++pass) {
        for (auto it = range.first; it != range.second; ++it) {
          const def& d = it->second;
          if (d.fn >= 0 || !member(d)) continue;
          // The first pass takes this file's own definitions. The second takes other files'
          // definitions: constants and variables from headers only, but functions from any file,
          // as a body may stand in another source file. Names in another file's unnamed namespace
          // are never visible.
          if (pass == 0 ? d.file != w.file
                        : (d.file == w.file || (!files[d.file].header && d.k != def::function) || anon(d.ns)))
            continue;
          return resolve_alias(&d, depth);
        }
      }
      // using-directives in this namespace (in this file or in a header), and in the function.
      auto dr = defs.equal_range("@using");
      for (auto it = dr.first; it != dr.second; ++it) {
        const def& u = it->second;
        // A directive inside a function works from its own position onwards, there and in lambdas
        // within. One at namespace scope counts if it is in this file or in a header.
        const bool here = u.fn >= 0 ? (u.file == w.file && encloses(u.fn, fn) && u.at < w.at)
                                    : member(u) && (u.file == w.file || files[u.file].header);
        if (!here) continue;
        if (const def* d = lookup(name, u.target, where{w.file, u.at}, depth + 1)) return d;
      }
      if (cur.empty()) break;
      const size_t c = cur.rfind("::");
      cur = c == std::string::npos ? "" : cur.substr(0, c);
    }
    return nullptr;
  }

  // The target is looked up from where the alias was written, not from the use, so its qualifier
  // is read in the right namespace. `statement` records only targets that contain `::`, so the
  // split finds one.
  const def* resolve_alias(const def* d, int depth) const {
    if (d->k != def::alias) return d;
    const size_t c = d->target.rfind("::");
    return lookup(d->target.substr(c + 2), d->target.substr(0, c), where{d->file, d->at}, depth + 1);
  }

  // ---- values ---------------------------------------------------------------------------------
  // The values an expression may take: one for a constant, both arms' for a
  // conditional whose condition is not constant; nothing when it is not constant.
  using vals = std::optional<std::vector<uint64_t>>;

  // Recursive descent over the tokens from `i` up to `e`. A part without a constant value gives
  // nothing but is still read past where possible, so a condition such as `f(x)` in `f(x) ? A : B`
  // leaves the parser at the `?` and both arms are found.
  struct parser {
    const program& p;
    int file;
    const std::vector<tok>& t;
    int i, e;
    int depth;

    bool at(const char* s) const { return i < e && t[i].s == s; }
    vals expr() { return cond(); }
    vals cond() {
      vals c = binary(0);
      if (!at("?")) return c;
      ++i;
      vals a = cond();
      if (!at(":")) return std::nullopt;
      ++i;
      // Both arms are parsed and both must be constant, even when the condition picks one. `1 ? 4
      // : 8` gives 4; with an unknown condition the result is 4 and 8.
      vals b = cond();
      if (!a || !b) return std::nullopt;
      if (c && c->size() == 1) return (*c)[0] ? a : b;
      std::vector<uint64_t> u = *a;
      u.insert(u.end(), b->begin(), b->end());
      return u;
    }
    // Higher binds tighter, and 0 ends the expression. Ordering and logical operators are listed
    // so that they are read, but `binary` gives them no value: `3 < 4 ? A : B` yields both arms.
    static int prec(const std::string& s) {
      if (s == "||") return 1;
      if (s == "&&") return 2;
      if (s == "|") return 3;
      if (s == "^") return 4;
      if (s == "&") return 5;
      if (s == "==" || s == "!=") return 6;
      if (s == "<" || s == ">" || s == "<=" || s == ">=") return 7;
      if (s == "<<" || s == ">>") return 8;
      if (s == "+" || s == "-") return 9;
      if (s == "*" || s == "/" || s == "%") return 10;
      return 0;
    }
    vals binary(int min) {
      vals l = unary();
      // Taking only operators above `min` makes equal ones group from the left. In `10 - 3 - 2`
      // the inner call reads 3 and stops at the second minus, so 7 is formed first and then 5.
      while (i < e && t[i].k == tok::punct && prec(t[i].s) > min) {
        const std::string op = t[i].s;
        ++i;
        vals r = binary(prec(op));
        // An operand with two possible values also ends the constant; alternatives aren't combined
        // with each other.
        if (!l || !r || l->size() != 1 || r->size() != 1) {
          l = std::nullopt;  // not constant; the rest is still read
          continue;
        }
        // Arithmetic is unsigned 64-bit, so `3 - 5` wraps to a value with its upper half set.
        // Right shifts and equality therefore use the low 32 bits: `(0 - 16) >> 4` gives
        // 0x0FFFFFFF, and `-1 == 0xFFFFFFFF` is true. Shift counts are kept below 64, where C++
        // defines them.
        const uint64_t a = (*l)[0], b = (*r)[0];
        uint64_t v = 0;
        if (op == "+")
          v = a + b;
        else if (op == "-")
          v = a - b;
        else if (op == "*")
          v = a * b;
        else if (op == "/") {
          if (!b) return std::nullopt;
          v = a / b;
        } else if (op == "%") {
          if (!b) return std::nullopt;
          v = a % b;
        } else if (op == "<<")
          v = a << (b & 63);
        else if (op == ">>")
          v = (a & 0xFFFFFFFFu) >> (b & 63);
        else if (op == "|")
          v = a | b;
        else if (op == "&")
          v = a & b;
        else if (op == "^")
          v = a ^ b;
        else if (op == "==")
          v = (a & 0xFFFFFFFFu) == (b & 0xFFFFFFFFu);
        else if (op == "!=")
          v = (a & 0xFFFFFFFFu) != (b & 0xFFFFFFFFu);
        else
          return std::nullopt;
        l = std::vector<uint64_t>{v};
      }
      return l;
    }
    vals unary() {
      if (at("-") || at("~") || at("!") || at("+")) {
        const std::string op = t[i].s;
        ++i;
        vals v = unary();
        if (!v || v->size() != 1) return std::nullopt;  // the operand was read whole
        const uint64_t a = (*v)[0];
        return std::vector<uint64_t>{op == "-" ? uint64_t(0) - a : op == "~" ? ~a : op == "!" ? uint64_t(!a) : a};
      }
      return primary();
    }
    static bool type_name(const std::string& s) {
      return s == "u32" || s == "s32" || s == "u16" || s == "s16" || s == "u8" || s == "s8" || s == "int" ||
             s == "unsigned" || s == "uint32_t" || s == "int32_t" || s == "u64" || s == "s64";
    }
    // Calls, subscripts and members after a name: read over, not evaluated.
    void postfix() {
      while (i < e) {
        if (at("(") || at("["))
          i = close_of(t, i) + 1;
        else if ((at(".") || at("->")) && i + 1 < e)
          i += 2;
        else
          break;
      }
    }
    vals primary() {
      if (i >= e) return std::nullopt;
      if (at("(")) {
        ++i;
        vals v = expr();
        if (!at(")")) return std::nullopt;
        ++i;
        if (at("(") || at("[") || at(".") || at("->")) {
          postfix();
          return std::nullopt;
        }
        return v;
      }
      if (t[i].k == tok::num) {
        auto v = number(t[i].s);
        ++i;
        if (!v) return std::nullopt;
        return std::vector<uint64_t>{*v};
      }
      if (t[i].k != tok::id) return std::nullopt;
      // Skips the type up to `>` and reads the parenthesized operand. As with casts like `u32(x)`
      // below, the value passes through without being narrowed.
      if (t[i].s == "static_cast" && i + 1 < e && t[i + 1].s == "<") {
        while (i < e && t[i].s != ">") ++i;
        ++i;
        return primary();
      }
      if (type_name(t[i].s) && i + 1 < e && (t[i + 1].s == "(" || t[i + 1].s == "{")) {
        const bool brace = t[i + 1].s == "{";
        i += 2;
        vals v = expr();
        if (!at(brace ? "}" : ")")) return std::nullopt;
        ++i;
        return v;
      }
      if (t[i].s == "true" || t[i].s == "false") return std::vector<uint64_t>{uint64_t(t[i++].s == "true")};
      // A name, maybe qualified.
      const int start = i;
      std::string qual, name = t[i].s;
      ++i;
      while (i + 1 < e && t[i].s == "::" && t[i + 1].k == tok::id) {
        qual = qual.empty() ? name : qual + "::" + name;
        name = t[i + 1].s;
        i += 2;
      }
      if (i < e && (t[i].s == "(" || t[i].s == "[" || t[i].s == "." || t[i].s == "->")) {
        postfix();
        return std::nullopt;
      }
      // The position of the name's first token sets its scope, so an initializer sees only locals
      // declared before it.
      return p.value_of(name, qual, where{file, start}, depth + 1);
    }
  };

  vals value_of(const std::string& name, const std::string& qual, where w, int depth) const {
    // Constants defined through each other would recurse forever; past this depth they have no
    // value.
    if (depth > 16) return std::nullopt;
    const def* d = lookup(name, qual, w);
    if (!d || d->k != def::constant) return std::nullopt;
    // The initializer is evaluated in the file and at the position of the definition, so its names
    // mean what they meant there, whatever the caller has in scope.
    return eval(d->file, d->expr_b, d->expr_e, depth);
  }

  vals eval(int fi, int b, int e, int depth = 0) const {
    if (b >= e) return std::nullopt;
    parser ps{*this, fi, files[fi].t, b, e, depth};
    vals v = ps.expr();
    // The expression must fill the whole range. Leftover tokens mean a form the parser doesn't
    // know, and a value from its first part would be wrong.
    if (ps.i != e) return std::nullopt;
    return v;
  }

  // The arguments of a call whose "(" is at `open`: token ranges.
  static std::vector<std::pair<int, int>> args(const std::vector<tok>& t, int open) {
    std::vector<std::pair<int, int>> out;
    const int close = close_of(t, open);
    int d = 0, b = open + 1;
    for (int j = open + 1; j < close; ++j) {
      const std::string& s = t[j].s;
      if (t[j].k != tok::punct) continue;
      if (s == "(" || s == "[" || s == "{")
        ++d;
      else if (s == ")" || s == "]" || s == "}")
        --d;
      else if (d == 0 && s == ",") {
        out.push_back({b, j});
        b = j + 1;
      }
    }
    // An empty pair of parentheses gives no argument, not one empty one.
    if (close > open + 1) out.push_back({b, close});
    return out;
  }
};

}  // namespace scan
