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

// The split between the steps is an estimate (only the range is given), in
// their order from the entry: the frame 2, the step's test 2; the first
// frame's stores 5, the model's and the scroll's creations 16 each, the
// rows' pass 24 (a creation, the row's fields 5 and the count 3), the
// model's draw 10; the count's test 3 and
// the count 3, the phase's test 3; phase 0: the highlight's test 3, the side
// without a highlight 24 (the linked table's test 4, the take 3 and the
// merge 2, the counter's test 3, the fade 8 and the phase's change 2, the
// jump past the other side 2), the side with one 16 (the counter's two tests
// 3 each, the phase's change 2, the fade 8), the jump past phase 2, 2;
// phase 2's test 2, its pause test 3, the timer's step 4, the fade out 4,
// the timer's test 3 and the phase's change 2; the end 3 and the return's
// pair. The words of the range no step names are shared out over the
// steps (the rows' pass as estimated), each charged where its step runs.
constexpr int kRowFields = 5, kRowCount = 3, kRowPass = kCreate + kRowFields + kRowCount;
constexpr gx::step kDirectorSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "step_test", .words = 2},      {.name = "first_stores", .words = 5}, {.name = "model", .words = kCreate},
    {.name = "scroll", .words = kCreate},   {.name = "rows", .fixed = kRowPass},  {.name = "draw", .words = 8 + 2},
    {.name = "count_test", .words = 3},     {.name = "count", .words = 3},        {.name = "phase_test", .words = 3},
    {.name = "highlight_test", .words = 3}, {.name = "peer_test", .words = 4},    {.name = "take", .words = 1 + 2},
    {.name = "merge", .words = 2},          {.name = "counter_test", .words = 3}, {.name = "fade", .words = 8},
    {.name = "open", .words = 2},           {.name = "past_other", .fixed = 2},   {.name = "count30_test", .words = 3},
    {.name = "showing", .words = 2},        {.name = "count3_test", .words = 3},  {.name = "fade_16", .words = 8},
    {.name = "past_phase2", .fixed = 2},    {.name = "phase2_test", .words = 2},  {.name = "pause_test", .words = 3},
    {.name = "timer", .words = 4},          {.name = "fade_out", .words = 2 + 2}, {.name = "timer_test", .words = 3},
    {.name = "closing", .words = 2},        {.name = "end", .words = 3},          {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kDirector = gx::lay_out({.first = 0x80025144u, .last = 0x80025430u}, kDirectorSteps);
constexpr gx::laid<kDirector> lay;

bool fade_in(u32 site, u32 frames) {
  if (!gx::call_args(kFadeDown, site, 2, 0x02000000u, frames)) return false;
  return gx::call_args(kDisplayBits, site + 0x10u, 2, 1, 1);
}

}  // namespace

GUEST_ROUTINE(80025144, 80025430) {
  gx::frame fr(40, 32);
  lay.run("frame");
  const u32 rec = g::r(g::A0);
  lay.run("step_test");
  if (g::rds16(rec + RANK_STEP) == 0) {
    g::wr16(rec + RANK_STEP, 1);
    g::wr32(kCounter, 0);
    g::wr32(kTimer, 480);
    lay.run("first_stores");
    s32 index = -1;
    lay.lead("model");
    if (!create(lay.site("model"), kModelObject, &index)) return;
    lay.lead("scroll");
    if (!create(lay.site("scroll"), kScrollObject, &index)) return;
    const u32 row = lay.at("rows");
    for (s32 n = 19; n >= 0; --n) {
      if (!create(row, kRowObject, &index)) return;
      g::pc(row + 4u * kCreate);
      if (index != -1) {
        g::wr16(record(index) + REC_KIND, 2);
        g::wr16(record(index) + RANK_COUNT, u16(n));
        g::charge(kRowFields);
      } else {
        gx::skips(kRowFields);  // the row's fields
      }
      gx::pass_end(n > 0, kRowCount, kRowPass);
    }
    g::pc(lay.at("draw"));
    lay.lead("draw");
    if (!draw_model(lay.site("draw", 8), 0x0D97, 0, 0, u32(-256))) return;
  } else {
    lay.skip("first_stores", "draw");  // the first frame
  }

  g::pc(lay.at("count_test"));
  lay.run("count_test");
  if (g::rds16(kPause) == 0) {
    g::wr32(kCounter, g::rd32(kCounter) + 1u);
    lay.run("count");
  } else {
    lay.skip("count");
  }
  g::pc(lay.at("phase_test"));
  const s32 phase = g::rds32(kPhase);
  lay.run("phase_test");
  if (phase == 0) {
    lay.skip("phase2_test", "closing");  // phase 2's test and steps
    lay.run("highlight_test");
    if (g::rd32(kHighlight) == 0) {
      lay.skip("count30_test", "fade_16");  // the side with a highlight
      lay.run("peer_test");
      if (u32(g::rd8(kPeerBlock)) - 1u < 2u) {
        lay.lead("take");
        if (!gx::call_args(rankings::kTakeOnce, lay.site("take", 1), 1, kPeerPacked)) return;
        lay.lead("merge");
        if (!g::call(rankings::kMerge, lay.site("merge"))) return;
      } else {
        lay.skip("take", "merge");
      }
      g::pc(lay.at("counter_test"));
      lay.run("counter_test");
      if (g::rds32(kCounter) >= 10) {
        lay.lead("fade");
        if (!fade_in(lay.site("fade", 2), 20)) return;
        g::pc(lay.at("open"));
        g::wr32(kPhase, 2);
        lay.run("open");
      } else {
        lay.skip("fade", "open");  // the fade and the phase's change
      }
      lay.run("past_other");
    } else {
      lay.skip("peer_test", "past_other");  // the side without a highlight
      g::pc(lay.at("count30_test"));
      lay.run("count30_test");
      if (g::rds32(kCounter) >= 30) {
        g::wr32(kPhase, 1);
        lay.run("showing");
      } else {
        lay.skip("showing");
      }
      g::pc(lay.at("count3_test"));
      lay.run("count3_test");
      if (g::rds32(kCounter) == 3) {
        lay.lead("fade_16");
        if (!fade_in(lay.site("fade_16", 2), 16)) return;
      } else {
        lay.skip("fade_16");
      }
    }
    lay.run("past_phase2");
  } else {
    lay.skip("highlight_test", "past_phase2");  // phase 0
    lay.run("phase2_test");
    if (phase != 2) lay.skip("pause_test", "closing");  // phase 2's steps
  }
  if (phase == 2) {
    g::pc(lay.at("pause_test"));
    lay.run("pause_test");
    if (g::rds16(kPause) == 0) {
      const s32 t = g::rds32(kTimer) - 1;
      g::wr32(kTimer, u32(t));
      lay.run("timer");
      if (t == 61) {
        lay.lead("fade_out");
        if (!gx::call_args(kFadeUp, lay.site("fade_out", 2), 2, 0x02000000u, 60)) return;
      } else {
        lay.skip("fade_out");
      }
      g::pc(lay.at("timer_test"));
      lay.run("timer_test");
      if (g::rds32(kTimer) <= 0) {
        g::wr32(kPhase, 3);
        lay.run("closing");
      } else {
        lay.skip("closing");
      }
    } else {
      lay.skip("timer", "closing");  // the timer's steps
    }
  }
  g::pc(lay.at("end"));
  lay.run("end");
  fr.pop();
  g::ret();
}
