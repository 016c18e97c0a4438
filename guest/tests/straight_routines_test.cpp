// Every routine whose code makes no decision runs every word of its range on
// every call, and the charge check holds such a routine to exactly its range
// when it is listed straight (charge_check::kStraightRoutines). A scan of the
// guest sources finds them: a routine decides when its body, or the body of a
// helper it runs (followed through the guest sources by name), holds
//   - a branch or loop of the host code: if, switch, for, while, do, goto,
//     continue, a conditional (?:), a short-circuit (&&, ||), a return
//     before the end of its body;
//   - a step of the vocabulary that stands for a loop or a branch: g::loop,
//     g::tick, gx::loop_pass, gx::pass_end, gx::counted_pass,
//     gx::loop_stretch, gx::delay_loop, gx::likely_stretch, the
//     checked divides (a zero divisor's branch), or a choice by value
//     (std::min, std::max, std::abs, std::clamp);
//   - a call the scan cannot follow (a function it does not find in the
//     sources and that is no step of the vocabulary, a callable passed as a
//     parameter): not known to be straight, so counted as deciding.
// What is no decision:
//   - `if (!call(...)) return ...;`, where call is one of the vocabulary's
//     call forms or a helper whose every answer is such a call's, or several
//     joined by && (an unwind passing through, which leaves at once);
//   - a host loop that repeats its body a fixed number of times (over a list,
//     or from a constant to a constant bound): the program's code is the body
//     written out that many times;
//   - a choice a helper makes on what its routine fixed: a condition that
//     reads only literals, constants and parameters (or their members) that
//     every call on the road passes as constants (a member's record, a flag);
//   - `cond ? 1 : 0`, a set on a comparison (slt, sltu, sltiu);
//   - an entry's own code chosen by the address the routine is entered at
//     (`pc == ...`, gx::run_on): the check holds the calls entered at the
//     routine's start.
//
// The scan decides on the side of a decision: a choice on a host value that
// it cannot prove fixed counts as one. What it finds both ways is checked:
// every routine it finds straight whose range its description states is
// listed, and every listed routine is one it finds straight, but for the
// exceptions below, each read against its routine's description.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "guest/testing/charge_check.h"
#include "guest/testing/routine_ranges.h"
#include "guest/tests/source_scan.h"

#ifndef VDL_GUEST_SOURCES
#error "VDL_GUEST_SOURCES must name the guest source folder"
#endif

