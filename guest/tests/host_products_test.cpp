// Products and quotients formed with host arithmetic where the program runs
// a multiply or a divide are told to the charge check (gx::host_multiplies,
// gx::host_divides, or a stretch's `.multiplies` / `.divides`), so that their
// extra cycles are counted; g::mult and its kin count their own. A scan of
// the guest sources finds every integer `*`, `/` and `%` on values (both
// operands integers, neither a constant where a constant makes no multiply)
// and follows the function that forms it to the routines that run it: a
// function that declares none must be one that only routines declaring
// theirs call.
//
// What the scan leaves alone, by the rule: float operations (the program's
// float unit), a product by a constant (the program forms it with shifts and
// adds, or its description names the multiply and the routine declares it;
// but a product taken to 64 bits is a multiply-high and is held),
// a division or remainder by a power of two (a shift and a mask), and
// arithmetic on constants alone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Functions that form integer products or quotients on the host that are
// no multiply or divide of the program's, each with its reason.
struct exempt {
  const char* file;
  const char* function;
  const char* why;
};
constexpr exempt kExempt[] = {
    // How many passes of a guest loop fit the slice, worked out on the host
    // so that a long wait costs only its ticks: no guest instruction.
    {"gx.h", "delay_loop", "the passes a slice holds"},
    {"memory_tests/checksums.cpp", "plain_passes", "the passes a slice holds"},
    {"k7b3_k2r8/raster_waits.cpp", "poll_blank", "the passes a slice holds"},
    {"startup/main_loop.cpp", "wait_for_vblank", "the passes a slice holds"},
    // The rotation builders' products, told once for each builder by the
    // store they share (14 each), not where each is formed.
    {"matrices/matrices.h", "q", "declared by the builders' store"},
    {"matrices/matrices.h", "qn", "declared by the builders' store"},
    // The twelve-particle figure's n x v / 64 for n = 101, 171 and 174:
    // products by constants, shifts and adds.
    {"particles/twelve_particles.cpp", "n", "products by constants"},
    // An estimate's words split between the steps that run them.
    {"gx.h", "share_out", "the split of an estimate's words"},
    {"gx.h", "plain_share", "the split of an estimate's words"},
    {"player_routes/route_coordination.cpp", "est", "the split of an estimate's words"},
    {"render3d/frame_protocol.cpp", "sync_est", "the split of an estimate's words"},
    {"gx.h", "lay_shares", "the split of an estimate's words, steps laid twice counted twice"},
    {"gx.h", "rounded_part", "the split of an estimate's words"},
    {"aiming_parts/part_pose.cpp", "axis_share", "the split of an estimate's words"},
    // A side of -1 or +1 that picks an addition or a subtraction.
    {"spawning_steps/part_group_step.cpp", "fix_up", "the side's sign: an addition or a subtraction"},
    // A slot's entry in a table of fixed entry size (4, 6 or 12 bytes).
    {"track_followers/player_track_follower.cpp", "side", "a constant entry size: shifts and adds"},
    // Host arithmetic that is no guest instruction: the sign of a mirrored
    // hinge or step (each hinge and each side runs code of its own),
    // products by constants taken from a table or a caller (the program's
    // shifts and adds).
    {"hinged_parts/hinge_swings.cpp", "swing_step", "the hinge's direction, +1 or -1"},
    {"link_messages/link_state.cpp", "L_800AAB70_at", "products by the fields' constant scales"},
    {"model_tools/menu_value_lines.cpp", "step_half", "products by the line's constant step"},
    {"model_tools/sequence_screen.cpp", "move_and_show", "the side's sign, +1 or -1"},
};

// Functions whose products and quotients are still to be read against
// their routines' descriptions (how many multiplies and divides the program
// runs there) and declared; each is taken off when it is. A row that the
// scan no longer flags fails, so that the list only shrinks.
struct pending {
  const char* file;
  const char* function;
};
constexpr pending kPending[] = {
    // The poll count's n / 3072: its description gives a shown poll 16,410
    // units against a hidden one's 16,398, room for no divide.
    {"sound_start/sound_start.cpp", "L_80116F60_at"},
};

enum class kind { none, integer, floating };

const std::set<std::string> kIntTypes = {"u8",     "u16",     "u32",     "u64",      "s8",       "s16",
                                         "s32",    "s64",     "int",     "unsigned", "long",     "short",
                                         "size_t", "bool",    "char",    "uint8_t",  "uint16_t", "uint32_t",
                                         "int8_t", "int16_t", "int32_t", "uint64_t", "int64_t"};
