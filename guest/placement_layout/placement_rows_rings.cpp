// The placement layout: twelve figures laid out from one phase value on two
// straight rows (mode 0) or two rings running in opposite senses (modes 1
// and 2), each with its sway and hop; the previous layout is kept behind.
#include <iterator>

#include "guest/placement_layout/placement_layout.h"

using namespace placement_layout;
using g::fr;
using g::fs;

namespace {

constexpr u32 kFrame = 96;
constexpr u32 kHopSlot = 16, kSwaySlot = 20, kPhaseSlot = 28;

inline fs c(u32 addr) { return g::rdf(addr); }

// f0 := routine(f12 = x), through a guest call at `site`.
[[nodiscard]] bool fcall(u32 routine, u32 site, fs x, fs* out) {
  g::f(12, x);
  if (!g::call(routine, site)) return false;
  *out = g::f(0);
  return true;
}

void write_entry(u32 k, s32 x, s32 y, s32 z) {
  const u32 e = placement(k);
  g::wr32(e, u32(x));
  g::wr32(e + 4u, u32(y));
  g::wr32(e + 8u, u32(z));
  g::charge(6);
}

fr gap(u32 k) { return g::rdf(front(k)) + g::rdf(back(k - 1u)); }

// Mode 0: two straight rows. Each row's set-up, its sway and hop copy and
// its pass follow from the addresses of the copies; the split of a pass's
// other words is an estimate: the first row's 31 after its copy are 16 of
// the entry, its tests and the branch back, 7 of entry 24 and 8 of the gap;
// the second row's 36 are 20 of the entry and the branch back, 8 of the gap
// and the jump to the epilogue.
void rows(u32 sp, fs phase) {
  constexpr int kFirstSetUp = gx::words(0x8009878Cu, 0x800987D4u), kSecondSetUp = gx::words(0x8009892Cu, 0x80098970u);
  constexpr int kCopy = gx::words(0x800987D8u, 0x800988ACu), kFirstAfter = gx::words(0x800988B0u, 0x80098928u);
  constexpr int kSecondAfter = gx::words(0x80098A4Cu, 0x80098AD8u) - 2, kEntry24 = 7, kGap = 8;
  const u32 hop_at = sp + kHopSlot, sway_at = sp + kSwaySlot;
  fs d = fs::of_bits(0), p = phase;
  g::charge(kFirstSetUp);
  for (s32 k = 5; k >= 0; --k) {
    g::pc(0x800987D8u);
    sway_hop(p, 0x802C11B4u, hop_at, sway_at, kCopy);
    g::pc(0x800988B0u);
    const s32 z = fs::trunc((-d) * c(0x802C11B8u));
    write_entry(u32(k), 10 * g::rds32(sway_at), g::rds32(hop_at), z);
    g::wr32(placement(u32(k)) + 12u, 0);
    if (k == 4) {
      write_entry(24, 0, 0, z);
      g::wr32(placement(24) + 12u, 0);
      g::charge(kEntry24 - 6);
    } else {
      gx::skips(kEntry24);  // entry 24
    }
    if (k != 0) {
      const fs w = gap(u32(k));
      p = p + w;
      d = d + w;
      g::charge(kGap);
    } else {
      gx::skips(kGap);  // the gap to the next slot
    }
    gx::pass_end(k > 0, kFirstAfter - 6 - kEntry24 - kGap, kCopy + kFirstAfter);
  }
  d = c(kLayoutA);
  p = phase + c(kLayoutA);
  g::charge(kSecondSetUp);
  for (s32 k = 11; k >= 6; --k) {
    g::pc(0x80098974u);
    sway_hop(p + c(0x802C11BCu), 0x802C11C0u, hop_at, sway_at, kCopy);
    g::pc(0x80098A4Cu);
    const fs t0 = c(kLayoutB) * c(0x802C11C4u);
    const s32 x = fs::trunc(t0 + fs::cvt(10 * g::rds32(sway_at)));
    const s32 z = fs::trunc((-d) * c(0x802C11C4u));
    write_entry(u32(k), x, g::rds32(hop_at), z);
    g::wr32(placement(u32(k)) + 12u, 0);
    const fs w = gap(u32(k));
    p = p + w;
    d = d + w;
    gx::pass_end(k > 6, kSecondAfter - 6, kCopy + kSecondAfter);
  }
  g::charge(2);  // the jump to the epilogue
}

// One ring pass of modes 1 and 2.
struct ring {
  bool second;     // slots 11-6 instead of 5-0
  bool mirrored;   // mode 2
  u32 start, end;  // guest range of the pass
  u32 sites[6];    // cosine, sine, arc turn, arc entry 24, arc gap p, arc gap θ
  u32 threshold;
  u32 x_factor, z_factor;
  u32 h1, h2, h3;
  u32 s1, s2, s24;  // turn scale, divisor, entry 24's scale
  u32 g1, g2;
};

const ring kRings[4] = {
    {false,
     false,
     0x80098AE8u,
     0x80098D40u,
     {0x80098C0Cu, 0x80098C1Cu, 0x80098C78u, 0x80098CBCu, 0x80098D1Cu, 0x80098D28u},
     0x802C11D4u,
     0x802C11D8u,
     0x802C11DCu,
     0x802C11E8u,
     0x802C11E0u,
     0x802C11E4u,
     0x802C11CCu,
     0x802C11D0u,
     0x802C11CCu,
     0x802C11F0u,
     0x802C11ECu},
    {true,
     false,
     0x80098D44u,
     0x80098F88u,
     {0x80098E6Cu, 0x80098E88u, 0x80098EF4u, 0, 0x80098F60u, 0x80098F6Cu},
     0x802C1208u,
     0x802C120Cu,
     0x802C1210u,
     0x802C1200u,
     0x802C1214u,
     0x802C11FCu,
     0x802C1218u,
     0x802C121Cu,
     0,
     0x802C1200u,
     0x802C11FCu},
    {false,
     true,
     0x80098F94u,
     0x800991DCu,
     {0x800990BCu, 0x800990CCu, 0x80099124u, 0x80099168u, 0x800991B8u, 0x800991C4u},
     0x802C122Cu,
     0x802C1230u,
     0x802C1234u,
     0x802C123Cu,
     0x802C1238u,
     0x802C1224u,
     0x802C1240u,
     0x802C1228u,
     0x802C1244u,
     0x802C1248u,
     0x802C1224u},
    {true,
     true,
     0x800991E0u,
     0x80099420u,
     {0x80099318u, 0x80099334u, 0x800993A0u, 0, 0x80099400u, 0x8009940Cu},
     0x802C1260u,
     0x802C1264u,
     0x802C1268u,
     0x802C1258u,
     0x802C126Cu,
     0x802C1254u,
     0x802C1270u,
     0x802C1274u,
     0,
     0x802C1258u,
     0x802C1254u},
};

// The ring radius; B is read afresh at each use.
fr radius(int pass) {
  switch (pass) {
    case 0:
      return g::fr(c(0x802C11C8u));
    case 1:
      return c(0x802C11F8u) - c(kLayoutB);
    case 2:
      return g::fr(c(0x802C1220u));
    default:
      return c(kLayoutB) + c(0x802C1250u);
  }
}

// The value the sway and hop step takes from the running path value.
fr sway_value(int pass, fs p) {
  switch (pass) {
    case 0:
      return p * c(0x802C11C8u);
    case 1:
      return (p * c(0x802C11F8u)) + c(0x802C1204u);
    case 2:
      return ((-p) * c(0x802C1220u)) / c(0x802C1224u);
    default:
      return (((-p) * c(0x802C1250u)) / c(0x802C1254u)) + c(0x802C125Cu);
  }
}

// The turn angle word from an arc result, θ and a sway (none for entry 24).
s32 turn(const ring& rg, fs a, fs theta, s32 sway, u32 scale) {
  if (!rg.mirrored) return 0x8000 + sway + fs::trunc((((-a) - theta) * c(scale)) / c(rg.s2));
  return fs::trunc(((a - theta) * c(scale)) / c(rg.s2)) - sway;
}

// The words of a ring pass between its calls, from the calls' addresses:
// the set-up, the sway and hop copy, between the cosine and the sine, from
// the sine to the turn's arc, from there to the next call, from entry 24's
// arc to the gap's (first rings), and the pass's end with what follows it.
struct ring_words {
  int set_up, copy, between, entry, turn, tail, end, after;
};
constexpr ring_words kRingWords[4] = {
    {14, 59, 2, 21, 15, 22, 5, 0},
    {13, 61, 5, 25, 25, 0, 6, 2},
    {13, 61, 2, 20, 15, 18, 5, 0},
    {15, 63, 5, 25, 22, 0, 4, 0},
};

[[nodiscard]] bool ring_pass(int pass, u32 sp, fs phase) {
  const ring& rg = kRings[pass];
  // The split of the words between two calls is an estimate: in a first
  // ring, 8 of the turn's store and 2 of the test of slot 4 before entry
  // 24's stores, 6 of its turn and 2 of the test of slot 0 before the gap;
  // a pass ends with 1 word of the angle's step and its branch back.
  const ring_words& w = kRingWords[pass];
  const int e24_stores = w.turn - 10, gap_words = w.tail - 8;
  const int e24 = e24_stores + 2 + 6, gap_block = gap_words + 2 + 1 + 2 + 1;
  const int pass_words =
      w.copy + 2 + w.between + 2 + w.entry + 2 + w.turn + (rg.second ? 0 : 2 + w.tail) + 2 + 1 + 2 + w.end - w.after;
  const u32 hop_at = sp + kHopSlot, sway_at = sp + kSwaySlot;
  fs theta, p;
  g::pc(rg.start);
  switch (pass) {
    case 0:
      theta = fs::of_bits(0);
      p = phase;
      break;
    case 1:
      theta = c(kLayoutA) / c(0x802C11F4u);
      p = phase + theta;
      break;
    case 2:
      theta = fs::of_bits(0);
      p = -phase;
      break;
    default:
      p = (-phase) - (c(kLayoutA) / c(0x802C124Cu));
      theta = (-c(kLayoutA)) / c(0x802C124Cu);
      break;
  }
  g::charge(w.set_up);
  const s32 first = rg.second ? 11 : 5, last = rg.second ? 6 : 0;
  for (s32 k = first; k >= last; --k) {
    g::pc(rg.start + 4u * u32(w.set_up));  // the pass, past the set-up's words
    sway_hop(sway_value(pass, p), rg.threshold, hop_at, sway_at, w.copy);
    fs cs, sn;
    if (!fcall(kCos, rg.sites[0], theta, &cs)) return false;
    g::charge(w.between);
    if (!fcall(kFloatSine, rg.sites[1], theta, &sn)) return false;
    g::pc(rg.sites[1] + 8u);
    fs x, z;
    if (rg.second) {
      x = (radius(pass) * c(rg.x_factor)) * cs;
      z = (radius(pass) * c(rg.z_factor)) * sn;
    } else {
      x = cs * c(rg.x_factor);
      z = sn * c(rg.z_factor);
    }
    const s32 ix = fs::trunc(x);
    const s32 iz = fs::trunc(z);
    write_entry(u32(k), ix, g::rds32(hop_at), iz);
    const fs t2 = g::rdf(front(u32(k))) / c(rg.h2);
    const fs qf = t2 / radius(pass);
    const fs h = c(rg.h1) - ((qf * qf) / c(rg.h3));
    g::charge(w.entry - 6);
    fs a;
    if (!fcall(kAcos, rg.sites[2], h, &a)) return false;
    g::pc(rg.sites[2] + 8u);
    g::wr32(placement(u32(k)) + 12u, u32(turn(rg, a, theta, g::rds32(sway_at), rg.s1)));
    g::charge(rg.second ? w.turn : 8 + 2);
    if (!rg.second) {
      if (k == 4) {
        const u32 e4 = placement(4), e24 = placement(24);
        g::wr32(e24, g::rd32(e4));
        g::wr32(e24 + 4u, 0);
        g::wr32(e24 + 8u, g::rd32(e4 + 8u));
        g::charge(e24_stores);
        if (!fcall(kAcos, rg.sites[3], h, &a)) return false;
        g::pc(rg.sites[3] + 8u);
        g::wr32(e24 + 12u, u32(turn(rg, a, theta, 0, rg.s24)));
        g::charge(6);
      } else {
        gx::skips(e24);  // entry 24
      }
      g::charge(2);
    }
    if (rg.second || k != 0) {
      const fs t3 = gap(u32(k));
      const fs t = t3 / radius(pass);
      const fs q = c(rg.g1) - ((t * t) / c(rg.g2));
      if (!rg.second) g::charge(gap_words);
      fs a1, a2;
      if (!fcall(kAcos, rg.sites[4], q, &a1)) return false;
      p = rg.mirrored ? p - a1 : p + a1;
      g::charge(1);
      if (!fcall(kAcos, rg.sites[5], q, &a2)) return false;
      theta = rg.mirrored ? theta - a2 : theta + a2;
      g::pc(rg.sites[5] + 8u);
      g::charge(1);
    } else {
      gx::skips(gap_block);  // the gap to the next slot
    }
    gx::pass_end(k > last, w.end - w.after - 1, pass_words);
  }
  g::charge(w.after);  // the jump to the epilogue
  return true;
}

constexpr int kKept[] = {g::RA, g::FP, g::S7, g::S6, g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};
constexpr u32 kKeptAt[] = {68, 64, 60, 56, 52, 48, 44, 40, 36, 32};
constexpr int kKeptF[] = {30, 28, 26, 24, 22, 20};
constexpr u32 kKeptFAt[] = {92, 88, 84, 80, 76, 72};

}  // namespace

