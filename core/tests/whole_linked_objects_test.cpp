// Two copies of the program on the demonstration ROM set, linked as in the
// linked run, with a third coin on the host: its linked stage then takes
// the road of the objects that tell the other cabinet what their script
// commands do (tools/demo_set/linked_objects.cpp). The host owns a shared
// object, made with a side choice, whose flash, per-frame routine, value
// changes, counter steps and register store, height value, second id and
// event to the plain target go to the joining copy as messages; the joiner
// makes its copy of the shared object from its message, and each decoded
// message must land there as its decoder says. The shared object then sets
// and clears the link flag word's 2-bit fields on the host.
#include "core/testing/link_pair.h"
#include "guest/player_record.h"

namespace {

using namespace link_pair;

// Each copy's run. The host's linked stage starts near frame 2,020 (after
// the joiner's game is set up), its companion brings in the road's objects
// 250 frames later, and the shared object's messages go out 60 frames
// after that, near frame 2,330, each in the same pass of its script.
constexpr u32 kFrames = 2600;
constexpr int kLeadLimit = 0;  // as the linked run: the link chips keep every packet

// The road's values, as the set writes them.
constexpr u16 kSharedId = 0x0F90, kTargetId = 0x0F91;
constexpr u32 kFlashCode = 0x8C;             // colour table entry 2, 12 frames
constexpr u32 kRoutineCode = 0x8000u | 40u;  // routine table entry 2, 40 frames
constexpr u32 kTimedFrames = 300;
constexpr u16 kTimedHalves[4] = {0x1234, 0x0567, 0xF89A, 0x0BCD};
constexpr u8 kDirectBytes[3] = {0x3C, 0xA5, 0x5A};
constexpr u8 kStepAmount = 0xFD, kByteAmount = 0x25;
constexpr u32 kStoredRegister = 5, kStoredValue = 0x13579BDFu;
constexpr u16 kTurnOperand = 0x0123;
constexpr u8 kColourCurve = 0x21, kColourEntries = 6;
constexpr u16 kViewMode = 2;
constexpr u32 kFadeFrames = 3, kFadeColour = 0x00406080u, kFadeLimit = 200;
constexpr u32 kHeightValue = 0x12F4A6B8u;  // bit 23 set: the copy's value is negative
constexpr u32 kEventKind = 2, kEventNumber = 5;
constexpr u32 kRestartScript = 0x8023FC54u;  // the set's fixed script of a restarted object
// The set's flash colours and player-record routines (object_commands.cpp).
constexpr u32 kFlashColours[4] = {0x00FFFFFFu, 0x00FF2020u, 0x0020FF20u, 0x002020FFu};
constexpr u32 kRecordRoutines[4] = {0x800A7E34u, 0x800A817Cu, 0x800A7BCCu, 0x800A8618u};

// Guest words.
constexpr u32 kFlashColour = 0x802CEAA0u, kFlashCount = 0x802CEAA4u;
constexpr u32 kValueRecords[2] = {0x8033A750u, 0x8033A75Cu};  // the first and the second set's
constexpr u32 kIdCache = 0x8033B500u;
constexpr u32 kLinkTimeout = 0x802F3FD8u;
constexpr u32 kColourParameters[2] = {0x8033A768u, 0x8033A76Au};  // P0, P1 of the first and the second set
constexpr u32 kViewModeAt = 0x802CEAECu;
constexpr u32 kFadeColourAt = 0x802CEA90u, kFadeLevel = 0x802CEA94u, kFadeStep = 0x802CEA98u,
              kFadeLimitAt = 0x802CEAA8u, kFadeDelay = 0x802CEAACu;
// Player record fields.
constexpr u32 kState = 880, kRoutine = 0xC0, kRoutineLimit = 0xDE;
// Object record fields (the data block is the record from +24 on).
constexpr u32 kBody = 24;
constexpr u32 kFlags = kBody + 0, kRegisters = kBody + 60, kCount16 = kBody + 108, kCount8 = kBody + 110,
              kId = kBody + 130, kLinked = kBody + 134, kObjectFlags = kBody + 258, kReaction = kBody + 272,
              kTurn = kBody + 308, kPoints = kBody + 332, kAltHeight = kBody + 220, kSecondId = kBody + 324,
              kScriptAt = kBody + 12, kActionSetup = kBody + 336;

// The bytes each copy's log notes frame by frame: the flash colour's three
// low bytes and the flash count's low byte.
constexpr u32 kColourBytes = 0x2CEAA1u, kCountByte = 0x2CEAA7u;
constexpr u32 kCacheByte = 0x33B500u + 4 * (0x0F90 & 0xFF);
constexpr u32 kViewModeByte = 0x2CEAEDu;
constexpr u32 kLinkFlagByte = 0x2F4000u;  // bits 24-31 of the link flag word 0x802F4000

// The changes of a watched byte after the watch's first note of it.
std::vector<std::pair<u32, int>> later_changes(const std::string& log, u32 at) {
  std::vector<std::pair<u32, int>> changes = byte_changes(log, at);
  if (!changes.empty()) changes.erase(changes.begin());
  return changes;
}

u8 byte_at(const whole_run& r, u32 addr) { return u8(r.word(addr & ~3u) >> (24 - 8 * (addr & 3u))); }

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

TEST(WholeLinkedObjects, SharedObjectsMessagesLandOnTheOtherCabinet) {
  linked_pair run;
  if (!run_linked({.name = "linked objects",
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = kLeadLimit,
                   .set = set_form::plain,
                   .watch = {kColourBytes, kColourBytes + 1, kColourBytes + 2, kCountByte, kCacheByte, kCacheByte + 1,
                             kViewModeByte, kLinkFlagByte},
                   .host = {.coins = 3, .presses = "", .aim = "", .script = ""},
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

  // The host owns the shared object: its creation with a side choice
  // found the link timeout at 0 (a decision without reception), so the
  // side flag is 0, it sent message 0x12 and made its own object with copy
  // flag 0: shared (flag bits 4 and 5), not a copy.
  EXPECT_EQ(host_run.word(kLinkTimeout), 0u);
  const u32 owned = object_with_id(host_run, kSharedId);
  ASSERT_NE(owned, 0u) << "the host has no shared object";
  EXPECT_EQ(host_run.word(owned + kFlags) & 0x80000030u, 0x30u);
  // The joiner's decoder of 0x12 made it with copy flag 1, and its link
  // timeout is kept up by the host's frames: a copy (bit 31), shared, with
  // the marks of the set-up with an id (flag halfword bit 14, no points,
  // the fixed reaction script) and its id and index in the id cache.
  ASSERT_GT(joiner.sword(kLinkTimeout), 0);
  const u32 copy = object_with_id(joiner, kSharedId);
  ASSERT_NE(copy, 0u) << "the joiner has no copy of the shared object";
  EXPECT_EQ(joiner.word(copy + kFlags) & 0x80000030u, 0x80000030u);
  EXPECT_NE(joiner.half(copy + kObjectFlags) & 0x4000u, 0u);
  // The target player: choice 1 in bits 0-1, and resolved as 1 in bits 2-3,
  // on both.
  EXPECT_EQ(host_run.half(owned + kObjectFlags) & 0xFu, 0x5u);
  EXPECT_EQ(joiner.half(copy + kObjectFlags) & 0xFu, 0x5u);
  EXPECT_EQ(joiner.half(copy + kPoints), 0xFFFFu);
  EXPECT_EQ(joiner.word(copy + kReaction), 0x8023FC54u);
  const u32 cache = kIdCache + 4 * (kSharedId & 0xFFu);
  EXPECT_EQ(joiner.half(cache), kSharedId);
  EXPECT_EQ(joiner.half(cache + 2), (copy - kPool) / kPoolRecordSize);
  // Target player choice 1 with the linked-object id of the host's
  // companion (which has none: -1).
  EXPECT_EQ(joiner.half(copy + kLinked), host_run.half(owned + kLinked));

  // The flash: the joiner's colour words took the table entry of bits 6-7
  // of the code and the count of bits 0-5, once, and the count then fell by
  // one a frame to 0.
  const u32 colour = kFlashColours[(kFlashCode >> 6) & 3];
  for (u32 k = 0; k < 3; ++k) {
    const auto changes = later_changes(joiner.log, kColourBytes + k);
    ASSERT_EQ(changes.size(), 1u) << "colour byte " << k;
    EXPECT_EQ(changes[0].second, int((colour >> (16 - 8 * k)) & 0xFF)) << "colour byte " << k;
  }
  EXPECT_EQ(joiner.word(kFlashColour), colour);
  const auto counts = later_changes(joiner.log, kCountByte);
  ASSERT_FALSE(counts.empty());
  const u32 flash_at = later_changes(joiner.log, kColourBytes + 1)[0].first;
  std::printf("[WHOLE] linked objects: the joiner's flash from frame %u, count", flash_at);
  for (const auto& c : counts) std::printf(" %d@%u", c.second, c.first);
  std::printf("\n");
  EXPECT_EQ(counts.front().second, int(kFlashCode & 0x3F));
  EXPECT_EQ(counts.front().first, flash_at);
  for (size_t i = 1; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].second, counts[i - 1].second - 1) << i;
    EXPECT_EQ(counts[i].first, counts[i - 1].first + 1) << i;
  }
  EXPECT_EQ(counts.back().second, 0);
  EXPECT_EQ(joiner.word(kFlashCount), 0u);

  // The per-frame routine: the joiner's own player record runs the routine
  // of table entry bits 14-15 for bits 0-13 frames.
  const u32 own = player_record::record(joiner.word(player_record::kLocalIndex));
  EXPECT_EQ(joiner.word(own + kRoutine), kRecordRoutines[kRoutineCode >> 14]);
  EXPECT_EQ(joiner.half(own + kRoutineLimit), kRoutineCode & 0x3FFFu);

  // The value changes go to the value record of each set whose player the
  // command selects (bit 24), on the host's records (the shared object's
  // script gave the first bit 25, the second bit 24): the first set for a
  // record whose state word has bit 1 clear, the second for one with it
  // set.
  u32 sets = 0;
  for (u32 i = 0; i < 2; ++i) {
    const u32 state = host_run.word(player_record::record(i) + kState);
    EXPECT_EQ(state & 0x03000000u, i == 0 ? 0x02000000u : 0x01000000u) << "host record " << i;
    if (state & 0x01000000u) sets |= (state & 2u) ? 2u : 1u;
  }
  std::printf("[WHOLE] linked objects: value sets %u\n", sets);
  for (u32 set = 0; set < 2; ++set) {
    if (!(sets & (1u << set))) continue;
    for (u32 k = 0; k < 3; ++k)
      EXPECT_EQ(byte_at(joiner, kValueRecords[set] + 8 + k), kDirectBytes[k]) << "set " << set << ", byte " << k;
    for (u32 k = 0; k < 4; ++k)
      EXPECT_EQ(joiner.half(kValueRecords[set] + 2 * k), kTimedHalves[k]) << "set " << set << ", half " << k;
  }
  (void)kTimedFrames;
  // The colour-table parameters (P0 from the command's second word's bits
  // 0-7, P1 from its bits 16-23) of the same sets.
  for (u32 set = 0; set < 2; ++set) {
    if (!(sets & (1u << set))) continue;
    EXPECT_EQ(byte_at(joiner, kColourParameters[set]), kColourCurve) << "set " << set;
    EXPECT_EQ(byte_at(joiner, kColourParameters[set] + 1), kColourEntries) << "set " << set;
  }

  // The shared object's turn halfword, twice the operand, on its copy; the
  // view mode, changed on the joiner when the message came.
  EXPECT_EQ(host_run.half(owned + kTurn), u16(2 * kTurnOperand));
  EXPECT_EQ(joiner.half(copy + kTurn), u16(2 * kTurnOperand));
  for (const whole_run* copy_run : {&host_run, &joiner}) EXPECT_EQ(copy_run->half(kViewModeAt), kViewMode);
  const auto modes = later_changes(joiner.log, kViewModeByte);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back().second, int(kViewMode));
  EXPECT_EQ(modes.back().first, flash_at);  // the whole script runs in one pass: one frame brings all

  // The target's counters and register, on both cabinets: one step and the
  // amount on each counter (the 16-bit one wraps), and the stored word.
  for (const whole_run* copy_run : {&host_run, &joiner}) {
    const char* who = copy_run == &host_run ? "host" : "joiner";
    const u32 target = object_with_id(*copy_run, kTargetId);
    ASSERT_NE(target, 0u) << who;
    EXPECT_EQ(copy_run->word(target + kFlags) & 0x80000030u, 0x10u) << who;  // each cabinet's own
    EXPECT_EQ(copy_run->half(target + kCount16), u16(1 + s8(kStepAmount))) << who;
    EXPECT_EQ(byte_at(*copy_run, target + kCount8), u8(1 + kByteAmount)) << who;
    EXPECT_EQ(copy_run->word(target + kRegisters + 4 * kStoredRegister), kStoredValue) << who;
    // The event, delivered here and through message 0x1F there: the
    // target's script restarted at the fixed script, the kind in bits 4-5
    // and the number in bits 0-3 of its action set-up byte.
    EXPECT_EQ(copy_run->word(target + kScriptAt), kRestartScript) << who;
    EXPECT_EQ(byte_at(*copy_run, target + kActionSetup), u8(kEventKind << 4 | kEventNumber)) << who;
  }

  // The four fades came in the order sent, the rising one with the limit
  // last: its colour (bits 24-31 do not travel), the limit, the step of a
  // rising fade over the frames, no delay; long since risen past full: held.
  EXPECT_EQ(joiner.word(kFadeColourAt), kFadeColour);
  EXPECT_EQ(joiner.sword(kFadeStep), 0x1000 / s32(kFadeFrames));
  EXPECT_EQ(joiner.word(kFadeLimitAt), kFadeLimit);
  EXPECT_EQ(joiner.word(kFadeDelay), 0u);
  EXPECT_GT(joiner.sword(kFadeLevel), 0x1000);

  // Two frames after the batch: the height mode 2 sets bit 5 and clears
  // bit 4 of the owner's draw flags and stores the whole value; message
  // 0x41 carries its low 24 bits, which the copy takes sign-extended from
  // bit 23. The second id, read from the target's first command word,
  // goes to the copy by message 0x40.
  EXPECT_EQ(host_run.half(owned + kObjectFlags) & 0x30u, 0x20u);
  EXPECT_EQ(host_run.word(owned + kAltHeight), kHeightValue);
  EXPECT_EQ(joiner.word(copy + kAltHeight), kHeightValue | 0xFF000000u);
  EXPECT_EQ(host_run.half(owned + kSecondId), kTargetId);
  EXPECT_EQ(joiner.half(copy + kSecondId), kTargetId);

  // Then, in three passes two frames apart, the setters of the link flag
  // word's fields on the host: B (bits 29-28) := 3; A (bits 31-30) := 0;
  // A := 0, A := 3 and B := 0. The host's game writes the word's top byte
  // back each frame, so each pass shows for one frame, from the byte's
  // value before (its other bits as they were).
  {
    const std::vector<std::pair<u32, int>> all = byte_changes(host_run.log, kLinkFlagByte);
    std::printf("[WHOLE] linked objects: the host's link flag byte, its last changes");
    for (size_t i = all.size() > 10 ? all.size() - 10 : 0; i < all.size(); ++i)
      std::printf(" %02X@%u", all[i].second, all[i].first);
    std::printf("\n");
    ASSERT_GE(all.size(), 7u);
    const size_t n = all.size() - 6;
    const int base = all[n - 1].second;
    // Each pass changes the byte: B is not 3 and A not 0 before.
    ASSERT_NE(base & 0x30, 0x30);
    ASSERT_NE(base & 0xC0, 0);
    const int shown[3] = {base | 0x30, base & 0x3F, (base & ~0x30) | 0xC0};
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(all[n + 2 * k].second, shown[k]) << "pass " << k;
      EXPECT_EQ(all[n + 2 * k].first, all[n].first + 2 * k) << "pass " << k;
      EXPECT_EQ(all[n + 2 * k + 1].second, base) << "pass " << k;
      EXPECT_EQ(all[n + 2 * k + 1].first, all[n].first + 2 * k + 1) << "pass " << k;
    }
  }