namespace {

using scan::tok;

// Listed straight though the scan finds a decision in their code: the
// decision is the host's, on a value the routine fixes, and the routine's
// description names none.
struct excepted_routine {
  u32 start;
  const char* why;
};
constexpr excepted_routine kListedDeciding[] = {
    {0x800C7BA0u,
     "the receiving flash runs the action it is given through a parameter, which the scan does not follow"},
    {0x800C7D2Cu,
     "the receiving flash runs the action it is given through a parameter, which the scan does not follow"},
    {0x800D257Cu, "the kind of each field of the viewer's fixed table picks the field's read in an unrolled loop"},
    {0x80118224u, "a host flag marks the first of the page's fixed records in an unrolled loop"},
    {0x80118464u, "a host flag marks the first of the page's fixed records in an unrolled loop"},
    {0x8011873Cu, "a host flag marks the first of the page's fixed records in an unrolled loop"},
    {0x80118804u, "a host flag marks the first of the page's fixed records in an unrolled loop"},
    {0x80118F4Cu, "the last corner of an unrolled loop over the four (c == 3) has two halfwords fewer"},
    {0x80018E38u, "the constant calls' loads are counted from their constant arguments on the host"},
    {0x800BB520u, "the save forms copy on every call: the restore's flag test is a choice of the form, fixed"},
    {0x800BB584u, "the save forms copy on every call: the restore's flag test is a choice of the form, fixed"},
    {0x800BB5E8u, "the save forms copy on every call: the restore's flag test is a choice of the form, fixed"},
};
// Found straight but not listed: the check cannot hold them to their range
// on every call, each for its reason.
constexpr excepted_routine kFoundNotListed[] = {
    // The start routines of the sound kinds end in their own returns; the
    // words after them in their ranges never run.
    {0x8009E1DCu, "runs 12 words fewer than its range: what follows its return never runs"},
    {0x8009E24Cu, "runs 11 words fewer than its range: what follows its return never runs"},
    {0x8009E2E4u, "runs 11 words fewer than its range: what follows its return never runs"},
    // Still to be read against their descriptions: each charges fewer words
    // than its range on every call, the place of the missing ones not given.
    // No call of it returns: entered, it jumps to address 0, the core's trap.
    {0xBFC06F98u, "two words after the monitor that no code enters: a jump to address 0"},
};

// The vocabulary's steps that stand for a loop or a branch of the program.
const std::set<std::string> kDecidingSteps = {
    "loop",           "tick",         "loop_pass",   "pass_end", "counted_pass", "loop_stretch", "delay_loop",
    "likely_stretch", "divu_checked", "div_checked", "min",      "max",          "abs",          "clamp"};
// The vocabulary's call forms: their answer is false while an unwind passes.
const std::set<std::string> kCallForms = {"call",  "call_ptr",      "call_args",     "call1",
                                          "call2", "call3",         "call4",         "call5",
                                          "call6", "call1_in_slot", "call2_in_slot", "call3_in_slot"};
// Names written before "(" that call nothing: casts, operators, keywords.
const std::set<std::string> kNoCall = {"u8",
                                       "u16",
                                       "u32",
                                       "u64",
                                       "s8",
                                       "s16",
                                       "s32",
                                       "s64",
                                       "int",
                                       "bool",
                                       "float",
                                       "double",
                                       "unsigned",
                                       "static_cast",
                                       "sizeof",
                                       "return",
                                       "reinterpret_cast",
                                       "const_cast",
                                       "alignof",
                                       "decltype",
                                       "GUEST_ROUTINE",
                                       "FS_SEQUENCED",
                                       "static_assert"};
// Namespaces of the vocabulary (the runtime's g, the guest's gx, the
// standard library): their steps are read by name, not followed.
bool vocabulary(const std::string& qual) {
  for (const char* v : {"g", "gx", "std", "fs"})
    if (qual == v || qual.rfind(std::string(v) + "::", 0) == 0) return true;
  return false;
}

struct reader {
  scan::program p;
  // Per function and the parameters its call fixes (a bit each): the first
  // decision found on its roads ("" for none).
  std::map<std::pair<int, u32>, std::string> memo;
  // Per function: whether its answer is a call form's (an unwind flag).
  std::map<int, bool> flag_memo;

  std::string place(int fi, int j) const { return p.files[fi].path + ":" + std::to_string(p.files[fi].t[j].line); }

  // The name called at `j` (an id before "("), with its qualifier.
  static std::string qualifier_of(const std::vector<tok>& t, int j) {
    std::string q;
    for (int k = j; k >= 2 && t[k - 1].s == "::" && t[k - 2].k == tok::id; k -= 2)
      q = q.empty() ? t[k - 2].s : t[k - 2].s + "::" + q;
    return q;
  }
  // A member call (`fr.pop()`, `v->x()`): the vocabulary's frame and values.
  static bool member(const std::vector<tok>& t, int j) { return j > 0 && (t[j - 1].s == "." || t[j - 1].s == "->"); }

  // The function a call at `j` of file `fi` runs, or -1.
  int callee(int fi, int j) const {
    const auto& t = p.files[fi].t;
    const std::string q = qualifier_of(t, j);
    const scan::def* d = p.lookup(t[j].s, q, {fi, j});
    if (d) return d->k == scan::def::function ? d->func : -1;
    if (!q.empty()) return -1;
    // A function of the same file that the lookup does not reach (an
    // unnamed namespace's member met through a using-directive): the one
    // of its name there.
    int found = -1;
    auto range = p.defs.equal_range(t[j].s);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.k == scan::def::function && it->second.fn < 0 && it->second.file == fi) {
        if (found >= 0 && found != it->second.func) return -1;
        found = it->second.func;
      }
    return found;
  }