const std::set<std::string> kFloatTypes = {"fs", "fr", "float", "double"};
// The vocabulary's reads of registers and memory.
const std::set<std::string> kIntReads = {"r",     "rs",    "rz", "rd8", "rd16", "rd32",   "rds8",
                                         "rds16", "rds32", "hi", "lo",  "arg",  "arg_s16"};
const std::set<std::string> kFloatReads = {"rdf", "f"};
// What tells the check of a product or quotient.
const std::set<std::string> kDeclares = {"host_multiplies", "host_divides"};
const std::set<std::string> kCounting = {"mult", "multu", "div", "divu"};  // g::mult and kin

kind type_kind(const std::string& s) {
  if (kIntTypes.count(s)) return kind::integer;
  if (kFloatTypes.count(s)) return kind::floating;
  return kind::none;
}

struct finding {
  std::string file, function;
  int line;
  std::string op;
  std::string roads = {};  // the routines that run it undeclared
};

struct scanner {
  scan::program p;
  // Names declared in each function (its parameters and locals), and at
  // namespace or class scope (members met through `.` and `->` among them):
  // their kind, `none` where two declarations disagree.
  std::vector<std::map<std::string, kind>> local;
  std::map<std::string, kind> outer;
  std::map<std::string, kind> returns;            // functions by name: the kind they return
  std::vector<std::set<std::string>> loop_index;  // per function: its for loops' indices

  static void note(std::map<std::string, kind>& m, const std::string& name, kind k) {
    auto it = m.find(name);
    if (it == m.end())
      m[name] = k;
    else if (it->second != k)
      it->second = kind::none;
  }

  // The type named at `i` (`g::fs`, `u32`, `const s32`): its kind, and the
  // token after it.
  static kind type_at(const std::vector<tok>& t, int i, int* after) {
    int j = i;
    if (j + 2 < int(t.size()) && t[j].k == tok::id && t[j + 1].s == "::") j += 2;
    if (j >= int(t.size()) || t[j].k != tok::id) return kind::none;
    const kind k = type_kind(t[j].s);
    if (k == kind::none) return k;
    ++j;
    while (j < int(t.size()) && t[j].k == tok::id && (t[j].s == "const" || type_kind(t[j].s) == kind::integer)) ++j;
    while (j < int(t.size()) && (t[j].s == "&" || t[j].s == "*")) ++j;
    *after = j;
    return k;
  }

  // Per file and token: the function whose parameter list holds it, or -1.
  std::vector<std::vector<int>> param_of;
  void read_parameters() {
    param_names.assign(p.fns.size(), {});
    param_of.resize(p.files.size());
    for (int fi = 0; fi < int(p.files.size()); ++fi) param_of[fi].assign(p.files[fi].t.size(), -1);
    for (int f = 0; f < int(p.fns.size()); ++f) {
      const auto& t = p.files[p.fns[f].file].t;
      int k = p.fns[f].body_b - 2;  // before the body's brace: `) const`, `) -> g::fr`
      while (k > 0 && (t[k].k == tok::id || t[k].s == "::" || t[k].s == "->" || t[k].s == "&" || t[k].s == "*")) --k;
      if (k <= 0 || t[k].s != ")") continue;
      const int o = scan::program::open_of(t, k);
      for (int j = o + 1; j < k; ++j) param_of[p.fns[f].file][j] = f;
      // Each parameter's name, whatever its type: `const hinge& h`, `Lay lay`.
      int d = 0;
      for (int j = o + 1; j < k; ++j) {
        const std::string& s = t[j].s;
        if (s == "(" || s == "[" || s == "{" || s == "<") ++d;
        if (s == ")" || s == "]" || s == "}" || s == ">") --d;
        if (d == 0 && t[j].k == tok::id && j > o + 1 &&
            (t[j + 1].s == "," || t[j + 1].s == "=" || t[j + 1].s == "[" || j + 1 == k) &&
            (t[j - 1].k == tok::id || t[j - 1].s == "&" || t[j - 1].s == "*" || t[j - 1].s == ">"))
          param_names[f].push_back(s);
      }
    }
  }
  std::vector<std::vector<std::string>> param_names;
  // The function a name declared at `j` belongs to: the one whose
  // parameters or body hold it, or -1 at namespace or class scope.
  int owner(int fi, int j) const { return param_of[fi][j] >= 0 ? param_of[fi][j] : p.files[fi].fn_at[j]; }

