// The menu's log (VDL_MENU_LOG) for tests that drive the menu by its keys:
// each way the menu closes says "[MENU] closed" once, and nothing else
// that opens, switches or leaves it closed says it. The whole runs find the
// menu closed by this line.
#include "ui/menu.h"
#include "vr/pause.h"
#include "vr/tests/front_end_fixture.h"

namespace {

using fe_test::FrontEndTest;

// The menu reads the setting once, at its first use: set before any test.
const bool kMenuLogOn = setenv("VDL_MENU_LOG", "1", 1) == 0;

constexpr const char* kClosed = "[MENU] closed\n";

class MenuCloseLog : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    play();
    ASSERT_TRUE(kMenuLogOn);
    ASSERT_TRUE(qmenu_log_on());
  }
  // The lines "[MENU] closed" that f logged.
  template <class F>
  static int closings(F f) {
    const std::string log = logged(f);
    int n = 0;
    for (size_t at = log.find(kClosed); at != std::string::npos; at = log.find(kClosed, at + 1)) ++n;
    return n;
  }
};

TEST_F(MenuCloseLog, EachWayTheMenuClosesSaysSoOnce) {
  struct Case {
    const char* way;
    int tab;  // the tab it was open on
    void (*close)();
  } cases[] = {
      {"set_paused(0)", 0, [] { set_paused(0, -1); }},
      {"resume", 2, [] { fe_resume(); }},
      {"the online layer's close of its tab", 4, [] { qhost_online_menu(false); }},
      {"the test script's resume", 1, [] { qhost_test("resume", nullptr); }},
      {"the test script's restart of the game", 3, [] { qhost_test("restartgame", nullptr); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.way);
    EXPECT_EQ(closings([&] { set_paused(1, k.tab); }), 0) << "opening";
    ASSERT_EQ(fe.paused, 1);
    EXPECT_EQ(closings(k.close), 1);
    EXPECT_EQ(fe.paused, 0);
  }
}

// Closing a menu that is not open, switching the tab of an open one and
// the online layer's close while another tab shows (the menu stays) say
// nothing.
TEST_F(MenuCloseLog, NothingButAClosingSaysIt) {
  EXPECT_EQ(closings([] { set_paused(0, -1); }), 0);
  EXPECT_EQ(closings([] { fe_resume(); }), 0);
  EXPECT_EQ(closings([] { qhost_test("resume", nullptr); }), 0);
  EXPECT_EQ(closings([] {
              set_paused(1, 0);
              set_paused(1, 3);
              set_paused(1, -1);
              qhost_online_menu(false);
            }),
            0);
  EXPECT_EQ(fe.paused, 1);
  EXPECT_EQ(closings([] { qhost_online_menu(true); }), 0) << "the ONLINE tab of the open menu";
  EXPECT_EQ(closings([] {
              fe_resume();
              fe_resume();
            }),
            1);
}

}  // namespace