  // The one function of that name the file defines, or -1.
  int same_file_function(int fi, const std::string& name) const {
    int found = -1;
    auto range = p.defs.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second.k == scan::def::function && it->second.file == fi) {
        if (found >= 0 && found != it->second.func) return -1;
        found = it->second.func;
      }
    return found;
  }

  // Is the call at `j` one whose answer is an unwind flag?
  bool flag_call(int fi, int j) {
    const auto& t = p.files[fi].t;
    const std::string q = qualifier_of(t, j);
    if (vocabulary(q) || q.empty()) {
      if ((q == "g" || q == "gx" || q.empty()) && kCallForms.count(t[j].s)) return true;
      if (vocabulary(q)) return false;
    }
    const int f = callee(fi, j);
    return f >= 0 && answers_flag(f);
  }
  // Calls whose answers are unwind flags, joined by && (each made only when
  // the one before came back), between `b` and `e`.
  bool flag_chain(int fi, int b, int e) {
    const auto& t = p.files[fi].t;
    int k = b;
    while (true) {
      while (k + 2 < e && t[k].k == tok::id && t[k + 1].s == "::") k += 2;
      if (k + 1 >= e || t[k].k != tok::id || t[k + 1].s != "(" || !flag_call(fi, k)) return false;
      const int close = scan::program::close_of(t, k + 1);
      if (close + 1 == e) return true;
      if (t[close + 1].s != "&&") return false;
      k = close + 2;
    }
  }
  // Every return of `f` answers a call form's flag or true, or false in an
  // unwind form.
  bool answers_flag(int f) {
    auto it = flag_memo.find(f);
    if (it != flag_memo.end()) return it->second;
    flag_memo[f] = false;  // a cycle answers nothing
    const auto& fn = p.fns[f];
    const auto& t = p.files[fn.file].t;
    bool any = false, ok = true;
    for (int j = fn.body_b; j < fn.body_e && ok; ++j) {
      if (t[j].s != "return") continue;
      any = true;
      const std::string& v = t[j + 1].s;
      if (v == "true" && t[j + 2].s == ";") continue;
      if (v == "false" && t[j + 2].s == ";" && j >= 1 && t[j - 1].s == ")") continue;  // after its unwind test
      int k = j + 1;
      while (k < fn.body_e && t[k].s != ";") ++k;
      ok = flag_chain(fn.file, j + 1, k);
    }
    return flag_memo[f] = any && ok;
  }

  // `if (!call(...)) return ...;` at `j` (the `if`): the index of the `;`
  // that ends it, or -1.
  int unwind_form(int fi, int j) {
    const auto& t = p.files[fi].t;
    if (t[j + 1].s != "(" || t[j + 2].s != "!") return -1;
    const int cond_end = scan::program::close_of(t, j + 1);
    int k = j + 3;
    while (t[k].k == tok::id && t[k + 1].s == "::") k += 2;
    if (t[k].k != tok::id || t[k + 1].s != "(") return -1;
    if (scan::program::close_of(t, k + 1) + 1 != cond_end) return -1;
    if (!flag_call(fi, k)) return -1;
    if (t[cond_end + 1].s != "return") return -1;
    const int semi = t[cond_end + 2].s == ";" ? cond_end + 2 : t[cond_end + 3].s == ";" ? cond_end + 3 : -1;
    if (semi < 0 || (semi == cond_end + 3 && t[cond_end + 2].s != "false")) return -1;
    if (t[semi + 1].s == "else") return -1;
    return semi;
  }

  // A host loop at `j` (the `for`) that repeats its body a fixed number of
  // times: over a list (`for (x : list)`) or from a constant to a constant
  // bound (`for (int k = 0; k < 3; ++k)`); the program's code is the body
  // written that many times.
  bool unrolled(int fi, int j) const {
    const auto& t = p.files[fi].t;
    if (t[j + 1].s != "(") return false;
    const int e = scan::program::close_of(t, j + 1);
    std::vector<int> semis;
    int d = 0;
    for (int k = j + 2; k < e; ++k) {
      if (t[k].s == "(" || t[k].s == "[" || t[k].s == "{") ++d;
      if (t[k].s == ")" || t[k].s == "]" || t[k].s == "}") --d;
      if (d == 0 && t[k].s == ":") return true;
      if (d == 0 && t[k].s == ";") semis.push_back(k);
    }
    if (semis.size() != 2) return false;
    // The index's start after its `=`, the bound after the comparison.
    int eq = -1;
    for (int k = j + 2; k < semis[0]; ++k)
      if (t[k].s == "=") eq = k;
    if (eq < 0 || !p.eval(fi, eq + 1, semis[0])) return false;
    const std::string index = t[eq - 1].s;
    if (t[semis[0] + 1].s != index) return false;
    const std::string& op = t[semis[0] + 2].s;
    if (op != "<" && op != "<=" && op != "!=") return false;
    return bool(p.eval(fi, semis[0] + 3, semis[1]));
  }
  // `cond ? 1 : 0`: a set on a comparison (slt, sltu, sltiu), no branch.
  static bool set_on(const std::vector<tok>& t, int j) {
    auto one_of = [&](int k, const char* a, const char* b) { return t[k].s == a || t[k].s == b; };
    return one_of(j + 1, "1u", "1") && t[j + 2].s == ":" && one_of(j + 3, "0u", "0") &&
           (t[j + 4].s == ")" || t[j + 4].s == ";" || t[j + 4].s == ",");
  }

  // Is the argument between `b` and `e` (a call's, in function `f` whose
  // fixed parameters are `mask`) fixed by the code: literals, constants, a
  // brace list of them, members named, fixed parameters; no read, no call.
  bool fixed(int fi, int b, int e, int f, u32 mask) const {
    const auto& t = p.files[fi].t;
    if (b >= e) return false;
    for (int k = b; k < e; ++k) {
      const tok& x = t[k];
      if (x.k == tok::punct && x.s == "(" && k > b && t[k - 1].k == tok::id && !kNoCall.count(t[k - 1].s)) return false;
      if (x.k != tok::id) continue;
      if (x.s == "true" || x.s == "false" || x.s == "nullptr" || kNoCall.count(x.s)) continue;
      if (k > b && (t[k - 1].s == "." || t[k - 1].s == "->")) continue;  // a member
      if (k + 1 < e && t[k + 1].s == "::") continue;                     // a qualifier
      if (parameter_bit(f, x.s) & mask) continue;
      const scan::def* d = p.lookup(x.s, qualifier_of(t, k), {fi, k});
      // A local constant of a fixed value (`const bool add = f.add;`).
      if (d && d->fn == f && d->k == scan::def::constant && d->file == fi && d->expr_b < d->expr_e && d->expr_e <= b &&
          fixed(fi, d->expr_b, d->expr_e, f, mask))
        continue;
      if (!d || d->fn >= 0 || d->k == scan::def::variable) return false;
    }
    return true;
  }
  u32 parameter_bit(int f, const std::string& name) const {
    const auto& ps = p.fns[f].params;
    for (size_t k = 0; k < ps.size() && k < 32; ++k)
      if (ps[k] == name) return 1u << k;
    return 0;
  }
  // The start of the expression that holds the token at `j`, back to the
  // nearest open bracket, comma, assignment or statement start.
  static int expression_start(const std::vector<tok>& t, int j, int body_b) {
    int d = 0;
    for (int k = j - 1; k >= body_b; --k) {
      const std::string& s = t[k].s;
      if (s == ")" || s == "]" || s == "}") ++d;
      if (s == "(" || s == "[" || s == "{") {
        if (d == 0) return k + 1;
        --d;
      }
      if (d == 0 && (s == "," || s == "=" || s == ";" || s == "return" || s == "+=" || s == "-=" || s == "|=" ||
                     s == "&=" || s == ":"))
        return k + 1;
    }
    return body_b;
  }
  static int expression_end(const std::vector<tok>& t, int j, int body_e) {
    int d = 0;
    for (int k = j + 1; k < body_e; ++k) {
      const std::string& s = t[k].s;
      if (s == "(" || s == "[" || s == "{") ++d;
      if (s == ")" || s == "]" || s == "}") {
        if (d == 0) return k;
        --d;
      }
      if (d == 0 && (s == "," || s == ";" || s == "?" || s == ":")) return k;
    }
    return body_e;
  }
  // The end (exclusive) of the statement that starts at `k`.
  static int statement_end(const std::vector<tok>& t, int k, int body_e) {
    if (t[k].s == "{") return scan::program::close_of(t, k) + 1;
    int d = 0;
    for (; k < body_e; ++k) {
      if (t[k].s == "(" || t[k].s == "[" || t[k].s == "{") ++d;
      if (t[k].s == ")" || t[k].s == "]" || t[k].s == "}") --d;
      if (d == 0 && t[k].s == ";") return k + 1;
    }
    return body_e;
  }

  // An entry's own code chosen by the address a routine is entered at
  // (`if (pc == ...)`, `if (gx::run_on(pc, ...)) return;`): the check holds
  // a routine listed straight on the calls that enter it at its start.
  bool entry_choice(int fi, int j, int f) const {
    const auto& t = p.files[fi].t;
    if (p.fns[f].name != "GUEST_ROUTINE" || t[j + 1].s != "(") return false;
    if (t[j + 2].s == "pc" && t[j + 3].s == "==") return true;
    return t[j + 2].s == "gx" && t[j + 4].s == "run_on" && t[j + 6].s == "pc";
  }

  // The first decision on the roads of function `f`, called with the
  // parameters of `mask` fixed by the code, or "".
  std::string decision(int f, u32 mask = 0) {
    auto it = memo.find({f, mask});
    if (it != memo.end()) return it->second;
    memo[{f, mask}] = "";  // a cycle adds no decision of its own
    std::string found = read(f, mask);
    memo[{f, mask}] = found;
    return found;
  }
  std::string read(int f, u32 mask) {
    const auto& fn = p.fns[f];
    const int fi = fn.file;
    const auto& t = p.files[fi].t;
    static const std::set<std::string> branches = {"if", "switch", "for", "while", "do", "goto", "continue"};
    std::set<int> skip;                       // the returns of unwind forms
    std::vector<std::pair<int, int>> chosen;  // the statements a fixed choice governs
    auto governed = [&](int j) {
      for (const auto& c : chosen)
        if (j >= c.first && j < c.second) return true;
      return false;
    };
    for (int j = fn.body_b; j < fn.body_e; ++j) {
      const tok& x = t[j];
      if (p.files[fi].fn_at[j] != f) continue;  // a lambda's own body: read where it is called
      if (x.k == tok::id && x.s == "if") {
        const int semi = unwind_form(fi, j);
        if (semi >= 0) {
          skip.insert(scan::program::close_of(t, j + 1) + 1);
          continue;
        }
      }
      if (x.k == tok::id && x.s == "for" && unrolled(fi, j)) continue;
      if (x.k == tok::id && x.s == "if" && entry_choice(fi, j, f)) {
        const int close = scan::program::close_of(t, j + 1);
        chosen.push_back({close + 1, statement_end(t, close + 1, fn.body_e)});
        continue;
      }
      if (x.k == tok::id && (x.s == "if" || x.s == "switch") && t[j + 1].s == "(") {
        const int close = scan::program::close_of(t, j + 1);
        if (fixed(fi, j + 2, close, f, mask)) {
          // A choice its caller fixed: the statements it governs, and the
          // else after them.
          int end = statement_end(t, close + 1, fn.body_e);
          if (end < fn.body_e && t[end].s == "else") end = statement_end(t, end + 1, fn.body_e);
          chosen.push_back({close + 1, end});
          continue;
        }
      }
      if (x.k == tok::id && branches.count(x.s)) return place(fi, j) + " " + x.s;
      if (x.k == tok::punct && x.s == "?" && set_on(t, j)) continue;
      if (x.k == tok::punct && x.s == "?" && fixed(fi, expression_start(t, j, fn.body_b), j, f, mask)) continue;
      if (x.k == tok::punct && x.s == "&&" &&
          flag_chain(fi, expression_start(t, j, fn.body_b), expression_end(t, j, fn.body_e)))
        continue;
      if (x.k == tok::punct && (x.s == "&&" || x.s == "||") &&
          fixed(fi, expression_start(t, j, fn.body_b), expression_end(t, j, fn.body_e), f, mask))
        continue;
      if (x.k == tok::punct && (x.s == "?" || x.s == "&&" || x.s == "||")) return place(fi, j) + " " + x.s;
      if (x.k == tok::id && x.s == "return" && !skip.count(j) && !governed(j)) {
        int k = j + 1, d = 0;
        for (; k < fn.body_e; ++k) {
          if (t[k].s == "(" || t[k].s == "[" || t[k].s == "{") ++d;
          if (t[k].s == ")" || t[k].s == "]" || t[k].s == "}") --d;
          if (d == 0 && t[k].s == ";") break;
        }
        if (k + 1 != fn.body_e) return place(fi, j) + " an early return";
      }
      if (x.k != tok::id || j + 1 >= fn.body_e || kNoCall.count(x.s)) continue;
      // The call's argument list: after the name, or after its template
      // arguments (`setup<kLayoutA, false>(...)`, a function over a layout
      // worked out when the program is compiled).
      const int open = call_open(t, j, fn.body_e);
      if (open < 0) continue;
      // A member step: one of a record of this file (a line builder's copy
      // loop) is read like any helper; the frame's and a float value's
      // steps, defined elsewhere, decide nothing.
      if (member(t, j) && same_file_function(fi, x.s) < 0) continue;
      const std::string q = qualifier_of(t, j);
      if (vocabulary(q)) {
        if (kDecidingSteps.count(x.s)) return place(fi, j) + " " + q + "::" + x.s;
        continue;
      }
      const int g = member(t, j) ? same_file_function(fi, x.s) : callee(fi, j);
      if (g < 0 && x.s.rfind("kq_", 0) == 0) continue;  // the runtime's own steps
      if (g < 0 && open != j + 1) continue;             // a cast or a library template: no function of the sources
      if (g < 0) {
        // A type's constructor or a name the scan does not know.
        if (kCallForms.count(x.s)) continue;
        if (kDecidingSteps.count(x.s)) return place(fi, j) + " " + x.s;
        if (std::isupper(static_cast<unsigned char>(x.s[0])) == 0 && x.s.find("_") != 0 && !type_like(x.s))
          return place(fi, j) + " " + x.s + " (not followed)";
        continue;
      }
      if (p.encloses(g, p.files[fi].fn_at[j]) || g == f) continue;
      u32 fixes = 0;
      const auto a = scan::program::args(t, open);
      for (size_t k = 0; k < a.size() && k < 32; ++k)
        if (fixed(fi, a[k].first, a[k].second, f, mask)) fixes |= 1u << k;
      const std::string inner = decision(g, fixes);
      if (!inner.empty()) return inner;
    }
    return "";
  }
  // The index of the "(" that opens the argument list of a call named at
  // `j`, straight after the name or after a list of template arguments;
  // -1 where the name is not called there.
  static int call_open(const std::vector<tok>& t, int j, int end) {
    if (j + 1 < end && t[j + 1].s == "(") return j + 1;
    if (j + 1 >= end || t[j + 1].s != "<") return -1;
    int d = 0;
    for (int k = j + 1; k < end; ++k) {
      const std::string& s = t[k].s;
      if (s == ";" || s == "{" || s == "}") return -1;
      if (s == "<") ++d;
      if (s == ">") --d;
      if (s == ">>") d -= 2;
      if (d <= 0) return k + 1 < end && t[k + 1].s == "(" ? k + 1 : -1;
    }
    return -1;
  }
  // Records and types of the vocabulary built by value (g::fs, gx::frame,
  // a record of its topic): lower-case names followed by a brace list or
  // "(" that are declarations, not calls.
  static bool type_like(const std::string& s) { return s == "frame" || s == "fs" || s == "fr" || s == "in_stretch"; }
};

