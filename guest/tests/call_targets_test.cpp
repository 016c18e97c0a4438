// Every call goes somewhere: a scan of the guest program's sources finds
// every call and jump by a constant address (a literal or a named constant,
// through the vocabulary's call forms and every helper of a topic that hands
// its argument on to one), and every code address in a table or comparison
// the routines switch on, and asks the registry whether a routine accepts
// entry there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/registry.h"
#include "guest/tests/source_scan.h"

#ifndef VDL_GUEST_SOURCES
#error "VDL_GUEST_SOURCES must name the guest source folder"
#endif

namespace {

// The vocabulary's call forms (core/guest.h) and the argument that is the
// target; the second argument of most is the call site, inside the caller.
// The helpers built on them (gx::call1..call6, gx::call_args, and the topics'
// own wrappers) are found in the sources: a function that passes one of its
// parameters as the target of a call form is a call form itself.
struct call_form {
  const char* name;
  int target;
};
constexpr call_form kCoreForms[] = {
    {"call", 0},      // g::call(target[, site])
    {"call_ptr", 0},  // g::call_ptr(target)
    {"jump", 0},      // g::jump(target)
    {"jr", 0},        // g::jr(target)
};

// Constant targets that go nowhere on purpose.
struct allowed_target {
  const char* file;
  const char* form;
  uint32_t target;
};
constexpr allowed_target kAllowed[] = {
    // The boot ROM's two words after its last routine: a jump to address 0
    // that nothing enters.
    {"boot/monitor_memory.cpp", "jump", 0},
    // The block decoder's "no routine to apply": it calls nothing for 0.
    {"linked_play/state_transfer.cpp", "decode_block", 0},
};

std::string hex(uint64_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08X", unsigned(v & 0xFFFFFFFFu));
  return b;
}

// Why an address is no place to enter, or "" when a routine accepts it.
std::string miss(uint32_t a) {
  if (kq_resolve(a)) return "";
  if (const kq_routine* r = kq_routine_at(a))
    return "inside L_" + hex(r->start) + "_at (" + hex(r->start) + "-" + hex(r->last) + ") but not one of its entries";
  if (kq_is_known_start(a)) return "a known routine start that no routine registers";
  return "no routine holds it";
}

// A code address: a known start or inside a written routine.
bool code(uint64_t v) { return v <= 0xFFFFFFFFu && (kq_routine_at(uint32_t(v)) || kq_is_known_start(uint32_t(v))); }

struct scanner {
  scan::program p;
  std::map<int, std::set<int>> wrappers;  // function -> target parameters
  std::set<std::string> target_fields;    // "topic/field": record fields passed as targets (s->routine)
  std::set<std::string> target_arrays;    // "topic/name": word arrays indexed for a target (kEnd[i])
  std::vector<std::string> faults;
  int constant_targets = 0, dynamic_targets = 0, table_addresses = 0, internal_blocks = 0;

  // The call form invoked at token `i` (an identifier before "("), as its target arguments.
  std::set<int> form_at(int fi, int i) const {
    const auto& t = p.files[fi].t;
    if (i > 0 && (t[i - 1].s == "." || t[i - 1].s == "->")) return {};
    std::string qual;
    for (int k = i - 1; k >= 1 && t[k].s == "::" && t[k - 1].k == scan::tok::id; k -= 2)
      qual = qual.empty() ? t[k - 1].s : t[k - 1].s + "::" + qual;
    if (qual == "g")
      for (const call_form& c : kCoreForms)
        if (t[i].s == c.name) return {c.target};
    const scan::def* d = p.lookup(t[i].s, qual, {fi, i});
    if (!d || d->k != scan::def::function || d->at == i) return {};
    auto w = wrappers.find(d->func);
    return w == wrappers.end() ? std::set<int>{} : w->second;
  }

  template <class F>
  void each_call(F&& f) const {
    for (int fi = 0; fi < int(p.files.size()); ++fi) {
      const auto& t = p.files[fi].t;
      for (int i = 0; i + 1 < int(t.size()); ++i) {
        if (t[i].k != scan::tok::id || t[i + 1].s != "(") continue;
        const std::set<int> targets = form_at(fi, i);
        if (targets.empty()) continue;
        const auto a = scan::program::args(t, i + 1);
        for (int k : targets)
          if (k < int(a.size())) f(fi, i, a[k].first, a[k].second);
      }
    }
  }

  // Functions that hand a parameter on as a call form's target, until no more are found.
  void find_wrappers() {
    for (bool grew = true; grew;) {
      grew = false;
      each_call([&](int fi, int i, int b, int e) {
        const int fn = p.files[fi].fn_at[i];
        if (fn < 0 || e != b + 1 || p.files[fi].t[b].k != scan::tok::id) return;
        const auto& ps = p.fns[fn].params;
        for (int k = 0; k < int(ps.size()); ++k)
          if (ps[k] == p.files[fi].t[b].s && wrappers[fn].insert(k).second) grew = true;
      });
    }
  }

