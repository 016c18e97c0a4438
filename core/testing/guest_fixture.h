// Test fixture for guest routines and the runtime: a fresh register file and
// guest memory, a large budget, an empty shadow stack, stubs for any routine
// address, and helpers to lay out guest memory and read it back.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/guest.h"

struct guest_call_record {
  u32 addr;
  u32 a[4];
  u32 sp;
};

class GuestTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes every entry at `addr` run `body` (with the entry pc) and then
  // return to its caller like a guest routine does. Each call is recorded.
  void stub(u32 addr, std::function<void(u32 pc)> body = nullptr);
  // A stub that returns `v0` in v0.
  void stub_ret(u32 addr, u32 v0);
  const std::vector<guest_call_record>& calls() const { return calls_; }
  std::vector<u32> called_addrs() const;

  // Calls a guest routine from the host as a JAL from a host call site;
  // returns false when the call did not come back by a guest return.
  bool run(u32 addr);

  // Guest memory helpers (main RAM through the fast path, others decoded).
  void poke8(u32 a, u8 v) { g::wr8(a, v); }
  void poke16(u32 a, u16 v) { g::wr16(a, v); }
  void poke32(u32 a, u32 v) { g::wr32(a, v); }
  void pokef(u32 a, float v) { g::wr32(a, f32_bits(v)); }
  void poke_bytes(u32 a, const std::vector<u8>& bytes);
  void poke_str(u32 a, const char* s);
  u8 peek8(u32 a) { return g::rd8(a); }
  u16 peek16(u32 a) { return g::rd16(a); }
  u32 peek32(u32 a) { return g::rd32(a); }
  float peekf(u32 a) { return bits_f32(g::rd32(a)); }
  // Fills [a, a + n) with `canary` so that stray writes show.
  void fill(u32 a, u32 n, u8 canary);

  static constexpr u32 kStackTop = 0x803F0000u;
  static constexpr u32 kHostSite = 0xFFFFFFF0u;  // ra of host calls: 0xFFFFFFF8

 private:
  std::vector<guest_call_record> calls_;
};
