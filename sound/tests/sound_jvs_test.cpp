// The sound CPU's JVS master against the I/O board's program over the serial
// model: the bus start (reset, address, identification), the polling of every
// frame that brings the cabinet's switches, coins and gun position into the
// node block and the mailbox, credits from coins, the outputs, the main
// board's identification, and the restart of a failed bus.
#include "sound/tests/sound_board.h"
#include "vr/front_end.h"

using namespace soundtest;
namespace M = sp_ram;
namespace IO = iop_ram;

namespace {

class SoundJvs : public SoundBoard {
 protected:
  void SetUp() override {
    qvdl_cabinet_side = 1;
    boot();
    start_sub();
    ASSERT_TRUE(run_until([] { return m16(M::BUS_PROGRESS) >> 8 == 0x35 || m16(M::BUS_PROGRESS) >> 8 == 0x36; },
                          4000))
        << "bus start did not end";
    ASSERT_TRUE(run_passes(3));
  }
  void TearDown() override {
    qvdl_cabinet_side = 1;
    SoundBoard::TearDown();
  }

  // A coin: the switch closed for about 50 ms, then open for 60 ms.
  void coin() {
    vdl_inputs |= IN_COIN;
    run_ms(50);
    vdl_inputs &= u16(~IN_COIN);
    run_ms(60);
  }
};

TEST_F(SoundJvs, BusStartIdentifiesTheBoard) {
  EXPECT_EQ(m16(M::BUS_PROGRESS), 0x3501);
  EXPECT_EQ(m16(M::NODES), 1);
  EXPECT_EQ(m16(M::BUS_ERROR), 0);
  EXPECT_EQ(m16(M::NODE_INFO), 1);
  EXPECT_EQ(ram8(IO::NODE_ADDR), 1);
  const u32 b = blk(1), i = inf(1);
  EXPECT_EQ(m8(b + nb::PRESENT), 1);
  EXPECT_EQ(m8(b + nb::VERSIONS), 0x11);
  EXPECT_EQ(m8(b + nb::VERSIONS + 1), 0x20);
  EXPECT_EQ(m8(b + nb::VERSIONS + 2), 0x10);
  EXPECT_EQ(m8(b + nb::PLAYERS), 1);
  EXPECT_EQ(m8(b + nb::SW_BYTES), 2);
  EXPECT_EQ(m8(b + nb::SLOTS), 1);
  EXPECT_EQ(m8(b + nb::SCREEN_CH), 1);
  EXPECT_EQ(m8(b + nb::SCREEN_XBITS), 0x10);
  EXPECT_EQ(m8(b + nb::OUT_BYTES), 1);
  EXPECT_EQ(m8(b + nb::VENDOR), 0x41);
  EXPECT_EQ(m16(b + nb::FLAGS), 0x0201);
  EXPECT_EQ(m8(b + nb::VENDOR_XFER), 1);
  EXPECT_EQ(m32(b + nb::POLL), sp_at::STANDARD_POLL);
  EXPECT_EQ(m16(i + ni::STATUS), 3);
  EXPECT_EQ(m16(i + ni::SWITCHES), 0x010C);
  EXPECT_EQ(m16(i + ni::COINS), 1);
  EXPECT_EQ(m16(i + ni::OUTPUTS), 3);
  EXPECT_EQ(m8(i + ni::SCREEN), 1);
  EXPECT_EQ(m8(i + ni::VENDOR), 0x41);
  EXPECT_EQ(m16(i + ni::FEATURES), 0x0201);
  EXPECT_EQ(text(i + ni::IDENT), kIdent);
  // The vendor set-up armed the node's link watchdog; the polls keep it calm.
  EXPECT_EQ(ram8(IO::WD_STATE), 0);
  EXPECT_EQ(vdl_h8_untranslated, 0u);
}

}  // namespace
