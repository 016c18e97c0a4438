// Pause state, the online layer's menu hooks and test actions, and the
// start-up skip: every open and close forgets held inputs, the volume rule,
// the ONLINE tab hooks, and the skip's begin and end with their log lines.
#include "vr/pause.h"

#include "ui/menu.h"
#include "vr/startup_skip.h"
#include "vr/tests/front_end_fixture.h"

namespace {

using fe_test::calls;
using fe_test::FrontEndTest;

class Pause : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    play();
    fe.options.game_volume = 80;
    qmenu_open(0);
  }
};

TEST_F(Pause, OpeningForgetsAHeldTriggerAndClosingNeedsANewPull) {
  fe.trigger = 1.0f;
  fe.fire_triggers[1][1] = 1;
  fe.fire_output_down = 1;
  fe.shot_pending = 1;
  fe.menu_trigger_armed[0] = 1;
  fe.kb_nav_x = 3;
  fe.kb_select = 1;
  fe.game_deadline = 12345;
  fe.tracer.active = 1;
  fe.menu_placed = 1;
  vdl_inputs = IN_TRIGGER;
  set_paused(1, -1);
  EXPECT_EQ(fe.paused, 1);
  EXPECT_EQ(fe.menu_placed, 0);
  EXPECT_EQ(fe.trigger, 0.0f);
  EXPECT_EQ(fe.fire_triggers[1][1], 0);
  EXPECT_EQ(fe.fire_output_down + fe.shot_pending + fe.menu_trigger_armed[0] + fe.kb_select + fe.tracer.active, 0);
  EXPECT_EQ(fe.kb_nav_x, 0);
  EXPECT_EQ(fe.game_deadline, 0);
  EXPECT_EQ(vdl_inputs, 0);
  EXPECT_EQ(qmenu_tab(), 0);
  fe.trigger = 1.0f;
  set_paused(0, -1);
  EXPECT_EQ(fe.paused, 0);
  EXPECT_EQ(fe.trigger, 0.0f);
}

TEST_F(Pause, AloneTheMenuIsSilentOnlineTheSoundStays) {
  set_paused(1, -1);
  set_paused(0, -1);
  calls().session = true;
  set_paused(1, -1);
  const std::vector<int> expected = {0, 80, 80};
  EXPECT_EQ(calls().volumes, expected);
  // Unfocused or skipping the start-up it is silent either way.
  fe.focused = 0;
  set_paused(0, -1);
  fe.desktop = 1;
  fe.skipping = 1;
  set_paused(0, -1);
  EXPECT_EQ(calls().volumes.back(), 0);
  fe.skipping = 0;
  set_paused(0, -1);
  EXPECT_EQ(calls().volumes.back(), 80);
}

TEST_F(Pause, ReopeningWithATabSwitchesItAndKeepsThePlacement) {
  set_paused(1, 3);
  EXPECT_EQ(qmenu_tab(), 3);
  fe.menu_placed = 1;
  set_paused(1, 1);
  EXPECT_EQ(qmenu_tab(), 1);
  EXPECT_EQ(fe.menu_placed, 1);
  set_paused(1, -1);  // already open: the menu keeps its tab
  EXPECT_EQ(qmenu_tab(), 1);
  set_paused(1, 0);  // tab 0 is a tab like the others
  EXPECT_EQ(qmenu_tab(), 0);
  EXPECT_EQ(fe.menu_placed, 1);
  set_paused(1, 2);
  set_paused(1, -1);
  EXPECT_EQ(qmenu_tab(), 2);
  EXPECT_EQ(fe.menu_placed, 1);
}

TEST_F(Pause, OnlineMenuHooks) {
  EXPECT_FALSE(qhost_online_menu_open());
  set_paused(1, 0);
  qhost_online_menu(false);  // the GUN tab stays open
  EXPECT_EQ(fe.paused, 1);
  qhost_online_menu(true);
  EXPECT_EQ(qmenu_tab(), 4);
  EXPECT_TRUE(qhost_online_menu_open());
  fe.trigger = 1.0f;
  qhost_online_menu(false);
  EXPECT_EQ(fe.paused, 0);
  EXPECT_EQ(fe.trigger, 0.0f);
  EXPECT_FALSE(qhost_online_menu_open());
}

