// The per-frame status bits of a player record (may fire, last frames,
// reload point, shot of the frame) from its track position, and the reload
// on the frame the reload point comes on, with its sound for this cabinet's
// player.
#include "guest/play_records/play_records.h"

using namespace play_records;

namespace {

// Reload: a full gun, then the reload sound unless the gun fires by itself,
// the record is the other cabinet's player's or the sound switch is off.
// `left_out`, when given, receives the words of the steps an early return
// passes over (the tests after it, 6 and 4, and the request's 6).
bool reload(u32 rec, u32 at, int* left_out = nullptr) {
  int unused = 0;
  int& left = left_out ? *left_out : unused;
  g::wr16(rec + PR_SHOTS, u16(kFullLoad));
  g::charge(4);
  const u32 flags = g::rd32(rec + PR_FLAGS);
  left = 6 + 4 + 6;
  if (flags & kAutoGunBit) return true;
  const bool side = (flags & kSideBit) != 0;
  g::charge(6);
  left = 4 + 6;
  if (side != (g::rd32(kLocalIndex) != 0)) return true;
  g::charge(4);
  left = 6;
  if (g::rd16(g::rd32(kSoundSet) + 2u) == 0) return true;
  left = 0;
  // a1: the frame's unfilled position area (no position supplied)
  return gx::call4(kSoundRequest, at + 0x38, 2, g::r(g::SP) + 16, 0, 0);
}

inline void set_bit(u32 a, u32 bit, bool on) {
  const u32 f = g::rd32(a);
  g::wr32(a, on ? (f | bit) : (f & ~bit));
}

}  // namespace

// The reload alone, entered through a pointer; a0 = record.
GUEST_ROUTINE(80012F80, 80012FE0) {
  gx::frame fr(40, 32);
  g::charge(2);  // the frame's sp move and ra store
  int left = 0;
  // The reload's words follow (the sound's site an estimate past them).
  if (!reload(g::r(g::A0), 0x80012F98u, &left)) return;
  gx::skips(left);
  g::charge(1);  // ra's reload
  fr.pop();
  g::ret();
}

// Status bits of a record (a0) and the reload on their rising reload bit.
// The split of the 90 words is an estimate (only the range is given): the
// frame 2, the track's halfwords, n and the state's test 6, the segment side
// 18 words, the other side 14, the shot bit's clear and the reload bit's test
// 6, the previous frame's test 4, the reload 20 (its own split, shared with
// the reload alone), the end 3 and the return 2. The 15 words the steps
// leave of the range are shared out over them by their words (the frame, the
// reload and the return take none), so that a frame without the reload
// point charges only the steps it runs.
constexpr gx::step kStatusSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "loads", .words = 6}, {.name = "segment", .words = 18}, {.name = "other", .words = 14},
    {.name = "clear", .words = 6}, {.name = "prev", .words = 4},     {.name = "reload", .fixed = 20},
    {.name = "end", .words = 3},   {.name = "return", .fixed = 2},
};
constexpr gx::layout kStatus = gx::lay_out({.first = 0x80013170u, .last = 0x800132D4u}, kStatusSteps);

GUEST_ROUTINE(80013170, 800132D4) {
  constexpr gx::laid<kStatus> lay;
  gx::frame fr(40, 32);
  lay.run("frame");
  const u32 rec = g::r(g::A0);
  const u32 len = g::rd16(rec + PR_TRACK_LEN);
  const u32 pos = g::rd16(rec + PR_TRACK_POS);
  const s32 n = s16(u16(len - (pos + 1u)));
  const u32 fa = rec + PR_FLAGS;
  const bool segment = (g::rd32(rec + PR_STATE) & kStateSegmentBit) != 0;
  lay.run("loads");
  if (segment) {
    lay.skip("other");
    set_bit(fa, kMayFireBit, n < 4 && (g::rd32(fa) & kNodeDoneBit) == 0);
    set_bit(fa, kOpenToShotsBit, n < 2);
    set_bit(fa, kReloadPointBit, n >= 9);
    lay.run("segment");
  } else {
    lay.skip("segment");
    g::wr32(fa, g::rd32(fa) & ~(kMayFireBit | kOpenToShotsBit));
    set_bit(fa, kReloadPointBit, n < 31 && g::rds16(rec + PR_NEXT_TRACK) != -1);
    lay.run("other");
  }
  const u32 f = g::rd32(fa) & ~kShotBit;
  g::wr32(fa, f);
  lay.run("clear");
  if ((f & kReloadPointBit) == 0) {
    lay.skip("prev", "reload");  // the previous frame's test and the reload
  } else {
    lay.run("prev");
    if ((g::rd32(rec + PR_FLAGS_PREV) & kReloadPointBit) != 0) {
      lay.skip("reload");
    } else {
      int left = 0;
      if (!reload(rec, lay.at("reload"), &left)) return;
      gx::skips(left);
    }
  }
  lay.run("end");
  fr.pop();
  g::ret();
}
