// Fixture of the debug overlay's tests: the text library's and the other
// topics' routines stubbed, helpers for calls with stack arguments.
#pragma once
#include <gtest/gtest.h>

#include "guest/debug_overlay/debug_overlay.h"
#include "guest/testing/routine_test.h"

class OverlayTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    using namespace debug_overlay;
    for (u32 a : {kPutTile, kPrint, kPrintDec, kPrintHex, kPrintFloat, kInfoBlank, kInfoPanel}) stub(a);
  }
  // Runs `addr` with a0-a3 and the stack words +16 and +20.
  bool call(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0, u32 a4 = 0, u32 a5 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    poke32(kStackTop + 16, a4);
    poke32(kStackTop + 20, a5);
    return run(addr);
  }
  // The calls of one routine with their first four arguments.
  std::vector<std::vector<u32>> args_of(u32 addr) const {
    std::vector<std::vector<u32>> v;
    for (const auto& c : calls_of(addr)) v.push_back({c.a[0], c.a[1], c.a[2], c.a[3]});
    return v;
  }
};
