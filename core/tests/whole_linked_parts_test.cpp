// Two copies of the program on the demonstration ROM set, linked as in the
// linked run, with a fourth coin on the host: its linked stage then takes
// the road of the shared objects with parts (tools/demo_set/linked_parts.cpp)
// after the linked objects' road. The host owns a shared object that
// activates as a multi-part type, gives its parts values and a preset,
// hangs itself on a part of a plain parent and plays a sound, then sets the
// player records' values that the player block carries, arms the block's
// change notice, sends aim orders to its part 2 in their three forms and
// floods the message table with counter amounts to the parent; a second
// one activates on a player key, and the companion hangs on the parent's
// other part. Each goes to the joining copy as a message, and each decoded
// message must land on the joiner's copy as its decoder says.
#include "core/testing/link_pair.h"

namespace {

using namespace link_pair;

// Each copy's run: the host's linked stage starts near frame 2,020, its
// companion brings in the road's objects 250 frames later, the shared
// object activates 60 frames after that and sends its part messages 60
// frames later still, near frame 2,390; the items take 24 frames, the
// notice 10, and the flood comes 6 frames after the orders, near frame
// 2,430.
constexpr u32 kFrames = 2600;
constexpr int kLeadLimit = 0;  // as the linked run: the link chips keep every packet

// The road's values, as the set writes them.
constexpr u32 kType = 556;
constexpr u16 kParentId = 0x0F92, kSharedId = 0x0F93, kKeyedId = 0x0F94;
constexpr u16 kValueA = 0x0155, kValueB = 0x8123;
constexpr u16 kPreset = 3;
constexpr u16 kPresetModels[2] = {0x00A0, 0x00A4};
constexpr s16 kPresetPoints[3] = {120, -340, 560};
constexpr u32 kEmptyReport = 0x800B5120u;  // the preset entry's part routine
constexpr u16 kBindPart = 1;
constexpr u16 kPlayerKey = 0;  // the linked node's halfword +10
constexpr u16 kPaceBindPart = 2;
// The player records' command counter +420, record counter +424 and path
// frame +440 (the upper half of the word stored there), as the host's
// shared object stores them into its first and its second record.
constexpr u32 kRecords[2] = {0x802F4060u, 0x802F44D4u};
constexpr u32 kItemFields[3] = {420, 424, 440};
constexpr u32 kItemValues[2][3] = {{0x11223344u, 0x55667788u, 0x1357u}, {0x21324354u, 0x65768798u, 0x2468u}};
constexpr u32 kRecordFlags = 880, kDriven = 0x40000000u, kFirstKeyId = 892;
constexpr u32 kRecordKey = 860, kAdvanceBit = 0x00080000u;
constexpr u16 kNotice = 0x1BCD;
constexpr u32 kFloodAmount = 3, kFloodCount = 40, kQueueRecords = 32;
constexpr u8 kOrderCodes[2] = {0x12, 0x34};
constexpr u32 kOrderWords[4] = {0x00123456u, 0x00FEDCBAu, 0x01000005u, 0x00000321u};
// The same words as the other cabinet takes them: their low 24 bits, bit 23
// copied into bits 24-31.
constexpr u32 kOrderWordsThere[4] = {0x00123456u, 0xFFFEDCBAu, 0x00000005u, 0x00000321u};
constexpr u32 kAimCode = 492, kAimTag = 496, kAimWords = 500, kAimCodes = 520;

constexpr u32 kCoinsCounted = 0x802F3D24u;
// Object record fields (the data block is the record from +24 on).
constexpr u32 kBody = 24;
constexpr u32 kFlags = kBody + 0, kId = kBody + 130, kBoundIndex = kBody + 136, kBoundRecord = kBody + 138,
              kBoundId = kBody + 140, kBoundPart = kBody + 142, kAnnounce = kBody + 256, kValueParts = kBody + 284,
              kPresetParts = kBody + 288, kKey = kBody + 334, kCount16 = kBody + 108, kAimSequence = kBody + 341;
// Part record fields.
constexpr u32 kKind = 10, kRoutine = 88, kPointTable = 92, kOwner = 96, kModel = 100, kModelAlt = 102,
              kSpawnModel = 104, kRequests = 108, kPartNo = 288, kPresetNo = 526;
// Object word bits.
constexpr u32 kActive = 0x1u, kTargetable = 0x40u, kShared = 0x00800000u, kStateMark = 0x10000000u,
              kAnnounced = 0x20000000u, kCopy = 0x80000000u;

// The pool record of the live object with the id, 0 when there is none: the
// active list in order, records whose flags halfword +8 has bit 0 and not
// bit 15.
u32 object_with_id(const whole_run& r, u16 id) {
  for (s32 i = s16(r.half(kActiveHead)), n = 0; i >= 0 && n < s32(kPoolRecords); ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    const u16 flags = r.half(rec + 8);
    if ((flags & 1u) && !(flags & 0x8000u) && r.half(rec + kId) == id) return rec;
    i = s16(r.half(rec + 6));
  }
  return 0;
}

u32 index_of(u32 rec) { return (rec - kPool) / kPoolRecordSize; }

// The part record with the number among the records that follow the head
// on the active list, up to the next object's first record; 0 when there
// is none.
u32 part_of(const whole_run& r, u32 head, s16 number) {
  for (s32 i = s16(r.half(head + 6)), n = 0; i >= 0 && n < s32(kPoolRecords); ++n) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if (r.half(rec + 8) & 1u) return 0;
    if (s16(r.half(rec + kKind)) == 2 && s16(r.half(rec + kPartNo)) == number &&
        s16(r.half(rec + kOwner)) == s32(index_of(head)))
      return rec;
    i = s16(r.half(rec + 6));
  }
  return 0;
}