  // The host's player is the first character (index 0), so that bit 24
  // selects the joiner's player alone.
  EXPECT_EQ(host_run.word(player_record::kLocalIndex), 0u);

  // Last, the host's object awarded 2000 points to the other cabinet's
  // player and showed them there (messages 0x57 and 0x5A): the joiner,
  // which scores nothing of its own here, applied them to its player.
  EXPECT_EQ(joiner.sword(player_record::record(joiner.word(player_record::kLocalIndex)) + 908), 2000);
  for (u32 routine : {0x800B128Cu, 0x800B1478u}) EXPECT_TRUE(entered(host_run, routine)) << std::hex << routine;
  for (u32 routine : {0x800B12E0u, 0x800B14B8u}) EXPECT_TRUE(entered(joiner, routine)) << std::hex << routine;

  // The decoders that did it, on the joiner.
  for (u32 routine :
       {0x800ABA00u, 0x800B5858u, 0x8010FCC8u, 0x800B7740u, 0x800B19F8u, 0x800C7BA0u, 0x800B1A54u, 0x800C7D2Cu,
        0x800B1B1Cu, 0x800B1C3Cu, 0x800AF63Cu, 0x800AF69Cu, 0x800AF764u, 0x800AF7D8u, 0x800B80B4u, 0x800B80ECu,
        0x800AE28Cu, 0x800CB464u, 0x800AE50Cu, 0x800AF004u, 0x800AEF14u, 0x800ACCA0u})
    EXPECT_TRUE(entered(joiner, routine)) << std::hex << routine;
  // The senders and the setters, on the host.
  for (u32 routine :
       {0x800BD2FCu, 0x800BD438u, 0x800AEFBCu, 0x800AEED4u, 0x800DD788u, 0x800DD7ACu, 0x800DD7D8u, 0x800DD7FCu})
    EXPECT_TRUE(entered(host_run, routine)) << std::hex << routine;
}

}  // namespace
