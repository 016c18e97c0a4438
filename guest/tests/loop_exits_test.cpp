// A loop whose exit test stands before its pass's charge leaves the words of
// the pass that leaves charged nowhere, unless the pass is charged on the
// exit's side too. A scan of the guest sources finds every loop in which an
// exit (a return, a goto, a break of the loop itself) comes before the
// pass's charge (g::loop, g::tick, gx::loop_stretch) with no charge of its
// own and no charge of the pass before it. Where the description puts that
// test decides what the leaving pass runs: a test at the top of the pass
// runs the words that the charge before the loop and each pass's charge
// already hold; a test at the end or in the middle runs the pass's words up
// to it, charged before the test. Each loop the scan finds is listed here
// with the reason it is right as it stands, or as still to be read; a loop
// mended (its pass charged before the test) is found no more, and a row the
// scan no longer finds fails, so that the list holds only loops that stand.
//
// An unwind (`if (!step(...)) return;`, a call that returns false while an
// unwind passes) is no exit of the loop's and is not counted.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "guest/tests/source_scan.h"

#ifndef VDL_GUEST_SOURCES
#error "VDL_GUEST_SOURCES must name the guest source folder"
#endif

namespace {

using scan::tok;

// A found loop: the file and the routine (its address) or function it
// stands in.
struct found {
  std::string file, function;
  int line;
};

// Loops whose exit test stands before the pass's charge and that are right
// as they stand, each with its reason.
struct listed {
  const char* file;
  const char* function;
  const char* why;
};
constexpr listed kRight[] = {
    // (A break whose loop is followed at once by its leaving pass's charge
    // is seen right by the scan itself.)
    {"drawn_records/facing_sequence.cpp", "80087AB8",
     "each exit's test stretch charged after the loop: the model's test, the successor's test"},
    {"player_records/target_choice.cpp", "80027884",
     "the exit before the pass is the unwind of a candidate's call (trial::unwound)"},
};

// Loops still to be read against their routines' descriptions: where the
// description puts the exit test, and what the leaving pass runs. Each is
// taken off when it is mended or found right; a row the scan no longer
// finds fails, so that the list only shrinks.
constexpr std::array<listed, 0> kPending{};

// Every mark of a loop's pass the vocabulary has (core/guest.h, guest/gx.h):
// a pass charged or told at its branch back.
const std::set<std::string> kPassCharges = {"loop",     "tick",         "loop_stretch", "loop_pass",
                                            "pass_end", "counted_pass", "delay_loop"};
// The words a leaving pass leaves out, declared at the exit.
const std::set<std::string> kDeclares = {"skips"};
const std::set<std::string> kCharges = [] {
  std::set<std::string> all = {"charge", "stretch", "exit_stretch", "likely_stretch"};
  all.insert(kPassCharges.begin(), kPassCharges.end());
  return all;
}();
// A step of a routine laid out by its estimates (gx::laid), named where the
// path runs it (`lay.run("x")`, `lay.lead`, `lay.run_if`), is charged there;
// one named where the path leaves it (`lay.skip`, `lay.skip_all`) declares
// its words left out.
const std::set<std::string> kLaidCharges = {"run", "lead", "run_if"};
const std::set<std::string> kLaidDeclares = {"skip", "skip_all"};

struct loop_scan {
  const std::vector<tok>& t;
  // Where set, counts the loops scanned by the mark of their pass.
  std::map<std::string, int>* marks = nullptr;
  explicit loop_scan(const std::vector<tok>& toks, std::map<std::string, int>* seen = nullptr) : t(toks), marks(seen) {}

  int close(int i) const { return scan::program::close_of(t, i); }
  bool is(int i, const char* s) const { return i >= 0 && i < int(t.size()) && t[i].s == s; }
  // A vocabulary charge at `i`: g::charge(..), gx::stretch(..), ...
  bool charge_at(int i, const std::set<std::string>& names) const {
    return i + 2 < int(t.size()) && (t[i].s == "g" || t[i].s == "gx") && t[i + 1].s == "::" &&
           names.count(t[i + 2].s) && is(i + 3, "(");
  }
  // A laid-out step named at `i`: lay.run(..), lay.skip(..), ...
  bool laid_at(int i, const std::set<std::string>& verbs) const {
    return i + 3 < int(t.size()) && t[i].k == tok::id && t[i + 1].s == "." && verbs.count(t[i + 2].s) && is(i + 3, "(");
  }
  // The body of the loop whose keyword stands at `i`: the tokens inside its
  // braces, or nothing for a loop without braces or a do-while's tail.
  bool body(int i, int* b, int* e) const {
    const std::string& k = t[i].s;
    if (t[i].k != tok::id || (k != "for" && k != "while" && k != "do")) return false;
    if (k == "while" && is(i - 1, "}")) return false;  // the tail of a do-while
    int open = i + 1;
    if (k != "do") {
      if (!is(i + 1, "(")) return false;
      open = close(i + 1) + 1;
    }
    if (!is(open, "{")) return false;
    *b = open;
    *e = close(open);
    return true;
  }
  // `if (!name(...)) return ...;`: the condition is a call and nothing else.
  bool unwind(int k) const {
    const int c = k - 1;
    if (!is(c, ")")) return false;
    const int o = scan::program::open_of(t, c);
    if (!is(o - 1, "if") || !is(o + 1, "!")) return false;
    int j = o + 2;
    while (j + 2 < c && t[j].k == tok::id && (is(j + 1, "::") || is(j + 1, ".") || is(j + 1, "->"))) j += 2;
    return t[j].k == tok::id && is(j + 1, "(") && close(j + 1) == c - 1;
  }

