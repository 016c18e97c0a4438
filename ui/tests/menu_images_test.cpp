// Whole-menu pictures: each scene is drawn in full and its pixels hashed;
// a changed picture is written as a PPM file for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/tests/menu_fixture.h"

namespace {

using namespace menu_test;

// Draws chosen menu states into a pixel buffer and compares a 64-bit hash of it with a stored one.
// Each test puts settings, host fields or the online view in place, runs at least one frame so the
// menu takes them in, and hands over to expect_picture. That renders, hashes with fnv64 and, only
// on a mismatch, saves the pixels through write_ppm. Since the hash covers every byte, a single
// changed pixel is meant to fail the test, and an intended change of look needs a new stored
// value.
u64 fnv64(const std::vector<u32>& px) {
  u64 h = 1469598103934665603ull;
  for (u32 p : px)
    for (int k = 0; k < 4; ++k) {
      // Takes the bytes by shifting, lowest first, so the result does not depend on the byte order
      // of the machine.
      h ^= (p >> (8 * k)) & 0xFF;
      h *= 1099511628211ull;
    }
  return h;
}

std::string write_ppm(const std::string& name, const std::vector<u32>& px) {
  const std::string path = ::testing::TempDir() + "menu_" + name + ".ppm";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fprintf(f, "P6\n%d %d\n255\n", QMENU_W, QMENU_H);
    for (u32 p : px) {
      // Over black, as the panel shows on a dark scene.
      const u32 a = p >> 24;
      // Red is the lowest byte and alpha the highest. Each colour is scaled by alpha: 200 at alpha
      // 128 gives 200 * 128 / 255 = 100.
      const unsigned char rgb[3] = {u8((p & 0xFF) * a / 255), u8(((p >> 8) & 0xFF) * a / 255),
                                    u8(((p >> 16) & 0xFF) * a / 255)};
      std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
  }
  return path;
}

class MenuImages : public MenuTest {
 protected:
  void expect_picture(const char* name, u64 want) {
    std::vector<u32> px(size_t(QMENU_W) * QMENU_H, 0);
    // Without this the renderer may find nothing new to draw and return false, or fill only part
    // of the fresh buffer.
    M.drawn = false;  // a whole picture
    int rect[4];
    ASSERT_TRUE(qmenu_render(&host, px.data(), now, rect));
    EXPECT_EQ(rect[2], QMENU_W);
    const u64 got = fnv64(px);
    if (got != want) {
      ADD_FAILURE() << "picture " << name << " changed: hash 0x" << std::hex << got << ", written to "
                    << write_ppm(name, px);
    }
  }
};

TEST_F(MenuImages, GunTabWithThePointerOnAStepper) {
  // Written straight into the array, so neither the clamping nor the call list of host_set is
  // involved.
  values[2] = 12;
  frame();
  // Steppers have two ids per row, minus then plus, so this is the plus of row 2.
  const menu_hit* h = find(ID_STEP + 2 * 2 + 1);
  ASSERT_NE(h, nullptr);
  for (int i = 0; i < 3; ++i) point(float(h->x + 10), float(h->y + 10));
  expect_picture("gun", 0xd20228cab652079bull);
}

TEST_F(MenuImages, PlayerTabWaitingForARestartInStickMode) {
  qmenu_open(1);
  // The host's boot_side stays 0, so the setting differs from the side the program started with.
  values[5] = 1;
  values[6] = 1;
  frame();
  frame(key(0, -1));
  expect_picture("player", 0xc6019437dd61dec3ull);
}

TEST_F(MenuImages, GraphicsTabWithAPresetTheHeadsetRefused) {
  qmenu_open(2);
  values[9] = 3;
  // Equal to the chosen preset, so only the flag below sets this scene apart from a preset in use.
  host.boot_resolution = 3;
  host.preset_not_applied = 1;
  host.options_saved = 0;
  frame();
  expect_picture("graphics", 0xf38cefe197bbec2cull);
}

TEST_F(MenuImages, OnlineLinkedWithVoice) {
  qmenu_open(4);
  view.state = ONLINE_VIEW_LINKED;
  view.side = 2;
  std::strcpy(view.partner, "MARTA");
  std::strcpy(view.room, "KX7P");
  view.ping = 48;
  view.link_up = 1;
  view.voice_on = 1;
  view.partner_heard = 1;
  view.mic_level = 5;
  view.partner_level = 3;
  // The view is filled in before this frame, because the menu gets it only as a copy through the
  // ops table.
  frame();
  expect_picture("online_linked", 0xa0ccbc2cc6b0937full);
}

TEST_F(MenuImages, OnlineMainWithARejoinOffer) {
  qmenu_open(4);
  view.rejoin_offered = 1;
  std::strcpy(view.rejoin_room, "QW3R");
  std::strcpy(view.rejoin_partner, "SAM");
  view.rejoin_side = 1;
  view.own_side = 2;
  frame();
  expect_picture("online_main", 0x785e6f34ed52e889ull);
}

TEST_F(MenuImages, RoomBrowserSecondPage) {
  qmenu_open(4);
  for (int i = 0; i < 7; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "ROOM %d", i);
    // Seven rows are enough to need a second page. The last one, i = 6, is "ROOM 6" with code
    // AB3C, 0 of 2 players, status 2, and the only local game.
    games.push_back(game(name, i % 2 ? "no code" : "AB3C", i % 3, 2, i % 4, i == 6));
  }
  view.server_answered = 1;
  std::strcpy(view.server_name, "Example lobby");
  view.room_count = 6;
  view.players_online = 9;
  frame();
  click(ID_ON + 2);
  click(ID_PAGE_FWD);
  expect_picture("browser", 0xd99df6432f86afull);
}

TEST_F(MenuImages, ServerKeyboardShowingAnError) {
  qmenu_open(4);
  frame();
  click(ID_CHANGE_SERVER);
  // Set after the keyboard is open and before the confirm, whose set_server call returns this
  // text; the dialog then stays open with it.
  server_error = "The port must be 1-65535";
  click(ID_CONFIRM);
  ASSERT_EQ(M.modal, 7);
  expect_picture("server_keyboard", 0x9b19921119b963full);
}

TEST_F(MenuImages, RestartAppDialog) {
  values[5] = 1;
  frame();
  click(ID_RESUME + 3);
  // Makes sure the dialog is up before hashing, so a failed click is not reported as a changed
  // picture.
  ASSERT_EQ(M.modal, 3);
  expect_picture("restart_app", 0x1661defebdb554f7ull);
}

}  // namespace
