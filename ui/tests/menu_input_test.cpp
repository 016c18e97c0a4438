// Scripted input against a stand-in menu host: press and release, stepper
// repeat timing, stick thresholds, pointer smoothing and sticky hover, focus
// movement and wrapping, sliders, reset buttons and the restart dialogs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/tests/menu_fixture.h"

namespace {

using namespace menu_test;
using Calls = std::vector<std::string>;

const menu_hit& hit(int id) {
  static menu_hit none{};
  for (int i = M.nhits - 1; i >= 0; --i)
    if (M.hits[i].id == id) return M.hits[i];
  ADD_FAILURE() << "no widget " << id;
  return none;
}
float cx(int id) { return float(hit(id).x) + float(hit(id).w) / 2; }
float cy(int id) { return float(hit(id).y) + float(hit(id).h) / 2; }

using MenuInput = MenuTest;

TEST_F(MenuInput, PressAndReleaseOnTheSameWidgetClicksOnce) {
  frame();
  const int recenter = ID_RESUME + 2;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(point(cx(recenter), cy(recenter)), recenter);
  point(cx(recenter), cy(recenter), true);
  point(cx(recenter), cy(recenter), false, false, true);
  EXPECT_EQ(take_calls(), Calls{});  // nothing at the press
  point(cx(recenter), cy(recenter), false, true);
  EXPECT_EQ(take_calls(), Calls{"action 2"});

  // Pressed on RECENTER, released over RESTART APP: nothing.
  const int app = ID_RESUME + 3;
  point(cx(recenter), cy(recenter), true);
  for (int i = 0; i < 3; ++i) point(cx(app), cy(app), false, false, true);
  point(cx(app), cy(app), false, true);
  EXPECT_EQ(take_calls(), Calls{});
  EXPECT_EQ(M.modal, 0);
  // Released over nothing at all after the pointer left the panel: nothing.
  point(cx(recenter), cy(recenter), true);
  frame();
  point(cx(recenter), cy(recenter), false, true);
  EXPECT_EQ(take_calls(), Calls{});
}

TEST_F(MenuInput, HeldStepperRepeatsAfterPointFourThenEveryNinetyMilliseconds) {
  frame();
  const int plus = ID_STEP + 2 * 2 + 1;  // gun angle +
  const float x = cx(plus), y = cy(plus);
  for (int i = 0; i < 3; ++i) point(x, y);
  const double t0 = now;
  point(x, y, true);
  EXPECT_EQ(values[2], 1);  // at once
  // Frames every 10 ms: the second click at 0.4 s, then every 0.09 s.
  std::vector<double> at;
  for (int i = 1; i <= 80; ++i) {
    now = t0 + i * 0.01 + 1e-6;
    const double t = now - t0;
    const int before = values[2];
    point(x, y, false, false, true);
    if (values[2] != before) at.push_back(t);
  }
  ASSERT_GE(at.size(), 5u);
  EXPECT_NEAR(at[0], 0.40, 0.011);
  for (size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(at[k] - at[k - 1], 0.09, 0.011);
  // Off the stepper (beyond its sticky margin) the repeat stops.
  const int count = values[2];
  for (int i = 0; i < 40; ++i) point(x, y - 60, false, false, true);
  EXPECT_EQ(values[2], count);
  point(x, y - 60, false, true);
  EXPECT_EQ(values[2], count);  // a stepper does not click again on release
}

// The repeats fall on their times, not a frame later: a held stepper
// pressed at 0 clicks again at 0.4 s (not at 0.3999) and then every 0.09 s
// (0.4899 no, 0.4901 yes; 0.5799 no, 0.5802 yes); a held stick fires at 0,
// again at 0.4 s and then every 0.1 s (0.4999 no, 0.5001 yes).
TEST_F(MenuInput, RepeatsFallOnTheirTimes) {
  frame();
  const int plus = ID_STEP + 2 * 2 + 1;  // gun angle +
  const float x = cx(plus), y = cy(plus);
  for (int i = 0; i < 3; ++i) point(x, y);
  const struct {
    double t;
    int clicks;  // clicks so far
  } held[] = {{0.3999, 1}, {0.4, 2}, {0.4899, 2}, {0.4901, 3}, {0.5799, 3}, {0.5802, 4}};
  const int v0 = values[2];
  now = 0.0;
  point(x, y, true);
  EXPECT_EQ(values[2], v0 + 1);
  for (const auto& h : held) {
    now = h.t;
    point(x, y, false, false, true);
    EXPECT_EQ(values[2], v0 + h.clicks) << h.t;
  }
  point(x, y, false, true);

  frame(key(0, 0, false, true));  // B focuses the tab strip
  ASSERT_EQ(M.focus, ID_STRIP);
  const struct {
    double t;
    int steps;
  } stick[] = {{0.0, 1}, {0.3999, 1}, {0.4, 2}, {0.4999, 2}, {0.5001, 3}};
  const int tab0 = qmenu_tab();
  qmenu_input in = idle();
  in.stick_x = 0.7f;
  for (const auto& st : stick) {
    now = 10.0 + st.t;
    frame(in);
    EXPECT_EQ(qmenu_tab(), (tab0 + st.steps) % 5) << st.t;
  }
}

TEST_F(MenuInput, StickFiresAtPointSixFiveAndRepeats) {
  frame();
  frame(key(0, 0, false, true));  // B focuses the tab strip
  EXPECT_EQ(M.focus, ID_STRIP);
  qmenu_input in = idle();
  in.tab_step = 1;  // GUN -> PLAYER, the focus stays on the strip
  frame(in);
  EXPECT_EQ(M.focus, ID_STRIP);
  EXPECT_EQ(qmenu_tab(), 1);

  // 0.5 is below the firing threshold.
  in = idle();
  in.stick_x = 0.5f;
  for (int i = 0; i < 60; ++i) frame(in);
  EXPECT_EQ(qmenu_tab(), 1);

  // 0.7 fires at once, after 0.4 s, then every 0.1 s.
  in.stick_x = 0.7f;
  const double t0 = now;
  std::vector<double> at;
  int tab = qmenu_tab();
  for (int i = 0; i <= 70; ++i) {
    now = t0 + i * 0.01 + 1e-6;
    const double t = now - t0;
    frame(in);
    if (qmenu_tab() != tab) {
      at.push_back(t);
      tab = qmenu_tab();
    }
  }
  ASSERT_GE(at.size(), 4u);
  EXPECT_NEAR(at[0], 0.0, 0.011);
  EXPECT_NEAR(at[1], 0.4, 0.011);
  EXPECT_NEAR(at[2], 0.5, 0.011);
  EXPECT_NEAR(at[3], 0.6, 0.011);
  // A vertical axis larger than the horizontal one takes over.
  in.stick_x = 0.7f;
  in.stick_y = 0.9f;
  const int before = qmenu_tab();
  frame(in);
  EXPECT_EQ(qmenu_tab(), before);
}

// The stick's two thresholds: a step fires at 0.65 and more (0.64 does
// not); under 0.25 the held direction is forgotten, so the next push fires
// at once, while between 0.25 and 0.65 it is kept and a push back within
// 0.4 s does not fire again.
TEST_F(MenuInput, StickFiresFromPointSixFiveAndForgetsBelowPointTwoFive) {
  frame();
  frame(key(0, 0, false, true));  // B focuses the tab strip
  ASSERT_EQ(M.focus, ID_STRIP);
  qmenu_input in = idle();
  in.stick_x = 0.64f;
  for (int i = 0; i < 5; ++i) frame(in);
  EXPECT_EQ(qmenu_tab(), 0) << "0.64 does not fire";
  in.stick_x = 0.65f;
  frame(in);
  EXPECT_EQ(qmenu_tab(), 1) << "0.65 fires";
  in.stick_x = 0.25f;  // still held
  frame(in);
  in.stick_x = 0.7f;
  frame(in);
  EXPECT_EQ(qmenu_tab(), 1) << "0.25 keeps the direction";
  in.stick_x = 0.24f;  // forgotten
  frame(in);
  in.stick_x = 0.7f;
  frame(in);
  EXPECT_EQ(qmenu_tab(), 2) << "0.24 forgets the direction";
  // The same on the vertical axis, on the bottom row: down from the strip.
  in = idle();
  in.stick_y = -0.64f;
  for (int i = 0; i < 5; ++i) frame(in);
  EXPECT_EQ(M.focus, ID_STRIP) << "-0.64 does not fire";
  in.stick_y = -0.65f;
  frame(in);
  EXPECT_NE(M.focus, ID_STRIP) << "-0.65 fires";
}

// Stick mode ends when the raw pointer moves more than 3 pixels in x or in y
// from one frame to the next; 3 pixels keep it.
TEST_F(MenuInput, StickModeEndsWhenThePointerMovesMoreThanThreePixels) {
  frame();
  const float x = cx(ID_RESUME), y = cy(ID_RESUME);
  const struct {
    float dx, dy;
    bool leaves;
  } cases[] = {
      {3.0f, 0.0f, false},  {3.5f, 0.0f, true},  {0.0f, 3.0f, false},  {0.0f, 3.5f, true},
      {-3.0f, 0.0f, false}, {-3.5f, 0.0f, true}, {0.0f, -3.0f, false}, {0.0f, -3.5f, true},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 4; ++i) point(x, y);
    qmenu_input in = idle();  // the pointer still there, and B pressed
    in.ptr_valid = 1;
    in.ptr_x = x;
    in.ptr_y = y;
    in.back = 1;
    frame(in);
    ASSERT_TRUE(M.stick_mode);
    EXPECT_EQ(point(x + c.dx, y + c.dy), c.leaves ? ID_RESUME : 0) << c.dx << "," << c.dy;
    EXPECT_EQ(M.stick_mode, !c.leaves) << c.dx << "," << c.dy;
  }
}

TEST_F(MenuInput, TabStripWrapsAndRowsStepTheirValues) {
  frame();
  frame(key(0, 0, false, false, -1));  // grip left from GUN wraps to ONLINE
  EXPECT_EQ(qmenu_tab(), 4);
  EXPECT_EQ(M.focus, ID_RESUME);  // it was on the bottom row
  frame(key(0, 0, false, true));
  EXPECT_EQ(M.focus, ID_STRIP);
  frame(key(1, 0));  // right on the strip: ONLINE -> GUN
  EXPECT_EQ(qmenu_tab(), 0);
  frame(key(0, 1));  // up from the first row: the focus stays
  EXPECT_EQ(M.focus, ID_STRIP);

  frame(key(0, -1));  // down to "Gun hand"
  EXPECT_EQ(M.focus, ID_ROW + 0);
  frame(key(1, 0));  // right on a choice row changes the value, wrapping
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(M.focus, ID_ROW + 0);
  frame(key(1, 0));
  EXPECT_EQ(values[0], 1);
  frame(key(0, 0, true));  // select takes the next choice
  EXPECT_EQ(values[0], 0);

  // "Aiming aid" has three choices: left from the first takes the last, and
  // left and right step apart from each other.
  frame(key(0, -1));
  EXPECT_EQ(M.focus, ID_ROW + 1);
  ASSERT_EQ(values[1], 0);
  frame(key(-1, 0));
  EXPECT_EQ(values[1], 2);
  frame(key(-1, 0));
  EXPECT_EQ(values[1], 1);
  frame(key(1, 0));
  EXPECT_EQ(values[1], 2);
  frame(key(1, 0));
  EXPECT_EQ(values[1], 0);
  // On a two-choice row left from the first choice wraps to the second.
  frame(key(0, 1));
  EXPECT_EQ(M.focus, ID_ROW + 0);
  ASSERT_EQ(values[0], 0);
  frame(key(-1, 0));
  EXPECT_EQ(values[0], 1);
  frame(key(-1, 0));
  EXPECT_EQ(values[0], 0);

  frame(key(0, -1));
  frame(key(0, -1));  // "Gun angle": left/right step by 1
  EXPECT_EQ(M.focus, ID_ROW + 2);
  frame(key(-1, 0));
  EXPECT_EQ(values[2], -1);

  // Down to the bottom row lands on the button nearest the current column
  // (560: RESTART GAME), then left and right move along the row.
  for (int i = 0; i < 3; ++i) frame(key(0, -1));
  EXPECT_EQ(M.focus, ID_RESUME + 1);
  frame(key(0, -1));  // nothing below
  EXPECT_EQ(M.focus, ID_RESUME + 1);
  frame(key(-1, 0));
  EXPECT_EQ(M.focus, ID_RESUME);
  frame(key(-1, 0));
  EXPECT_EQ(M.focus, ID_RESUME);
  frame(key(0, 0, false, false, 1));  // a tab step from the bottom row keeps the focus there
  EXPECT_EQ(M.focus, ID_RESUME);
  EXPECT_EQ(qmenu_tab(), 1);
}

TEST_F(MenuInput, ResolutionRowWrapsThroughTheSixPresets) {
  qmenu_open(2);
  values[9] = 4;
  frame();
  frame(key(0, 0, false, true));
  frame(key(0, -1));
  ASSERT_EQ(M.focus, ID_ROW + 9);
  frame(key(1, 0));
  EXPECT_EQ(values[9], 5);
  frame(key(1, 0));
  EXPECT_EQ(values[9], 0);
  frame(key(-1, 0));
  EXPECT_EQ(values[9], 5);
}

// Gun height (-200..200, step 5): its minus stepper takes a whole step, and
// a drag to the negative side rounds away from zero: 100 / 284 of 400 above
// -200 is -59.15, -11.83 steps, taken as -12 (-60).
TEST_F(MenuInput, SteppersTakeTheRowsStepAndNegativeDragsRoundAwayFromZero) {
  frame();
  const int minus = ID_STEP + 3 * 2;
  const float mx = cx(minus), my = cy(minus);
  for (int i = 0; i < 3; ++i) point(mx, my);
  point(mx, my, true);
  point(mx, my, false, true);
  EXPECT_EQ(values[3], -5);
  const int slider = ID_SLIDER + 3;
  const menu_hit s = hit(slider);
  const float y = cy(slider);
  for (int i = 0; i < 3; ++i) point(float(s.x + 100), y);
  point(float(s.x + 100), y, true);
  EXPECT_EQ(values[3], -60);
  point(float(s.x + 100), y, false, true);
}

TEST_F(MenuInput, SliderDragSnapsToItsStepAndStopsAtTheEnds) {
  qmenu_open(1);
  frame();
  const int slider = ID_SLIDER + 7;  // World size 25..400, step 5
  const menu_hit s = hit(slider);
  const float y = cy(slider);
  for (int i = 0; i < 3; ++i) point(float(s.x + 100), y);
  point(float(s.x + 100), y, true);
  // 100 / 284 of 375 above 25 is 157.04: snapped to 155.
  EXPECT_EQ(values[7], 155);
  for (int i = 0; i < 3; ++i) point(float(s.x - 40), y, false, false, true);
  EXPECT_EQ(values[7], 25);
  for (int i = 0; i < 20; ++i) point(float(s.x + s.w + 60), y, false, false, true);
  EXPECT_EQ(values[7], 400);
  point(float(s.x + s.w + 60), y, false, true);
  EXPECT_EQ(M.pressed, 0);
  for (const std::string& c : calls) {
    const int v = std::stoi(c.substr(6));
    EXPECT_EQ(v % 5, 0) << c;
  }
}

TEST_F(MenuInput, ResetButtonShowsAwayFromTheDefaultAndRestoresIt) {
  frame();
  EXPECT_EQ(find(ID_RESET + 3), nullptr);  // Gun height at its default
  values[3] = 5;
  frame();
  ASSERT_NE(find(ID_RESET + 3), nullptr);
  click(ID_RESET + 3);
  EXPECT_EQ(values[3], 0);
  EXPECT_EQ(find(ID_RESET + 3), nullptr);
  // Choice rows have one too: Gun hand defaults to RIGHT.
  values[0] = 0;
  frame();
  click(ID_RESET + 0);
  EXPECT_EQ(values[0], 1);
}

TEST_F(MenuInput, PlayerRowIsLockedDuringAnOnlineGame) {
  qmenu_open(1);
  view.state = ONLINE_VIEW_LINKED;
  view.side = 2;
  frame();
  EXPECT_EQ(find(ID_SEG + 5 * 8), nullptr);
  EXPECT_EQ(find(ID_RESET + 5), nullptr);
  frame(key(0, 0, false, true));
  frame(key(0, -1));
  ASSERT_EQ(M.focus, ID_ROW + 5);
  frame(key(1, 0));
  frame(key(0, 0, true));
  EXPECT_EQ(take_calls(), Calls{});
  EXPECT_NE(std::string(M.help).find("the room decides the cabinet"), std::string::npos);
}

TEST_F(MenuInput, PointerSmoothingSnapsAfterAbsenceOrJumps) {
  frame();
  point(100, 200);
  float x, y;
  ASSERT_TRUE(qmenu_pointer(&x, &y));
  EXPECT_EQ(x, 100);
  point(110, 200);  // a small move is smoothed
  qmenu_pointer(&x, &y);
  EXPECT_GT(x, 100);
  EXPECT_LT(x, 110);
  point(300, 200);  // a jump beyond 80 pixels snaps
  qmenu_pointer(&x, &y);
  EXPECT_EQ(x, 300);
  frame();  // gone
  EXPECT_FALSE(qmenu_pointer(&x, &y));
  point(320, 210);  // back: snaps
  qmenu_pointer(&x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 210);
  now += 1.0;  // a long pause: snaps too
  point(330, 210);
  qmenu_pointer(&x, &y);
  EXPECT_EQ(x, 330);
}

// The smoothed pointer moves toward the raw one by 1 - e^(-dt / 0.035) in x
// and in y; a jump of more than 80 pixels in either, or a time step of 0 or
// more than 0.25 s, takes the raw position; both sides of each bound.
TEST_F(MenuInput, PointerSmoothingFactorAndItsBoundsInBothAxes) {
  float x, y;
  const auto at = [&](double t, float px, float py) {
    now = t;
    point(px, py);
    EXPECT_TRUE(qmenu_pointer(&x, &y));
  };
  frame();
  at(16.0, 300, 200);  // back: snaps
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  const double f72 = 1 - std::exp(-(1.0 / 72) / 0.035);  // 0.32753 for a 72 Hz frame
  at(16.0 + 1.0 / 72, 340, 260);
  EXPECT_NEAR(x, 300 + 40 * f72, 1e-3);
  EXPECT_NEAR(y, 200 + 60 * f72, 1e-3);

  at(18.0, 300, 200);  // a pause of more than 0.25 s: snaps
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  at(18.25, 300, 280);  // a step of 0.25 s and a jump of 80 pixels in y: both still smooth
  const double f25 = 1 - std::exp(-0.25 / 0.035);
  EXPECT_EQ(x, 300);
  EXPECT_NEAR(y, 200 + 80 * f25, 1e-3);
  EXPECT_LT(y, 280);

  at(20.0, 300, 200);
  at(20.0 + 1.0 / 64, 300, 280.5);  // 80.5 pixels in y: snaps
  EXPECT_EQ(y, 280.5);
  at(20.0 + 2.0 / 64, 219.5, 280.5);  // 80.5 pixels in x: snaps
  EXPECT_EQ(x, 219.5);
  at(20.0 + 2.0 / 64, 229.5, 290.5);  // no time passed: snaps
  EXPECT_EQ(x, 229.5);
  EXPECT_EQ(y, 290.5);
  at(20.0 + 2.0 / 64 + 0.2578125, 239.5, 300.5);  // a step just over 0.25 s: snaps
  EXPECT_EQ(x, 239.5);
  EXPECT_EQ(y, 300.5);
}

TEST_F(MenuInput, HoverStaysNearAWidgetEdgeAndTheMenuDoesNotRedraw) {
  frame();
  std::vector<u32> px(size_t(QMENU_W) * QMENU_H);
  int rect[4];
  const menu_hit resume = hit(ID_RESUME);
  const float edge = float(resume.x + resume.w);  // the gap to RESTART GAME starts here
  for (int i = 0; i < 10; ++i) point(edge - 2, cy(ID_RESUME));
  EXPECT_EQ(M.hover, ID_RESUME);
  qmenu_render(&host, px.data(), now, rect);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(point(edge - 2 + float(i % 3) * 2.5f, cy(ID_RESUME)), ID_RESUME);
    EXPECT_FALSE(qmenu_render(&host, px.data(), now, rect));
  }
  // Well inside the neighbour, it moves over.
  for (int i = 0; i < 10; ++i) point(cx(ID_RESUME + 1), cy(ID_RESUME + 1));
  EXPECT_EQ(M.hover, ID_RESUME + 1);
}

