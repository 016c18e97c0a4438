// What the tests of the set-up mode and its screens share: every routine of
// other topics stubbed with a record of its arguments (a0-a3 and three stack
// words), the set-up record pair laid out with canaries, and readers of it.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "guest/setup_mode/setup_mode.h"
#include "guest/testing/routine_test.h"

// One call: the routine and its arguments (a0-a3, then sp + 16, 20, 24).
struct arg_call {
  u32 addr;
  std::vector<u32> args;
  bool operator==(const arg_call& o) const {
    if (addr != o.addr) return false;
    // An expectation lists as many arguments as it cares about.
    for (size_t i = 0; i < o.args.size() && i < args.size(); ++i)
      if (args[i] != o.args[i]) return false;
    return true;
  }
};
inline std::ostream& operator<<(std::ostream& os, const arg_call& c) {
  os << std::hex << "{" << c.addr << ":";
  for (u32 a : c.args) os << " " << a;
  return os << "}" << std::dec;
}

class SetupTest : public GuestRoutineTest {
 protected:
  std::vector<arg_call> log;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
  }
  // A stub that logs the call; `v0` (when given) is its result.
  void rec(u32 addr, std::function<void()> also = nullptr) {
    stub(addr, [this, addr, also](u32) {
      const u32 sp = g::r(g::SP);
      log.push_back(
          {addr,
           {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(sp + 16), peek32(sp + 20), peek32(sp + 24)}});
      if (also) also();
    });
  }
  void rec_ret(u32 addr, u32 v0) {
    rec(addr, [v0] { g::r(g::V0, v0); });
  }
  void rec_all(std::initializer_list<u32> addrs) {
    for (u32 a : addrs) rec(a);
  }
  // The logged routines in order, and the calls of one routine.
  std::vector<u32> order() const {
    std::vector<u32> v;
    for (const auto& c : log) v.push_back(c.addr);
    return v;
  }
  std::vector<arg_call> of(u32 addr) const {
    std::vector<arg_call> v;
    for (const auto& c : log)
      if (c.addr == addr) v.push_back(c);
    return v;
  }
  int times(u32 addr) const { return int(of(addr).size()); }
  // Index of the first call of `addr` in the log (-1: none).
  int at(u32 addr) const {
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].addr == addr) return int(i);
    return -1;
  }

  // The set-up record pair, filled with canaries around the fields.
  void canary_records() {
    fill(setup_mode::kOwnBlock, 2 * setup_mode::kRecordSize, 0xA5);
    poke32(setup_mode::kOwnBlock + setup_mode::REC_FLAGS, 0);
    poke32(setup_mode::kPeerBlock + setup_mode::REC_FLAGS, 0);
  }
  // Two cabinets linked in step: equal stamps, sides 0 and 1.
  void link_up(u32 side = 0) {
    poke32(setup_mode::kOwnStamp, 0x12345678u);
    poke32(setup_mode::kPeerStamp, 0x12345678u);
    poke32(setup_mode::kSide, side);
    poke32(setup_mode::kPeerSide, 1 - side);
  }
  s8 scene() { return s8(peek8(setup_mode::kOwnBlock + setup_mode::REC_SCENE)); }
  void scene(s32 n) { poke8(setup_mode::kOwnBlock + setup_mode::REC_SCENE, u8(n)); }
  u32 flags() { return peek32(setup_mode::kOwnBlock + setup_mode::REC_FLAGS); }
  void flags(u32 v) { poke32(setup_mode::kOwnBlock + setup_mode::REC_FLAGS, v); }
  void peer_flags(u32 v) { poke32(setup_mode::kPeerBlock + setup_mode::REC_FLAGS, v); }
  s16 countdown() { return s16(peek16(setup_mode::kCountdown)); }
};
