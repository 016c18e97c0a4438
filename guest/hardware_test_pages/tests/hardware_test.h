// What the hardware test pages' tests share: the budget a run spends, calls
// counted by address, and a direct-buffer writer stub that keeps every
// 28-halfword quad entry handed to it.
#pragma once
#include <array>
#include <vector>

#include "guest/hardware_test_pages/hardware_test_pages.h"
#include "guest/testing/routine_test.h"

using quad_entry = std::array<u16, hardware_test_pages::kQuadHalfwords>;

class HardwareTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    quads.clear();
  }

  // The direct-buffer writer: keeps the entry at a0 and returns `result`.
  std::vector<quad_entry> quads;
  void sink_quads(u32 result = 0) {
    stub(hardware_test_pages::kSendDirect, [this, result](u32) {
      quad_entry q{};
      for (u32 k = 0; k < q.size(); ++k) q[k] = g::rd16(g::r(g::A0) + 2 * k);
      quads.push_back(q);
      g::r(g::V0, result);
    });
  }

  void poke_words(u32 a, std::initializer_list<u32> words) {
    for (u32 w : words) {
      poke32(a, w);
      a += 4;
    }
  }
  void poke_halves(u32 a, std::initializer_list<u16> halves) {
    for (u16 h : halves) {
      poke16(a, h);
      a += 2;
    }
  }
};