// f12 = phase. Keeps the twelve current entries as the previous layout, then
// lays out entries 0-11 and the steady copy of slot 4 (entry 24) in the
// mode's shape; other modes leave only the copy. The return's delay slot is
// an entry that runs on into the mode-0 reset.
GUEST_ROUTINE(800986EC, 8009946C, 0x8009946Cu) {
  if (gx::run_on(pc, 0x8009946Cu, 0x80099470u)) return;
  g::pc(0x800986ECu);
  g::r(g::SP, g::r(g::SP) - kFrame);
  const u32 sp = g::r(g::SP);
  for (size_t i = 0; i < std::size(kKept); ++i) gx::keep_at(sp, kKept[i], kKeptAt[i]);
  for (size_t i = 0; i < std::size(kKeptF); ++i) g::wr32(sp + kKeptFAt[i], g::f(kKeptF[i]).bits);
  const fs phase = g::f(12);
  g::wrf(sp + kPhaseSlot, phase);
  g::charge(18);
  // The copy's 19 words: its set-up 8 (an estimate) and a pass of 11.
  constexpr int kCopyPass = 11, kCopySetUp = gx::words(0x80098734u, 0x8009877Cu) - kCopyPass;
  g::pc(0x80098734u);
  g::charge(kCopySetUp);
  for (u32 i = 0; i < 12; ++i) {
    g::pc(0x80098734u + 4u * u32(kCopySetUp));
    const u32 from = placement(i), to = placement(i + 12u);
    for (u32 w = 0; w < 16; w += 4) g::wr32(to + w, g::rd32(from + w));
    gx::counted_pass(i, 12, kCopyPass);
  }
  constexpr int kRows = gx::words(0x8009878Cu, 0x80098AD8u), kTestOne = gx::words(0x80098ADCu, 0x80098AE4u);
  constexpr int kModeOne = gx::words(0x80098AE8u, 0x80098F88u), kTestTwo = gx::words(0x80098F8Cu, 0x80098F90u);
  constexpr int kModeTwo = gx::words(0x80098F94u, 0x80099420u);
  g::pc(0x80098780u);
  g::charge(gx::words(0x80098780u, 0x80098788u));
  if (g::rds16(kLayoutMode) == 0) {
    gx::skips(kTestOne + kModeOne + kTestTwo + kModeTwo);
    rows(sp, phase);
  } else {
    gx::skips(kRows);
    g::pc(0x80098ADCu);
    const s16 mode = g::rds16(kLayoutMode);
    g::charge(kTestOne);
    if (mode == 1) {
      gx::skips(kTestTwo + kModeTwo);
    } else {
      gx::skips(kModeOne);
      g::charge(kTestTwo);
      if (mode != 2) gx::skips(kModeTwo);
    }
    if (mode == 1 || mode == 2) {
      const int base = mode == 1 ? 0 : 2;
      if (!ring_pass(base, sp, g::rdf(sp + kPhaseSlot))) return;
      if (!ring_pass(base + 1, sp, g::rdf(sp + kPhaseSlot))) return;
    }
  }
  g::pc(0x80099424u);
  for (size_t i = 0; i < std::size(kKept); ++i) gx::restore_at(sp, kKept[i], kKeptAt[i]);
  for (size_t i = 0; i < std::size(kKeptF); ++i) g::f(kKeptF[i], g::rdf(sp + kKeptFAt[i]));
  g::r(g::SP, sp + kFrame);
  g::charge(gx::words(0x80099424u, 0x8009946Cu) - 2);
  g::ret();
}