TEST_F(Pause, TestActions) {
  qhost_test("menu", "7");
  EXPECT_EQ(fe.paused, 1);
  EXPECT_EQ(qmenu_tab(), 2);
  qhost_test("menu", "-3");  // a negative tab keeps the menu's choice
  EXPECT_EQ(qmenu_tab(), 2);
  qhost_test("menu", "99999999999999999999");
  EXPECT_GE(qmenu_tab(), 0);
  qhost_test("resume", nullptr);
  EXPECT_EQ(fe.paused, 0);
  qhost_test("menu", nullptr);
  EXPECT_EQ(fe.paused, 1);
  qhost_test("restartgame", nullptr);
  EXPECT_EQ(calls().restart_calls, 1);
  EXPECT_EQ(fe.paused, 0);
  qhost_test("skip", nullptr);
  EXPECT_EQ(fe.skip_test, 1);
  EXPECT_EQ(logged([] { qhost_test("restartapp", nullptr); }), "[OPTIONS] restart app\n");
  EXPECT_EQ(calls().leave_calls, 1);
  EXPECT_EQ(fe.restart_app, 1);
  EXPECT_EQ(fe.quit, 1);
  EXPECT_EQ(logged([] { qhost_test("dance", "1"); }), "[TEST] unknown action dance\n");
}

class Skip : public Pause {};

TEST_F(Skip, AHeldTriggerStartsTheSkipWhenTheWindowOpens) {
  fe.trigger = 1.0f;
  EXPECT_EQ(skip_update(), 0);  // no window yet
  calls().startup_left = 300;
  std::string log;
  log = logged([] { EXPECT_EQ(skip_update(), 1); });
  EXPECT_EQ(log, "[BOOT] skipping the start-up: 300 frames\n");
  EXPECT_EQ(calls().volumes, std::vector<int>{0});
  EXPECT_EQ(calls().performance, std::vector<int>{1});
  EXPECT_EQ(calls().skipping_calls, 1);
  EXPECT_EQ(fe.skip_until, 0u);
  // It runs on without the trigger until the window has passed.
  fe.trigger = 0.0f;
  calls().startup_left = 10;
  EXPECT_EQ(skip_update(), 1);
  calls().counter += 500000;  // 500 ms at 1 MHz
  calls().startup_left = 0;
  log = logged([] { EXPECT_EQ(skip_update(), 0); });
  EXPECT_EQ(log, "[BOOT] start-up skipped: 300 frames in 500 ms (10.0x)\n");
  EXPECT_EQ(calls().volumes.back(), 80);
  EXPECT_EQ(calls().performance.back(), 0);
}

// The pull must be past 0.55: a trigger on 0.55 leaves the skip idle, 0.56
// begins it.
TEST_F(Skip, ThePullMustPassItsThreshold) {
  calls().startup_left = 300;
  fe.trigger = 0.55f;
  EXPECT_EQ(skip_update(), 0);
  EXPECT_EQ(fe.skipping, 0);
  EXPECT_TRUE(calls().volumes.empty());
  fe.trigger = 0.56f;
  EXPECT_EQ(logged([] { EXPECT_EQ(skip_update(), 1); }), "[BOOT] skipping the start-up: 300 frames\n");
  EXPECT_EQ(fe.skip_left, 300);
}

TEST_F(Skip, OpeningTheMenuStopsTheSkipWithTheFramesSoFar) {
  calls().startup_left = 600;
  fe.skip_test = 1;
  EXPECT_EQ(skip_update(), 1);
  EXPECT_EQ(fe.skip_test, 0);
  set_paused(1, -1);
  calls().startup_left = 450;
  calls().counter += 250000;
  const std::string log = logged([] { EXPECT_EQ(skip_update(), 0); });
  EXPECT_EQ(log, "[BOOT] start-up skip stopped: 150 frames in 250 ms (10.0x)\n");
  EXPECT_EQ(calls().volumes.back(), 0);  // paused alone: silent
  // Another pull after closing begins it again while frames are left.
  set_paused(0, -1);
  fe.trigger = 1.0f;
  EXPECT_EQ(skip_update(), 1);
  EXPECT_EQ(fe.skip_left, 450);
}

TEST_F(Skip, FocusBlocksOnlyInTheHeadset) {
  calls().startup_left = 100;
  fe.trigger = 1.0f;
  fe.focused = 0;
  EXPECT_EQ(skip_update(), 0);
  fe.desktop = 1;
  EXPECT_EQ(skip_update(), 1);
  fe.paused = 1;
  logged([] { EXPECT_EQ(skip_update(), 0); });
}

TEST_F(Skip, NoTimeGivesNoSpeed) {
  calls().startup_left = 5;
  fe.skip_test = 1;
  skip_update();
  calls().startup_left = 0;
  EXPECT_EQ(logged([] { skip_update(); }), "[BOOT] start-up skipped: 5 frames in 0 ms (0.0x)\n");
}

}  // namespace
