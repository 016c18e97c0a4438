// Fixture of the script command tests: a script block in record 0 with a
// command written into free RAM, an active list built from chosen records,
// and stubs for the object system's routines.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "guest/script_commands/script_commands.h"
#include "guest/testing/routine_test.h"

class ScriptTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kCmd = 0x80200000u;  // where the tests put the command
  u32 self = script_commands::block_of(0);

  void SetUp() override {
    GuestRoutineTest::SetUp();
    g::wr16(object_pool::kActiveHead, 0xFFFF);
    g::wr32(self + script_commands::in_block(script_commands::OBJ_SCRIPT_PC), kCmd);
    g::wr32(self + script_commands::in_block(script_commands::OBJ_SCRIPT_CONT), 0xC0C0C0C0u);
  }
  // The active list in the given order; each record live unless its flags say
  // otherwise.
  void list(const std::vector<s32>& order, const std::vector<u16>& flags = {}) {
    g::wr16(object_pool::kActiveHead, order.empty() ? 0xFFFF : u16(order[0]));
    for (size_t k = 0; k < order.size(); ++k) {
      const u32 rec = object_pool::record(order[k]);
      g::wr16(rec + object_pool::REC_NEXT, k + 1 < order.size() ? u16(order[k + 1]) : 0xFFFF);
      g::wr16(rec + object_pool::REC_FLAGS, k < flags.size() ? flags[k] : 1);
    }
  }
  void cmd_words(const std::vector<u32>& words) {
    for (size_t k = 0; k < words.size(); ++k) g::wr32(kCmd + 4 * u32(k), words[k]);
  }
  // Runs a command handler on the running block.
  bool go(u32 addr) {
    g::r(g::A0, self);
    return run(addr);
  }
  u32 cmd_ptr() { return g::rd32(self + script_commands::in_block(script_commands::OBJ_SCRIPT_PC)); }
  u32 flags(u32 b) { return g::rd32(b + script_commands::in_block(script_commands::OBJ_STATE_FLAGS)); }
  void set_flags(u32 b, u32 v) { g::wr32(b + script_commands::in_block(script_commands::OBJ_STATE_FLAGS), v); }
};