  void read_declarations() {
    read_parameters();
    local.assign(p.fns.size(), {});
    loop_index.assign(p.fns.size(), {});
    for (int fi = 0; fi < int(p.files.size()); ++fi) {
      const auto& t = p.files[fi].t;
      const int n = int(t.size());
      for (int i = 0; i < n; ++i) {
        if (i > 0 && t[i - 1].s == "::") continue;
        int j = 0;
        const kind k = type_at(t, i, &j);
        if (k == kind::none || j >= n || t[j].k != tok::id) continue;
        if (j + 1 < n && t[j + 1].s == "::") continue;
        const int at = owner(fi, j);
        auto& m = at >= 0 ? local[at] : outer;
        if (j + 1 < n && t[j + 1].s == "(" && at < 0) {
          note(returns, t[j].s, k);  // a function
          continue;
        }
        note(m, t[j].s, k);
        // `for (u32 k = 0; k < 9; ++k)`: a host loop's index.
        if (at >= 0 && i >= 2 && t[i - 1].s == "(" && t[i - 2].s == "for") loop_index[at].insert(t[j].s);
        // More declarators of the same statement: `s32 a = x, b = y;`.
        int d = 0;
        for (int e = j + 1; e < n; ++e) {
          const std::string& s = t[e].s;
          if (s == "(" || s == "[" || s == "{")
            ++d;
          else if (s == ")" || s == "]" || s == "}") {
            if (--d < 0) break;
          } else if (d == 0 && s == ";")
            break;
          else if (d == 0 && s == "," && e + 2 < n && t[e + 1].k == tok::id &&
                   (t[e + 2].s == "=" || t[e + 2].s == "[" || t[e + 2].s == "{" || t[e + 2].s == "," ||
                    t[e + 2].s == ";"))
            note(m, t[e + 1].s, k);
          else if (d == 0 && s == "," && type_kind(t[e + 1].s) != kind::none)
            break;  // the next parameter has a type of its own
        }
      }
      // Lambdas and functions by `auto name = [..]` take no return kind.
    }
    // A parameter of a type of no kind (a record, a layout) still hides a
    // name declared outside: its kind is none.
    for (int f = 0; f < int(p.fns.size()); ++f)
      for (const std::string& name : param_names[f]) local[f].try_emplace(name, kind::none);
  }

  kind name_kind(int fi, int at, const std::string& name) const {
    for (int f = owner(fi, at); f >= 0; f = p.fns[f].parent) {
      auto it = local[f].find(name);
      if (it != local[f].end()) return it->second;
    }
    auto it = outer.find(name);
    return it != outer.end() ? it->second : kind::none;
  }

  // Whether tokens [b, e) hold anything of float kind, and anything of
  // integer kind.
  void markers(int fi, int b, int e, bool* fl, bool* in) const {
    const auto& t = p.files[fi].t;
    for (int j = b; j < e; ++j) {
      const tok& x = t[j];
      if (x.s == "[" && j > b && (t[j - 1].k == tok::id || t[j - 1].s == "]" || t[j - 1].s == ")")) {
        j = scan::program::close_of(t, j);  // a subscript tells nothing of the element's kind
        continue;
      }
      if (x.k == tok::num) {
        if (scan::number(x.s))
          *in = true;
        else
          *fl = true;
        continue;
      }
      if (x.k != tok::id) continue;
      const bool call = j + 1 < e && t[j + 1].s == "(";
      const bool g_read = j >= 2 && t[j - 1].s == "::" && t[j - 2].s == "g";
      if (type_kind(x.s) == kind::floating || (call && g_read && kFloatReads.count(x.s)))
        *fl = true;
      else if ((call && type_kind(x.s) == kind::integer) || (call && g_read && kIntReads.count(x.s)))
        *in = true;
      else if (call) {
        auto it = returns.find(x.s);
        if (it != returns.end() && it->second == kind::floating) *fl = true;
        if (it != returns.end() && it->second == kind::integer) *in = true;
      } else {
        const kind k = name_kind(fi, j, x.s);
        if (k == kind::floating) *fl = true;
        if (k == kind::integer) *in = true;
      }
    }
  }
  // An operand [b, e): integer when it holds integers and nothing of float
  // kind (a float conversion of an integer is a float).
  bool integer(int fi, int b, int e) const {
    bool fl = false, in = false;
    markers(fi, b, e, &fl, &in);
    return in && !fl;
  }