  bool allowed(int fi, const std::string& form, uint64_t a) const {
    for (const allowed_target& x : kAllowed)
      if (p.files[fi].path == x.file && form == x.form && a == x.target) return true;
    return false;
  }
  std::string topic(int fi) const { return p.files[fi].path.substr(0, p.files[fi].path.find('/')); }
  std::string place(int fi, int i) const { return p.files[fi].path + ":" + std::to_string(p.files[fi].t[i].line); }
  std::string text(int fi, int b, int e) const {
    std::string s;
    for (int j = b; j < e; ++j) s += p.files[fi].t[j].s;
    return s;
  }

  void check_calls() {
    each_call([&](int fi, int i, int b, int e) {
      const auto& t = p.files[fi].t;
      const auto v = p.eval(fi, b, e);
      if (!v) {
        ++dynamic_targets;
        if (e - b >= 3 && (t[e - 2].s == "." || t[e - 2].s == "->")) target_fields.insert(topic(fi) + "/" + t[e - 1].s);
        if (e - b >= 4 && t[b].k == scan::tok::id && t[b + 1].s == "[" && t[e - 1].s == "]")
          target_arrays.insert(topic(fi) + "/" + t[b].s);
        return;
      }
      for (uint64_t a : *v) {
        ++constant_targets;
        if (allowed(fi, t[i].s, a)) continue;
        const std::string why = a > 0xFFFFFFFFu ? "not a 32-bit address" : miss(uint32_t(a));
        if (!why.empty())
          faults.push_back(place(fi, i) + ": " + t[i].s + " to " + hex(a) + " (" + text(fi, b, e) + "): " + why);
      }
    });
  }

  // The topic folder that registers each routine.
  std::map<uint32_t, std::string> routine_topic;
  void read_routines() {
    for (int fi = 0; fi < int(p.files.size()); ++fi) {
      const auto& t = p.files[fi].t;
      for (int i = 0; i + 2 < int(t.size()); ++i)
        if (t[i].s == "GUEST_ROUTINE" && t[i + 1].s == "(")
          if (auto v = scan::number("0x" + t[i + 2].s)) routine_topic[uint32_t(*v)] = topic(fi);
    }
  }

  // A table word or compared address is either an entry, or a block inside
  // a routine of the same topic: the routine's own branch, which its host
  // function follows without entering anything.
  void check_table_value(int fi, int at, int b, int e, const char* what, bool any_address) {
    const auto v = p.eval(fi, b, e);
    if (!v) return;
    for (uint64_t a : *v) {
      if (!(code(a) || (any_address && a >= 0x80000000u && a <= 0xBFFFFFFFu))) continue;
      ++table_addresses;
      const kq_routine* r = kq_routine_at(uint32_t(a));
      if (!any_address && r && !kq_resolve(uint32_t(a)) && (a & 3) == 0 && routine_topic[r->start] == topic(fi)) {
        ++internal_blocks;
        continue;
      }
      const std::string why = miss(uint32_t(a));
      if (!why.empty())
        faults.push_back(place(fi, at) + ": " + what + " " + hex(a) + " (" + text(fi, b, e) + "): " + why);
    }
  }

  // Switch cases and comparisons with a code address.
  void check_compares() {
    for (int fi = 0; fi < int(p.files.size()); ++fi) {
      const auto& t = p.files[fi].t;
      const int n = int(t.size());
      for (int i = 0; i < n; ++i) {
        if (p.files[fi].fn_at[i] < 0) continue;
        if (t[i].k == scan::tok::id && t[i].s == "case") {
          int e = i + 1;
          while (e < n && t[e].s != ":" && t[e].s != ";") ++e;
          check_table_value(fi, i, i + 1, e, "case", false);
        } else if (t[i].k == scan::tok::punct && (t[i].s == "==" || t[i].s == "!=")) {
          auto stop = [&](const std::string& s) {
            return s == "(" || s == ")" || s == "&&" || s == "||" || s == ";" || s == "," || s == "?" || s == ":" ||
                   s == "=" || s == "{" || s == "}" || s == "return" || s == "!" || s == "==" || s == "!=";
          };
          int r = i + 1, d = 0;
          while (r < n && (d > 0 || !stop(t[r].s) || (t[r].s == "(" && r > i + 1 && t[r - 1].k == scan::tok::id))) {
            if (t[r].s == "(") ++d;
            if (t[r].s == ")") --d;
            ++r;
          }
          check_table_value(fi, i, i + 1, r, "compared with", false);
          int l = i - 1;
          while (l >= 0 && t[l].k != scan::tok::punct && t[l].s != "return") --l;
          if (l < i - 1) check_table_value(fi, i, l + 1, i, "compared with", false);
        }
      }
    }
  }

