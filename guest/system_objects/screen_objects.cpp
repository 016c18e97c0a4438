// Objects that draw unrotated models at places they work out themselves: the
// scrolling-text object (runs the text layer's scrolling screen and draws two
// frame models), the bar pair (two copies of a model closing in as its
// count runs out) and the sliding model (a root's model moved from a start x
// to an end x over a number of frames).
#include "guest/system_objects/system_objects.h"

using namespace system_objects;

namespace {

constexpr u32 kFrameModel = 0x0DA7;
constexpr s32 kScreenDepth = -57344;
constexpr s32 kSlideDepth = -773;
constexpr u32 kDrawExtra = 0x4000;  // the word after the packet's prefix
constexpr u32 kFrame = 40;
constexpr u32 kGameStateNoScroll = 22;

// One unrotated model: angles 0, 0, 0 and the extra word at the caller's
// sp + 16 .. sp + 28.
bool draw(u32 site, s32 model, u32 x, u32 y, s32 z) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::wr32(sp + 28, kDrawExtra);
  g::charge(5);
  return call4(kModelDrawPrefixed, site, u32(model), x, y, u32(z));
}

// Signed and unsigned divisions by a value of the record, with the checks
// the compiler puts after them.
s32 div_checked(s32 n, s32 d, u32 at) { return gx::div_checked(u32(n), u32(d), at, 36 + 4, at + 0x1C); }
u32 divu_checked(u32 n, u32 d, u32 at) { return gx::divu_checked(n, d, at, 36 + 2); }

enum class update { go_on, ended, unwound };

// The object update at the start of an unpaused frame: the update routine
// unless skipped or keyless, the per-frame flag bits, the end test (an ended
// object is marked for release).
// Its words: the tests (5), the call (3: its move and its pair, at +0x18),
// the flag bits (8), the release mark (5).
constexpr int kUpdateWords = 5 + 3 + 8 + 5;
update object_update(u32 rec, u32 at) {
  g::pc(at);
  g::charge(5);
  if (g::rd16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
    if (!call1(kObjectUpdate, at + 0x18, rec + REC_BLOCK)) return update::unwound;
  } else {
    gx::skips(3);  // the update's call
  }
  g::pc(at + 0x20);
  const u32 blk = rec + REC_BLOCK;
  g::wr32(blk, g::rd32(blk) & ~OBJF_ONE_FRAME);
  g::wr16(rec + OBJ_SKIP_UPDATE, 0);
  g::charge(8);
  if ((g::rd32(blk) & OBJF_REMOVE) == 0) {
    gx::skips(5);  // the release mark
    return update::go_on;
  }
  g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
  g::charge(5);
  return update::ended;
}

