// The link's health record: each field from its own counter of the
// program's link chip or its own guest word, the guest's three error
// counters summed in 32 bits.
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"
#include "guest/program_addresses.h"
#include "online/link_chip.h"
#include "online/link_status.h"

namespace {

u8* ram_at(u32 guest) { return vdl_ram + (guest & (VDL_RAM_SIZE - 1)); }

class LinkStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(vdl_ram, 0, VDL_RAM_SIZE);
    vdl_link_chip()->enabled = false;
    vdl_link_chip()->st = {};
  }
  void TearDown() override { std::memset(vdl_ram, 0, VDL_RAM_SIZE); }

  static link_status status() {
    link_status s;
    std::memset(&s, 0xA5, sizeof s);  // every field must be written
    vdl_link_get_status(&s);
    return s;
  }
};

TEST_F(LinkStatus, EachFieldComesFromItsOwnCounterOrWord) {
  link_chip* c = vdl_link_chip();
  c->enabled = true;
  c->st = {11, 22, 33, 44, 55, 66};  // tx, rx, dropped, bad, unframeable, skipped
  ram_at(prog::kPeerFrameType)[0] = 0x80;
  be16_store(ram_at(prog::kLinkFrameAt), 0x1234);
  be16_store(ram_at(prog::kLinkState), 0xBEEF);
  be16_store(ram_at(prog::kLinkBadMarkerCount), 0x0100);
  be16_store(ram_at(prog::kLinkNoEndCount), 0x0020);
  be16_store(ram_at(prog::kLinkBadSumCount), 0x0003);
  // The halfwords between and around the three counters count for nothing.
  be16_store(ram_at(prog::kLinkBadMarkerCount - 2), 0x7000);
  be16_store(ram_at(prog::kLinkNoEndCount + 2), 0x0700);
  be16_store(ram_at(prog::kLinkBadSumCount + 2), 0x0070);
  const link_status s = status();
  EXPECT_EQ(s.enabled, 1);
  EXPECT_EQ(s.guest_link, 1);  // a byte with only its top bit set is non-zero
  EXPECT_EQ(s.lag, 0x1234);
  EXPECT_EQ(s.state, 0xBEEF);
  EXPECT_EQ(s.tx, 11u);
  EXPECT_EQ(s.rx, 22u);
  EXPECT_EQ(s.dropped, 33u);
  EXPECT_EQ(s.bad, 44u);
  EXPECT_EQ(s.unframeable, 55u);
  EXPECT_EQ(s.game_errors, 0x0123u);
  EXPECT_EQ(s.skipped, 66u);
}

TEST_F(LinkStatus, OffAndZeroReadAsZero) {
  link_chip* c = vdl_link_chip();
  c->enabled = false;
  // A guest link byte of 0 beside non-zero neighbours.
  ram_at(prog::kPeerFrameType - 1)[0] = 0xFF;
  ram_at(prog::kPeerFrameType + 1)[0] = 0xFF;
  const link_status s = status();
  EXPECT_EQ(s.enabled, 0);
  EXPECT_EQ(s.guest_link, 0);
  EXPECT_EQ(s.state, 0);
  EXPECT_EQ(s.game_errors, 0u);
  ram_at(prog::kPeerFrameType)[0] = 0x01;
  EXPECT_EQ(status().guest_link, 1);
}

TEST_F(LinkStatus, TheGameErrorsAreSummedBeyondSixteenBits) {
  // Each counter at its largest value: the sum needs 18 bits.
  be16_store(ram_at(prog::kLinkBadMarkerCount), 0xFFFF);
  be16_store(ram_at(prog::kLinkNoEndCount), 0xFFFF);
  be16_store(ram_at(prog::kLinkBadSumCount), 0xFFFF);
  EXPECT_EQ(status().game_errors, 0x2FFFDu);
  // One counter alone, each in turn, in its high byte only.
  const u32 at[3] = {prog::kLinkBadMarkerCount, prog::kLinkNoEndCount, prog::kLinkBadSumCount};
  for (int k = 0; k < 3; ++k) {
    for (u32 a : at) be16_store(ram_at(a), 0);
    be16_store(ram_at(at[k]), 0x0400);
    EXPECT_EQ(status().game_errors, 0x0400u) << k;
  }
}

}  // namespace