TEST(WholeLinkedParts, SharedPartsMessagesLandOnTheOtherCabinet) {
  linked_pair run;
  if (!run_linked({.name = "linked parts",
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = kLeadLimit,
                   .set = set_form::plain,
                   .watch = {},
                   .host = {.coins = 4, .presses = "", .aim = "", .script = ""},
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = true,
                              .presses = "",
                              .aim = "",
                              .script = "",
                              .start_marker = "",
                              .ram_dump_at = 0}},
                  run))
    return;
  const whole_run(&r)[2] = run.r;
  const whole_run& host_run = r[0];
  const whole_run& joiner = r[1];
  for (const whole_run& copy : r) EXPECT_NE(copy.log.find("[LINK] K3J6 link CONNECTED"), std::string::npos);
  EXPECT_EQ(host_run.word(kCoinsCounted), 4u);

  // Both cabinets hold the parent (each its own) and the two shared
  // objects: owned on the host, copies on the joiner.
  const u32 parent[2] = {object_with_id(host_run, kParentId), object_with_id(joiner, kParentId)};
  const u32 shared[2] = {object_with_id(host_run, kSharedId), object_with_id(joiner, kSharedId)};
  const u32 keyed[2] = {object_with_id(host_run, kKeyedId), object_with_id(joiner, kKeyedId)};
  for (int c = 0; c < 2; ++c) {
    const char* who = c == 0 ? "host" : "joiner";
    ASSERT_NE(parent[c], 0u) << who;
    ASSERT_NE(shared[c], 0u) << who;
    ASSERT_NE(keyed[c], 0u) << who;
    std::printf("[WHOLE] linked parts, %s: parent %08X, shared %08X, keyed %08X\n", who, r[c].word(parent[c] + kFlags),
                r[c].word(shared[c] + kFlags), r[c].word(keyed[c] + kFlags));
  }
  EXPECT_EQ(host_run.word(shared[0] + kFlags) & (kCopy | 0x30u), 0x30u);
  EXPECT_EQ(joiner.word(shared[1] + kFlags) & (kCopy | 0x30u), kCopy | 0x30u);

  // The activation: on the host the command set the announce value and the
  // active bit, the default handler attached the type's parts (targetable)
  // and the update announced the value once. The announce went out as
  // message 0x1C (no key: +334 is -1), whose decoder gave the copy the
  // value and the key -1; the copy, fed long state messages, activated and
  // attached the same parts.
  for (int c = 0; c < 2; ++c) {
    const char* who = c == 0 ? "host" : "joiner";
    const whole_run& cr = r[c];
    EXPECT_EQ(cr.half(shared[c] + kAnnounce), kType) << who;
    EXPECT_EQ(cr.half(shared[c] + kKey), 0xFFFFu) << who;
    EXPECT_EQ(cr.word(shared[c] + kFlags) & (kActive | kTargetable), kActive | kTargetable) << who;
  }
  EXPECT_NE(host_run.word(shared[0] + kFlags) & kAnnounced, 0u);

  // The part values: part 1 takes value A as both models and value B as
  // its spawn model word (sign-extended) with request word 2, here by the
  // command, there by messages 0x3D and 0x3F. The preset: part 2 takes the
  // entry's two models, its routine and point table words and the preset
  // number, here by the command and there by message 0x3E.
  for (int c = 0; c < 2; ++c) {
    const char* who = c == 0 ? "host" : "joiner";
    const whole_run& cr = r[c];
    const u32 one = part_of(cr, shared[c], 1), two = part_of(cr, shared[c], 2);
    ASSERT_NE(one, 0u) << who;
    ASSERT_NE(two, 0u) << who;
    EXPECT_EQ(cr.half(one + kModel), kValueA) << who;
    EXPECT_EQ(cr.half(one + kModelAlt), kValueA) << who;
    EXPECT_EQ(cr.word(one + kSpawnModel), 0xFFFF0000u | kValueB) << who;
    EXPECT_EQ(cr.half(one + kRequests), 2u) << who;
    EXPECT_EQ(cr.half(two + kModel), kPresetModels[0]) << who;
    EXPECT_EQ(cr.half(two + kModelAlt), kPresetModels[1]) << who;
    EXPECT_EQ(cr.word(two + kRoutine), kEmptyReport) << who;
    const u32 points = cr.word(two + kPointTable);
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(s16(cr.half(points + 2 * k)), kPresetPoints[k]) << who << ", point " << k;
    EXPECT_EQ(cr.half(two + kPresetNo), kPreset) << who;
  }
  // The owner's part masks: bit 1 for the values, bit 2 for the preset.
  EXPECT_EQ(host_run.word(shared[0] + kValueParts), 1u << 1);
  EXPECT_EQ(host_run.word(shared[0] + kPresetParts), 1u << 2);

  // The binding to the parent's part 1, on each cabinet by its own pool:
  // the id and part asked for, the parent's index and the part's record.
  for (int c = 0; c < 2; ++c) {
    const char* who = c == 0 ? "host" : "joiner";
    const whole_run& cr = r[c];
    EXPECT_EQ(cr.half(shared[c] + kBoundId), kParentId) << who;
    EXPECT_EQ(cr.half(shared[c] + kBoundPart), kBindPart) << who;
    EXPECT_EQ(cr.half(shared[c] + kBoundIndex), index_of(parent[c])) << who;
    const u32 bound = part_of(cr, parent[c], s16(kBindPart));
    ASSERT_NE(bound, 0u) << who;
    EXPECT_EQ(cr.half(shared[c] + kBoundRecord), index_of(bound)) << who;
  }

  // The keyed activation: the key matched on both cabinets (both players'
  // key is the node's), and the announce went out with the key as message
  // 0x1D, whose decoder gave the copy the value and the key.
  for (int c = 0; c < 2; ++c) {
    const char* who = c == 0 ? "host" : "joiner";
    const whole_run& cr = r[c];
    EXPECT_EQ(cr.half(keyed[c] + kAnnounce), kType) << who;
    EXPECT_EQ(cr.half(keyed[c] + kKey), kPlayerKey) << who;
    EXPECT_NE(cr.word(keyed[c] + kFlags) & kActive, 0u) << who;
  }

  // The player block's items: while a request bit of a record's state word
  // is set the host sends that record's value, and the joiner applies what
  // came from the host's first record to its own second record and the
  // reverse, only to a record driven by the other cabinet.
  u32 driven = 0;
  for (u32 i = 0; i < 2; ++i) {
    const u32 from = 1 - i;
    for (u32 k = 0; k < 3; ++k) {
      const u32 value =
          k == 2 ? host_run.half(kRecords[from] + kItemFields[k]) : host_run.word(kRecords[from] + kItemFields[k]);
      EXPECT_EQ(value, kItemValues[from][k]) << "host record " << from << ", field " << kItemFields[k];
    }
    if (!(joiner.word(kRecords[i] + kRecordFlags) & kDriven)) continue;
    ++driven;
    for (u32 k = 0; k < 2; ++k)
      EXPECT_EQ(joiner.word(kRecords[i] + kItemFields[k]), kItemValues[from][k])
          << "joiner record " << i << ", field " << kItemFields[k];
    EXPECT_EQ(joiner.half(kRecords[i] + kItemFields[2]), kItemValues[from][2]) << "joiner record " << i;
  }
  EXPECT_EQ(driven, 1u);

  // The change notice 0x0D: the joiner's first record is its own (not
  // driven by the other cabinet), and the notice's value is not that
  // record's +860, so its advance bit stays clear.
  {
    const u32 flags = joiner.word(kRecords[0] + kRecordFlags);
    std::printf("[WHOLE] linked parts: the joiner's first record %08X, +860 %04X\n", flags,
                joiner.half(kRecords[0] + kRecordKey));
    EXPECT_EQ(flags & kDriven, 0u);
    EXPECT_NE(joiner.half(kRecords[0] + kRecordKey), kNotice);
    EXPECT_EQ(flags & kAdvanceBit, 0u);
  }

  // The aim orders: on the host the second player alone was admitted
  // (bit 24 of its state word, bit 15 set), so the host's action record,
  // part 2 (the first kind-2 part whose routine word is set), took aim code
  // 4 and the message code 3 went out; the three orders took three numbers
  // of the aim sequence (which no set-up clears), the last one below the
  // byte the owner holds now. The last, the 24-byte form, went out as
  // message 0x2B: the joiner's copy's part 2 took action code 0x2B - 0x28,
  // the tag, the four words' low 24 bits sign-extended and the two codes.
  for (u32 i = 0; i < 2; ++i)
    std::printf("[WHOLE] linked parts: host record %u state %08X\n", i, host_run.word(kRecords[i] + kRecordFlags));
  EXPECT_EQ(host_run.word(kRecords[1] + kRecordFlags) & 0x01008000u, 0x01008000u);
  EXPECT_EQ(host_run.word(kRecords[0] + kRecordFlags) & 0x01000000u, 0u);
  const u32 last_sequence = ((host_run.word(shared[0] + kAimSequence) >> 24) - 1u) & 0xFFu;
  for (int c = 0; c < 2; ++c) {
    const char* who = c == 0 ? "host" : "joiner";
    const whole_run& cr = r[c];
    const u32 two = part_of(cr, shared[c], 2);
    ASSERT_NE(two, 0u) << who;
    EXPECT_EQ(cr.word(two + kAimCode), c == 0 ? 4u : 0x2Bu - 0x28u) << who;
    EXPECT_EQ(cr.word(two + kAimTag), u32(kSharedId) << 8 | last_sequence) << who;
    for (u32 k = 0; k < 4; ++k)
      EXPECT_EQ(cr.word(two + kAimWords + 4 * k), c == 0 ? kOrderWords[k] : kOrderWordsThere[k])
          << who << ", word " << k;
    for (u32 k = 0; k < 2; ++k) EXPECT_EQ(cr.half(two + kAimCodes + 2 * k), kOrderCodes[k]) << who << ", code " << k;
  }

  // The flood: every amount stepped the host's parent, refused or not, but
  // only those the message table took reached the joiner's, whole: at most
  // its 32 records' worth, since nothing queued in the pass is acknowledged
  // before the pass ends.
  EXPECT_EQ(host_run.half(parent[0] + kCount16), kFloodAmount * kFloodCount);
  const u16 joined = joiner.half(parent[1] + kCount16);
  std::printf("[WHOLE] linked parts: the joiner's parent counted %u\n", joined);
  EXPECT_EQ(joined % kFloodAmount, 0u);
  EXPECT_GT(joined, 0u);
  EXPECT_LE(joined, kFloodAmount * kQueueRecords);

  // The companion of the host's first record, shared by the record: owned
  // on the host, where it hangs on the parent's part 2 and activates; its
  // copy on the joiner takes the binding from the long state message 0x19
  // (the state messages' mark, bit 28) and from message 0x3C.
  const u16 pace_id = host_run.half(kRecords[0] + kFirstKeyId);
  const u32 pace[2] = {object_with_id(host_run, pace_id), object_with_id(joiner, pace_id)};
  ASSERT_NE(pace[0], 0u);
  ASSERT_NE(pace[1], 0u);
  std::printf("[WHOLE] linked parts: companion %04X, host %08X, joiner %08X\n", pace_id,
              host_run.word(pace[0] + kFlags), joiner.word(pace[1] + kFlags));
  EXPECT_EQ(host_run.word(pace[0] + kFlags) & (kCopy | kShared | kTargetable | 0x10u), kShared | kTargetable | 0x10u);
  EXPECT_EQ(joiner.word(pace[1] + kFlags) & (kCopy | kStateMark), kCopy | kStateMark);
  for (int c = 0; c < 2; ++c) {
    const char* who = c == 0 ? "host" : "joiner";
    const whole_run& cr = r[c];
    EXPECT_EQ(cr.half(pace[c] + kBoundId), kParentId) << who;
    EXPECT_EQ(cr.half(pace[c] + kBoundPart), kPaceBindPart) << who;
    EXPECT_EQ(cr.half(pace[c] + kBoundIndex), index_of(parent[c])) << who;
    const u32 bound = part_of(cr, parent[c], s16(kPaceBindPart));
    ASSERT_NE(bound, 0u) << who;
    EXPECT_EQ(cr.half(pace[c] + kBoundRecord), index_of(bound)) << who;
  }

  // The encoders on the host, the decoders on the joiner, and the refusal's
  // report 0x800B5128.
  for (u32 routine : {0x800AE678u, 0x800AE78Cu, 0x800AEA10u, 0x800AEC90u, 0x800AC9ACu, 0x800BA3C8u, 0x800BD0CCu,
                      0x800BCC30u, 0x800C8BA0u, 0x800B2250u, 0x800B5128u, 0x800AD114u, 0x800AD874u, 0x800ADCA4u})
    EXPECT_TRUE(entered(host_run, routine)) << std::hex << routine;
  for (u32 routine :
       {0x800ACAE4u, 0x800ACA04u, 0x800AE6C4u, 0x800AE7D8u, 0x800AEA5Cu, 0x800AECDCu, 0x800B2278u, 0x800AC620u,
        0x800AB444u, 0x800AB4ACu, 0x800AB52Cu, 0x800AB790u, 0x800AD214u, 0x800AD8BCu, 0x800ADCECu})
    EXPECT_TRUE(entered(joiner, routine)) << std::hex << routine;
  // A copy's service asks the owner for the announce value (message 0x1B,
  // encoder 0x800AC918) in a call that finds its state mark (bit 28, from
  // the long state message) and the value still 0, and again every 8 calls.
  // A copy whose value (0x1C of the owner's announce) came in before its
  // first call with the state mark never asks: which of the two the host's
  // messages give depends on the frames they went out in, and the host,
  // linked without reception, decodes no ask either way. Both roads end
  // with the copies holding the value (above).
  std::printf("[WHOLE] linked parts: the joiner's copies %s for their announce value\n",
              entered(joiner, 0x800AC918u) ? "asked" : "never asked");
  EXPECT_FALSE(entered(host_run, 0x800AC940u));
}

}  // namespace
