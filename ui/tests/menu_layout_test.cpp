// The settings pages' geometry and caps: where the rows, segments, presets,
// steppers, tabs and bottom buttons sit; the status line's width cap and the
// lengths of the names it shows; the slider's drag bounds against a host
// that keeps what it is given; the choice rows stepped both ways and
// selected at both ends; the restart dialog's two heights; and which hovered
// parts of a row show its help.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/tests/menu_fixture.h"

namespace {

using namespace menu_test;

struct Rect {
  int x, y, w, h;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
}

// A host that records and keeps every value as it is given, unclamped, so
// that the menu's own bounds show.
std::vector<int> raw_sets;
void raw_set(int item, int value) {
  raw_sets.push_back(value);
  if (item >= 0 && item < 14) values[item] = value;
}

class MenuLayout : public MenuTest {
 protected:
  static Rect rect(int id) {
    const menu_hit* h = find(id);
    EXPECT_NE(h, nullptr) << "no widget " << id;
    return h ? Rect{h->x, h->y, h->w, h->h} : Rect{};
  }
  // The whole canvas after a frame.
  std::vector<u32> picture() {
    frame();
    std::vector<u32> px(size_t(QMENU_W) * QMENU_H, 0);
    M.drawn = false;
    int r[4];
    EXPECT_TRUE(qmenu_render(&host, px.data(), now, r));
    return px;
  }
  // Puts the focus on a row in stick mode and sends one key frame.
  void on_row(int item, qmenu_input in) {
    frame();
    M.stick_mode = true;
    M.focus = ID_ROW + item;
    frame(in);
  }
};

// Rows from y = 151, 74 high (108 for Resolution) and 4 apart, across
// (29, 1062). Choice segments: font-5 text width + 36 from 77 pixels on, else
// 112; the control ends at 1019 with the segments 4 apart and 4 inside.
TEST_F(MenuLayout, RowsSegmentsPresetsAndSteppersSitWhereTheirWidthsPlaceThem) {
  // The label widths the expected places are worked from: either side of 77.
  ASSERT_EQ(qc_text_width(5, "LEFT", 0), 54);
  ASSERT_EQ(qc_text_width(5, "RIGHT", 0), 70);
  ASSERT_EQ(qc_text_width(5, "LASER", 0), 72);
  ASSERT_EQ(qc_text_width(5, "TRACER", 0), 88);
  ASSERT_EQ(qc_text_width(5, "OFF", 0), 44);
  ASSERT_EQ(qc_text_width(5, "P1 MALDEN", 0), 131);
  ASSERT_EQ(qc_text_width(5, "P2 ORVEL", 0), 110);

  frame();
  for (int item = 0; item < 5; ++item) EXPECT_EQ(rect(ID_ROW + item), (Rect{29, 151 + 78 * item, 1062, 74})) << item;
  // Gun hand: 112 + 112 + 4 + 8 = 236 wide, from 783; segments 46 below the
  // row's top + 12 + 4.
  EXPECT_EQ(rect(ID_SEG + 0), (Rect{787, 167, 112, 42}));
  EXPECT_EQ(rect(ID_SEG + 1), (Rect{903, 167, 112, 42}));
  // Aim guide: 112 + 124 + 112 + 8 + 8 = 364 wide, from 655.
  EXPECT_EQ(rect(ID_SEG + 8), (Rect{659, 245, 112, 42}));
  EXPECT_EQ(rect(ID_SEG + 9), (Rect{775, 245, 124, 42}));
  EXPECT_EQ(rect(ID_SEG + 10), (Rect{903, 245, 112, 42}));
  EXPECT_EQ(find(ID_SEG + 11), nullptr);
  // Gun angle, the third row: steppers and slider 11 below its top.
  EXPECT_EQ(rect(ID_STEP + 4), (Rect{469, 318, 52, 52}));
  EXPECT_EQ(rect(ID_STEP + 5), (Rect{825, 318, 52, 52}));
  EXPECT_EQ(rect(ID_SLIDER + 2), (Rect{531, 318, 284, 52}));

  qmenu_open(1);
  frame();
  // Player: 167 + 146 + 4 + 8 = 325 wide, from 694.
  EXPECT_EQ(rect(ID_SEG + 40), (Rect{698, 167, 167, 42}));
  EXPECT_EQ(rect(ID_SEG + 41), (Rect{869, 167, 146, 42}));
  EXPECT_EQ(rect(ID_ROW + 13), (Rect{29, 463, 1062, 74}));  // the fifth row, Skip start-up

  qmenu_open(2);
  frame();
  EXPECT_EQ(rect(ID_ROW + 9), (Rect{29, 151, 1062, 108}));
  EXPECT_EQ(rect(ID_ROW + 10), (Rect{29, 263, 1062, 74}));
  for (int p = 0; p < 6; ++p)
    EXPECT_EQ(rect(ID_PRESET + p), (Rect{419 + 204 * (p % 3), 157 + 52 * (p / 3), 196, 44})) << p;
  EXPECT_EQ(find(ID_PRESET + 6), nullptr);
  // The reset button of a row away from its default: 1029, centre - 22.
  values[10] = 1;
  frame();
  EXPECT_EQ(rect(ID_RESET + 10), (Rect{1029, 278, 44, 44}));
}

// Tabs from x = 27, each its font-7 width (spacing 1) + 64 wide and the next
// 72 on; the bottom row's four buttons from 27, 12 apart, RESUME 276.34 wide
// and the others 251.22 (rounded to the nearest pixel).
TEST_F(MenuLayout, TabsAndBottomButtonsFollowEachOther) {
  frame();
  const char* names[5] = {"GUN", "PLAYER", "GRAPHICS", "AUDIO", "ONLINE"};
  int x = 27;
  for (int i = 0; i < 5; ++i) {
    const int tw = qc_text_width(7, names[i], 1);
    EXPECT_EQ(rect(ID_TAB + i), (Rect{x, 78, tw + 64, 55})) << names[i];
    x += tw + 72;
  }
  EXPECT_EQ(rect(ID_RESUME + 0), (Rect{27, 609, 276, 100}));
  EXPECT_EQ(rect(ID_RESUME + 1), (Rect{315, 609, 251, 100}));  // 315.34
  EXPECT_EQ(rect(ID_RESUME + 2), (Rect{579, 609, 251, 100}));  // 578.56
  EXPECT_EQ(rect(ID_RESUME + 3), (Rect{842, 609, 251, 100}));  // 841.78
}

// The slider's drag reads (pointer x - 531) / 284 clamped to 0-1: Gun angle
// (-60..60, step 1) at 533 is -59.15, rounded away from zero to -59; at 531
// -60 and at 520 still -60 (unclamped -64.6); at 813 59.15, 59; at 815 60 and
// at 830 still 60 (unclamped 66.3). The host here keeps what it is given.
TEST_F(MenuLayout, SliderDragStopsAtTheSlidersEndsOnBothSides) {
  host.menu_set = raw_set;
  raw_sets.clear();
  frame();
  const int slider = ID_SLIDER + 2;
  const Rect s = rect(slider);
  ASSERT_EQ(s.x, 531);
  const float y = float(s.y) + float(s.h) / 2, mid = 673;
  struct Case {
    float x;
    int value;
  };
  const Case cases[] = {{520, -60}, {531, -60}, {533, -59}, {813, 59}, {815, 60}, {830, 60}};
  for (const Case& k : cases) {
    // Pressed in the middle, then dragged there in one jump (over 80 pixels:
    // the pointer takes it at once).
    for (int i = 0; i < 3; ++i) point(mid, y);
    point(mid, y, true);
    raw_sets.clear();
    point(k.x, y, false, false, true);
    ASSERT_FALSE(raw_sets.empty()) << k.x;
    EXPECT_EQ(raw_sets.back(), k.value) << k.x;
    point(k.x, y, false, true);
  }
}

// Left and right step through a row's choices wrapping at both ends, and
// select takes the next, wrapping from the last: a three-choice row, a
// two-choice row and the six presets.
TEST_F(MenuLayout, ChoiceRowsStepBothWaysAndSelectAtBothEnds) {
  struct Case {
    int tab, item, from, dx;
    bool select;
    int to;
  };
  const Case cases[] = {
      {0, 1, 0, -1, false, 2}, {0, 1, 0, 1, false, 1},  {0, 1, 2, 1, false, 0}, {0, 1, 2, -1, false, 1},
      {0, 1, 0, 0, true, 1},   {0, 1, 1, 0, true, 2},   {0, 1, 2, 0, true, 0},  {1, 6, 0, -1, false, 1},
      {1, 6, 1, 1, false, 0},  {1, 6, 1, 0, true, 0},   {1, 6, 0, 0, true, 1},  {2, 9, 0, -1, false, 5},
      {2, 9, 5, 1, false, 0},  {2, 9, 5, -1, false, 4}, {2, 9, 0, 1, false, 1}, {2, 9, 4, 0, true, 5},
      {2, 9, 5, 0, true, 0},
  };
  for (const Case& k : cases) {
    qmenu_open(k.tab);
    values[k.item] = k.from;
    on_row(k.item, key(k.dx, 0, k.select));
    EXPECT_EQ(values[k.item], k.to) << "item " << k.item << " from " << k.from << (k.select ? " select" : " step ")
                                    << (k.select ? 0 : k.dx);
  }
}

// The row's help shows while the pointer is on any of its parts: each
// segment, the steppers, the slider, the reset button and each preset.
TEST_F(MenuLayout, EveryPartOfARowShowsItsHelp) {
  values[3] = 5;  // Gun height away from its default: its reset button shows
  frame();
  const std::string aim = "LASER shows where you point.", height = "+ raises the gun relative to the controller.";
  struct Case {
    int id;
    const std::string* help;
  };
  const Case cases[] = {
      {ID_SEG + 8, &aim},     {ID_SEG + 9, &aim},       {ID_SEG + 10, &aim},     {ID_STEP + 6, &height},
      {ID_STEP + 7, &height}, {ID_SLIDER + 3, &height}, {ID_RESET + 3, &height},
  };
  for (const Case& k : cases) {
    const Rect r = rect(k.id);
    for (int i = 0; i < 4; ++i) point(float(r.x) + float(r.w) / 2, float(r.y) + float(r.h) / 2);
    ASSERT_EQ(M.hover, k.id);
    EXPECT_EQ(std::string(M.help).rfind(*k.help, 0), 0u) << k.id << ": " << M.help;
  }
  qmenu_open(2);
  frame();
  for (int p = 0; p < 6; ++p) {
    const Rect r = rect(ID_PRESET + p);
    for (int i = 0; i < 4; ++i) point(float(r.x) + float(r.w) / 2, float(r.y) + float(r.h) / 2);
    ASSERT_EQ(M.hover, ID_PRESET + p);
    EXPECT_EQ(std::string(M.help).rfind("Pixels per eye.", 0), 0u) << p << ": " << M.help;
  }
}

// The help line away from any widget names the controls of the mode: the
// headset's trigger, stick and buttons, or the desktop's mouse and keys; in
// each mode the pointer's text until a key or the stick moves the focus.
TEST_F(MenuLayout, HelpNamesTheControlsOfTheMode) {
  const std::string dot = " \xC2\xB7 ";
  struct Case {
    u8 desktop;
    std::string pointing, keys;
  } cases[] = {
      {0, "Point at anything and pull the trigger.",
       "Stick: move and change" + dot + "A: select" + dot + "B: back" + dot + "grips: tabs"},
      {1, "Point with the mouse and click. Esc resumes the game.",
       "Arrows: move and change" + dot + "Enter: select" + dot + "Backspace: back" + dot + "Tab: tabs" + dot +
           "Esc: resume"},
  };
  for (const Case& c : cases) {
    menu_reset();
    qmenu_open(0);
    host.desktop = c.desktop;
    point(5, 700);  // on the panel, on no widget
    point(5, 700);
    EXPECT_EQ(std::string(M.help), c.pointing) << int(c.desktop);
    qmenu_input down = idle();
    down.key_dy = -1;
    frame(down);
    frame();
    ASSERT_TRUE(M.stick_mode);
    M.focus = ID_STRIP;  // the tab strip has no help of its own
    frame();
    EXPECT_EQ(std::string(M.help), c.keys) << int(c.desktop);
  }
}

// The status line's width w is capped at 380 and placed from v = 1092 - w;
// its divider covers columns v - 38 and v - 37. Linked partner names chosen
// so that the whole line is 379, 380, 381 and far over 380 pixels wide.
TEST_F(MenuLayout, StatusWidthIsCappedAtThreeHundredAndEighty) {
  view.state = ONLINE_VIEW_LINKED;
  const char* prefix = "P1 \xC2\xB7 MALDEN \xC2\xB7 LINKED WITH ";
  for (const int want : {379, 380, 381, 420}) {
    std::string partner;
    for (int w = 0; w <= 23 && partner.empty(); ++w)
      for (int a = 0; w + a <= 23 && partner.empty(); ++a)
        for (int i = 0; w + a + i <= 23 && partner.empty(); ++i) {
          const std::string p = std::string(size_t(w), 'W') + std::string(size_t(a), 'a') + std::string(size_t(i), 'i');
          if (qc_text_width(1, (prefix + p).c_str(), 0) == want) partner = p;
        }
    ASSERT_FALSE(partner.empty()) << want;
    std::memset(view.partner, 0, sizeof view.partner);
    std::memcpy(view.partner, partner.data(), partner.size());
    const std::vector<u32> px = picture();
    const int v = 1092 - (want < 380 ? want : 380);
    auto at = [&](int x) { return px[size_t(40) * QMENU_W + size_t(x)]; };
    EXPECT_NE(at(v - 38), at(v - 39)) << want;
    EXPECT_EQ(at(v - 38), at(v - 37)) << want;
    EXPECT_NE(at(v - 37), at(v - 36)) << want;
    EXPECT_EQ(at(v - 39), at(v - 36)) << want;  // background on both sides
  }
}

// The names in the status line hold at most their field's size less one
// characters: a field full to its end without a terminator shows as the same
// field with its last byte a terminator; one character fewer than that shows
// otherwise; and the byte after the field is never read (another byte there
// gives the same picture). Narrow letters keep the line under 380 pixels.
TEST_F(MenuLayout, StatusNamesAreReadToTheirFieldsEndsAndNoFurther) {
  struct Case {
    int state;
    size_t field, size;
  };
  const Case cases[] = {
      {ONLINE_VIEW_ROOM, offsetof(online_view, room), sizeof view.room},
      {ONLINE_VIEW_LINKED, offsetof(online_view, partner), sizeof view.partner},
      {ONLINE_VIEW_DROPPED, offsetof(online_view, partner), sizeof view.partner},
  };
  for (const Case& k : cases) {
    default_view();
    view.state = k.state;
    char* const base = reinterpret_cast<char*>(&view);
    std::memset(base + k.field, k.size == 5 ? 'W' : 'i', k.size);
    base[k.field + k.size] = 'W';
    const std::vector<u32> full = picture();
    base[k.field + k.size] = 'M';
    EXPECT_TRUE(picture() == full) << "state " << k.state << ": the byte after the field shows";
    base[k.field + k.size - 1] = 0;
    EXPECT_TRUE(picture() == full) << "state " << k.state << ": the field's last byte shows";
    base[k.field + k.size - 2] = 0;
    EXPECT_FALSE(picture() == full) << "state " << k.state << ": the character before the last byte is lost";
  }
}

// A paragraph breaks at the last blank that fits, skips the blanks that
// start the next line, and draws its last allowed line fitted with an
// ellipsis when text remains: in 60 pixels of font 2 "AAAA" (55) and "BBBB"
// fit, "AAAA B" (75) and "BBBB A" do not.
TEST_F(MenuLayout, ParagraphWrapsAtBlanksAndEllipsesItsLastLine) {
  ASSERT_EQ(qc_text_width(2, "AAAA", 0), 55);
  ASSERT_EQ(qc_text_width(2, "AAAA B", 0), 75);
  ASSERT_LE(qc_text_width(2, "BBBB", 0), 60);
  ASSERT_GT(qc_text_width(2, "BBBB A", 0), 60);
  const char* text = "AAAA   BBBB AAAA BBBB";
  std::vector<u32> got(size_t(QMENU_W) * QMENU_H, 0), want(got.size(), 0);
  M.pass = 2;
  qc_init(&M.cv, want.data(), QMENU_W, QMENU_H);
  qc_text(&M.cv, 2, 10, 30, "AAAA", C_WHITE, 0);
  qc_text(&M.cv, 2, 10, 58, "BBBB", C_WHITE, 0);
  qc_text_fit(&M.cv, 2, 10, 86, 60, "AAAA BBBB", C_WHITE, 0);
  qc_init(&M.cv, got.data(), QMENU_W, QMENU_H);
  EXPECT_EQ(para(2, 10, 30, 60, 28, text, C_WHITE, 3), 3);
  EXPECT_TRUE(got == want);
  // Two lines allowed: the second holds the rest, fitted.
  std::fill(got.begin(), got.end(), 0);
  std::fill(want.begin(), want.end(), 0);
  qc_init(&M.cv, want.data(), QMENU_W, QMENU_H);
  qc_text(&M.cv, 2, 10, 30, "AAAA", C_WHITE, 0);
  qc_text_fit(&M.cv, 2, 10, 58, 60, "BBBB AAAA BBBB", C_WHITE, 0);
  qc_init(&M.cv, got.data(), QMENU_W, QMENU_H);
  EXPECT_EQ(para(2, 10, 30, 60, 28, text, C_WHITE, 2), 2);
  EXPECT_TRUE(got == want);
  // Enough lines: four, the last one not shortened.
  M.pass = 1;
  EXPECT_EQ(para(2, 10, 30, 60, 28, text, C_WHITE, 9), 4);
  EXPECT_EQ(para(2, 10, 30, 60, 28, "", C_WHITE, 9), 0);
  EXPECT_EQ(para(2, 10, 30, 60, 28, "AAAA   ", C_WHITE, 9), 1);
}

// A restart dialog is 288 high with a second paragraph and 232 without,
// centred on the 728 rows; its buttons sit 78 above its bottom: CONFIRM at
// 230 + 660 - 32 - 180 = 678, CANCEL 14 + 180 left of it.
TEST_F(MenuLayout, RestartDialogHeightFollowsItsSecondParagraph) {
  struct Case {
    int state;
    const char* room;
    int button;  // bottom-row button that opens it
    int y;
  };
  const Case cases[] = {
      {ONLINE_VIEW_NONE, "", 1, 220 + 288 - 78},        // RESTART GAME: coins paid back in
      {ONLINE_VIEW_LINKED, "", 1, 248 + 232 - 78},      // RESTART & LEAVE with no room: one paragraph
      {ONLINE_VIEW_LINKED, "AB12", 1, 220 + 288 - 78},  // ... with a room to rejoin
      {ONLINE_VIEW_NONE, "", 3, 220 + 288 - 78},        // RESTART APP
  };
  for (const Case& k : cases) {
    default_view();
    view.state = k.state;
    std::strcpy(view.room, k.room);
    qmenu_open(0);
    frame();
    click(ID_RESUME + k.button);
    ASSERT_NE(M.modal, 0) << k.state << " " << k.room;
    frame();
    EXPECT_EQ(rect(ID_CONFIRM), (Rect{678, k.y, 180, 52})) << k.state << " " << k.room;
    EXPECT_EQ(rect(ID_CANCEL), (Rect{484, k.y, 180, 52})) << k.state << " " << k.room;
    M.modal = 0;
  }
}

}  // namespace
