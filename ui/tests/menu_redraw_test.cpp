// The redraw decision: nothing is drawn when nothing visible changed, a
// highlight change redraws only bands around it and the help line, live
// values are throttled, and every partial redraw leaves exactly the picture
// a whole redraw gives.
#include <gtest/gtest.h>

#include <vector>

#include "ui/tests/menu_fixture.h"

namespace {

using namespace menu_test;

class MenuRedraw : public MenuTest {
 protected:
  std::vector<u32> canvas = std::vector<u32>(size_t(QMENU_W) * QMENU_H, 0);
  int rect[4] = {0, 0, 0, 0};

  bool render() { return qmenu_render(&host, canvas.data(), now, rect); }
  // The picture a whole redraw of the current state gives.
  std::vector<u32> whole() {
    std::vector<u32> px(canvas.size(), 0);
    const menu_state saved = M;
    M.drawn = false;
    int r[4];
    qmenu_render(&host, px.data(), now, r);
    M = saved;
    return px;
  }
  void rest(int id) {
    const menu_hit* h = find(id);
    ASSERT_NE(h, nullptr);
    for (int i = 0; i < 5; ++i) point(float(h->x) + float(h->w) / 2, float(h->y) + float(h->h) / 2);
  }
};

TEST_F(MenuRedraw, NothingChangedDrawsNothing) {
  frame();
  ASSERT_TRUE(render());
  EXPECT_EQ(rect[0], 0);
  EXPECT_EQ(rect[1], 0);
  EXPECT_EQ(rect[2], QMENU_W);
  EXPECT_EQ(rect[3], QMENU_H);
  EXPECT_FALSE(render());  // the second eye of the same frame
  frame();
  EXPECT_FALSE(render());
  const std::vector<u32> before = canvas;
  values[2] = 7;  // a host value changed: everything
  frame();
  ASSERT_TRUE(render());
  EXPECT_EQ(rect[3], QMENU_H);
  EXPECT_NE(canvas, before);
}

TEST_F(MenuRedraw, HoverChangeRedrawsItsBandAndTheHelpLine) {
  frame();
  render();
  rest(ID_RESUME + 2);
  ASSERT_EQ(M.hover, ID_RESUME + 2);
  ASSERT_TRUE(render());
  // The bottom row's button grown by 8, joined to the help line's band and
  // widened to columns 3-1117.
  EXPECT_EQ(rect[0], 3);
  EXPECT_EQ(rect[0] + rect[2], QMENU_W - 3);
  EXPECT_EQ(rect[1], 567);
  EXPECT_EQ(rect[1] + rect[3], 609 + 100 + 8);
  EXPECT_EQ(canvas, whole());

  // Between two segments of one settings row: the row (the box around
  // them) and the help line; a band, not the whole canvas.
  rest(ID_SEG + 1 * 8 + 0);
  render();
  rest(ID_SEG + 1 * 8 + 2);
  ASSERT_TRUE(render());
  EXPECT_EQ(rect[1], 229 - 8);
  EXPECT_EQ(rect[1] + rect[3], 603);
  EXPECT_EQ(canvas, whole());
}

TEST_F(MenuRedraw, PartialRedrawsMatchAWholeRedraw) {
  qmenu_open(1);
  frame();
  render();
  const int path[] = {ID_ROW + 6, ID_SEG + 6 * 8 + 1, ID_STEP + 7 * 2 + 1, ID_SLIDER + 8,
                      ID_TAB + 3, ID_RESUME,          ID_RESUME + 3};
  for (int id : path) {
    rest(id);
    render();
    ASSERT_EQ(canvas, whole()) << id;
  }
  // Stick navigation: focus rings move row by row.
  frame(key(0, 0, false, true));
  render();
  for (int i = 0; i < 7; ++i) {
    frame(key(0, -1));
    render();
    ASSERT_EQ(canvas, whole()) << M.focus;
  }
  // Holding the trigger on a slider: the pressed knob.
  qmenu_open(3);
  frame();
  render();
  const menu_hit* s = find(ID_SLIDER + 11);
  for (int i = 0; i < 4; ++i) point(float(s->x + 50), float(s->y + 26));
  render();
  point(float(s->x + 50), float(s->y + 26), true);
  render();
  EXPECT_EQ(canvas, whole());
}

TEST_F(MenuRedraw, LiveValuesAreThrottledOnTheOnlineTab) {
  qmenu_open(4);
  view.state = ONLINE_VIEW_LINKED;
  view.voice_on = 1;
  view.partner_heard = 1;
  view.link_up = 1;
  view.ping = 40;
  frame();
  ASSERT_TRUE(render());
  const double drawn_at = now;
  view.ping = 47;  // the same 10 ms step
  frame();
  EXPECT_FALSE(render());
  view.mic_level = 4;
  frame();
  EXPECT_FALSE(render());  // under 0.15 s since the last live redraw
  now = drawn_at + 0.16;
  frame();
  now -= 1.0 / 72;
  ASSERT_TRUE(render());
  EXPECT_LE(rect[1], 135);
  EXPECT_GE(rect[1] + rect[3], 603);
  EXPECT_EQ(canvas, whole());
  // Live values do not count on other tabs.
  qmenu_open(0);
  frame();
  render();
  view.mic_level = 8;
  now += 1.0;
  frame();
  EXPECT_FALSE(render());
}

// The live refresh is due from 0.15 s after the last live redraw on: not
// at 0.1499 s, at 0.15 s exactly. (Times from 0 keep the step exact.)
TEST_F(MenuRedraw, LiveRefreshIsDueFromPointOneFiveSecondsOn) {
  qmenu_open(4);
  view.state = ONLINE_VIEW_LINKED;
  view.voice_on = 1;
  view.link_up = 1;
  frame();
  now = 0.0;
  ASSERT_TRUE(render());  // the whole canvas: the live values' time is 0
  view.mic_level = 4;
  frame();
  now = 0.1499;
  EXPECT_FALSE(render());
  now = 0.15;
  EXPECT_TRUE(render());
  EXPECT_LE(rect[1], 135);
  EXPECT_EQ(canvas, whole());
}

}  // namespace

// The menu's log of a redraw's texts holds what fits of a page's texts with
// its terminator, in its 8,192 bytes: a text that would fill the last byte
// is left out, one a byte shorter is taken; the first text has no
// separator before it.
TEST(MenuLogTexts, TextsAreTakenWhileTheyFitWithTheTerminator) {
  const struct {
    size_t before;  // the texts of the page so far
    size_t text;    // the next text's length
    bool taken;
  } cases[] = {
      {0, sizeof M.shown - 1, true},
      {0, sizeof M.shown, false},
      {8000, 188, true},
      {8000, 189, false},
      {8188, 0, false},
      {8185, 3, true},
      {8185, 4, false},
      {sizeof M.shown - 1, 1, false},
  };
  int compared = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.text));
    M.shown_len = 0;
    M.shown[0] = 0;
    if (c.before) note_text(std::string(c.before, 'a').c_str());
    ASSERT_EQ(M.shown_len, c.before);
    note_text(std::string(c.text, 'b').c_str());
    const size_t after = c.taken ? c.before + (c.before ? 3 : 0) + c.text : c.before;
    EXPECT_EQ(M.shown_len, after);
    EXPECT_EQ(std::strlen(M.shown), after);
    EXPECT_LT(M.shown_len, sizeof M.shown);
    ++compared;
  }
  EXPECT_EQ(compared, 8);
}
