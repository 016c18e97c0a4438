// The program from its entry: start-up into the frame loop, then twelve
// frames driven by the core's real screen timing and interrupts, with this
// part's own routines running for real (interrupt dispatch and routines,
// text-layer and palette start-up, 3D frame protocol) and the routines of
// other parts stubbed to record their calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/screen.h"
#include "core/startup.h"
#include "guest/interrupts/interrupts.h"
#include "guest/render3d/render3d.h"
#include "guest/startup/startup.h"
#include "guest/testing/routine_test.h"

using namespace startup;

namespace {

constexpr int kPasses = 12;
constexpr u32 kStateHandler0 = 0x80400000u;  // the game-state table's routines
constexpr u32 kStateHandler1 = 0x80400100u;
constexpr u32 kVblankService = 0x8000A2A8u;  // called by the vertical-blank routine only

// Routines of other parts that start-up calls.
const u32 kStartupStubs[] = {
    0x80110010u, 0x8009CCA8u, 0x8000ADC0u, 0x8000A2B0u, 0x80008488u, 0x8000C30Cu, 0x8009D184u,
    0x8009FED4u, 0x80091958u, 0x8009858Cu, 0x80010308u, 0x80012420u, 0x80023D58u, 0x800AAB70u,
    0x800CFA78u, 0x800CFFD8u, 0x800A9D20u, 0x800B3EA0u, 0x800266E0u,
};
// Routines of other parts that a pass calls, directly or through this
// part's 3D routines.
const u32 kFrameStubs[] = {
    0x800914D0u, 0x8009CF04u, 0x80098250u, 0x8000A960u, 0x8000AB10u,    0x80010198u, 0x8009F268u,
    0x80090990u, 0x80005C30u, 0x80025E7Cu, 0x80029370u, kVblankService, 0x8000BEACu,
};

int g_boot_vector_entries;
void boot_vector(u32) {
  ++g_boot_vector_entries;
  g::eret();
}

struct pass_record {
  u64 start;                // guest time at the pass's first service
  std::vector<u32> calls;   // the services it called (and their markers)
  int vblank_routines = 0;  // vertical-blank routines run before it started
};

class FrameLoopIntegrationTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    gx::io_hook = {nullptr, nullptr};  // every chip access reaches the board model
    g_boot_vector_entries = 0;
    passes_.clear();
    vblanks_ = 0;
    vdl_power_on();
    ins_total = 0;
    ins_limit = ~0ull;
    g::mtc0(C0_STATUS, 0x20400000u);  // as the loader's ERET leaves it: BEV, FPU usable

    kq_override(interrupts::kBootVector, boot_vector);
    for (u32 r : kStartupStubs) stub(r);
    for (u32 r : kFrameStubs) stub(r, [this](u32 pc) { note(pc); });
    stub(kVblankService, [this](u32) { ++vblanks_; });
    for (u32 r : {0x800266A0u, 0x800266B8u}) {  // K7B3 bank state: neither 1 nor 2
      stub(r, [this](u32 pc) {
        note(pc);
        g::r(g::V0, 0);
      });
    }
    stub(0x8000A2A0u, [this](u32 pc) {
      note(pc);
      note(g::r(g::A0));
      g::r(g::V0, 0xFFFFFFFFu);
    });
    // The first service of a pass starts its record; the 13th call stops.
    stub(0x8000BF38u, [this](u32 pc) {
      if (int(passes_.size()) == kPasses) {
        g::r(g::RA, kHostSite + 8);
        return;
      }
      passes_.push_back({vdl_cycles_now(), {}, vblanks_});
      vblanks_ = 0;
      note(pc);
    });
    // The game-state dispatcher (a neighbouring part's routine) runs as
    // written: it calls the table entry that the game-state word selects,
    // and the handlers note it as their caller (a stub that made the call
    // would charge the call's words to main).
    // Program data that start-up reads: the screen modes' dispatch table.
    const u32 bodies[] = {0x80000AACu, 0x80000AD0u, 0x80000BA4u, 0x80000C20u, 0x80000C74u,
                          0x80000CC4u, 0x80000D30u, 0x80000D70u, 0x80000DC8u, 0x80000E78u};
    for (u32 m = 0; m < 10; ++m) poke32(0x8011A000u + 4 * m, bodies[m]);
    poke32(kGameStateTable + 0, kStateHandler0);
    poke32(kGameStateTable + 4, kStateHandler1);
    // State 0 hands over to state 1 in its fourth frame.
    stub(kStateHandler0, [this](u32 pc) {
      note_dispatcher();
      note(pc);
      note(g::rd16(render3d::kQueueMode));
      if (passes_.size() == 4) g::wr32(kTopMode, 1);
    });
    stub(kStateHandler1, [this](u32 pc) {
      note_dispatcher();
      note(pc);
      note(g::rd16(render3d::kQueueMode));
    });
  }
  void note(u32 v) {
    if (!passes_.empty()) passes_.back().calls.push_back(v);
  }
  // The dispatcher, as the caller of a game-state handler: the handler's
  // return address lies in its range.
  void note_dispatcher() {
    const u32 ra = g::r(g::RA);
    note(ra > 0x8000A370u && ra <= 0x8000A3A0u ? 0x8000A370u : ra);
  }

  std::vector<pass_record> passes_;
  int vblanks_ = 0;
};

}  // namespace

