// The ranking display's director object: creates the model, scroll and row
// objects on its first frame, counts the display's frames and steps its
// phase through the opening fade, the 480-frame showing and the fade out;
// in an opening without a highlight it takes and merges the linked
// cabinet's ranking.
#include "guest/ranking_display/ranking_display.h"

using namespace ranking_display;

namespace {

// The words of an object's creation: the call's pair, the answer's test 2,
// the record's set-up 12 (passed over when the pool is full).
constexpr int kCreate = 2 + 2 + 12;
bool create(u32 site, u32 handler, s32* index) {
  if (!g::call(kPoolAlloc, site)) return false;
  *index = object_pool::pool_index(g::rs(g::V0));  // a full pool (or an answer outside it): -1
  g::charge(2);
  if (*index != -1) {
    init_object(*index, handler);
  } else {
    gx::skips(12);  // the record's set-up
  }
  return true;
}

bool fade_in(u32 site, u32 frames) {
  if (!gx::call_args(kFadeDown, site, 2, 0x02000000u, frames)) return false;
  return gx::call_args(kDisplayBits, site + 0x10u, 2, 1, 1);
}

}  // namespace

// The split between the steps is an estimate: the frame and the step's test
// 4 words; the first frame 71 (its stores 5, two creations, the rows' pass
// 24, the model's draw 10); the count 6, the phase's test 3; phase 0 43 (its
// test 3, the side without a highlight 24, the other 16) and the jump past
// phase 2, 2; phase 2's test 2 and its steps 16; the end 5; with 36 words
// that no step of the description places, charged with the frame. The
// steps' places and calls stand where those words lay them in the order
// written here.
GUEST_ROUTINE(80025144, 80025430) {
  constexpr int kRowPass = kCreate + 5 + 3;
  gx::frame fr(40, 32);
  const u32 rec = g::r(g::A0);
  g::charge(4 + 36);
  if (g::rds16(rec + RANK_STEP) != 0) gx::skips(5 + 2 * kCreate + kRowPass + 10);  // the first frame
  if (g::rds16(rec + RANK_STEP) == 0) {
    g::wr16(rec + RANK_STEP, 1);
    g::wr32(kCounter, 0);
    g::wr32(kTimer, 480);
    g::charge(5);
    s32 index = -1;
    if (!create(0x800251F8u, kModelObject, &index)) return;
    if (!create(0x80025238u, kScrollObject, &index)) return;
    for (s32 n = 19; n >= 0; --n) {
      if (!create(0x80025278u, kRowObject, &index)) return;
      g::pc(0x800252B8u);
      if (index != -1) {
        g::wr16(record(index) + REC_KIND, 2);
        g::wr16(record(index) + RANK_COUNT, u16(n));
        g::charge(5);
      } else {
        gx::skips(5);  // the row's fields
      }
      gx::pass_end(n > 0, 3, kRowPass);
    }
    g::pc(0x800252D8u);
    if (!draw_model(0x800252F8u, 0x0D97, 0, 0, u32(-256))) return;
  }

  g::pc(0x80025300u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::wr32(kCounter, g::rd32(kCounter) + 1u);
    g::charge(3);
  } else {
    gx::skips(3);  // the count's step
  }
  g::pc(0x80025318u);
  const s32 phase = g::rds32(kPhase);
  g::charge(3);
  if (phase == 0) {
    gx::skips(2 + 16);  // phase 2's test and steps
    g::charge(3);
    if (g::rd32(kHighlight) == 0) {
      gx::skips(16);  // the side with a highlight
      g::charge(4);
      if (u32(g::rd8(kPeerBlock)) - 1u < 2u) {
        if (!gx::call_args(rankings::kTakeOnce, 0x80025344u, 1, kPeerPacked)) return;
        if (!g::call(rankings::kMerge, 0x8002534Cu)) return;
      } else {
        gx::skips(5);  // the take and the merge
      }
      g::pc(0x80025354u);
      g::charge(3);
      if (g::rds32(kCounter) >= 10) {
        if (!fade_in(0x80025368u, 20)) return;
        g::pc(0x80025380u);
        g::wr32(kPhase, 2);
        g::charge(2);
      } else {
        gx::skips(10);  // the fade and the phase's change
      }
      g::charge(2);  // the jump past the other side
    } else {
      gx::skips(24);  // the side without a highlight
      g::pc(0x80025390u);
      g::charge(3);
      if (g::rds32(kCounter) >= 30) {
        g::wr32(kPhase, 1);
        g::charge(2);
      } else {
        gx::skips(2);  // the phase's change
      }
      g::pc(0x800253A4u);
      g::charge(3);
      if (g::rds32(kCounter) == 3) {
        if (!fade_in(0x800253B8u, 16)) return;
      } else {
        gx::skips(8);  // the fade
      }
    }
    g::charge(2);  // the jump past phase 2
  } else {
    gx::skips(43 + 2);  // phase 0
    g::charge(2);
    if (phase != 2) gx::skips(16);  // phase 2's steps
  }
  if (phase == 2) {
    g::pc(0x800253E0u);
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      const s32 t = g::rds32(kTimer) - 1;
      g::wr32(kTimer, u32(t));
      g::charge(4);
      if (t == 61) {
        if (!gx::call_args(kFadeUp, 0x80025404u, 2, 0x02000000u, 60)) return;
      } else {
        gx::skips(4);  // the fade
      }
      g::pc(0x8002540Cu);
      g::charge(3);
      if (g::rds32(kTimer) <= 0) {
        g::wr32(kPhase, 3);
        g::charge(2);
      } else {
        gx::skips(2);  // the phase's change
      }
    } else {
      gx::skips(4 + 4 + 3 + 2);  // the timer's steps
    }
  }
  g::pc(0x80025420u);
  g::charge(3);
  fr.pop();
  g::ret();
}
