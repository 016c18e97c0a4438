// Set-up of test 4 of the device-test page: the last 256 entries of the
// three palette planes are saved in RAM and loaded with the test colours
// from guest data; the test's run routine puts the saved entries back.
#include "guest/system_test_pages/system_test_pages.h"

using namespace system_test_pages;

GUEST_ROUTINE(801129E4, 80112ABC) {
  gx::frame fr(24, 16, gx::charged);
  if (!clear_text(0x801129ECu)) return;
  if (!print_records(0x801129FCu, 2, kTest4Records)) return;
  g::pc(0x80112A04u);
  g::wr16(kK5m1LayerReg, 7);
  // The split between the steps is an estimate: the register's store and the
  // set-up of the six pointers and the count 16 words, the pass 24.
  g::charge(17);
  for (u32 i = 0; i < 256; ++i) {
    g::pc(0x80112A20u);
    g::wr16(kPaletteSave + 2u * i, g::rd16(kPlaneTopR + 2u * i));
    g::wr16(kSavedGreen + 2u * i, g::rd16(kPlaneTopG + 2u * i));
    g::wr16(kSavedBlue + 2u * i, g::rd16(kPlaneTopB + 2u * i));
    g::pc(0x80112A54u);
    g::wr16(kPlaneTopR + 2u * i, g::rd8(kTestColours + 3u * i));
    g::wr16(kPlaneTopG + 2u * i, g::rd8(kTestColours + 3u * i + 1u));
    g::wr16(kPlaneTopB + 2u * i, g::rd8(kTestColours + 3u * i + 2u));
    gx::pass_end(i + 1 < 256, 24, 24);
  }
  g::pc(0x80112AA4u);
  g::wr32(kDeviceStep, STEP_TEST4);
  g::r(g::V0, 0);
  g::charge(3);
  fr.pop();
  g::ret();
}