// The hover is kept while the pointer stays inside its widget grown by 6
// pixels on every side: 5.5 pixels out it stays, 6.5 pixels out it goes.
TEST_F(MenuInput, HoverIsKeptSixPixelsOutOnEverySide) {
  frame();
  const menu_hit r = hit(ID_RESUME);
  const float x0 = float(r.x), x1 = float(r.x + r.w), y0 = float(r.y), y1 = float(r.y + r.h);
  const float mx = cx(ID_RESUME), my = cy(ID_RESUME);
  const struct {
    const char* what;
    float x, y;
    bool kept;
  } cases[] = {
      {"left, 5.5 out", x0 - 5.5f, my, true},   {"left, 6.5 out", x0 - 6.5f, my, false},
      {"right, 5.5 out", x1 + 5.5f, my, true},  {"right, 6.5 out", x1 + 6.5f, my, false},
      {"top, 5.5 out", mx, y0 - 5.5f, true},    {"top, 6.5 out", mx, y0 - 6.5f, false},
      {"bottom, 5.5 out", mx, y1 + 5.5f, true}, {"bottom, 6.5 out", mx, y1 + 6.5f, false},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < 10; ++i) point(mx, my);
    ASSERT_EQ(M.hover, ID_RESUME);
    // The smoothed pointer settles on the new place well within 60 frames.
    for (int i = 0; i < 60; ++i) point(c.x, c.y);
    EXPECT_NEAR(M.ptr_x, c.x, 0.01f) << c.what;
    if (c.kept) {
      EXPECT_EQ(M.hover, ID_RESUME) << c.what;
    } else {
      EXPECT_NE(M.hover, ID_RESUME) << c.what;
    }
  }
}

