// The budget a routine's path takes, held to the instruction counts that the
// routines' descriptions give: the count of a routine's range, or of one of
// its paths. Every other routine is a stub, so that what one call of the
// routine takes is its own path and the calls it makes (`spent`), which the
// charging rule puts at `cost(I, k)` for a path of I instructions with k
// calls.
//
// A routine that runs straight through its range (no branch; the
// description names no decision) runs every instruction of it: one call
// takes exactly cost(N, k) with its k calls. A routine with branches runs
// each instruction at most once on a path without a loop, so its path takes
// at most cost(N, k) for the k calls that path makes (none of the bounded
// rows multiplies or divides on the path taken).
#include <gtest/gtest.h>

#include <functional>

#include "core/registry.h"
#include "guest/testing/routine_test.h"

namespace {

constexpr u32 kArgs = 0x80200000u;  // a0-a3 point into this block
constexpr u32 kArgsEnd = 0x80210000u;
constexpr u32 kArgWord = 0x80201000u;  // every word of the block: a pointer into it
constexpr u32 kLinkModeWord = 0x802F3FD0u;
constexpr u32 kRasterPosition = 0xA682000Au;

enum kind { straight, at_most };

struct row {
  u32 addr;
  int count;  // instructions of the range or path the description gives
  kind k;
  int calls;  // straight rows: the calls the description names on the path
  const char* path;
  void (*setup)(GuestRoutineTest&) = nullptr;
};

class PathCostsTest : public GuestRoutineTest {
 protected:
  // A path through `r`: every other known routine answers at once, the
  // argument registers point at words that point back into their block,
  // the cabinets are in link mode 1.
  s32 take(const row& r) {
    for (u32 i = 0; i < kq_known_count; ++i)
      if (kq_known_routines[i].start != r.addr) stub(kq_known_routines[i].start);
    for (u32 a = kArgs; a < kArgsEnd; a += 4) poke32(a, kArgWord);
    g::r(g::A0, kArgs + 0x100);
    g::r(g::A1, kArgs + 0x200);
    g::r(g::A2, kArgs + 0x300);
    g::r(g::A3, kArgs + 0x400);
    poke32(kLinkModeWord, 1);
    if (r.setup) r.setup(*this);
    return spent(r.addr);
  }
  void check(const row* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const row& r = rows[i];
      SCOPED_TRACE(testing::Message() << std::hex << r.addr << std::dec << " (" << r.count << "): " << r.path);
      SetUp();
      const kq_routine* written = kq_routine_at(r.addr);
      ASSERT_TRUE(written && written->start == r.addr);
      const s32 took = take(r);
      const s32 made = s32(calls().size());
      if (r.k == straight) {
        EXPECT_EQ(made, r.calls);
        EXPECT_EQ(took, cost(r.count, r.calls));
      } else {
        EXPECT_LE(took, cost(r.count, made));
      }
      TearDown();
    }
  }
};

void mode0(GuestRoutineTest&) { g::wr32(kLinkModeWord, 0); }
// A record of zeros: its floats are 0 where the block's pointers would be
// denormal.
void zero_block(GuestRoutineTest&) {
  for (u32 a = kArgs; a < kArgsEnd; a += 4) g::wr32(a, 0);
}
void stable_raster(GuestRoutineTest& t);

// Routines that store, combine and answer without a decision.
const row kStraight[] = {
    {0x800098D0u, 8, straight, 0, "panel width: the signed halfword of the entry"},
    {0x8009BF0Cu, 10, straight, 0, "statistics reset: four stores"},
    {0x800CF960u, 2, straight, 0, "empty: return and its delay slot"},
    {0x80024644u, 3, straight, 0, "received flag := 0"},
    {0x80025434u, 4, straight, 0, "displayed table and highlight place"},
    {0x800255A0u, 11, straight, 2, "both scroll words 0, sequence flag 0"},
    {0x800C7060u, 4, straight, 0, "byte := low byte of a0"},
    {0x800C72B4u, 3, straight, 0, "halfword := low halfword of a0"},
    {0x800C7380u, 4, straight, 0, "pointer += 4"},
    {0x800C7BA0u, 14, straight, 1, "word of the table by F, then the call"},
    {0x800C7D2Cu, 14, straight, 1, "word of the table by V, then the call"},
    {0x800C81CCu, 7, straight, 0, "channel word := W1, pointer += 8"},
    {0x800C82C0u, 9, straight, 0, "two halfwords of W1, pointer += 8"},
    {0x800C82E4u, 13, straight, 0, "two halfwords added to, pointer += 8"},
    {0x800C9A00u, 6, straight, 0, "side 1 byte OR 0x04"},
    {0x800C9A18u, 6, straight, 0, "side 2 byte OR 0x04"},
    {0x800C9A98u, 6, straight, 0, "side 1 byte AND 0xFB"},
    {0x800C9AB0u, 6, straight, 0, "side 2 byte AND 0xFB"},
    {0x800C9B30u, 6, straight, 0, "three words in order"},
    {0x800C9B48u, 4, straight, 0, "word := 1"},
    {0x800C9B58u, 3, straight, 0, "word := 0"},
    {0x800C9B64u, 5, straight, 0, "two words := 1"},
    {0x800C9B78u, 4, straight, 0, "two words := 0"},
    {0x800C9BC0u, 15, straight, 1, "two fields, then the coded message 113"},
    {0x800C9BFCu, 4, straight, 0, "two halfwords"},
    {0x800C9D48u, 6, straight, 0, "word +0 OR 0x00400000"},
    {0x800C9D60u, 8, straight, 1, "passed on to the music stop"},
    {0x800C9D80u, 9, straight, 1, "coded message 114"},
    {0x800C9DA4u, 2, straight, 0, "returns at once"},
    {0x800C9DACu, 2, straight, 0, "answers 1"},
    {0x800C9DB4u, 4, straight, 0, "word +0x58 := word +0xB8"},
    {0x800C9DC4u, 8, straight, 1, "passed on to the band fill"},
    {0x800C9EDCu, 4, straight, 0, "mark byte AND 0x7F compared with 0"},
    {0x800C9EECu, 4, straight, 0, "the second copy"},
    {0x800C9EFCu, 9, straight, 1, "random byte compared with 128"},
    {0x800C9F58u, 5, straight, 0, "link mode word compared with 1"},
    {0x800CA2FCu, 5, straight, 0, "word +0x58 := byte +0x150 AND 0x0F"},
    {0x80025C54u, 17, straight, 0, "the first two reads agree", stable_raster},
};

