// The step of a sliding part: it moves a travel value out to an end position
// and back with a speed that grows with the distance covered, places the
// part on its parent's first axis and plays the start and stop sounds.
#include "guest/sliding_parts/sliding_parts.h"

using namespace sliding_parts;

namespace {

constexpr s32 kFarEnd = 14080;
constexpr s32 kNearEnd = 11520;
constexpr s32 kFixedRate = 576;
constexpr u32 kStartSound = 200;
constexpr u32 kStopSound = 201;

// Where the state table's entries lead.
constexpr u32 kOutWithRate = 0x800E7A90u;   // state 1
constexpr u32 kBackWithRate = 0x800E7B40u;  // state 3
constexpr u32 kOutFixed = 0x800E7BD0u;      // state 4
constexpr u32 kBackFixed = 0x800E7C58u;     // state 6
constexpr u32 kPlace = 0x800E7CDCu;         // states 2 and 5: held

// The words between the step's known addresses: before the
// computed jump and its pair 49 (the prologue 12, the links 12, the flag
// merge 12, the release's way out 2, the state's bound test 7, the table
// read 4), the rest block 3, the state blocks 44, 36, 34 and 33, the
// placement 130 before the draw's jal, 121 from its return to the sound
// code's jal (the trigger's test 6, the first terms of the sound point 36,
// the mode test 2, its two sides 36 and 35, the sound set's test 5, the
// code's move 1), 4 to the request's jal, 8 after it (the trigger's clear 2,
// the epilogue 4 and the return). Inside each span the split is an estimate,
// and so is where a block's growth term stands: its divide first, after the
// block's tests.
constexpr int kPrologue = 12, kExit = 2, kBound = 7, kTable = 4 + 2, kRest = 3;
constexpr int kBlocks = 44 + 36 + 34 + 33;
constexpr int kPlaceDraw = 130 + 2;
constexpr int kFirstTerms = 36, kModeOne = 36, kModeOther = 35, kSetTest = 5;
constexpr int kSound = kFirstTerms + 2 + kModeOne + kModeOther + kSetTest + 1 + 2 + 4 + 2;
constexpr int kClear = 2;

// A state block's pause test: true when paused, the rest of the block
// (`words` in all) left out.
bool paused(int words) {
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) return false;
  gx::skips(words - 3);  // the move
  return true;
}

// The growth term of a block that tests its rate first (3 words): none
// when the rate's low 16 bits are 0.
s32 rate_growth(s32 x, u32 rate, u32 at) {
  g::charge(3);
  if ((rate & 0xFFFFu) == 0) {
    gx::skips(kGrowthWords);  // the growth term
    return 0;
  }
  return growth(5, x, s16(rate), at);
}

// A block's arrival: `words` run when `arrived`, else left out.
bool arrival(bool arrived, int words) {
  if (arrived)
    g::charge(words);
  else
    gx::skips(words);  // the arrival
  return arrived;
}

}  // namespace

