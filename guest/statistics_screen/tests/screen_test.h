// Fixture of the statistics screen's tests: the block routines and the
// model draw stubbed and recorded with their stack arguments.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "guest/statistics_screen/statistics_screen.h"
#include "guest/testing/routine_test.h"

namespace statistics_screen {

// Records what the guest routines draw, so that tests can compare it with expected lists. The
// fixture's stubs turn every block call into a blk and every model draw into a model, appended in
// call order. Both types compare field by field, and blk also prints itself for failed
// expectations.
struct blk {
  u32 routine, col, row, entry, w, h;
  bool operator==(const blk& o) const {
    return routine == o.routine && col == o.col && row == o.row && entry == o.entry && w == o.w && h == o.h;
  }
};
inline std::ostream& operator<<(std::ostream& os, const blk& b) {
  return os << std::hex << "{" << b.routine << std::dec << ", " << b.col << ", " << b.row << ", " << b.entry << ", "
            << b.w << ", " << b.h << "}";
}
struct model {
  u32 number, x, y, z, a1, a2, a3, param;
  bool operator==(const model& o) const {
    return number == o.number && x == o.x && y == o.y && z == o.z && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 &&
           param == o.param;
  }
};

class ScreenTest : public GuestRoutineTest {
 protected:
  std::vector<blk> blocks;
  std::vector<model> models;
  // Clearing here matters because tests call SetUp() again in mid-body.
  void SetUp() override {
    GuestRoutineTest::SetUp();
    blocks.clear();
    models.clear();
    // The fifth argument is read at 16 above the stack pointer, past the space the MIPS calling
    // convention reserves for the four register arguments. The lambda copies r, as the loop
    // variable is gone when the stub runs.
    for (u32 r : {kTileBlock, kTileBlockMirrored, kFillEntry})
      stub(r, [this, r](u32) {
        blocks.push_back({r, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(g::r(g::SP) + 16)});
      });
    stub(kModelDrawPrefixed, [this](u32) {
      const u32 sp = g::r(g::SP);
      models.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(sp + 16), g::rd32(sp + 20),
                        g::rd32(sp + 24), g::rd32(sp + 28)});
    });
  }
  static blk tb(u32 c, u32 r, u32 e, u32 w, u32 h) { return {kTileBlock, c, r, e, w, h}; }
  static blk fillb(u32 c, u32 r, u32 e, u32 w, u32 h) { return {kFillEntry, c, r, e, w, h}; }
};

}  // namespace statistics_screen