struct routine {
  u32 start;
  std::string file;
  std::string decision;  // "" for none
};

std::vector<routine> scan_tree(const std::string& root) {
  reader r;
  r.p.read_tree(root);
  std::vector<routine> out;
  for (int f = 0; f < int(r.p.fns.size()); ++f) {
    const auto& fn = r.p.fns[f];
    if (fn.name != "GUEST_ROUTINE") continue;
    const auto& t = r.p.files[fn.file].t;
    const int open = scan::program::open_of(t, fn.body_b - 2);
    const auto v = scan::number("0x" + t[open + 1].s);
    if (!v) continue;
    out.push_back({u32(*v), r.p.files[fn.file].path, r.decision(f)});
  }
  return out;
}

const routine_ranges::range* range_at(u32 start) {
  const auto* b = std::begin(routine_ranges::kRanges);
  const auto* e = std::end(routine_ranges::kRanges);
  const auto* it = std::lower_bound(b, e, start, [](const routine_ranges::range& x, u32 a) { return x.start < a; });
  return it != e && it->start == start ? it : nullptr;
}
template <size_t N>
const excepted_routine* excepted(const excepted_routine (&list)[N], u32 start) {
  for (const excepted_routine& x : list)
    if (x.why && x.start == start) return &x;
  return nullptr;
}