// a0 = part, a1 = rate, a2 = sound mode, a3 = &state halfword; fifth
// argument: &travel halfword.
GUEST_ROUTINE(800E79B8, 800E810C) {
  const u32 travel_at = gx::arg(4);
  gx::frame fr(48, 40);
  fr.keep(g::S0, 28);
  fr.keep(g::S1, 32);
  fr.keep(g::S2, 36);
  g::charge(kPrologue);
  // The epilogue's restores before the return.
  auto leave = [&] {
    fr.restore(g::S0, 28);
    fr.restore(g::S1, 32);
    fr.restore(g::S2, 36);
    g::charge(4);
    fr.pop();
    g::ret();
  };
  const u32 part = g::r(g::A0), k = g::r(g::A1), mode = g::r(g::A2), state_at = g::r(g::A3);
  links l;
  const bool linked = part_links(part, l);
  if (!linked || tie_flags(part, l, true)) {
    if (!linked) gx::skips(12);  // the flag merge
    g::charge(kExit);
    gx::skips(kBound + kTable + kRest + kBlocks + kPlaceDraw + 6 + kSound + kClear);  // all but the restores
    return leave();
  }
  gx::skips(kExit);  // the release's way out

  const u32 s = u32(s32(s16(g::rd16(state_at) - 1)));
  g::charge(kBound);
  if (s >= 6) {
    g::wr16(travel_at, 0);
    g::wr16(state_at, 0);
    g::charge(kRest);
    gx::skips(kTable + kBlocks);  // the jump and the state blocks
  } else {
    const u32 target = g::rd32(kStateTable + 4 * s);
    g::charge(kTable - 2);  // the table's read
    g::pc(0x800E7A7Cu);
    g::charge(2);      // the computed jump and its delay slot
    gx::skips(kRest);  // the rest block
    if (target == kOutWithRate) {
      gx::skips(kBlocks - 44);  // the other blocks
      if (!paused(44)) {
        const s32 n = rate_growth(g::rds16(travel_at), k, 0x800E7AA8u);
        g::wr16(travel_at, u16(g::rd16(travel_at) + k + u32(n)));
        g::charge(25);
        if (arrival(g::rds16(travel_at) >= kFarEnd, 4)) {
          g::wr16(travel_at, u16(kFarEnd));
          g::wr16(state_at, 2);
        }
      }
    } else if (target == kBackWithRate) {
      gx::skips(kBlocks - 36);  // the other blocks
      if (!paused(36)) {
        const u32 nk = 0u - k;
        const s32 n = rate_growth(g::rds16(travel_at) - kFarEnd, nk, 0x800E7B58u);
        g::wr16(travel_at, u16(g::rd16(travel_at) + u32(n) - k));
        g::charge(15);
        if (arrival(g::rds16(travel_at) <= 0, 6)) {
          g::wr16(travel_at, 0);
          g::wr16(state_at, 0);
          g::wr16(kSoundTrigger, 2);
        }
      }
    } else if (target == kOutFixed) {
      gx::skips(kBlocks - 34);  // the other blocks
      if (!paused(34)) {
        const s32 n = growth(5, g::rds16(travel_at), kFixedRate, 0x800E7BDCu);
        g::wr16(travel_at, u16(g::rd16(travel_at) + u32(kFixedRate) + u32(n)));
        g::charge(18);
        if (arrival(g::rds16(travel_at) >= kNearEnd, 4)) {
          g::wr16(travel_at, u16(kNearEnd));
          g::wr16(state_at, 5);
        }
      }
    } else if (target == kBackFixed) {
      gx::skips(kBlocks - 33);  // the other blocks
      if (!paused(33)) {
        const s32 n = growth(5, g::rds16(travel_at) - kNearEnd, -kFixedRate, 0x800E7C64u);
        g::wr16(travel_at, u16(g::rd16(travel_at) - u32(kFixedRate) + u32(n)));
        g::charge(15);
        if (arrival(g::rds16(travel_at) <= 0, 6)) {
          g::wr16(travel_at, 0);
          g::wr16(state_at, 0);
          g::wr16(kSoundTrigger, 2);
        }
      }
    } else if (target == kPlace) {
      gx::skips(kBlocks);  // the state blocks
    } else {
      g::jump(target);  // no block of this step: the core traps
      return;
    }
  }

  g::pc(kPlace);
  g::wr32(part + PART_OFFSET, u32(s32(g::rds16(travel_at))));
  g::wr32(part + PART_OFFSET + 4, 0);
  g::wr32(part + PART_OFFSET + 8, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  g::charge(10);
  if (!place_and_draw(part, l, kSlideScale, 0x800E7EE4u)) return;

  const s32 t = g::rds16(kSoundTrigger);
  g::charge(6);
  if (t == 1 || t == 2) {
    const u32 code = t == 1 ? kStartSound : kStopSound;
    // The sound point: a point fixed on the part, from its own matrix.
    const u32 pt = fr.sp() + 16;
    const u32 n = part + PART_MATRIX;
    for (int c = 0; c < 3; ++c)
      g::wr32(pt + 4u * u32(c), g::rd32(part + PART_POS + 4u * u32(c)) + u32(s32(25856u * u32(m(n, 1, c))) >> 14));
    g::charge(kFirstTerms + 2);
    for (int c = 0; c < 3; ++c) {
      const u32 e = u32(m(n, 2, c));
      const u32 add = mode == 1 ? u32(s32(0u - 736u * e) >> 6) : u32(s32(21u * e) >> 4);
      g::wr32(pt + 4u * u32(c), g::rd32(pt + 4u * u32(c)) + add);
    }
    if (mode == 1) {
      g::charge(kModeOne);
      gx::skips(kModeOther);  // the other mode's terms
    } else {
      g::charge(kModeOther);
      gx::skips(kModeOne);  // the first mode's terms
    }
    g::charge(kSetTest);
    if (g::rd16(g::rd32(prog::kSoundSet) + 4) != 0) {
      if (!gx::call1(prog::kSoundCodePick, 0x800E80D0u, code)) return;
      const u32 ch = u32(s32(s16(g::r(g::V0))));
      if (!gx::call4(prog::kSoundRequest, 0x800E80E8u, ch, pt, 0, u32(s32(g::rds16(l.root + REC_ID))))) return;
    } else {
      gx::skips(1 + 2 + 4 + 2);  // both calls
    }
  } else {
    gx::skips(kSound);  // the sound point and request
  }
  g::wr16(kSoundTrigger, 0);
  g::charge(kClear);
  leave();
}