void stable_raster(GuestRoutineTest&) { routine_test::scripted[kRasterPosition] = {0x0123u}; }

// Routines with decisions, each on the path the fixture takes; none loops
// on it.
const row kBounded[] = {
    // Draw packets: the scratch slot's wrap is a decision.
    {0x80004300u, 143, at_most, 0, "slot counter 0"},
    {0x8000453Cu, 155, at_most, 0, "slot counter 0"},
    {0x800047A8u, 159, at_most, 0, "slot counter 0"},
    {0x80004A24u, 155, at_most, 0, "slot counter 0"},
    {0x80004C90u, 166, at_most, 0, "slot counter 0"},
    {0x80004F28u, 175, at_most, 0, "slot counter 0"},
    {0x800051E4u, 160, at_most, 0, "slot counter 0"},
    {0x80005464u, 171, at_most, 0, "slot counter 0"},
    {0x80005710u, 179, at_most, 0, "slot counter 0"},
    {0x800059DCu, 149, at_most, 0, "slot counter 0"},
    {0x80005C30u, 137, at_most, 0, "slot counter 0"},
    {0x80005E54u, 132, at_most, 0, "slot counter 0"},
    {0x80006064u, 160, at_most, 0, "slot counter 0"},
    {0x800062E4u, 167, at_most, 0, "slot counter 0"},
    {0x80006580u, 161, at_most, 0, "slot counter 0"},
    {0x80006804u, 172, at_most, 0, "slot counter 0"},
    {0x80006AB4u, 181, at_most, 0, "slot counter 0"},
    {0x80006D88u, 149, at_most, 0, "slot counter 0"},
    {0x80006FDCu, 161, at_most, 0, "slot counter 0"},
    {0x80007260u, 165, at_most, 0, "slot counter 0"},
    {0x800074F4u, 149, at_most, 0, "slot counter 0"},
    {0x80007748u, 161, at_most, 0, "slot counter 0"},
    {0x800079CCu, 165, at_most, 0, "slot counter 0"},
    {0x80008438u, 20, at_most, 0, "upload address in a0"},
    // Ranking display.
    {0x80024608u, 15, at_most, 0, "received flag 0"},
    {0x80024840u, 14, at_most, 0, "display phase 0"},
    {0x800255CCu, 14, at_most, 0, "sequence flag 0"},
    // Text window.
    {0x800D0014u, 35, at_most, 0, "window from the argument words"},
    // Part routines that leave at once on a fresh record.
    {0x8004D12Cu, 737, at_most, 0, "fresh record"},
    {0x8004DCB0u, 464, at_most, 0, "fresh record"},
    {0x8004E3F0u, 801, at_most, 0, "fresh record"},
    {0x8004FE70u, 873, at_most, 0, "fresh record"},
    {0x80050C14u, 885, at_most, 0, "fresh record"},
    {0x80064D28u, 38, at_most, 0, "fresh record"},
    {0x80064DC0u, 41, at_most, 0, "fresh record"},
    {0x80064E64u, 41, at_most, 0, "fresh record"},
    {0x80064F08u, 41, at_most, 0, "fresh record"},
    {0x800F8EBCu, 397, at_most, 0, "record of zeros", zero_block},
    {0x800F94F0u, 398, at_most, 0, "record of zeros", zero_block},
    {0x800F9B28u, 399, at_most, 0, "record of zeros", zero_block},
    {0x800FA164u, 399, at_most, 0, "record of zeros", zero_block},
    {0x80103450u, 33, at_most, 0, "fresh record"},
    {0x801034D4u, 81, at_most, 0, "fresh record"},
    {0x80103618u, 77, at_most, 0, "fresh record"},
    {0x8010374Cu, 75, at_most, 0, "fresh record"},
    {0x80103878u, 125, at_most, 0, "fresh record"},
    {0x80103A6Cu, 74, at_most, 0, "fresh record"},
    {0x80103ED4u, 78, at_most, 0, "fresh record"},
    // Script commands and setters.
    {0x800C7070u, 29, at_most, 0, "the message queued"},
    {0x800C70E4u, 116, at_most, 0, "depth-table transition"},
    {0x800C72C0u, 14, at_most, 0, "low halfword not 0: bit cleared"},
    {0x800C72F8u, 14, at_most, 0, "low halfword not 0: bit cleared"},
    {0x800C7330u, 20, at_most, 0, "low halfword not 0: both bits cleared"},
    {0x800C7390u, 35, at_most, 0, "value above 0"},
    {0x800C741Cu, 35, at_most, 0, "value above 0"},
    {0x800C74A8u, 28, at_most, 0, "value above 0"},
    {0x800C7518u, 62, at_most, 0, "command word from the block"},
    {0x800C7610u, 85, at_most, 0, "fade command"},
    {0x800C7764u, 85, at_most, 0, "fade command"},
    {0x800C78B8u, 93, at_most, 0, "fade command"},
    {0x800C7A2Cu, 93, at_most, 0, "fade command"},
    {0x800C7BD8u, 85, at_most, 0, "message command"},
    {0x800C7D64u, 84, at_most, 0, "message command"},
    {0x800C7EB4u, 104, at_most, 0, "slot command"},
    {0x800C8054u, 94, at_most, 0, "slot command"},
    {0x800C81E8u, 54, at_most, 0, "three channel steps"},
    {0x800C8318u, 40, at_most, 0, "the chosen side's slot"},
    {0x800C9700u, 67, at_most, 0, "two-phase tracking"},
    {0x800C980Cu, 69, at_most, 0, "two-phase tracking"},
    {0x800C9920u, 28, at_most, 0, "byte +0x81 chosen"},
    {0x800C9990u, 28, at_most, 0, "byte +0x81 chosen"},
    {0x800C9A30u, 26, at_most, 0, "code chosen"},
    {0x800C9AC8u, 26, at_most, 0, "code chosen"},
    {0x800C9B88u, 14, at_most, 0, "count from the block"},
    {0x800C9C0Cu, 10, at_most, 0, "age against a2"},
    {0x800C9C34u, 24, at_most, 0, "mode 1"},
    {0x800C9C94u, 21, at_most, 0, "mode 1"},
    {0x800C9CE8u, 9, at_most, 0, "mode 1: word cleared"},
    {0x800C9CE8u, 9, at_most, 0, "mode 0: nothing", mode0},
    {0x800C9D0Cu, 15, at_most, 0, "mode 1"},
    {0x800C9DE4u, 15, at_most, 0, "mode 1: coded message 116"},
    {0x800C9DE4u, 15, at_most, 0, "mode 0: answers 1", mode0},
    {0x800C9E20u, 9, at_most, 0, "bit 0 of +0x5C clear"},
    {0x800C9E44u, 38, at_most, 0, "bit 0 clear: no search"},
    {0x800C9F20u, 14, at_most, 0, "bit 24 of +0x370 clear"},
    {0x800C9F6Cu, 14, at_most, 0, "mode 1"},
    {0x800C9FA4u, 14, at_most, 0, "mode 1"},
    {0x800C9FDCu, 14, at_most, 0, "mode 1"},
    {0x800CA014u, 11, at_most, 0, "mode 1"},
    {0x800CA040u, 10, at_most, 0, "mode 1"},
    {0x800CA068u, 10, at_most, 0, "mode 1"},
    {0x800CA090u, 10, at_most, 0, "mode 1"},
    {0x800CA014u, 11, at_most, 0, "mode 0", mode0},
    {0x800CA040u, 10, at_most, 0, "mode 0", mode0},
    {0x800CA068u, 10, at_most, 0, "mode 0", mode0},
    {0x800CA090u, 10, at_most, 0, "mode 0", mode0},
    {0x800CA0B8u, 33, at_most, 0, "mode 1"},
    {0x800CA13Cu, 33, at_most, 0, "mode 1"},
    {0x800CA1C0u, 79, at_most, 0, "value chosen"},
};

TEST_F(PathCostsTest, AStraightRoutineTakesItsWholeRange) { check(kStraight, std::size(kStraight)); }

TEST_F(PathCostsTest, APathWithDecisionsTakesNoMoreThanItsRange) { check(kBounded, std::size(kBounded)); }

}  // namespace