TEST_F(FrameLoopIntegrationTest, RunsStartUpThenOnePassPerFrame) {
  ASSERT_TRUE(run(0x80000380u));
  ASSERT_EQ(int(passes_.size()), kPasses);

  for (int k = 0; k < kPasses; ++k) {
    const u32 handler = k < 4 ? kStateHandler0 : kStateHandler1;
    const std::vector<u32> want = {
        0x8000BF38u,
        0x800914D0u,
        0x8009CF04u,
        0x80098250u,
        0x8000A960u,
        0x8000AB10u,
        0x8000A2A0u,
        0x00FFFFFFu,  // marker after the 3D frame start
        0x80010198u,
        0x8000A370u,
        handler,
        1,  // the state's handler, inside an open 3D frame
        0x8000A2A0u,
        0xFFFFFFFFu,  // marker with main's s0
        0x80005C30u,
        0x800266B8u,
        0x800266A0u,  // 3D frame end: closing model, K7B3 bank states
        0x8009F268u,
        0x80090990u,
        0x8000A2A0u,
        0x00FF0000u,
        // 3D frame synchronisation with the chip ready: markers 0, 0, 0x10, then the low half
        0x8000A2A0u,
        0x00FF0000u,
        0x8000A2A0u,
        0x00FF0000u,
        0x8000A2A0u,
        0x00FF0010u,
        0x8000A2A0u,
        0x0000FFFFu,
        0x8000A2A0u,
        0xFFFFFFFFu,
    };
    EXPECT_EQ(passes_[k].calls, want) << "pass " << k + 1;
    // Exactly one vertical blank between two passes.
    if (k > 0) {
      EXPECT_EQ(passes_[k].vblank_routines, 1) << "pass " << k + 1;
      const u64 frame = passes_[k].start - passes_[k - 1].start;
      // A frame of 2,826,920.25 cycles; the wait notices the blank up to two
      // cycles late (its passes take three).
      EXPECT_NEAR(double(frame), double(SCR_FRAME_CLOCKS) * 1323.0 / 200.0, 3.0) << "pass " << k + 1;
    }
  }
  EXPECT_EQ(peek32(kFrameCounter), u32(kPasses + 1));
  EXPECT_EQ(peek32(interrupts::kVblankCount), peek32(interrupts::kVblankTotal2));
  EXPECT_GE(peek32(interrupts::kVblankCount), u32(kPasses));
  EXPECT_EQ(g_boot_vector_entries, 0);
  EXPECT_EQ(peek16(render3d::kQueueMode), 0u);
  // The interrupt-handler table holds the game's routines, not the system
  // layer's timer; interrupts stay enabled with the board sources on.
  EXPECT_EQ(peek32(interrupts::kHandlerTable + 12), 0x800007B8u);
  EXPECT_EQ(peek32(interrupts::kHandlerTable + 32), 0u);
  EXPECT_EQ(g::mfc0(C0_STATUS) & 0xAF07u, 0xAF01u);
  EXPECT_EQ(g::cfc1(), 0x01000000u);  // the first interrupt cleared the enables
  // Start-up left the text layer in mode 8 with a blank page.
  EXPECT_EQ(peek32(0x802CED28u), 8u);
  EXPECT_EQ(peek16(0xA681E000u + 63 * 128 + 63 * 2), 0x0020u);
}