  // Field names of each struct, by the struct's name.
  std::multimap<std::string, std::pair<int, std::vector<std::string>>> structs;
  void read_structs() {
    for (int fi = 0; fi < int(p.files.size()); ++fi) {
      const auto& t = p.files[fi].t;
      for (int i = 0; i + 2 < int(t.size()); ++i) {
        if (t[i].s != "struct" || t[i + 1].k != scan::tok::id) continue;
        int j = i + 2;
        while (j < int(t.size()) && t[j].s != "{" && t[j].s != ";") ++j;
        if (j >= int(t.size()) || t[j].s != "{") continue;
        const int close = scan::program::close_of(t, j);
        std::vector<std::string> fields;
        int d = 0;
        std::string last;
        bool fn = false, skip = false;
        for (int k = j + 1; k < close; ++k) {
          const std::string& s = t[k].s;
          if (s == "(" || s == "{" || s == "[") {
            if (d == 0 && s == "(") fn = true;
            ++d;
            continue;
          }
          if (s == ")" || s == "}" || s == "]") {
            --d;
            continue;
          }
          if (d > 0) continue;
          if (s == "=") skip = true;
          if (s == ";" || s == ",") {
            if (!fn && !last.empty()) fields.push_back(last);
            last.clear();
            skip = false;
            if (s == ";") fn = false;
            continue;
          }
          if (t[k].k == scan::tok::id && !skip && s != "static" && s != "const" && s != "constexpr") last = s;
          if (t[k].k == scan::tok::id && (s == "static" || s == "using")) fn = true;
        }
        structs.emplace(t[i + 1].s, std::make_pair(fi, fields));
        i = j;
      }
    }
  }