TEST(StraightRoutines, EveryRoutineWithoutADecisionIsListedStraightAndNoOther) {
  const std::vector<routine> all = scan_tree(VDL_GUEST_SOURCES);
  std::set<u32> listed(std::begin(charge_check::kStraightRoutines), std::end(charge_check::kStraightRoutines));
  EXPECT_EQ(listed.size(), std::size(charge_check::kStraightRoutines)) << "a routine listed twice";
  size_t straight = 0, ranged = 0, unstated = 0, compared = 0;
  std::set<u32> seen;
  for (const routine& x : all) {
    seen.insert(x.start);
    const bool is_listed = listed.count(x.start) != 0;
    if (x.decision.empty()) {
      ++straight;
      const routine_ranges::range* r = range_at(x.start);
      if (!r) continue;  // the check holds no range of it
      ++ranged;
      // A range that its description does not state ends before the next
      // routine's start and may hold words that are not the routine's: such
      // a routine is listed where it runs them all, and the scan asks it of
      // none.
      if (!r->stated) {
        ++unstated;
        continue;
      }
      if (!is_listed && !excepted(kFoundNotListed, x.start))
        ADD_FAILURE() << std::hex << x.start << " (" << x.file << ") makes no decision but is not listed straight";
      ++compared;
    } else if (is_listed) {
      ++compared;
      if (!excepted(kListedDeciding, x.start))
        ADD_FAILURE() << std::hex << x.start << " (" << x.file << ") is listed straight but decides at " << x.decision;
    }
  }
  for (const u32 start : listed)
    if (!seen.count(start)) ADD_FAILURE() << std::hex << start << " is listed straight but no routine starts there";
  for (const excepted_routine& x : kFoundNotListed)
    if (x.why && listed.count(x.start)) ADD_FAILURE() << std::hex << x.start << " is excepted and listed";
  if (std::getenv("VDL_STRAIGHT_LIST"))
    for (const routine& x : all)
      std::printf("%08X %s %s\n", x.start, x.file.c_str(), x.decision.empty() ? "-" : x.decision.c_str());
  std::printf("%zu routines read, %zu without a decision, %zu of them with a range (%zu not stated)\n", all.size(),
              straight, ranged, unstated);
  EXPECT_GT(compared, 300u);
}