void leave(const gx::frame& fr, u32 at) {
  g::pc(at);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

// Scrolling-text object (a0 = record): starts and steps the text layer's
// scrolling screen with its own speed and draws the frame model above and
// below.
// The split between the steps is an estimate: the frame and the pause's test
// take the words the range holds beyond the others. The steps' places are
// laid out from these estimates, word after word: the update at word 9, the
// end at 30, the start at 37, the step at 47, the draws at 61 and 72, the
// return at 83.
GUEST_ROUTINE(8010EE90, 8010EFEC) {
  gx::frame fr(kFrame, 36);
  const u32 rec = g::r(g::A0);
  // The words of the steps after the update: the end's test, its clear and
  // jump (3 + 2 + 2); the start (4, 2, the flag's store 1, its call 3); the
  // step (4, 8, 2); the two draws (11 each).
  constexpr int kEnd = 3 + 2 + 2, kStart = 2 + 1 + 3, kStep = 8 + 2, kDraws = 2 * 11;
  g::charge(2 + 4 + 3);
  if (g::rds16(kPause) == 0) {
    const update u = object_update(rec, 0x8010EEB4u);
    if (u == update::unwound) return;
    if (u == update::ended) {
      g::pc(0x8010EF08u);
      g::charge(3);
      if (g::rds16(rec + SYSTEM_SET_UP) != 0) {
        if (!g::call(kScrollClear, 0x8010EF14u)) return;  // clears the text layer
      } else {
        gx::skips(2);  // the clear's call pair
      }
      g::charge(2);                                // the jump to the return
      gx::skips(4 + kStart + 4 + kStep + kDraws);  // the frame's steps
      leave(fr, 0x8010EFDCu);
      return;
    }
    gx::skips(kEnd);  // the end
  } else {
    gx::skips(kUpdateWords + kEnd);  // the update and the end
  }

  g::pc(0x8010EF24u);
  g::charge(4);
  if (g::rds16(rec + SYSTEM_SET_UP) == 0) {
    const s32 speed = g::rds16(rec + SCREEN_PARAM);
    g::charge(2);
    if (speed > 0) {
      g::wr16(rec + SYSTEM_SET_UP, 1);
      g::charge(1);
      if (!call1(kScrollStart, 0x8010EF44u, u32(speed))) return;
    } else {
      gx::skips(1 + 3);  // the flag's store and the start's call
    }
  } else {
    gx::skips(kStart);  // the start
  }

  g::pc(0x8010EF4Cu);
  g::charge(4);
  if (g::rds16(kPause) == 0 && g::rds16(rec + SYSTEM_SET_UP) != 0 && g::rds16(rec + SCREEN_PARAM) > 0 &&
      g::rd32(kTopMode) != kGameStateNoScroll) {
    g::charge(8);
    if (!g::call(kScrollStep, 0x8010EF7Cu)) return;
  } else {
    gx::skips(kStep);  // the step
  }

  g::pc(0x8010EF84u);
  if (!draw(0x8010EFA8u, kFrameModel, 0, 22528, kScreenDepth)) return;
  if (!draw(0x8010EFD4u, kFrameModel, 0, u32(-22528), kScreenDepth)) return;
  leave(fr, 0x8010EFDCu);
}

// Bar-pair object (a0 = record): counts its duration down and draws its model
// twice, the copies moving in a little as the count runs out.
// The split between the steps is an estimate: the frame and the pause's test
// take the words the range holds beyond the others; an ended object's jump
// to the return two words, the other early returns branches of their tests.
// The steps' places are laid out from these estimates, word after word: the
// update at word 9, the set-up at 32, its test at 41, the count at 44, the
// model's test at 52, the draws at 55 and 79 (their divisions at 63 and 87),
// the return at 101.
GUEST_ROUTINE(8010EFF0, 8010F194) {
  gx::frame fr(kFrame, 36);
  const u32 rec = g::r(g::A0);
  // The words of the steps after the update: the set-up (4, 2, 3), the
  // count (3; 4, 2, 2), the model's test (3), the two draws (each its
  // position's 8, its division and its draw's 11).
  constexpr int kDrawsWords = 8 + 5 + 11 + 8 + 3 + 11;
  constexpr int kAfterSetUp = 3 + 4 + 2 + 2 + 3 + kDrawsWords;
  g::charge(2 + 4 + 3);
  if (g::rd32(kPauseCopy) == 0) {
    const update u = object_update(rec, 0x8010F014u);
    if (u == update::unwound) return;
    if (u == update::ended) {
      g::charge(2);                        // the jump to the return
      gx::skips(4 + 2 + 3 + kAfterSetUp);  // the frame's steps
      leave(fr, 0x8010F184u);
      return;
    }
    gx::skips(2);  // the ended object's jump
  } else {
    gx::skips(kUpdateWords + 2);  // the update
  }

  g::pc(0x8010F070u);
  g::charge(4);
  if (g::rds16(rec + SYSTEM_SET_UP) == 0) {
    const u16 duration = g::rd16(rec + SCREEN_PARAM);
    g::charge(2);
    if (duration != 0) {
      g::wr16(rec + SYSTEM_SET_UP, 1);
      g::wr16(rec + SYSTEM_COUNT, duration);
      g::charge(3);
    } else {
      gx::skips(3);  // the set-up's stores
    }
  } else {
    gx::skips(2 + 3);  // the set-up
  }
  g::pc(0x8010F094u);
  g::charge(3);
  if (g::rds16(rec + SYSTEM_SET_UP) != 1) {
    gx::skips(kAfterSetUp - 3);  // the count and the draws
    leave(fr, 0x8010F184u);
    return;
  }
  g::pc(0x8010F0A0u);
  g::charge(4);
  if (g::rd32(kPauseCopy) == 0) {
    const s32 c = g::rds16(rec + SYSTEM_COUNT);
    g::charge(2);
    if (c > 0) {
      g::wr16(rec + SYSTEM_COUNT, u16(c - 1));
      g::charge(2);
    } else {
      gx::skips(2);  // the count's step
    }
  } else {
    gx::skips(2 + 2);  // the count
  }
  g::pc(0x8010F0C0u);
  g::charge(3);
  if (g::rds16(rec + OBJ_MODEL) < 0) {
    gx::skips(kDrawsWords);  // the draws
    leave(fr, 0x8010F184u);
    return;
  }

  g::pc(0x8010F0CCu);
  s32 model = g::rds16(rec + OBJ_MODEL);
  s32 c = g::rds16(rec + SYSTEM_COUNT);
  s32 n = g::rds16(rec + SCREEN_PARAM);
  g::charge(8);
  const s32 upper = 18944 + div_checked(s32(1280u * u32(c)), n, 0x8010F0ECu);
  g::pc(0x8010F100u);
  if (!draw(0x8010F124u, model, 0, u32(upper), kScreenDepth)) return;

  g::pc(0x8010F12Cu);
  model = g::rds16(rec + OBJ_MODEL);
  c = g::rds16(rec + SYSTEM_COUNT);
  n = g::rds16(rec + SCREEN_PARAM);
  g::charge(8);
  const u32 lower = u32(-17920) - divu_checked(4608u * u32(c), u32(n), 0x8010F14Cu);
  g::pc(0x8010F158u);
  if (!draw(0x8010F17Cu, model, 0, lower, kScreenDepth)) return;
  leave(fr, 0x8010F184u);
}

// Sliding-model object (a0 = part record): draws its root's model moving in
// x from the root's start to its end over the root's duration.
// The split between the steps is an estimate (only the range is given): the
// frame 2 (sp, ra), the records' indices and their test 3, the flags' merge
// 20 (part_inherit's), the set-up's tests 3 and 3 and its stores 4, the
// pause's test 4, the count's test 2 and its step 2, the position's loads 4,
// the slide 6 and its division 5, the model's and y's loads 3, the draw's
// stores and moves 9 with its pair, the close 3 and the return's pair; the 11
// words they leave of the range shared out over the steps by their words
// (the frame's, the merge's, the division's and the pairs take none), so that
// a released part charges only the steps it runs. The early returns are
// branches to the close.
constexpr gx::step kSliderSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "links", .words = 3},         {.name = "merge", .fixed = 20},       {.name = "setup_test", .words = 3},
    {.name = "model_test", .words = 3},    {.name = "setup_stores", .words = 4}, {.name = "pause_test", .words = 4},
    {.name = "count_test", .words = 2},    {.name = "count_step", .words = 2},   {.name = "position", .words = 4},
    {.name = "slide", .words = 6},         {.name = "division", .fixed = 5},     {.name = "draw_model", .words = 3},
    {.name = "draw_args", .words = 5 + 4},  // the stack arguments' stores and the call's moves
    {.name = "draw_call", .fixed = 2},     {.name = "close", .words = 3},        {.name = "return", .fixed = 2},
};
constexpr gx::layout kSlider = gx::lay_out({.first = 0x8010F198u, .last = 0x8010F2F4u}, kSliderSteps);

