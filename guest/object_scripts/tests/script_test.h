// Fixture of the script-command tests: a body in the pool with its linked
// object, a script area, and a run of one handler.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "guest/object_scripts/object_scripts.h"
#include "guest/testing/routine_test.h"

class ScriptTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kBody = 0x802F4DC8u + 696u * 4u;
  static constexpr s32 kLinkedIndex = 17;
  static constexpr u32 kLinked = 0x802F4DC8u + 696u * 17u;
  static constexpr u32 kScript = 0x80600100u;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    fill(kBody - 24, 696, 0);
    fill(kLinked - 24, 696, 0);
    fill(kBody - 40, 16, 0xA5);
    fill(kBody + 672, 16, 0xA5);
    g::wr16(kBody + object_update::in_block(object_update::OBJ_BOUND_INDEX), u16(kLinkedIndex));
    for (u32 k = 0; k < 8; ++k) {
      g::wr32(kBody + object_update::in_block(object_update::OBJ_SCRIPT_REGS) + 4 * k, 0x1000u + k);
      g::wr32(kLinked + object_update::in_block(object_update::OBJ_SCRIPT_REGS) + 4 * k, 0x2000u + k);
    }
  }
  // The command's words at kScript, the command pointer there.
  void command(std::vector<u32> words) {
    for (size_t i = 0; i < words.size(); ++i) g::wr32(kScript + 4 * u32(i), words[i]);
    g::wr32(kBody + object_update::in_block(object_update::OBJ_SCRIPT_PC), kScript);
  }
  // Runs the handler at `addr` for the body, as the update does.
  void handle(u32 addr) {
    g::r(g::A0, kBody);
    g::r(g::V1, g::rd32(g::rd32(kBody + object_update::in_block(object_update::OBJ_SCRIPT_PC))) & 0xFF);
    ASSERT_TRUE(run(addr)) << std::hex << addr;
  }
  u32 pc() { return peek32(kBody + object_update::in_block(object_update::OBJ_SCRIPT_PC)); }
  u32 reg(u32 k) { return peek32(kBody + object_update::in_block(object_update::OBJ_SCRIPT_REGS) + 4 * k); }
  u32 linked_reg(u32 k) { return peek32(kLinked + object_update::in_block(object_update::OBJ_SCRIPT_REGS) + 4 * k); }
  u8 cc() { return peek8(kBody + object_update::in_block(object_update::OBJ_SCRIPT_CC)); }
  bool canaries() {
    for (u32 i = 0; i < 16; ++i)
      if (peek8(kBody - 40 + i) != 0xA5 || peek8(kBody + 672 + i) != 0xA5) return false;
    return true;
  }
};