  // The loops in [b, e) (their bodies), skipping nothing.
  std::vector<std::pair<int, int>> inner(int b, int e, const char* what) const {
    std::vector<std::pair<int, int>> out;
    for (int j = b + 1; j < e; ++j) {
      int ib = 0, ie = 0;
      if (std::string(what) == "loop" ? body(j, &ib, &ie)
                                      : (is(j, "switch") && is(j + 1, "(") && is(close(j + 1) + 1, "{") &&
                                         ((ib = close(j + 1) + 1), (ie = close(ib)), true))) {
        out.push_back({ib, ie});
        j = ie;
      }
    }
    return out;
  }
  static bool within(const std::vector<std::pair<int, int>>& r, int k) {
    for (const auto& [a, z] : r)
      if (a <= k && k <= z) return true;
    return false;
  }
  // The braces inside the body [b, e) that enclose `k`.
  std::vector<int> enclosing(int b, int k) const {
    std::vector<int> st;
    for (int q = b + 1; q < k; ++q) {
      if (is(q, "{"))
        st.push_back(q);
      else if (is(q, "}") && !st.empty())
        st.pop_back();
    }
    return st;
  }
  // Whether `k` stands in a lambda's body inside the body [b, e): its
  // return leaves the lambda, not the loop.
  bool in_lambda(int b, int k) const {
    for (int o : enclosing(b, k))
      if (is(o - 1, ")") && is(scan::program::open_of(t, o - 1) - 1, "]")) return true;
    return false;
  }
  // Whether a charge stands on the way from the body's start to `k`: in the
  // body or in a block that encloses `k`, not in a block the way passes by.
  bool charged_before(int b, int k) const {
    const std::vector<int> st = enclosing(b, k);
    const std::set<int> open(st.begin(), st.end());
    for (int q = b + 1; q < k; ++q) {
      if (is(q, "{") && !open.count(q)) {
        q = close(q);
        continue;
      }
      if (charge_at(q, kCharges) || laid_at(q, kLaidCharges)) return true;
    }
    return false;
  }
  // Whether the block that holds the exit at `k` charges (the exit's own
  // charge) or declares the words its leaving pass leaves out.
  bool exit_charged(int b, int k) const {
    const std::vector<int> st = enclosing(b, k);
    if (st.empty()) return false;
    const int o = st.back();
    for (int q = o; q < close(o); ++q)
      if (charge_at(q, kCharges) || charge_at(q, kDeclares) || laid_at(q, kLaidCharges) || laid_at(q, kLaidDeclares))
        return true;
    return false;
  }

  // The lines of the loops whose uncharged exit stands before the pass's charge.
  std::vector<int> find(int from, int to) const {
    std::vector<int> out;
    for (int i = from; i < to; ++i) {
      int b = 0, e = 0;
      if (!body(i, &b, &e)) continue;
      const auto loops = inner(b, e, "loop");
      const auto switches = inner(b, e, "switch");
      int pass = -1;
      for (int q = b + 1; q < e && pass < 0; ++q)
        if (!within(loops, q) && charge_at(q, kPassCharges)) pass = q;
      if (pass < 0) continue;
      if (marks) ++(*marks)[t[pass + 2].s];
      for (int k = b + 1; k < pass; ++k) {
        const bool exit = (is(k, "return") && !unwind(k)) || is(k, "goto") ||
                          (is(k, "break") && !within(loops, k) && !within(switches, k));
        if (t[k].k != tok::id || !exit || in_lambda(b, k)) continue;
        if (exit_charged(b, k) || charged_before(b, k)) continue;
        // A break whose loop is followed at once by a charge (not a pass
        // mark of a loop around it): the leaving pass is charged after the
        // loop.
        if (is(k, "break") && (charge_at(e + 1, kCharges) || laid_at(e + 1, kLaidCharges)) &&
            !charge_at(e + 1, kPassCharges))
          continue;
        out.push_back(t[i].line);
        break;
      }
    }
    return out;
  }
};

// The name the scan gives a function: its address for a routine.
std::string function_name(const scan::program& p, const scan::function& f) {
  if (f.name != "GUEST_ROUTINE") return f.name;
  const auto& t = p.files[f.file].t;
  const int brace = f.body_b - 1;
  if (brace < 1 || t[brace - 1].s != ")") return f.name;
  const int o = scan::program::open_of(t, brace - 1);
  return o + 1 < int(t.size()) ? t[o + 1].s : f.name;
}

std::vector<found> scan_all(std::map<std::string, int>* marks) {
  scan::program p;
  p.read_tree(VDL_GUEST_SOURCES);
  std::vector<found> out;
  for (const auto& f : p.fns) {
    if (f.parent >= 0) continue;  // a lambda is scanned with its function
    const loop_scan s(p.files[f.file].t, marks);
    for (int line : s.find(f.body_b, f.body_e)) out.push_back({p.files[f.file].path, function_name(p, f), line});
  }
  return out;
}

}  // namespace

