// The stage's objects on the demonstration set, past the first wave of
// types: the stage script brings in further waves of objects whose scripts
// run the script machine's commands on real operands (register arithmetic,
// calls and returns, waits, record fields, settings), call the routines
// that scripts reach through their routine-call commands, and run coded
// routines through the shared routine table. The run must stay clean and
// the objects' own records must show what their commands did.
#include <map>
#include <set>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// Object body fields, from the pool record's start (the body is record +24).
constexpr u32 kBody = 24;
constexpr u32 kBodyFlags = kBody + 0;
constexpr u32 kBodyRegisters = kBody + 60;   // R0-R7
constexpr u32 kBodyFlagsByte = kBody + 129;  // C 1, V 2, Z 4, N 8
constexpr u32 kBodyId = kBody + 130;
constexpr u32 kBodyCounter = kBody + 108;  // the halfword counter
constexpr u32 kRemoved = 0x08000000u;      // the object has ended

// Records of the active list by their object id.
std::map<u32, u32> records_by_id(const whole_run& r) {
  std::map<u32, u32> by_id;
  u32 n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    by_id[r.half(rec + kBodyId)] = rec;
    i = s16(r.half(rec + 6));
  }
  return by_id;
}

TEST(WholeStageObjects, CommandWavesRunOnRealOperandsAndLeaveTheirResults) {
  const whole_run r = run_whole("stage objects", 2100, "VDL_PRESS=1@600+6,1@640+6");
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), 6);  // play

  // The stage script's waits between the waves, and the register commands
  // with an immediate and register to register.
  for (u32 routine : {0x800BA850u, 0x800B8744u, 0x800B87E4u, 0x800B88ECu, 0x800B89F0u, 0x800B8AB4u, 0x800B8D7Cu,
                      0x800B8E74u, 0x800B9344u, 0x800B966Cu, 0x800B980Cu, 0x800B8398u, 0x800B8558u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // Calls of sub-scripts and the return, record fields, world tests, saved
  // fields, binding to a parent, code lists, colour fades, the flash and
  // per-frame-routine commands and the aimed turns.
  for (u32 routine :
       {0x800B797Cu, 0x800B7AF8u, 0x800BA46Cu, 0x800BA72Cu, 0x800BAD20u, 0x800BB2D0u, 0x800BB628u, 0x800BB900u,
        0x800BCC30u, 0x800BE738u, 0x800C7610u, 0x800C7A2Cu, 0x800C7BD8u, 0x800C7D64u, 0x800C64BCu, 0x800C6944u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // The flash and the per-frame routine select both players, and this
  // cabinet's record answers (the single-play node is in light group 1):
  // the timed flash starts, and the record's callback slot takes routine 1
  // of the per-frame routine table, the periodic shake, for the command's 3
  // frames; the record's driver ran it on each of them and then switched
  // the slot off.
  for (u32 routine : {0x800919E4u, 0x800A7840u, 0x800A817Cu}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  constexpr u32 kRecord0 = 0x802F4060u;
  EXPECT_EQ(r.word(kRecord0 + 192), 0x800A817Cu);  // the callback
  EXPECT_EQ(r.half(kRecord0 + 220), 3u);           // frames run
  EXPECT_EQ(r.half(kRecord0 + 222), 3u);           // frames asked for
  EXPECT_EQ(r.word(kRecord0 + 92) & 0x20u, 0u);    // the slot off

  const std::map<u32, u32> by_id = records_by_id(r);
  // Each case sets R1 = 7 and then R2 = 3 first, which leaves the flags
  // byte 0 (neither negative nor zero). The first object's last command is
  // R1 := R1 XOR R2 = 4. The second one steps its halfword counter by 1 and
  // then by 5 (key -1: the object itself).
  ASSERT_TRUE(by_id.count(0x0A00) && by_id.count(0x0A01));
  const u32 first = by_id.at(0x0A00), second = by_id.at(0x0A01);
  EXPECT_EQ(r.word(first + kBodyRegisters + 4), 4u);
  EXPECT_EQ(r.word(first + kBodyRegisters + 8), 3u);
  EXPECT_EQ(r.ram[(first + kBodyFlagsByte) & 0x3FFFFFu], 0x00u);
  EXPECT_EQ(r.word(second + kBodyRegisters + 4), 7u);
  EXPECT_EQ(r.half(second + kBodyCounter), 6u);
  // Both ran to their scripts' end word.
  EXPECT_NE(r.word(first + kBodyFlags) & kRemoved, 0u);
  EXPECT_NE(r.word(second + kBodyFlags) & kRemoved, 0u);

  // The shared routine table: the voice selector command on this cabinet's
  // player (side 1) runs routine 0x5F for operand 0 and 0x5E for operand 1,
  // the bit switches of the side-1 voice byte; the last one sets its bit 0.
  for (u32 routine : {0x800BD724u, 0x800BD6C4u, 0x800BD6DCu, 0x800B720Cu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  EXPECT_EQ(r.ram[0x802F404Fu & 0x3FFFFFu] & 1u, 1u);

  // The routine callers: all three routine-call commands, and the routines
  // they reach, from every family of them (referred record, globals, flags
  // and marks, object setters, conditions, followers, sine drift, constant
  // answers, value pickers, homing turn, view and placement steps).
  for (u32 routine :
       {0x800B7810u, 0x800B7884u, 0x800B7900u, 0x800C9700u, 0x800C9B88u, 0x800C9D0Cu, 0x800C9BC0u, 0x800C9F20u,
        0x800CA374u, 0x800CA600u, 0x800CA728u, 0x800CA8E0u, 0x800CAF9Cu, 0x800CB544u, 0x800CBB24u, 0x800CC11Cu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  u32 callers = 0;
  for (const auto& [id, rec] : by_id)
    if ((id & 0xFF00u) == 0x0C00u) ++callers;
  EXPECT_GE(callers, 15u);  // routines that answer done share an object

  // Routines that script data calls to set a record's request halfword, the
  // game-state words, the hinged parts' command word, the stretched draws'
  // suppress bits, the model cycle's counts and the marked groups' fields,
  // and the timed turns of the body's angles. The group spawner answers the
  // requests the game-state setters raised: both groups spawned and done
  // (bits 16-19 of 0x802F4010 all set).
  for (u32 routine : {0x800F1240u, 0x800F1270u, 0x800F1D58u, 0x800F2540u, 0x800F58D4u, 0x800F5908u, 0x8010D1FCu,
                      0x8010D5C8u, 0x800F3544u, 0x800F5E04u, 0x800FA7A0u, 0x800F736Cu, 0x800F7474u, 0x800FE180u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  EXPECT_EQ(r.word(0x802F4010u) & 0x000F0000u, 0x000F0000u);

  // Effects run on a body as their source: the drawn effects' updates and
  // their set-ups, the spawn triggers and their spawns, each turning its new
  // record through its rotation builder. The flight creators make their
  // flight records with the body as the caller.
  for (u32 routine : {0x8007A05Cu, 0x80079E94u, 0x8007B114u, 0x8007AF9Cu, 0x8007CA44u, 0x8008F8F4u, 0x8008FBECu,
                      0x80072A38u, 0x80074F6Cu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // The multi-part objects: each head is followed in the active list by its
  // parts (kind 2), whose owner index (+96) is the head's index and whose
  // parent (+98) is the head; their handlers run, one of each family here.
  u32 parts = 0, heads_with_parts = 0;
  std::set<u32> part_handlers;
  u32 n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    const s32 next = s16(r.half(rec + 6));
    if (s16(r.half(rec + 10)) == 1 && next >= 0) {
      const u32 part = kPool + kPoolRecordSize * u32(next);
      if (s16(r.half(part + 10)) == 2) {
        ++heads_with_parts;
        EXPECT_EQ(s16(r.half(part + 96)), i);
        EXPECT_EQ(s16(r.half(part + 98)), i);
      }
    }
    if (s16(r.half(rec + 10)) == 2) {
      ++parts;
      part_handlers.insert(r.word(rec));
    }
    i = next;
  }
  EXPECT_GE(heads_with_parts, 10u);
  EXPECT_GE(parts, 80u);
  EXPECT_GE(part_handlers.size(), 60u);
  for (u32 handler : {0x800D5CB8u, 0x800E8214u, 0x800EACE0u, 0x800F6C8Cu, 0x800F88F8u, 0x800F8EBCu, 0x800FAAC8u,
                      0x800FC910u, 0x800FCBC0u, 0x800FD370u, 0x8010C144u, 0x8010D110u, 0x8010E84Cu, 0x8010F4D8u,
                      0x800483D0u, 0x8005F45Cu, 0x80061008u})
    EXPECT_TRUE(entered(r, handler)) << std::hex << handler;
  // One-record objects with handlers of their own, and the records that
  // spawners made from the kind table with its model sequence.
  for (u32 handler : {0x800D491Cu, 0x800D4D74u, 0x800D4E60u, 0x80100A90u, 0x80042C48u, 0x800DCA60u, 0x8010E538u,
                      0x80086F70u, 0x8008A9F8u, 0x8006A864u, 0x800333A0u, 0x800FC350u, 0x800FC8B4u, 0x800F1B40u,
                      0x800F7A34u, 0x80064DC0u, 0x800A97A8u, 0x8007049Cu, 0x800E47A4u, 0x800D73CCu})
    EXPECT_TRUE(entered(r, handler)) << std::hex << handler;
  // Records that spawners made from the kind table: not objects or parts
  // (kinds 5 and up), with the kind table's data word (the set's model
  // sequence, the same for every kind) in +28.
  const u32 kind_data = r.word(0x8014FFC4u + 8u);
  u32 spawned = 0;
  n = 0;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && n <= kPoolRecords; ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if (s16(r.half(rec + 10)) >= 5 && r.word(rec + 28) == kind_data) ++spawned;
    i = s16(r.half(rec + 6));
  }
  EXPECT_NE(kind_data, 0u);
  EXPECT_GE(spawned, 1u);
  std::printf("[WHOLE] stage objects: %u records spawned from the kind table\n", spawned);
  std::printf("[WHOLE] stage objects: %zu objects by id, %u routine callers, %u parts of %u heads, %zu part handlers\n",
              by_id.size(), callers, parts, heads_with_parts, part_handlers.size());
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
