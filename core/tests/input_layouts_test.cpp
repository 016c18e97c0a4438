// The input layouts: each hands the whole switch word to the board.
#include <gtest/gtest.h>

#include "core/inputs.h"

namespace {

TEST(InputLayouts, EachHookStoresTheWholeWord) {
  EXPECT_EQ(vdl_input_game.send_inputs, &vdl_send_inputs);
  EXPECT_EQ(wx_input_game.send_inputs, &wx_send_inputs);
  for (const input_game* layout : {&vdl_input_game, &wx_input_game}) {
    // The top and bottom bits, then none: nothing of the previous word stays.
    for (u16 bits : {u16(0x8001), u16(0x7FFE), u16(0x0000)}) {
      vdl_inputs = u16(~bits);
      layout->send_inputs(bits);
      EXPECT_EQ(vdl_inputs, bits);
    }
  }
}

// Before anything moves it, the gun stands at the centre of the board's gun
// range: x 91 + 733 / 2 = 457, y 38 + 247 / 2 = 161 (halves truncated).
TEST(InputLayouts, GunStartsAtTheCentreOfItsRange) {
  EXPECT_EQ(g_pz31_gun_x, 457);
  EXPECT_EQ(g_pz31_gun_y, 161);
}

}  // namespace