  // An operand [b, e) made of a host loop's index and constants alone: an
  // index the host computes where the program's code is unrolled or steps a
  // pointer.
  bool host_index(int fi, int b, int e) const {
    const auto& t = p.files[fi].t;
    bool index = false;
    for (int j = b; j < e; ++j) {
      if (t[j].k != tok::id || type_kind(t[j].s) != kind::none) continue;
      bool is_index = false;
      for (int f = owner(fi, j); f >= 0 && !is_index; f = p.fns[f].parent) is_index = loop_index[f].count(t[j].s) > 0;
      if (is_index)
        index = true;
      else if (!constant(fi, j, j + 1))
        return false;
    }
    return index;
  }

  // Whether tokens [b, e) name a 64-bit integer type.
  bool wide(int fi, int b, int e) const {
    const auto& t = p.files[fi].t;
    for (int j = b; j < e; ++j)
      if (t[j].s == "s64" || t[j].s == "u64" || t[j].s == "int64_t" || t[j].s == "uint64_t") return true;
    return false;
  }

  // The operand that ends at `i` (inclusive): its first token.
  static int left_of(const std::vector<tok>& t, int i) {
    int j = i;
    for (;;) {
      if (t[j].s == ")" || t[j].s == "]") {
        j = scan::program::open_of(t, j);
        if (j > 0 && t[j - 1].k == tok::id) --j;
      } else if (t[j].k != tok::id && t[j].k != tok::num) {
        return j + 1;
      }
      if (j >= 2 && (t[j - 1].s == "::" || t[j - 1].s == "." || t[j - 1].s == "->") &&
          (t[j - 2].k == tok::id || t[j - 2].s == ")" || t[j - 2].s == "]")) {
        j -= 2;
        continue;
      }
      return j;
    }
  }
  // The operand that starts at `i`: one past its last token.
  static int right_of(const std::vector<tok>& t, int i) {
    const int n = int(t.size());
    int j = i;
    while (j < n && (t[j].s == "-" || t[j].s == "~" || t[j].s == "!" || t[j].s == "+")) ++j;
    if (j >= n) return j;
    if (t[j].s == "(") {
      j = scan::program::close_of(t, j) + 1;
    } else if (t[j].k == tok::id || t[j].k == tok::num) {
      ++j;
    } else {
      return j;
    }
    for (;;) {
      if (j < n && (t[j].s == "(" || t[j].s == "[")) {
        j = scan::program::close_of(t, j) + 1;
      } else if (j + 1 < n && (t[j].s == "::" || t[j].s == "." || t[j].s == "->") && t[j + 1].k == tok::id) {
        j += 2;
      } else {
        return j;
      }
    }
  }

  // One constant value of tokens [b, e), if they are a constant.
  std::optional<uint64_t> constant(int fi, int b, int e) const {
    const auto v = p.eval(fi, b, e);
    if (!v || v->empty()) return std::nullopt;
    return (*v)[0];
  }
  static bool power_of_two(std::optional<uint64_t> v) {
    if (!v) return false;
    const uint64_t w = *v & 0xFFFFFFFFu;
    return w != 0 && (w & (w - 1)) == 0;
  }