TEST(LoopExits, EveryLoopThatLeavesBeforeItsPassChargeIsListed) {
  std::map<std::string, int> marks;
  const std::vector<found> all = scan_all(&marks);
  // The scan reads the loops of every mark: a mark it finds in no loop is
  // one the sources no longer write, or one the scan stopped seeing.
  for (const std::string& m : kPassCharges) EXPECT_GT(marks[m], 0) << m << ": no loop of the sources scanned with it";
  std::map<std::pair<std::string, std::string>, int> seen;
  for (const auto& f : all) ++seen[{f.file, f.function}];
  std::set<std::pair<std::string, std::string>> listed_at;
  for (const auto& r : kRight) listed_at.insert({r.file, r.function});
  for (const auto& r : kPending) listed_at.insert({r.file, r.function});
  for (const auto& f : all)
    if (!listed_at.count({f.file, f.function}))
      ADD_FAILURE() << f.file << ":" << f.line << " (" << f.function
                    << "): an exit before the pass's charge leaves the pass's words charged nowhere";
  for (const auto& key : listed_at)
    EXPECT_GT(seen[key], 0) << key.first << " " << key.second << ": listed, but the scan finds no such loop";
  EXPECT_EQ(listed_at.size(), std::size(kRight) + std::size(kPending));  // no row twice
  EXPECT_GT(all.size(), 0u);
}

// The scan on the shapes it tells apart: it finds the loop whose exit comes
// before the pass's charge, and none of the others.
TEST(LoopExits, TheScanTellsTheShapesApart) {
  struct shape {
    const char* code;
    bool found;
  } shapes[] = {
      {"void f() { for (;;) { c = g::rd8(p); if (c == 0) return; g::loop(8); } }", true},
      {"void f() { while (n > 0) { if (g::rd8(p) == c) break; g::loop(5); } }", true},
      // The pass charged before its test.
      {"void f() { for (;;) { c = g::rd8(p); g::charge(8); if (c == 0) return; g::tick(); } }", false},
      // The exit's own charge.
      {"void f() { for (;;) { if (c == 0) { g::charge(3); break; } g::loop(8); } }", false},
      // An unwind, a break of an inner loop or of a switch: no exit of the loop's.
      {"void f() { for (;;) { if (!g::call(a, b)) return; g::loop(8); } }", false},
      {"void f() { for (;;) { for (;;) { if (x) break; g::loop(2); } g::loop(8); } }", true},
      {"void f() { for (;;) { switch (k) { case 1: break; } g::loop(8); } }", false},
      // A lambda's return leaves the lambda.
      {"void f() { for (;;) { auto m = [&](u32 r) { return r + 1; }; x = m(1); g::loop(8); } }", false},
      // The passes the vocabulary marks with their words.
      {"void f() { for (;;) { if (c == 0) return; gx::loop_pass(6, 6); } }", true},
      {"void f() { for (u32 i = 0; i < n; ++i) { if (x) break; gx::counted_pass(i, n, 4); } }", true},
      {"void f() { for (;;) { const bool again = c != 0; gx::pass_end(again, 5, 5); if (!again) break; } }", false},
      {"void f() { for (;;) { gx::stretch(0x80001000u, 0x80001008u); if (c == 0) break; gx::loop_pass(0, 3); } }",
       false},
      // The exit declares what of the pass it leaves out.
      {"void f() { for (;;) { if (c == 0) { gx::skips(4); break; } gx::loop_pass(6, 6); } }", false},
      // The leaving pass charged after the loop, and a return that cannot be.
      {"void f() { for (;;) { c = g::rd8(p); if (c == 0) break; gx::loop_pass(5, 5); } g::charge(5); }", false},
      {"void f() { for (;;) { c = g::rd8(p); if (c == 0) return; gx::loop_pass(5, 5); } g::charge(5); }", true},
      // A loop without a pass charge of its own.
      {"void f() { for (;;) { if (c == 0) return; g::charge(2); } }", false},
  };
  for (const auto& s : shapes) {
    const std::vector<tok> t = scan::lex(s.code);
    const loop_scan ls(t);
    const std::vector<int> lines = ls.find(0, int(t.size()));
    EXPECT_EQ(!lines.empty(), s.found) << s.code;
  }
}