GUEST_ROUTINE(8010F198, 8010F2F4) {
  constexpr gx::laid<kSlider> lay;
  gx::frame fr(kFrame, 36);
  const u32 part = g::r(g::A0);
  lay.run("frame");
  lay.run("links");
  const auto close = [&] {
    lay.lead("close");
    leave(fr, lay.site("close"));
  };
  g::pc(lay.at("merge"));
  const part_refs refs = part_inherit(part);
  if (refs.released) {
    lay.skip("setup_test", "draw_call");  // the object's steps
    return close();
  }
  const u32 root = refs.root;
  g::pc(lay.at("setup_test"));
  lay.run("setup_test");
  if (g::rds16(part + SYSTEM_SET_UP) == 0) {
    lay.run("model_test");
    const bool sets_up = g::rds16(root + SLIDER_MODEL) != 0;
    if (sets_up) {
      g::wr16(part + SYSTEM_SET_UP, 1);
      g::wr16(part + SYSTEM_COUNT, g::rd16(root + SLIDER_DURATION));
    }
    lay.run_if(sets_up, "setup_stores");
    lay.skip("pause_test", "draw_call");  // the count, the position and the draw
    return close();
  }
  lay.skip("model_test", "setup_stores");  // the set-up
  g::pc(lay.at("pause_test"));
  lay.run("pause_test");
  if (g::rd32(kPauseCopy) == 0) {
    const s32 c = g::rds16(part + SYSTEM_COUNT);
    lay.run("count_test");
    if (c > 0) g::wr16(part + SYSTEM_COUNT, u16(c - 1));
    lay.run_if(c > 0, "count_step");  // the count's step
  } else {
    lay.skip("count_test", "count_step");  // the count
  }
  g::pc(lay.at("position"));
  const s32 n = g::rds16(root + SLIDER_DURATION);
  const u32 end = g::rd32(root + SLIDER_END_X);
  lay.run("position");
  u32 x = end;
  if (n <= 0) lay.skip("slide", "division");  // the slide's position
  if (n > 0) {
    const u32 span = g::rd32(root + SLIDER_START_X) - end;
    const s32 c = g::rds16(part + SYSTEM_COUNT);
    lay.run("slide");
    x = end + u32(div_checked(s32(span * u32(c)), n, lay.at("division")));
    gx::host_multiplies(1);
    g::charge(3 * 1);
  }
  g::pc(lay.at("draw_model"));
  const s32 model = g::rds16(root + SLIDER_MODEL);
  const u32 y = g::rd32(root + SLIDER_Y);
  lay.run("draw_model");
  lay.lead("draw_args");
  if (!draw(lay.at("draw_call"), model, x, y, kSlideDepth)) return;
  close();
}