  // Tables: arrays of words holding code addresses (jump tables, handler
  // lists), and arrays of records whose field a routine calls through.
  void check_tables() {
    for (int fi = 0; fi < int(p.files.size()); ++fi) {
      const auto& t = p.files[fi].t;
      const int n = int(t.size());
      for (int i = 1; i + 1 < n; ++i) {
        // `T name[...] = {...}`, `T name[] {...}`, and one record `T name = {...}` / `T name{...}`.
        if (t[i].k != scan::tok::id || t[i - 1].k != scan::tok::id) continue;
        const bool array = t[i + 1].s == "[";
        int j = array ? scan::program::close_of(t, i + 1) + 1 : i + 1;
        if (j < n && t[j].s == "=") ++j;
        if (j >= n || t[j].s != "{") continue;
        const std::string type = t[i - 1].s;
        const int close = scan::program::close_of(t, j);
        auto elems = scan::program::args(t, j);  // works on braces as on parentheses
        if (!array) elems = {{j, close + 1}};
        if (array && (type == "u32" || type == "uint32_t")) {
          // Words a routine calls through must all be entries; other words
          // are checked where they are code addresses.
          const bool called = target_arrays.count(topic(fi) + "/" + t[i].s) > 0;
          for (const auto& el : elems)
            check_table_value(fi, el.first, el.first, el.second, called ? "called entry" : "table word", called);
        } else {
          auto range = structs.equal_range(type);
          const std::vector<std::string>* fields = nullptr;
          for (auto it = range.first; it != range.second; ++it)
            if (!fields || it->second.first == fi) fields = &it->second.second;
          if (!fields) continue;
          for (int f = 0; f < int(fields->size()); ++f) {
            if (!target_fields.count(topic(fi) + "/" + (*fields)[f])) continue;
            for (const auto& el : elems) {
              if (t[el.first].s != "{") continue;
              const auto inner = scan::program::args(t, el.first);
              if (f < int(inner.size()))
                check_table_value(fi, inner[f].first, inner[f].first, inner[f].second, "called entry", true);
            }
          }
        }
        i = close;
      }
    }
  }
};

void run(scanner& s, const std::string& root) {
  s.p.read_tree(root);
  s.find_wrappers();
  s.check_calls();
  s.read_structs();
  s.read_routines();
  s.check_compares();
  s.check_tables();
}

// The scanner itself on a small tree: names through every way a file sees
// them, a helper that passes its second parameter on, both arms of a
// conditional. 0x80002B30 starts a routine; 0x80002B34 lies inside it.
TEST(GuestCallTargets, TheScanFollowsNamesAndHelpers) {
  const auto root = std::filesystem::temp_directory_path() / ("call_scan_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "topic");
  std::ofstream(root / "topic/topic.h")
      << "#pragma once\n"
         "namespace prog { constexpr u32 kA = 0x80002B30u; constexpr u32 kBad = kA + 4; }\n"
         "namespace topic {\n"
         "using prog::kA;\n"
         "constexpr u32 kOwn = 0x80002B30u;\n"
         "inline bool via(u32 site, u32 routine) { return g::call(routine, site); }\n"
         "}\n";
  std::ofstream(root / "topic/calls.cpp") << "#include \"topic/topic.h\"\n"
                                             "namespace { using prog::kBad; }\n"
                                             "namespace topic {\n"
                                             "void f(u32 kA) { (void)g::call(kA, 1); }\n"
                                             "void h() { const u32 kA = prog::kBad; (void)g::call(kA, 2); }\n"
                                             "void k() { (void)via(0x10, kOwn); }\n"
                                             "void m(bool b) { (void)g::call(b ? kA : kBad, 3); }\n"
                                             "}\n"
                                             "namespace al = prog;\n"
                                             "void n() { g::jump(al::kA); g::jump(kBad); }\n";
  scanner s;
  run(s, root.string());
  std::filesystem::remove_all(root);
  EXPECT_EQ(s.constant_targets, 6);  // h, k, both arms of m, both jumps of n
  EXPECT_EQ(s.dynamic_targets, 2);   // f's parameter, and the helper's own call
  const std::vector<std::string> want = {
      "topic/calls.cpp:5: call to 80002B34 (kA): inside",
      "topic/calls.cpp:7: call to 80002B34 (b?kA:kBad): inside",
      "topic/calls.cpp:10: jump to 80002B34 (kBad): inside",
  };
  ASSERT_EQ(s.faults.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(s.faults[i].rfind(want[i], 0), 0u) << s.faults[i];
}

// Tables and comparisons: a block of a routine of the same topic is the
// routine's own branch; elsewhere a code address must be an entry, and every
// word of a record field that a routine calls through must be one.
TEST(GuestCallTargets, TheScanChecksTablesAndComparisons) {
  const auto root = std::filesystem::temp_directory_path() / ("table_scan_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "palette");
  std::filesystem::create_directories(root / "other");
  std::ofstream(root / "palette/colours.cpp") << "GUEST_ROUTINE(80002B30, 80002CE4) {\n"
                                                 "  switch (pc) { case 0x80002B34u: break; }\n"
                                                 "}\n";
  std::ofstream(root / "other/tables.cpp") << "constexpr u32 kTable[2] = {0x80002B30u, 0x80002B38u};\n"
                                              "struct step { u32 routine; u32 site; };\n"
                                              "const step kSteps[2] = {{0x80002B30u, 1}, {0x80002B3Cu, 2}};\n"
                                              "void r(int i, u32 w) {\n"
                                              "  if (w == 0x80002B34u) return;\n"
                                              "  (void)g::call(kSteps[i].routine, kSteps[i].site);\n"
                                              "}\n";
  scanner s;
  run(s, root.string());
  std::filesystem::remove_all(root);
  EXPECT_EQ(s.internal_blocks, 1);  // the case label of the palette routine
  EXPECT_EQ(s.table_addresses, 6);  // that label, the comparison, two table words, two called entries
  const std::vector<std::string> want = {
      "other/tables.cpp:5: compared with 80002B34 (0x80002B34u): inside",
      "other/tables.cpp:1: table word 80002B38 (0x80002B38u): inside",
      "other/tables.cpp:3: called entry 80002B3C (0x80002B3Cu): inside",
  };
  ASSERT_EQ(s.faults.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(s.faults[i].rfind(want[i], 0), 0u) << s.faults[i];
}

scanner& program_scan() {
  static scanner* s = [] {
    auto* s = new scanner;
    run(*s, VDL_GUEST_SOURCES);
    return s;
  }();
  return *s;
}

TEST(GuestCallTargets, EveryConstantCallTargetIsARoutineEntry) {
  scanner& s = program_scan();
  std::string list;
  for (const auto& f : s.faults) list += "  " + f + "\n";
  EXPECT_TRUE(s.faults.empty()) << s.faults.size() << " calls or table addresses go nowhere:\n" << list;
  std::printf(
      "[scan] %zu files, %zu functions, %zu call helpers; %d constant call targets, %d computed; %d table addresses, "
      "%d of them blocks of their own topic's routines\n",
      s.p.files.size(), s.p.fns.size(), s.wrappers.size(), s.constant_targets, s.dynamic_targets, s.table_addresses,
      s.internal_blocks);
  // A scanner that lost its way would find next to nothing and pass.
  EXPECT_GE(s.p.files.size(), 800u);
  EXPECT_GE(s.constant_targets, 3000);
  EXPECT_GE(s.table_addresses, 300);
}

}  // namespace
