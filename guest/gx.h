// What hand-written guest routines use beyond the core's vocabulary
// (core/guest.h): stack arguments, calls with arguments, HI/LO writes, BREAK,
// checked division, and chip-register accesses routed through one place so
// that tests can watch and script them.
//
//   const s16 sel = gx::arg_s16(4);            // fifth argument, low halfword
//   gx::io_wr16(0xA6820000, x + 860);           // a chip register
//   while (gx::io_rd32(0xA1000028) == 0) g::loop(4);
#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "core/guest.h"

namespace gx {

// ---- arguments -----------------------------------------------------------------------
// Argument n (0-based, n >= 4) of the o32 convention: the caller's stack word
// at sp + 4n, read at the routine's entry (before it moves sp).
inline u32 arg(int n) { return g::rd32(g::r(g::SP) + 4u * u32(n)); }
// Its low halfword (the halfword at sp + 4n + 2), sign-extended.
inline s16 arg_s16(int n) { return g::rds16(g::r(g::SP) + 4u * u32(n) + 2u); }

// ---- stack frame -----------------------------------------------------------------------
// The frame of a routine that calls others: sp moves down by `size` on entry
// and ra is kept, in the frame at `ra_slot` where the routine's layout puts
// it there, otherwise aside; pop() brings ra back and sp up before the
// return. (core/guest.h's g::frame moves sp only.)
//
// A frame opened with `gx::charged` charges its own instructions, so that a
// routine's charges name only its body: the sp move and the ra store at
// entry (2, or 1 without an ra slot), 1 for each keep and each restore, and
// at pop() the ra reload (the sp move back sits in the return's delay slot,
// which the call that entered the routine charged).
struct charged_frame {};
inline constexpr charged_frame charged{};
struct frame {
  u32 size;
  u32 ra;
  int ra_slot;
  bool charges = false;
  explicit frame(u32 n, int slot = -1) : size(n), ra(g::r(g::RA)), ra_slot(slot) {
    g::r(g::SP, g::r(g::SP) - n);
    if (ra_slot >= 0) g::wr32(g::r(g::SP) + u32(ra_slot), ra);
  }
  frame(u32 n, int slot, charged_frame) : frame(n, slot) {
    charges = true;
    g::charge(ra_slot >= 0 ? 2 : 1);
  }
  u32 sp() const { return g::r(g::SP); }
  // A register the routine's layout keeps in the frame at `slot`, and its
  // reload from there.
  void keep(int reg, u32 slot) const;
  void restore(int reg, u32 slot) const;
  void pop() const {
    g::r(g::RA, ra_slot >= 0 ? g::rd32(g::r(g::SP) + u32(ra_slot)) : ra);
    g::r(g::SP, g::r(g::SP) + size);
    if (charges && ra_slot >= 0) g::charge(1);
  }
};

// A register kept at `sp + slot` of a frame, and its reload from there.
inline void keep_at(u32 sp, int reg, u32 slot) { g::wr32(sp + slot, g::r(reg)); }
inline void restore_at(u32 sp, int reg, u32 slot) { g::r(reg, g::rd32(sp + slot)); }
inline void frame::keep(int reg, u32 slot) const {
  keep_at(sp(), reg, slot);
  if (charges) g::charge(1);
}
inline void frame::restore(int reg, u32 slot) const {
  restore_at(sp(), reg, slot);
  if (charges) g::charge(1);
}

// A register a routine's frame keeps, for routines that describe their frame
// as a table: the register, its slot (sp + slot), and whether it is an FP
// register (its single's bits kept) or a general one.
struct saved_reg {
  int reg;
  u32 slot;
  bool fp;
};
// The first n of them stored into the frame at sp, in the table's order; and
// loaded back.
inline void keep_regs(u32 sp, const saved_reg* s, int n) {
  for (int k = 0; k < n; ++k) g::wr32(sp + s[k].slot, s[k].fp ? g::f(s[k].reg).bits : g::r(s[k].reg));
}
inline void restore_regs(u32 sp, const saved_reg* s, int n) {
  for (int k = 0; k < n; ++k) {
    const u32 v = g::rd32(sp + s[k].slot);
    if (s[k].fp)
      g::f(s[k].reg, g::fs::of_bits(v));
    else
      g::r(s[k].reg, v);
  }
}

// ---- calls with arguments -------------------------------------------------------------
// A call with a0-a3 set, `moves` instructions charged for setting them; false
// while an unwind passes (as g::call).
[[nodiscard]] inline bool call_args(u32 routine, u32 site, int moves, u32 a0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0,
                                    const g::place& at = g::place()) {
  g::r(g::A0, a0);
  g::r(g::A1, a1);
  g::r(g::A2, a2);
  g::r(g::A3, a3);
  g::charge(moves, at);
  return g::call(routine, site);
}
// Calls that set only the argument registers the callee reads, one move
// charged for each; the other argument registers keep what they held.
[[nodiscard]] inline bool call1(u32 routine, u32 site, u32 a0, const g::place& at = g::place()) {
  g::r(g::A0, a0);
  g::charge(1, at);
  return g::call(routine, site);
}
[[nodiscard]] inline bool call2(u32 routine, u32 site, u32 a0, u32 a1, const g::place& at = g::place()) {
  g::r(g::A0, a0);
  g::r(g::A1, a1);
  g::charge(2, at);
  return g::call(routine, site);
}
[[nodiscard]] inline bool call3(u32 routine, u32 site, u32 a0, u32 a1, u32 a2, const g::place& at = g::place()) {
  g::r(g::A0, a0);
  g::r(g::A1, a1);
  g::r(g::A2, a2);
  g::charge(3, at);
  return g::call(routine, site);
}
// The same where the last argument's move sits in the jal's delay slot: the
// call's pair charges it, so one move fewer is charged here; the other
// argument registers keep what they held.
[[nodiscard]] inline bool call1_in_slot(u32 routine, u32 site, u32 a0) {
  g::r(g::A0, a0);
  return g::call(routine, site);
}
[[nodiscard]] inline bool call2_in_slot(u32 routine, u32 site, u32 a0, u32 a1, const g::place& at = g::place()) {
  g::r(g::A0, a0);
  g::r(g::A1, a1);
  g::charge(1, at);
  return g::call(routine, site);
}
[[nodiscard]] inline bool call3_in_slot(u32 routine, u32 site, u32 a0, u32 a1, u32 a2,
                                        const g::place& at = g::place()) {
  g::r(g::A0, a0);
  g::r(g::A1, a1);
  g::r(g::A2, a2);
  g::charge(2, at);
  return g::call(routine, site);
}
// All four argument registers set, the four moves charged. Every argument is
// named: a call that sets fewer takes the form of that many (a fixed four
// would charge moves the code does not make).
[[nodiscard]] inline bool call4(u32 routine, u32 site, u32 a0, u32 a1, u32 a2, u32 a3,
                                const g::place& at = g::place()) {
  return call_args(routine, site, 4, a0, a1, a2, a3, at);
}
// And with a fifth argument, stored at sp + 16 of the caller's frame.
[[nodiscard]] inline bool call5(u32 routine, u32 site, u32 a0, u32 a1, u32 a2, u32 a3, u32 a4,
                                const g::place& at = g::place()) {
  g::wr32(g::r(g::SP) + 16, a4);
  g::charge(1, at);
  return call4(routine, site, a0, a1, a2, a3, at);
}
// And with a sixth, stored at sp + 20.
[[nodiscard]] inline bool call6(u32 routine, u32 site, u32 a0, u32 a1, u32 a2, u32 a3, u32 a4, u32 a5,
                                const g::place& at = g::place()) {
  g::wr32(g::r(g::SP) + 20, a5);
  g::charge(1, at);
  return call5(routine, site, a0, a1, a2, a3, a4, at);
}

// ---- multiplies and divides formed on the host ----------------------------------------
// Products that a routine forms with host arithmetic where the program runs
// MULT, MULTU or MADD (n of them): told to the count of multiplies that the
// tests' charge check reads (g::mult and g::multu count theirs), their 4
// cycles each charged with the routine's stretch as usual.
inline void host_multiplies(u32 n, const g::place& at = g::place()) {
  kq_n_mults += n;
  g::tell_charge(-3 * int(n), at);
}
// Likewise quotients and remainders formed on the host where the program runs
// DIV or DIVU (n of them), their 36 cycles each charged with the stretch.
inline void host_divides(u32 n, const g::place& at = g::place()) {
  kq_n_divides += n;
  g::tell_charge(-35 * int(n), at);
}

// ---- HI/LO and BREAK -----------------------------------------------------------------
inline void mthi(u32 v) { kq_set_hi(u64(s64(s32(v)))); }
inline void mtlo(u32 v) { kq_set_lo(u64(s64(s32(v)))); }
// MTLO of `first`, then MADD of a * b into HI:LO: the signed 64-bit product
// added to HI:LO, HI keeping what it held and taking the carry. Returns LO,
// the 32-bit sum first + a * b. The MADD is told to the count of multiplies
// here, one per MADD; its 3 cycles beyond the instruction are charged by the
// caller with the stretch that holds it.
inline u32 mad_lo(u32 first, s32 a, s32 b, const g::place& at = g::place()) {
  host_multiplies(1, at);
  mtlo(first);
  const u64 acc = (u64(g::hi()) << 32 | g::lo()) + u64(s64(a) * s64(b));
  mthi(u32(acc >> 32));
  mtlo(u32(acc));
  return u32(acc);
}
// The same with a second MADD of c * d after the first.
inline u32 mad_lo(u32 first, s32 a, s32 b, s32 c, s32 d, const g::place& at = g::place()) {
  mad_lo(first, a, b, at);
  return mad_lo(g::lo(), c, d, at);
}
// BREAK n at kq_pc: reported by the core with the instruction's code field.
inline void brk(u32 n) { kq_mips_trap(kq_pc, n << 10); }

// ---- instruction counts and charges by address -----------------------------------------
// The words of guest code from `first` to `last`, both included: the one
// count of words by address. None where `last` is the word before `first`,
// so that the words up to an address `to` (exclusive) are words(from, to - 4)
// for every pair of addresses.
constexpr int words(u32 first, u32 last) { return int((last + 4u - first) / 4u); }

// A routine whose description gives the addresses of its steps charges its
// path by them: each part of the path names the stretch of code it stands
// for, and the stretch charges its words (a constant where the addresses
// are). What a stretch leaves to others is the rule's: a call's jal and
// delay slot lie between two stretches (g::call charges them with the
// callee's return), and the stretch that holds the routine's own return
// (`exit_stretch`) leaves its jr ra and delay slot to the call that entered
// the routine. Multiplies and divides in a stretch are named with it, each
// adding its extra cycles to the stretch's words:
//
//   gx::stretch(0x800B42D4u, 0x800B42E0u);                 // the frame: 4
//   gx::stretch(0x80077600u, 0x80077648u, {.multiplies = 3});
//   gx::exit_stretch(0x800B4338u, 0x800B434Cu);            // 6 words, 4 charged
struct in_stretch {
  int multiplies = 0;
  int divides = 0;
};
// Test-only: when set, told of every stretch charged (`returns`: it holds
// the routine's return), so that the tests can hold a path to the stretches
// it names.
KQ_TEST_HOOK void (*stretch_seen)(u32 first, u32 last, bool returns) = nullptr;
inline void stretch(u32 first, u32 last, in_stretch x = {}) {
  g::charge(words(first, last) + 3 * x.multiplies + 35 * x.divides);
  if (stretch_seen) [[unlikely]]
    stretch_seen(first, last, false);
}
// The stretch that ends with the routine's return: `last` is the delay slot
// of its jr ra.
inline void exit_stretch(u32 first, u32 last, in_stretch x = {}) {
  g::charge(words(first, last) - 2 + 3 * x.multiplies + 35 * x.divides);
  if (stretch_seen) [[unlikely]]
    stretch_seen(first, last, true);
}
// One pass of a loop that may repeat: the stretch of the pass (its branch
// back included), then the pass's tick point.
inline void loop_stretch(u32 first, u32 last, in_stretch x = {}) {
  stretch(first, last, x);
  g::tick();
}
// ---- the words a path leaves out, the words a pass runs again -----------------------------
// Every word of a routine's range is accounted for on every path: run, or
// left out by a decision the path takes. A path that takes a branch over
// code (the other side of an if/else, a body not entered, the rest of the
// routine after an early return) says how many words of the range it leaves
// out; this charges nothing. A routine that charges by address names the
// stretch it leaves out instead.
//
//   if (v == 0) { gx::skips(6); return; }                  // the store and its test
//   gx::skips(0x800B42F4u, 0x800B4334u);                   // the flag's branch not taken
//
// Test-only: when set, told of the words a path leaves out (`first` and
// `last` 0 where they are told by count), so that the tests can hold the
// path to its range from below.
KQ_TEST_HOOK void (*left_out_seen)(int words, u32 first, u32 last) = nullptr;
inline void skips(int words) {
  if (left_out_seen) [[unlikely]]
    left_out_seen(words, 0, 0);
}
inline void skips(u32 first, u32 last) {
  if (left_out_seen) [[unlikely]]
    left_out_seen(words(first, last), first, last);
}
// A step that a decision runs on some paths and leaves out on the others,
// in one call where the step stands: its `words` charged where the path
// runs it (`runs`), declared left out where not.
//
//   gx::step_if(sign != 0, 1);                             // the sign's word
inline void step_if(bool runs, int words, const g::place& at = g::place()) {
  if (runs)
    g::charge(words, at);
  else
    skips(words);
}
// Test-only: when set, told of the words of one pass of a loop (`words`),
// of how many passes go round again at once and of the place that marks
// them, so that the tests can hold a path that repeats them; `passes` 0
// tells the pass that leaves the loop, where the routine's code marks it
// (gx::pass_end), so that a loop after it is a loop of its own.
KQ_TEST_HOOK void (*pass_seen)(int words, u32 passes, const g::place& at) = nullptr;
// Passes of `words` words each that go round again, charged at once by the
// caller: told to the tests, charges nothing.
inline void passes_again(int words, u32 passes, const g::place& at = g::place()) {
  if (pass_seen && passes > 0) [[unlikely]]
    pass_seen(words, passes, at);
}
// One pass of a loop that goes round again, at its branch back: charges
// `charge` (what of the pass the routine has not charged before the mark)
// and states `words`, the words of the whole pass from its first word to its
// branch back's delay slot, which the path runs once more than the range
// holds them; then the pass's tick point. The pass that leaves the loop is
// the one the range holds, and says what of the pass it leaves out.
inline void loop_pass(int charge, int words, const g::place& at = g::place()) {
  g::charge(charge, at);
  if (pass_seen) [[unlikely]]
    pass_seen(words, 1, at);
  g::tick();
}

// The end of a pass of a loop whose pass the routine charges at its end:
// `charge` of its `words` charged here, and the pass marked as one that goes
// round again when `again`; the pass that leaves the loop is only charged.
inline void pass_end(bool again, int charge, int words, const g::place& at = g::place()) {
  if (again) {
    loop_pass(charge, words, at);
  } else {
    g::charge(charge, at);
    if (pass_seen) [[unlikely]]
      pass_seen(words, 0, at);
  }
}
// The end of pass `i` of a counted loop of `n` passes of `words` words each,
// all charged there.
inline void counted_pass(u32 i, u32 n, int words, const g::place& at = g::place()) {
  pass_end(i + 1 < n, words, words, at);
}

// The stretch from `first` to the delay slot `slot` of a branch-likely: the
// slot runs, and is charged, only when the branch is taken (an annulled slot
// costs nothing).
inline void likely_stretch(u32 first, u32 slot, bool taken) { stretch(first, taken ? slot : slot - 4); }

// ---- an estimate's words split between its steps --------------------------------------
// Where a description gives a routine's words but not how its steps divide
// them, the words that no step's estimate names go to the steps in
// proportion to their own words, so that each path charges the share of the
// steps it runs: step i of `words[i]` takes more x words[i] / total, and the
// odd words left over go one each to the steps of the largest remainders,
// the earlier step on a tie. `total` counts the words of every step the
// split is among; steps not listed here take their plain share outside it,
// those shares' sum given as `taken`. Host arithmetic on estimates: no
// instruction of the program's. At most kMaxSharedSteps steps.
constexpr int kMaxSharedSteps = 64;
// The plain share of a step outside the split: more x words / total.
constexpr int plain_share(int words, int more, int total) { return more * words / total; }
// The other form of the split, for a stretch laid step by step: the first
// steps, of `upto` words together, take upto x of / total rounded (a half
// up), so that each step's share is the difference of two such and the
// stretch's steps add up to `of`. Non-negative values.
constexpr int rounded_part(int upto, int of, int total) { return (2 * upto * of + total) / (2 * total); }
constexpr void share_out(const int* words, int n, int more, int total, int taken, int* share) {
  if (n > kMaxSharedSteps) __builtin_trap();
  int rest[kMaxSharedSteps] = {};
  int given = taken;
  for (int i = 0; i < n; ++i) {
    share[i] = more * words[i] / total;
    rest[i] = more * words[i] % total;
    given += share[i];
  }
  for (; given < more; ++given) {
    int best = 0;
    for (int i = 1; i < n; ++i)
      if (rest[i] > rest[best]) best = i;
    ++share[best];
    rest[best] = -1;
  }
}

// ---- a routine laid out by its steps' estimates -------------------------------------------
// Where a description gives only a routine's range (or a stretch's), its
// steps are laid out by estimates: the steps in their order with their
// words, declared once beside the routine, and the words of the range that
// no estimate names shared out over them (in proportion to their words,
// the odd words to the largest remainders, the earlier on a tie: as
// gx::share_out), each step's share standing at its start. A step that
// takes no share (a frame's words, a jump, the return's pair, a loop's
// pass) gives them as `fixed`; a part several routines share is declared
// once and laid into each as one entry; a step the path runs at a second
// place is laid there `again`. The steps' addresses and the sites of their calls follow
// from the layout, worked out when the program is compiled; the body names
// the step it runs:
//
//   constexpr gx::step kFrameSteps[] = {
//       {.name = "frame", .fixed = 3},                   // sp, ra, s0
//       {.name = "receive", .words = 2},                 // the link's receive: its pair
//       {.name = "resets", .words = 10},                 // five stores
//       {.name = "countdown", .part = kCountdownSteps},
//   };
//   constexpr gx::layout kFrame = gx::lay_out({.first = 0x800178D0u, .last = 0x80017B10u}, kFrameSteps);
//   constexpr gx::laid<kFrame> lay;
//   ...
//   lay.run("frame");
//   lay.lead("receive");                                 // its share, before the jal
//   if (!g::call(kLinkReceive, lay.site("receive"))) return;
//   if (cond) {
//     ...
//     lay.run("resets");
//   } else {
//     lay.skip("resets");
//   }
//
// A name the layout does not hold does not compile. Host arithmetic on
// estimates, all of it done by the compiler: a step's charge is a
// constant (gx::laid_member, for a family's member chosen as the routine
// runs, reads it from the member's layout).
struct step;
struct step_part {
  const step* first = nullptr;
  int count = 0;
  constexpr step_part() = default;
  template <int N>
  constexpr step_part(const step (&steps)[N]) : first(steps), count(N) {}
};
struct step {
  const char* name = nullptr;
  int words = 0;                // its estimate, which takes a share of the words no step names
  int fixed = 0;                // or: its words, which take no share
  step_part part = {};          // or: the steps of a shared part, laid here in their order
  const char* again = nullptr;  // or: a step laid before, laid here again (run at both places)
};
// How the words no step names are split: in proportion with the largest
// remainders (above), or `rounded`: the steps' own words counted word by
// word in their order, the first n of them (of `total` in all) ending at
// rounded_part(n, total + left, total) words, so that a step holds the
// difference of two such and a piece of a step (`laid::piece`, a
// data-driven walk charging a step's words a few at a time) holds the same.
enum class split { remainders, rounded };
// The words a layout covers: from `first` to `last`, both included.
struct laid_range {
  u32 first, last;
  split by = split::remainders;
};
struct layout {
  u32 first = 0;
  int n = 0;
  const char* name[kMaxSharedSteps] = {};
  int words[kMaxSharedSteps] = {};
  int share[kMaxSharedSteps] = {};
  int before[kMaxSharedSteps + 1] = {};  // the words of the steps before each, their shares with them
  // A rounded split's terms: the own words of the sharing steps before
  // each, all of theirs, and those with the words no step names.
  int own_before[kMaxSharedSteps] = {};
  int own_total = 0, with_shares = 0;
  consteval int index(const char* s) const {
    for (int i = 0; i < n; ++i) {
      int k = 0;
      while (name[i][k] && name[i][k] == s[k]) ++k;
      if (name[i][k] == s[k]) return i;
    }
    throw "no such step in the layout";
  }
};
consteval void lay_steps(layout& l, bool* shares, int* copy_of, const step* s, int count) {
  for (int i = 0; i < count; ++i) {
    if (s[i].part.first) {
      lay_steps(l, shares, copy_of, s[i].part.first, s[i].part.count);
      continue;
    }
    if (l.n == kMaxSharedSteps) throw "too many steps";
    for (int k = 0; k < l.n; ++k)
      if (std::string_view(l.name[k]) == std::string_view(s[i].name)) throw "a step named twice";
    if (s[i].words && s[i].fixed) throw "a step's words both shared and fixed";
    l.name[l.n] = s[i].name;
    copy_of[l.n] = -1;
    if (s[i].again) {
      if (s[i].words || s[i].fixed) throw "a step laid again takes the words of the first";
      const int k = l.index(s[i].again);
      copy_of[l.n] = k;
      l.words[l.n] = l.words[k];
      shares[l.n] = shares[k];
    } else {
      l.words[l.n] = s[i].words + s[i].fixed;
      shares[l.n] = s[i].fixed == 0;
    }
    ++l.n;
  }
}
// The words no step names shared out over the steps that take shares, in
// proportion to their words, a step laid again counting once for each of
// its places (and holding its share at each): each takes the floor of its
// part, and the words the floors leave go one each to the steps with the
// largest parts left over, the earlier on a tie, where each of its places
// can take one. With every step laid once this is gx::share_out.
consteval void lay_shares(layout& l, const bool* shares, const int* copy_of, int left) {
  int copies[kMaxSharedSteps] = {};
  int total = 0;
  for (int i = 0; i < l.n; ++i)
    if (shares[i]) ++copies[copy_of[i] < 0 ? i : copy_of[i]];
  for (int i = 0; i < l.n; ++i) total += l.words[i] * copies[i];
  if (total == 0) {
    if (left > 0) throw "words left that no step shares";
    return;
  }
  int given = 0;
  bool topped[kMaxSharedSteps] = {};
  for (int i = 0; i < l.n; ++i) {
    l.share[i] = left * l.words[i] * (copies[i] > 0) / total;
    given += l.share[i] * copies[i];
  }
  while (given < left) {
    int best = -1;
    for (int i = 0; i < l.n; ++i)
      if (copies[i] > 0 && !topped[i] && given + copies[i] <= left &&
          (best < 0 || left * l.words[i] % total > left * l.words[best] % total))
        best = i;
    if (best < 0) throw "words left that the steps' places cannot hold";
    topped[best] = true;
    ++l.share[best];
    given += copies[best];
  }
  for (int i = 0; i < l.n; ++i)
    if (copy_of[i] >= 0) l.share[i] = l.share[copy_of[i]];
}
// The rounded split (gx::split): each sharing step takes the rounded words
// of its own words' span less its own words.
consteval void lay_rounded(layout& l, const bool* shares, const int* copy_of, int left) {
  for (int i = 0; i < l.n; ++i) {
    if (copy_of[i] >= 0) throw "a step laid again in a rounded split";
    if (shares[i]) l.own_total += l.words[i];
  }
  if (l.own_total == 0) throw "a rounded split with no step that shares";
  l.with_shares = l.own_total + left;
  int own = 0;
  for (int i = 0; i < l.n; ++i) {
    if (!shares[i]) continue;
    l.own_before[i] = own;
    l.share[i] = rounded_part(own + l.words[i], l.with_shares, l.own_total) -
                 rounded_part(own, l.with_shares, l.own_total) - l.words[i];
    own += l.words[i];
  }
}
consteval layout lay_out(laid_range r, const step* steps, int n) {
  layout l;
  l.first = r.first;
  bool shares[kMaxSharedSteps] = {};
  int copy_of[kMaxSharedSteps] = {};
  lay_steps(l, shares, copy_of, steps, n);
  int named = 0;
  for (int i = 0; i < l.n; ++i) named += l.words[i];
  const int left = words(r.first, r.last) - named;
  if (left < 0) throw "the steps' words are more than the range";
  if (r.by == split::rounded)
    lay_rounded(l, shares, copy_of, left);
  else
    lay_shares(l, shares, copy_of, left);
  for (int i = 0; i < l.n; ++i) l.before[i + 1] = l.before[i] + l.words[i] + l.share[i];
  if (l.before[l.n] != words(r.first, r.last)) throw "the range's words not all laid";
  return l;
}
template <int N>
consteval layout lay_out(laid_range r, const step (&steps)[N]) {
  return lay_out(r, steps, N);
}
template <std::size_t N>
consteval layout lay_out(laid_range r, const std::array<step, N>& steps) {
  return lay_out(r, steps.data(), int(N));
}
// Layouts with the same steps in the same order (the members of a family,
// whose words differ).
consteval bool same_steps(const layout& a, const layout& b) {
  if (a.n != b.n) return false;
  for (int i = 0; i < a.n; ++i)
    if (std::string_view(a.name[i]) != std::string_view(b.name[i])) return false;
  return true;
}
// A layout's steps named in a routine's body. Each names its step by the
// name the layout gives it; what it charges is a constant.
template <const layout& L>
struct laid {
  struct id {
    int from, to, share;  // the words before the step, and with it; its share
    u32 first;            // its first word
    int own;              // in a rounded split, the own words before it
    consteval id(const char* s)
        : from(L.before[L.index(s)]),
          to(L.before[L.index(s) + 1]),
          share(L.share[L.index(s)]),
          first(L.first + 4u * u32(L.before[L.index(s)])),
          own(L.own_before[L.index(s)]) {}
  };
  // The step's words with its share.
  static constexpr int with(id s) { return s.to - s.from; }
  // The words of the steps from `a` to `b`, both included.
  static constexpr int steps(id a, id b) { return b.to - a.from; }
  static constexpr int share(id s) { return s.share; }
  // The step's first word; the site of a call `before` words of its own
  // after the step's share.
  static constexpr u32 at(id s) { return s.first; }
  static constexpr u32 site(id s, int before = 0) { return s.first + 4u * u32(s.share + before); }
  // The word after the step (a jal pair that ends it stands at end - 8).
  static constexpr u32 end(id s) { return s.first + 4u * u32(s.to - s.from); }
  // The step run: its words with its share charged; or only its share, at
  // its start (a step whose calls' pairs and moves their calls charge, or
  // whose words the code charges as it goes).
  static void run(id s, const g::place& at = g::place()) { g::charge(with(s), at); }
  // Its share and `own` words of its own before what its code charges next.
  static void lead(id s, int own = 0, const g::place& at = g::place()) { g::charge(s.share + own, at); }
  // The step, or the steps from `a` to `b`, left out by the path.
  static void skip(id s) { skips(with(s)); }
  static void skip(id a, id b) { skips(steps(a, b)); }
  static void skip_all(std::initializer_list<id> s) {
    int n = 0;
    for (const id& i : s) n += with(i);
    skips(n);
  }
  // Run where `runs`, left out where not.
  static void run_if(bool runs, id s, const g::place& at = g::place()) { step_if(runs, with(s), at); }
  // In a rounded split: `n` of the step's own words from its `from`-th on,
  // with their share (the step's pieces in order add up to the step), run or
  // left out.
  static constexpr int piece(id s, int from, int n) {
    static_assert(L.own_total > 0, "pieces of a step in a rounded split only");
    return rounded_part(s.own + from + n, L.with_shares, L.own_total) -
           rounded_part(s.own + from, L.with_shares, L.own_total);
  }
  static void run_piece(id s, int from, int n) { g::charge(piece(s, from, n)); }
  static void skip_piece(id s, int from, int n) { skips(piece(s, from, n)); }
};

// The layout of one member of a family chosen where the routine runs: the
// steps named as in `Names` (every member's layout has the same steps,
// gx::same_steps), their words read from the member's layout.
template <const layout& Names>
struct laid_member {
  const layout& l;
  struct id {
    int i;
    consteval id(const char* s) : i(Names.index(s)) {}
  };
  int with(id s) const { return l.before[s.i + 1] - l.before[s.i]; }
  int steps(id a, id b) const { return l.before[b.i + 1] - l.before[a.i]; }
  int share(id s) const { return l.share[s.i]; }
  u32 at(id s) const { return l.first + 4u * u32(l.before[s.i]); }
  u32 site(id s, int before = 0) const { return at(s) + 4u * u32(l.share[s.i] + before); }
  u32 end(id s) const { return l.first + 4u * u32(l.before[s.i + 1]); }
  void run(id s, const g::place& at = g::place()) const { g::charge(with(s), at); }
  void lead(id s, int own = 0, const g::place& at = g::place()) const { g::charge(l.share[s.i] + own, at); }
  void skip(id s) const { skips(with(s)); }
  void skip(id a, id b) const { skips(steps(a, b)); }
};

// ---- delay loops ------------------------------------------------------------------------
// A counted loop that only passes guest time: `passes` passes of `cost`
// instructions, a taken branch back after every pass but the last. Charged
// pass by pass, with a tick point wherever a taken branch back finds the
// slice spent; whole runs of passes that end no slice are charged at once,
// so a loop of a billion instructions costs only its ticks.
inline void delay_loop(u32 passes, s32 cost, const g::place& at = g::place()) {
  if (passes == 0) return;
  u32 back = passes - 1;  // taken branches back
  passes_again(cost, back, at);
  while (back > 0) {
    const s32 b = kq_budget;
    // Passes until the budget is below 1 at a branch back.
    u32 k = b < 1 ? 1u : u32((b - 1) / cost) + 1u;
    if (k > back) k = back;
    kq_budget -= s32(k) * cost;
    back -= k;
    if (g::loop_seen && k > 1) g::loop_seen(k - 1);  // the tick tells the last
    g::tick();
  }
  g::charge(cost);
}

// ---- checked division ------------------------------------------------------------------
// DIVU / DIV at `at`, `charge` instructions (the divide's own cost and the code
// up to the checks), then the checks the compiler puts after the divide:
// BREAK 7 at at + 8 for a zero divisor and, for DIV where the routine has the
// check, BREAK 6 at `overflow_at` for the one overflowing quotient
// (0x80000000 / -1). HI and LO hold what the divide left; the result is LO.
inline u32 divu_checked(u32 n, u32 d, u32 at, int charge, const g::place& place = g::place()) {
  g::pc(at);
  g::divu(n, d, place);
  g::charge(charge, place);
  const u32 q = g::lo();
  if (d == 0) {
    g::pc(at + 8);
    brk(7);
  }
  return q;
}
inline s32 div_checked(u32 n, u32 d, u32 at, int charge, u32 overflow_at = 0, const g::place& place = g::place()) {
  g::pc(at);
  g::div(n, d, place);
  g::charge(charge, place);
  const u32 q = g::lo();
  if (d == 0) {
    g::pc(at + 8);
    brk(7);
  } else if (overflow_at && d == 0xFFFFFFFFu && n == 0x80000000u) {
    g::pc(overflow_at);
    brk(6);
  }
  return s32(q);
}

// ---- chip registers --------------------------------------------------------------------
// Every access to a chip register or port (anything that is not RAM, ROM or a
// video memory bank that reads back what was written) goes through these.
// In the program they are the plain guest accesses. Tests may set the hooks:
// `write` sees every chip write (which still reaches the chip), `read` may
// answer a read in place of the chip (returns 1 when it did).
struct io_hooks {
  void (*write)(u32 addr, int size, u32 value);
  int (*read)(u32 addr, int size, u32* value);
};
inline io_hooks io_hook{nullptr, nullptr};

inline u32 io_read(u32 a, int size) {
  u32 v = 0;
  if (io_hook.read && io_hook.read(a, size, &v)) return v;
  return size == 2 ? g::rd16(a) : size == 1 ? g::rd8(a) : g::rd32(a);
}
inline void io_write(u32 a, int size, u32 v) {
  if (io_hook.write) io_hook.write(a, size, v);
  if (size == 2)
    g::wr16(a, u16(v));
  else if (size == 1)
    g::wr8(a, u8(v));
  else
    g::wr32(a, v);
}
inline u16 io_rd16(u32 a) { return u16(io_read(a, 2)); }
inline u32 io_rd32(u32 a) { return io_read(a, 4); }
inline void io_wr16(u32 a, u32 v) { io_write(a, 2, v & 0xFFFFu); }
inline void io_wr32(u32 a, u32 v) { io_write(a, 4, v); }

// An entry at a routine's last delay slot, an instruction that does
// nothing: it runs that one instruction and on into the next routine.
inline bool run_on(u32 pc, u32 slot, u32 next) {
  if (pc != slot) return false;
  g::charge(1);
  g::fall_into(next);
  return true;
}

}  // namespace gx