// The scan's reading of small sources: which it finds straight.
TEST(StraightRoutines, TheScanTellsADecisionFromStraightCode) {
  struct scan_case {
    const char* what;
    const char* source;
    bool straight;
  };
  const scan_case cases[] = {
      {"stores and a charge", "GUEST_ROUTINE(80001000, 80001010) { g::wr32(g::r(4), 1); g::charge(3); g::ret(); }",
       true},
      {"a call and its unwind test",
       "GUEST_ROUTINE(80001000, 80001010) { gx::frame fr(24, 16, gx::charged);\n"
       "  if (!gx::call1(0x80002000u, 0x80001008u, 5)) return;\n  fr.pop(); g::ret(); }",
       true},
      {"a test of a guest value", "GUEST_ROUTINE(80001000, 80001010) { if (g::r(4) != 0) g::charge(1); g::ret(); }",
       false},
      {"an early return after a call",
       "GUEST_ROUTINE(80001000, 80001010) { if (!g::call(0x80002000u, 0x80001008u)) return;\n"
       "  if (g::r(2)) return; g::charge(2); g::ret(); }",
       false},
      {"a conditional on a guest value",
       "GUEST_ROUTINE(80001000, 80001010) { g::r(2, g::r(4) > 3 ? 7u : 9u); g::ret(); }", false},
      {"a set on a comparison", "GUEST_ROUTINE(80001000, 80001010) { g::r(2, g::r(4) < g::r(5) ? 1u : 0u); }", true},
      {"a short-circuit on guest values",
       "GUEST_ROUTINE(80001000, 80001010) { const bool b = g::r(4) && g::r(5); g::r(2, u32(b)); }", false},
      {"a loop pass", "GUEST_ROUTINE(80001000, 80001010) { g::loop(4); g::ret(); }", false},
      {"a guest loop's bound", "GUEST_ROUTINE(80001000, 80001010) { for (u32 k = 0; k < g::r(4); ++k) g::wr8(k, 0); }",
       false},
      {"a host loop over a fixed count",
       "GUEST_ROUTINE(80001000, 80001010) { for (u32 k = 0; k < 3; ++k) g::wr16(g::r(4) + 2 * k, 0); }", true},
      {"a choice by value", "GUEST_ROUTINE(80001000, 80001010) { g::r(2, std::max(g::r(4), g::r(5))); }", false},
      {"a helper that decides",
       "inline void clip(u32 a) { if (g::rds32(a) < 0) g::wr32(a, 0); }\n"
       "GUEST_ROUTINE(80001000, 80001010) { clip(g::r(4)); g::charge(4); }",
       false},
      {"a loop in a step of a record of the file",
       "struct line { void copy(u32 s) { while (g::rd8(s++) != 0) g::loop(5); } };\n"
       "GUEST_ROUTINE(80001000, 80001010) { line l; l.copy(g::r(4)); g::charge(3); }",
       false},
      {"a helper's choice that its routine fixes",
       "struct form { bool set; };\n"
       "inline void bit(const form& f) { g::wr8(0x80200000u, f.set ? 1 : 2); }\n"
       "GUEST_ROUTINE(80001000, 80001010) { bit({.set = true}); g::charge(2); }",
       true},
      {"the same choice on a guest value",
       "inline void bit(bool set) { g::wr8(0x80200000u, set ? 1 : 2); }\n"
       "GUEST_ROUTINE(80001000, 80001010) { bit(g::r(4) != 0); g::charge(2); }",
       false},
      {"a helper's calls joined as unwind flags",
       "[[nodiscard]] inline bool two(u32 at) { return g::call(0x80002000u, at) && g::call(0x80003000u, at + 8); }\n"
       "GUEST_ROUTINE(80001000, 80001010) { if (!two(0x80001004u)) return; g::ret(); }",
       true},
      {"a helper's answer that is a guest value",
       "[[nodiscard]] inline bool live(u32 a) { return g::rd32(a) != 0; }\n"
       "GUEST_ROUTINE(80001000, 80001010) { if (!live(g::r(4))) return; g::charge(2); g::ret(); }",
       false},
      {"an entry's own code",
       "GUEST_ROUTINE(80001000, 80001010, 0x80001010u) { if (pc == 0x80001010u) { g::charge(1); return; }\n"
       "  g::charge(3); }",
       true},
      {"a call the scan cannot follow", "GUEST_ROUTINE(80001000, 80001010) { some_step(g::r(4)); g::charge(2); }",
       false},
  };
  const auto root = std::filesystem::temp_directory_path() / ("straight_routines_" + std::to_string(getpid()));
  for (const scan_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "topic");
    std::ofstream(root / "topic/topic.cpp") << c.source << "\n";
    const std::vector<routine> v = scan_tree(root.string());
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].decision.empty(), c.straight) << v[0].decision;
  }
  std::filesystem::remove_all(root);
}

}  // namespace
