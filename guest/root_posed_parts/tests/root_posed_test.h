// Fixture of the root-posed parts' tests: the hinged parts' scene (a root
// at (1000, 2000, 3000) with the identity orientation, a part on it, a
// second part at (10, 20, 30) turned a quarter about z), the sine table's
// quarter turns, and the matrix, draw and random routines stubbed.
#pragma once
#include "guest/hinged_parts/tests/hinged_parts_test.h"
#include "guest/root_posed_parts/root_posed_parts.h"

namespace root_posed_test {

using namespace hinged_test;
using namespace root_posed_parts;

class RootPosedTest : public HingedTest {
 protected:
  void SetUp() override {
    HingedTest::SetUp();
    // These cases were worked out on the hand-worked frames described above.
    identity_frames();
    // sin 0 = 0, sin 0x4000 = 1, sin 0x8000 = 0, sin 0xC000 = -1.
    poke16(sine_table::entry(0x4000), 16384);
    poke16(sine_table::entry(0xC000), u16(-16384));
    for (u32 r :
         {kRotYXZ, kAngleMatrix, kMatrixProduct, kModelPacket, kModelPacketAlt, kModelPacketThird, kBlendPacket})
      stub(r);
    // The builder's fifth argument, seen from inside the call.
    stub(kModelPacketThird, [this](u32) { fifth = peek32(g::r(g::SP) + 16); });
    stub(kBlendPacket, [this](u32) { fifth = peek32(g::r(g::SP) + 16); });
  }
  u32 fifth = 0;
  // The one draw call made, or 0 when none was.
  u32 drawn_with() {
    u32 b = 0;
    for (const auto& c : calls())
      if (c.addr == kModelPacket || c.addr == kModelPacketAlt || c.addr == kModelPacketThird ||
          c.addr == kBlendPacket) {
        EXPECT_EQ(b, 0u);
        b = c.addr;
      }
    return b;
  }
};

}  // namespace root_posed_test
