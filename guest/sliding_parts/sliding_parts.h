// Guest data of the sliding parts: parts of a multi-piece object that slide
// along one axis of their parent through small state machines. Their states
// are bit fields of one game-state word, their travel values global
// halfwords; the routines of the steps, handlers, initialisers and setters.
#pragma once
#include "guest/jointed_part_poses/jointed_part_poses.h"
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace sliding_parts {

using namespace jointed_part_poses;

// ---- the game-state word and the globals ------------------------------------------------------
using prog::kPartCommandWord;
constexpr u32 kSoundTrigger = 0x802CECD4u;  // s16: 1 start sound, 2 stop sound; cleared by each step

// The first and second sliding part (one travel, start and stop sounds).
constexpr u32 kFirstState = 0x802CECCCu;   // s16: working copy of the state during a step
constexpr u32 kFirstTravel = 0x802CECCEu;  // s16
constexpr u32 kSecondState = 0x802CECD0u;
constexpr u32 kSecondTravel = 0x802CECD2u;
constexpr u32 kFirstKeep = 0x1FFFFFFFu;   // bits 29-31: first part's state
constexpr u32 kSecondKeep = 0xE7FFFFFFu;  // bits 27-28: second part's state

// The two-way parts A and B.
constexpr u32 kTravelA = 0x802CECD6u;
constexpr u32 kTravelB = 0x802CECD8u;
constexpr u32 kKeepA = 0xF9FFFFFFu;  // bits 25-26
constexpr u32 kKeepB = 0xFE7FFFFFu;  // bits 23-24

// The two-stage instances 1 and 2: value 1, value 2, wait counter.
constexpr u32 kStage1Values = 0x802CECDAu;  // +0 value 1, +2 value 2, +4 wait counter
constexpr u32 kStage2Values = 0x802CECE0u;
constexpr u32 kKeep1 = 0xFF9FFFFFu;  // bits 21-22
constexpr u32 kKeep2 = 0xFFE7FFFFu;  // bits 19-20

// ---- the data of the sliding step -----------------------------------------------------------
constexpr u32 kSlideScale = 0x802C1BE8u;     // single: matrix factor of the sliding step
constexpr u32 kTwoWayScale = 0x802C1BECu;    // single: matrix factor of the two-way step
constexpr u32 kTwoStageScale = 0x802C1BF0u;  // single: matrix factor of the two-stage step
constexpr u32 kStateTable = 0x80135E90u;     // six code addresses: the step's moving and held states

// ---- routines -----------------------------------------------------------------------------------
constexpr u32 kSlideStep = 0x800E79B8u;     // (part, rate, sound mode, &state), fifth: &travel
constexpr u32 kTwoWayStep = 0x800E85C8u;    // (part, start, end, rate), fifth &state, sixth &travel
constexpr u32 kTwoStageStep = 0x800E8D44u;  // twelve arguments
using prog::kAttachedPartStep;

// The growth term of the moves: |F x / d| with the sign of d while the
// quotient fits in 16 bits (the sign test looks at bit 15 only). The divide
// is the program's, with its checks, at `at`.
inline s32 growth(s32 factor, s32 x, s32 d, u32 at) {
  const s32 q = gx::div_checked(u32(factor) * u32(x), u32(d), at, 40, at + 0x18);
  gx::host_multiplies(1);
  g::charge(3 * 1);
  g::charge(4);
  return ((u32(q) ^ u32(d)) & 0x8000u) ? -q : q;
}

// The words `growth` runs: the divide (its cycles charged with it), the
// four words of its checks and four more.
constexpr int kGrowthWords = 1 + 4 + 4;

// How a move's ways are told: the growth term's words are left out when the
// step's low 16 bits are 0, each direction's compare charges its own `side`
// words and leaves out the other's, and a move that does not arrive leaves
// out the arrival's words.
struct move_words {
  gx::required<int> side;
};

// One move of the halfword at h from its origin o toward the target t with
// the base step s, forward (h + s + growth) or backward (h + growth - s),
// the growth term with `factor` over h - o and the move's own step (none
// when that step's low 16 bits are 0). Arrived when h has reached t: at or
// past it in the direction of s forward (s's sign read from bit 15), in the
// other backward; h := t then. The divide at `at`; `charge` for the move and
// `arrive_charge` more on arrival. True when it has arrived.
inline bool move(u32 h, u32 o, u32 t, u32 s, s32 factor, bool forward, u32 at, int charge, int arrive_charge,
                 const move_words& w) {
  const u32 d = forward ? s : 0u - s;
  const bool grows = (d & 0xFFFFu) != 0;
  const s32 n = grows ? growth(factor, g::rds16(h) - s16(o), s16(d), at) : 0;
  if (!grows) gx::skips(kGrowthWords);  // the growth term
  g::wr16(h, u16(forward ? g::rd16(h) + s + u32(n) : g::rd16(h) + u32(n) - s));
  const s32 v = g::rds16(h);
  const bool up = s16(s) >= 0;
  g::charge(charge);
  g::charge(w.side);
  gx::skips(w.side);  // the other direction's compare
  const bool arrived = forward ? (up ? v >= s16(t) : v <= s16(t)) : (up ? v <= s16(t) : v >= s16(t));
  if (arrived) {
    g::wr16(h, u16(t));
    g::charge(arrive_charge);
  } else {
    gx::skips(arrive_charge);  // the arrival
  }
  return arrived;
}

// The setters of a part's state field: the game-state word keeps the bits
// of `keep` and takes those of `field`; then the routine returns, straight
// through its words from `base` to `last` (the return's delay slot).
inline void set_state(u32 base, u32 last, u32 keep, u32 field) {
  g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & keep) | field);
  gx::exit_stretch(base, last);
  g::ret();
}

// Local offset, position in the parent's frame with the factor at `scale`,
// orientation copied from the parent, and the draw of a model of 128 or more.
// False while an unwind passes.
bool place_and_draw(u32 part, const links& l, u32 scale, u32 draw_site);

}  // namespace sliding_parts