TEST_F(MenuInput, RestartDialogBlocksThePageUntilClosed) {
  frame();
  click(ID_RESUME + 1);
  ASSERT_EQ(M.modal, 1);
  EXPECT_EQ(M.focus, ID_CONFIRM);
  // Only the dialog's widgets can be hit or focused.
  EXPECT_EQ(find(ID_RESUME), nullptr);
  EXPECT_TRUE(focusable(ID_CANCEL));
  EXPECT_FALSE(focusable(ID_RESUME));
  frame(key(0, 0, false, false, 1));  // the tab step is ignored
  EXPECT_EQ(qmenu_tab(), 0);
  frame(key(-1, 0));
  EXPECT_EQ(M.focus, ID_CANCEL);
  frame(key(1, 0));
  EXPECT_EQ(M.focus, ID_CONFIRM);
  frame(key(0, 0, false, true));  // B closes it
  EXPECT_EQ(M.modal, 0);
  EXPECT_EQ(M.focus, ID_RESUME);
  EXPECT_EQ(take_calls(), Calls{});

  click(ID_RESUME + 1);
  click(ID_CANCEL);
  EXPECT_EQ(M.modal, 0);
  EXPECT_EQ(take_calls(), Calls{});
  click(ID_RESUME + 1);
  click(ID_CONFIRM);
  EXPECT_EQ(M.modal, 0);
  EXPECT_EQ(take_calls(), Calls{"action 1"});

  click(ID_RESUME + 3);
  ASSERT_EQ(M.modal, 3);
  frame(key(0, 0, true));  // select on the focused confirm
  EXPECT_EQ(take_calls(), Calls{"action 3"});

  view.state = ONLINE_VIEW_LINKED;
  frame();
  click(ID_RESUME + 1);  // RESTART & LEAVE
  EXPECT_EQ(M.modal, 2);
  for (int i = 0; i < 3; ++i) point(160, 660);  // RESUME, under the veil: nothing
  point(160, 660, true);
  point(160, 660, false, true);
  EXPECT_EQ(M.modal, 2);
  EXPECT_EQ(take_calls(), Calls{});
}

TEST_F(MenuInput, ResumeAndOpeningResetTheFocus) {
  frame();
  click(ID_RESUME);
  EXPECT_EQ(take_calls(), Calls{"action 0"});
  qmenu_open(4);
  EXPECT_EQ(M.focus, ID_STRIP);
  EXPECT_EQ(qmenu_tab(), 4);
  qmenu_open(9);  // out of range: the tab stays
  EXPECT_EQ(qmenu_tab(), 4);
  qmenu_open(2);
  EXPECT_EQ(M.focus, ID_RESUME);
}

TEST_F(MenuInput, ListsDropEntriesBeyondTheirLimits) {
  M.pass = 1;
  M.nhits = M.nfoci = 0;
  for (int i = 0; i < 201; ++i) add_hit(9000 + i, float(i), 0, 1, 1);
  for (int i = 0; i < 121; ++i) add_focus(9000 + i, i, 0, 0);
  EXPECT_EQ(M.nhits, MAX_HITS);
  EXPECT_EQ(M.nfoci, MAX_FOCI);
  EXPECT_EQ(M.hits[MAX_HITS - 1].id, 9000 + 199);
  EXPECT_EQ(M.foci[MAX_FOCI - 1].id, 9000 + 119);
}

}  // namespace
