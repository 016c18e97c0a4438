// The cabinet side from the options file, the link-id switch, and the hook
// that gives the right cabinet player 2's route: only on side 2, only while
// the game is linked and the side word is 0 or 1.
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"
#include "core/testing/temp_dir.h"
#include "vr/front_end.h"

namespace {

// Both tests work on globals, the side and a stretch of vdl_ram, so the fixture puts them back to
// known values around each test.
class Cabinet : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Clears the link word at +0, the side word at +4 and the bytes behind them.
    std::memset(vdl_ram + 0x2F3FD0, 0, 16);
    qvdl_cabinet_side = 1;
  }
  void TearDown() override {
    qvdl_cabinet_side = 1;
    TempDirTest::TearDown();
  }
  static std::string configure(const char* path) {
    testing::internal::CaptureStderr();
    qvdl_cabinet_configure(path);
    return testing::internal::GetCapturedStderr();
  }
  static std::string prepare() {
    testing::internal::CaptureStderr();
    qvdl_cabinet_prepare_player();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(Cabinet, SideComesFromTheOptionsFile) {
  // No options file has been written yet: the side falls back to 1.
  EXPECT_EQ(configure("quest-options.cfg"), "[CABINET] boot side P1 (left/red)\n");
  EXPECT_EQ(qvdl_cabinet_side, 1);
  EXPECT_EQ(vdl_link_id(), 0);
  spit("quest-options.cfg", "player_side=2\n");
  EXPECT_EQ(configure("quest-options.cfg"), "[CABINET] boot side P2 (right/blue)\n");
  EXPECT_EQ(qvdl_cabinet_side, 2);
  EXPECT_EQ(vdl_link_id(), 1);
  // Out of range: the side must return to 1, not stay at the 2 set just before.
  spit("quest-options.cfg", "player_side=3\n");
  const std::string log = configure("quest-options.cfg");
  // A search, not an equality, so further log lines may accompany this one.
  EXPECT_NE(log.find("[CABINET] boot side P1 (left/red)\n"), std::string::npos);
  EXPECT_EQ(qvdl_cabinet_side, 1);
}

TEST_F(Cabinet, PlayerTwoRouteOnlyOnTheLinkedRightCabinet) {
  struct Case {
    int side;
    u8 link[4];   // the link-state word, big-endian
    u8 route[4];  // the cabinet-side word
    bool taken;
  };
  // Link words 1 and 2 count as linked, 0 and 3 do not. {0, 1, 0, 1} is 0x00010001 and {1, 0, 0,
  // 0} is 0x01000000: they fail if only the low byte is tested.
  const Case cases[] = {
      {2, {0, 0, 0, 1}, {0, 0, 0, 0}, true},  {2, {0, 0, 0, 2}, {0, 0, 0, 1}, true},
      {2, {0, 0, 0, 0}, {0, 0, 0, 0}, false}, {2, {0, 0, 0, 3}, {0, 0, 0, 0}, false},
      {2, {0, 1, 0, 1}, {0, 0, 0, 0}, false}, {2, {0, 0, 0, 1}, {0, 0, 0, 2}, false},
      {2, {0, 0, 0, 1}, {1, 0, 0, 0}, false}, {1, {0, 0, 0, 1}, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    qvdl_cabinet_side = c.side;
    std::memcpy(vdl_ram + 0x2F3FD0, c.link, 4);
    std::memcpy(vdl_ram + 0x2F3FD4, c.route, 4);
    u8 before[12];
    std::memcpy(before, vdl_ram + 0x2F3FD0, 12);
    const std::string log = prepare();
    if (c.taken) {
      EXPECT_EQ(log, "[CABINET] Orvel route selected before original player initialization\n");
      // A side word of 0 becomes 1, and one already 1 stays so; both log the line.
      EXPECT_EQ(be32_load(vdl_ram + 0x2F3FD4), 1u);
      EXPECT_EQ(std::memcmp(before, vdl_ram + 0x2F3FD0, 4), 0);
    } else {
      // The message shows last bytes only, so {0, 1, 0, 1} prints as 1.
      EXPECT_EQ(log, "") << int(c.link[3]) << " " << int(c.route[3]);
      EXPECT_EQ(std::memcmp(before, vdl_ram + 0x2F3FD0, 12), 0);
    }
  }
}

}  // namespace
