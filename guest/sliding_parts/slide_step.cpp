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

bool paused() {
  g::charge(3);
  return g::rds16(prog::kPause) != 0;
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
  auto leave = [&] {
    fr.restore(g::S0, 28);
    fr.restore(g::S1, 32);
    fr.restore(g::S2, 36);
    g::charge(6);
    fr.pop();
    g::ret();
  };
  const u32 part = g::r(g::A0), k = g::r(g::A1), mode = g::r(g::A2), state_at = g::r(g::A3);
  links l;
  g::pc(0x800E79D8u);
  if (!part_links(part, l) || tie_flags(part, l, true)) return leave();

  const u32 s = u32(s32(s16(g::rd16(state_at) - 1)));
  g::charge(6);
  if (s >= 6) {
    g::wr16(travel_at, 0);
    g::wr16(state_at, 0);
    g::charge(4);
  } else {
    g::pc(0x800E7A7Cu);
    const u32 target = g::rd32(kStateTable + 4 * s);
    g::charge(4);
    if (target == kOutWithRate) {
      if (!paused()) {
        const s32 d = s16(k);
        const s32 n = (k & 0xFFFFu) == 0 ? 0 : growth(5, g::rds16(travel_at), d, 0x800E7AB0u);
        g::wr16(travel_at, u16(g::rd16(travel_at) + k + u32(n)));
        g::charge(8);
        if (g::rds16(travel_at) >= kFarEnd) {
          g::wr16(travel_at, u16(kFarEnd));
          g::wr16(state_at, 2);
          g::charge(4);
        }
      }
    } else if (target == kBackWithRate) {
      if (!paused()) {
        const u32 nk = 0u - k;
        const s32 n = (nk & 0xFFFFu) == 0 ? 0 : growth(5, g::rds16(travel_at) - kFarEnd, s16(nk), 0x800E7B60u);
        g::wr16(travel_at, u16(g::rd16(travel_at) + u32(n) - k));
        g::charge(8);
        if (g::rds16(travel_at) <= 0) {
          g::wr16(travel_at, 0);
          g::wr16(state_at, 0);
          g::wr16(kSoundTrigger, 2);
          g::charge(6);
        }
      }
    } else if (target == kOutFixed) {
      if (!paused()) {
        const s32 n = growth(5, g::rds16(travel_at), kFixedRate, 0x800E7BF0u);
        g::wr16(travel_at, u16(g::rd16(travel_at) + u32(kFixedRate) + u32(n)));
        g::charge(8);
        if (g::rds16(travel_at) >= kNearEnd) {
          g::wr16(travel_at, u16(kNearEnd));
          g::wr16(state_at, 5);
          g::charge(4);
        }
      }
    } else if (target == kBackFixed) {
      if (!paused()) {
        const s32 n = growth(5, g::rds16(travel_at) - kNearEnd, -kFixedRate, 0x800E7C78u);
        g::wr16(travel_at, u16(g::rd16(travel_at) - u32(kFixedRate) + u32(n)));
        g::charge(8);
        if (g::rds16(travel_at) <= 0) {
          g::wr16(travel_at, 0);
          g::wr16(state_at, 0);
          g::wr16(kSoundTrigger, 2);
          g::charge(6);
        }
      }
    } else if (target != kPlace) {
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
    for (int c = 0; c < 3; ++c) {
      const u32 e = u32(m(n, 2, c));
      const u32 add = mode == 1 ? u32(s32(0u - 736u * e) >> 6) : u32(s32(21u * e) >> 4);
      g::wr32(pt + 4u * u32(c), g::rd32(pt + 4u * u32(c)) + add);
    }
    g::charge(40);
    if (g::rd16(g::rd32(prog::kSoundSet) + 4) != 0) {
      if (!gx::call1(prog::kSoundCodePick, 0x800E80D0u, code)) return;
      const u32 ch = u32(s32(s16(g::r(g::V0))));
      if (!gx::call4(prog::kSoundRequest, 0x800E80E8u, ch, pt, 0, u32(s32(g::rds16(l.root + REC_ID))))) return;
    }
  }
  g::wr16(kSoundTrigger, 0);
  g::charge(2);
  leave();
}