  // The integer products and quotients each function forms itself.
  std::map<int, std::vector<finding>> forms;
  void read_forms() {
    for (int fi = 0; fi < int(p.files.size()); ++fi) {
      const auto& t = p.files[fi].t;
      const int n = int(t.size());
      for (int i = 1; i + 1 < n; ++i) {
        const std::string& s = t[i].s;
        if (t[i].k != tok::punct || (s != "*" && s != "/" && s != "%")) continue;
        const int fn = p.files[fi].fn_at[i];
        if (fn < 0) continue;
        const tok& prev = t[i - 1];
        if (!(prev.k == tok::num || prev.s == ")" || prev.s == "]" ||
              (prev.k == tok::id && type_kind(prev.s) == kind::none && prev.s != "return" && prev.s != "const" &&
               prev.s != "auto" && prev.s != "void" && prev.s != "case")))
          continue;           // a pointer or a dereference
        if (prev.s == ")") {  // `if (x) *x = v;`
          const int o = scan::program::open_of(t, i - 1);
          if (o > 0 && t[o - 1].k == tok::id && (t[o - 1].s == "if" || t[o - 1].s == "while" || t[o - 1].s == "for"))
            continue;
        }
        if (prev.k == tok::id && i >= 2 && t[i + 1].k == tok::id && i + 2 < n &&
            (t[i - 2].s == "const" || t[i - 2].s == "static" || t[i - 2].s == ";" || t[i - 2].s == "{" ||
             t[i - 2].s == "}") &&
            (t[i + 2].s == "=" || t[i + 2].s == ";"))
          continue;  // `const label* labels = ...`
        const bool compound = t[i + 1].s == "=";
        const int lb = left_of(t, i - 1), re = right_of(t, compound ? i + 2 : i + 1);
        const int rb = compound ? i + 2 : i + 1;
        if (!integer(fi, lb, i) || !integer(fi, rb, re)) continue;
        const auto lc = constant(fi, lb, i), rc = constant(fi, rb, re);
        // A host loop's index is a constant of the unrolled code.
        const bool lk = lc || host_index(fi, lb, i), rk = rc || host_index(fi, rb, re);
        if (lk && rk) continue;
        // A product by a constant taken to 64 bits is a multiply-high.
        if (s == "*" && (lk || rk) && !wide(fi, lb, re)) continue;
        if (s != "*" && power_of_two(rc)) continue;
        const function_name name = name_of(fn);
        forms[fn].push_back({p.files[fi].path, name.text, t[i].line, s});
      }
    }
  }

  struct function_name {
    std::string text;
  };
  function_name name_of(int fn) const {
    const auto& f = p.fns[fn];
    if (f.name == "GUEST_ROUTINE") {
      const auto& t = p.files[f.file].t;
      for (int j = f.body_b - 1; j > 0; --j)
        if (t[j].s == "GUEST_ROUTINE") return {"L_" + t[j + 2].s + "_at"};
    }
    if (f.name.empty()) return {f.parent >= 0 ? name_of(f.parent).text + " (a lambda)" : "(a lambda)"};
    return {f.name};
  }

  bool declares(int fn) const {
    const auto& f = p.fns[fn];
    const auto& t = p.files[f.file].t;
    for (int j = f.body_b; j < f.body_e; ++j) {
      if (t[j].k != tok::id) continue;
      if (kDeclares.count(t[j].s)) return true;
      if ((t[j].s == "multiplies" || t[j].s == "divides") && t[j - 1].s == "." && t[j + 1].s == "=") return true;
      if (kCounting.count(t[j].s) && j >= 2 && t[j - 1].s == "::" && t[j - 2].s == "g" && t[j + 1].s == "(")
        return true;
    }
    return false;
  }

  // The functions that name `fn` in their bodies (a lambda's also its
  // parent's): its callers, as far as a name tells.
  std::vector<int> callers(int fn) const {
    std::vector<int> out;
    const auto& f = p.fns[fn];
    if (f.parent >= 0) out.push_back(f.parent);
    if (f.name.empty() || f.name == "GUEST_ROUTINE") return out;
    for (int g = 0; g < int(p.fns.size()); ++g) {
      if (g == fn || p.fns[g].parent >= 0) continue;
      const auto& gt = p.files[p.fns[g].file].t;
      for (int j = p.fns[g].body_b; j < p.fns[g].body_e; ++j) {
        if (gt[j].k != tok::id || gt[j].s != f.name || p.encloses(fn, p.files[p.fns[g].file].fn_at[j])) continue;
        if (j + 1 >= int(gt.size()) || gt[j + 1].s != "(") continue;  // a call names it with its arguments
        // The function the name means there, where the names tell (a
        // helper's name in another topic is another helper).
        std::string qual;
        for (int q = j; q >= 2 && gt[q - 1].s == "::" && gt[q - 2].k == tok::id; q -= 2)
          qual = qual.empty() ? gt[q - 2].s : gt[q - 2].s + "::" + qual;
        const scan::def* d = p.lookup(f.name, qual, {p.fns[g].file, j});
        if (d && (d->k != scan::def::function || d->func != fn)) continue;
        out.push_back(g);
        break;
      }
    }
    return out;
  }
  // Every road from the routines to `fn` passes a function that declares.
  std::map<int, bool> covered_memo;
  bool covered(int fn) {
    auto it = covered_memo.find(fn);
    if (it != covered_memo.end()) return it->second;
    covered_memo[fn] = true;  // a cycle adds no road of its own
    bool ok = declares(fn);
    if (!ok) {
      const auto up = callers(fn);
      ok = !up.empty();
      for (int g : up) ok = covered(g) && ok;
    }
    covered_memo[fn] = ok;
    return ok;
  }

