// The math calls' road on the demonstration set: in a game started after
// exactly thirteen coins the handlers' gate brings in, in place of its own
// objects, objects whose scripts call math routines that only a routine
// address of the program's data names (the scripts' long routine-call
// command: a0 = the object body, a1 and a2 the command's words 2 and 3).
// What each routine leaves is worked out from its selectors and the body's
// address.
#include <cmath>
#include <string>

#include "core/testing/whole_run.h"
#include "guest/object_pool/record_layout.h"

namespace {

using namespace whole_test;
using object_record::OBJ_SCRIPT_PC;
using object_record::REC_BLOCK;

TEST(WholeMathCalls, ThirteenCoinsBringInThePositionCopyTheSineLookupAndThePointInAFrame) {
  const std::string coins = gate_coins(13);
  const whole_run r = run_whole("math_calls", 2100, "VDL_PRESS=" + coins + pulls(900, 1000, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);  // play
  const u32 copier = live_record_by_id(r, 730), reader = live_record_by_id(r, 731), framer = live_record_by_id(r, 732),
            part_copier = live_record_by_id(r, 749);
  ASSERT_NE(part_copier, 0u);
  ASSERT_NE(copier, 0u);
  ASSERT_NE(reader, 0u);
  ASSERT_NE(framer, 0u);
  const u32 body = REC_BLOCK, pc = OBJ_SCRIPT_PC;

  // The position copier. Its object selector is the low half of its body's
  // address as a signed number: negative, so it selects the object whose
  // frame runs (the copier), and the part selector 0 takes the record's
  // world position, +204, +208 and +212. The copier's relative position
  // (1234, -567, 8901) is its world position, since nothing carries it.
  // The copy answers 0: the script stays on the 16-byte call, whose word 3
  // is the block the three words went to.
  ASSERT_TRUE(entered(r, 0x80033104u));
  ASSERT_GE(u16(copier + body), 0x8000u);  // the selector is negative
  const u32 at = r.word(copier + pc);
  ASSERT_EQ(r.word(at + 4), 0x80033104u);
  EXPECT_EQ(r.word(at + 8), 0u);  // the part selector
  const u32 block = r.word(at + 12);
  const s32 position[3] = {1234, -567, 8901};
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(r.sword(copier + 204 + 4 * k), position[k]) << k;
    EXPECT_EQ(r.sword(block + 4 * k), position[k]) << k;
  }

  // The part copier: the same call with the part selector 5, on an object
  // without parts. No such part: the copy answers -2 and writes nothing,
  // and the non-zero answer takes the script on to the wait after the call.
  ASSERT_GE(u16(part_copier + body), 0x8000u);
  const u32 after = r.word(part_copier + pc);
  ASSERT_EQ(r.word(after - 12), 0x80033104u);
  EXPECT_EQ(r.word(after - 8), 5u);
  const u32 unwritten = r.word(after - 4);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.word(unwritten + 4 * k), 0x5A5A5A5Au) << k;
  EXPECT_EQ(r.sword(part_copier + 204), 1234);  // its own position made

  // The sine reader. The lookup answers the table's entry for the angle the
  // body's address gives in its low half: the Q14 sine of angle / 65536 of
  // a full turn, not 0 for any angle but 0 and 0x8000. So the script went
  // on past the call and stored 0x0731A350 into the word the store command
  // names, and now waits on the command after it.
  ASSERT_TRUE(entered(r, 0x8000A350u));
  const u32 angle = u16(reader + body);
  ASSERT_NE(angle, 0u);
  ASSERT_NE(angle, 0x8000u);
  const double q14 = 16384.0 * std::sin(2.0 * M_PI * double(angle) / 65536.0);
  ASSERT_GE(std::fabs(q14), 1.0);  // the entry is at least one step from 0
  const u32 wait = r.word(reader + pc);
  EXPECT_EQ(r.word(wait - 24), 0x8000A350u);  // the call's word 1, the lookup
  EXPECT_EQ(r.word(wait - 8), 0x0731A350u);
  EXPECT_EQ(r.word(r.word(wait - 4)), 0x0731A350u);

  // The frame reader. The point is the body's first three words; the
  // reference's low half is -1 (none), so the result is the point itself:
  // the body's name and descriptor words in the block's second and third
  // words (the first, the state flags, as they were at the call). The
  // routine gives no result, so the script is on the call or on the wait
  // after it, as the command's v0 was.
  ASSERT_TRUE(entered(r, 0x8003413Cu));
  u32 call = r.word(framer + pc);
  if (r.word(call) == 0xFFFF0000u + (r.word(call) & 0xFFFFu) && r.word(call - 12) == 0x8003413Cu) call -= 16;
  ASSERT_EQ(r.word(call + 4), 0x8003413Cu);
  EXPECT_EQ(r.word(call + 8), 0x0000FFFFu);
  const u32 result = r.word(call + 12);
  EXPECT_NE(r.word(result), 0x5A5A5A5Au);
  EXPECT_EQ(r.word(result + 4), r.word(framer + body + 4));
  EXPECT_EQ(r.word(result + 8), r.word(framer + body + 8));
  EXPECT_NE(r.word(framer + body + 8), 0u);  // the descriptor word of a running object
}

}  // namespace