  // The functions that run `fn` on a road with no declaration: the routines
  // (or callers-less functions) at the top of its undeclared roads.
  void roads(int fn, std::set<int>& seen, std::set<std::string>& out) {
    if (!seen.insert(fn).second || declares(fn)) return;
    const auto up = callers(fn);
    if (up.empty()) out.insert(p.files[p.fns[fn].file].path + " " + name_of(fn).text);
    for (int g : up)
      if (!covered(g)) roads(g, seen, out);
  }

  // The rows of the exemption and pending tables that a finding met.
  std::set<std::string> met;
  bool exempted(const finding& f) {
    for (const exempt& x : kExempt)
      if (f.file == x.file && f.function == x.function) {
        met.insert(std::string(x.file) + " " + x.function);
        return true;
      }
    if (!use_pending) return false;
    for (const pending& x : kPending)
      if (f.file == x.file && f.function == x.function) {
        met.insert(std::string(x.file) + " " + x.function);
        return true;
      }
    return false;
  }
  bool use_pending = true;

  std::vector<finding> undeclared() {
    std::vector<finding> out;
    for (const auto& [fn, v] : forms) {
      if (covered(fn)) continue;
      std::set<int> seen;
      std::set<std::string> top;
      roads(fn, seen, top);
      for (finding f : v) {
        for (const std::string& r : top) f.roads += (f.roads.empty() ? "" : ", ") + r;
        if (!exempted(f)) out.push_back(f);
      }
    }
    return out;
  }
};

std::vector<finding> scan_tree(const std::string& root, std::set<std::string>* met = nullptr) {
  scanner s;
  // VDL_CHARGE_PENDING in the environment shows the pending ones too.
  s.use_pending = met != nullptr && std::getenv("VDL_CHARGE_PENDING") == nullptr;
  s.p.read_tree(root);
  s.read_declarations();
  s.read_forms();
  std::vector<finding> v = s.undeclared();
  if (met) *met = s.met;
  return v;
}

std::string lines_of(const std::vector<finding>& v) {
  std::string out;
  for (const finding& f : v)
    out += f.file + ":" + std::to_string(f.line) + ": `" + f.op + "` in " + f.function +
           (f.roads.empty() || f.roads == f.file + " " + f.function ? "" : ", run by " + f.roads) + "\n";
  return out;
}

TEST(HostProducts, EveryProductOrQuotientOnTheHostIsDeclared) {
  std::set<std::string> met;
  const std::vector<finding> v = scan_tree(VDL_GUEST_SOURCES, &met);
  EXPECT_TRUE(v.empty()) << v.size() << " undeclared:\n" << lines_of(v);
  for (const exempt& x : kExempt)
    EXPECT_TRUE(met.count(std::string(x.file) + " " + x.function))
        << "exempt, but flags nothing: " << x.file << " " << x.function;
  for (const pending& x : kPending)
    EXPECT_TRUE(met.count(std::string(x.file) + " " + x.function))
        << "declared now, or gone: take it off the pending list: " << x.file << " " << x.function;
}

// The scan on a small tree: each case is one function of the topic, the
// routine that runs it and whether the scan must flag it.
TEST(HostProducts, TheScanFlagsWhatNoRoutineDeclares) {
  struct scan_case {
    const char* what;
    const char* source;
    bool flagged;
  };
  const scan_case cases[] = {
      {"a product of two registers", "GUEST_ROUTINE(80001000, 80001010) { g::r(2, u32(g::r(4)) * u32(g::r(5))); }",
       true},
      {"the same, declared",
       "GUEST_ROUTINE(80001000, 80001010) { g::r(2, g::r(4) * g::r(5)); gx::host_multiplies(1); }", false},
      {"declared on a stretch",
       "GUEST_ROUTINE(80001000, 80001010) { const s32 a = g::rds16(4), b = g::rds16(8);\n"
       "  g::wr32(0, u32(a * b)); gx::exit_stretch(0x80001000u, 0x80001010u, {.multiplies = 1}); }",
       false},
      {"counted by g::mult", "GUEST_ROUTINE(80001000, 80001010) { u32 a = g::r(4); g::mult(a, a * a); }", false},
      {"a float product", "GUEST_ROUTINE(80001000, 80001010) { const fs a = g::rdf(4); g::wrf(0, a * a); }", false},
      {"a float of an integer", "GUEST_ROUTINE(80001000, 80001010) { g::wrf(0, fs::cvt(s32(g::r(4))) * g::rdf(8)); }",
       false},
      {"an integer product inside a float",
       "GUEST_ROUTINE(80001000, 80001010) { const s32 a = g::rds32(4); g::wrf(0, fs::cvt(s32(u32(a) * u32(a)))); }",
       true},
      {"a product by a constant",
       "constexpr u32 kSize = 696;\n"
       "GUEST_ROUTINE(80001000, 80001010) { g::r(2, kSize * g::r(4) + 3 * g::r(5)); }",
       false},
      {"a multiply-high by a constant",
       "GUEST_ROUTINE(80001000, 80001010) { const s32 v = g::rds32(4); g::r(2, u32((s64(v) * 0x55555556LL) >> 32)); }",
       true},
      {"a quotient by a constant", "GUEST_ROUTINE(80001000, 80001010) { g::r(2, g::r(4) / 10u); }", true},
      {"a remainder by a constant", "GUEST_ROUTINE(80001000, 80001010) { s32 v = g::rds32(4); v %= 60; g::r(2, v); }",
       true},
      {"a quotient by a power of two",
       "constexpr u32 kHalf = 2;\n"
       "GUEST_ROUTINE(80001000, 80001010) { g::r(2, g::r(4) / 16u + g::r(5) % kHalf); }",
       false},
      {"a helper whose routine declares",
       "inline u32 mul(s32 a, s32 b) { return u32(a) * u32(b); }\n"
       "GUEST_ROUTINE(80001000, 80001010) { g::r(2, mul(g::rds32(4), 5)); gx::host_multiplies(1); }",
       false},
      {"a helper one of whose routines declares none",
       "inline u32 mul(s32 a, s32 b) { return u32(a) * u32(b); }\n"
       "GUEST_ROUTINE(80001000, 80001010) { g::r(2, mul(g::rds32(4), 5)); gx::host_multiplies(1); }\n"
       "GUEST_ROUTINE(80001014, 80001020) { g::r(2, mul(g::rds32(4), 5)); }",
       true},
      {"a lambda in a routine that declares none",
       "GUEST_ROUTINE(80001000, 80001010) { auto sq = [](s32 a) { return a * a; }; g::r(2, u32(sq(g::rds32(4)))); }",
       true},
      {"a host loop's index",
       "GUEST_ROUTINE(80001000, 80001010) { for (u32 i = 0; i < 9; ++i) g::wr16(2 * (3 * (i % 3) + i / 3), 0); }",
       false},
      {"a guest value divided by a host loop's index",
       "GUEST_ROUTINE(80001000, 80001010) { for (u32 i = 0; i < 3; ++i) g::wr32(4 * i, i * g::r(4) + g::r(5) / (i + "
       "1)); }",
       true},
      {"a record parameter's integer field, a float of the same name elsewhere",
       "fs h;\n"
       "struct hinge { s32 dir; };\n"
       "s32 step(const hinge& h, s32 v) { return h.dir * v; }\n"
       "GUEST_ROUTINE(80001000, 80001010) { const hinge k{g::rds32(8)}; g::r(2, u32(step(k, g::rds32(4)))); }",
       true},
      {"constants alone",
       "constexpr s32 kA = 7, kB = 9;\n"
       "GUEST_ROUTINE(80001000, 80001010) { g::r(2, u32(kA * kB) + u32(kA / kB)); }",
       false},
  };
  const auto root = std::filesystem::temp_directory_path() / ("host_products_" + std::to_string(getpid()));
  for (const scan_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "topic");
    std::ofstream(root / "topic/topic.cpp") << c.source << "\n";
    const std::vector<finding> v = scan_tree(root.string());
    EXPECT_EQ(!v.empty(), c.flagged) << lines_of(v);
  }
  std::filesystem::remove_all(root);
}

}  // namespace
