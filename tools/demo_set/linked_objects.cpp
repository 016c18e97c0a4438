// The linked stage's third road: objects that tell the other cabinet what
// their script commands do. The linked node's companion (its pace object,
// route_tables.cpp) calls a sub-script first; a game started with more than
// kLinkedRoadCoins coins takes the road there, any other goes back at once
// to the pace's wait, in the same pass.
//
// On the road the companion, a shared object, brings in two objects:
// - a plain object that only waits (the counters' target): its list
//   creation makes it on this cabinet and, by its id (message 0x13), on the
//   other, each cabinet's own;
// - a shared object (the creation with a side choice, message 0x11 or
//   0x12), owned by the cabinet that made it and a copy on the other. Its
//   script first gives each player record a player bit (25 and 24), so
//   that its later commands select the other cabinet's player, and
//   waits for the other cabinet to have the target; then the flash, the
//   per-frame routine, the timed and the direct value changes, the four
//   counter steps of the target and the register store into the target,
//   its turn value, the colour-table parameters, the four fades, the view
//   mode and a positioned sound, each of which the other cabinet repeats
//   from its message; two frames later its height mode and value and its
//   second id, which the other cabinet's copy takes from their messages,
//   and an event to the target, which the other cabinet's target takes,
//   and, in three passes two frames apart, the four setters of the link
//   flag word's 2-bit fields; then, with the point enable and
//   other-cabinet bits set in its own script flags, an award of points and
//   their display for the other cabinet's player, which the other cabinet
//   applies to its own player and shows; then it waits.
// The ids, the operands and the order are this set's own choices (they come
// with a ROM set); the layouts are the commands'.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kSelectorEntries = 0x8023FD84u;  // +20: the first character's linked node
constexpr u32 kLinkedNodeAt = 20;
constexpr u32 kNodeCompanion = 12;          // the node's first companion script
constexpr u32 kCall = 0x800B797Cu;          // sub-script call on a condition (bits 8-11)
constexpr u32 kBranch = 0x800B79E4u;        // branch by the words in the upper half, on a condition
constexpr u32 kCreateShared = 0x800B9A64u;  // creates one entry with a side choice
constexpr u32 kFlash = 0x800C7BD8u;
constexpr u32 kTimedValues = 0x800C7EB4u;
constexpr u32 kDirectValues = 0x800C8054u;
constexpr u32 kCountStep = 0x800B8398u;    // one step of a counter (bit 12)
constexpr u32 kCountAmount = 0x800B8558u;  // a signed amount (bits 16-23) to a counter (bit 12)
constexpr u32 kStoreToKey = 0x800B7F6Cu;   // a register (bits 12-14) of a keyed object := word 1
constexpr u32 kTurnValue = 0x800BD5B0u;    // the turn halfword := twice the upper half
constexpr u32 kColourTable = 0x800C70E4u;  // colour-table parameters of the selected players' sets
constexpr u32 kFades[4] = {0x800C7610u, 0x800C7764u, 0x800C78B8u, 0x800C7A2Cu};
constexpr u32 kSharedViewMode = 0x800CB484u;  // step routine: the view mode (a1) here and there
constexpr u32 kPositionedSound = 0x800C85D0u;
constexpr u32 kHeightMode = 0x800BD2FCu;  // draw-flag bits 4-5 by the upper half, word +220 := word 1
constexpr u32 kSecondId = 0x800BD438u;    // draw-flag bits 6-7 by bytes 1 and 0, +324 := the halfword at word 1
constexpr u32 kEventToKey = 0x800BB7CCu;  // event (kind bits 24-31, number bits 16-23) to the object keyed by word 1
// The link flag word's 2-bit fields: A (bits 31-30) := 3, A := 0, B (bits
// 29-28) := 3, B := 0.
constexpr u32 kFieldASet = 0x800DD788u, kFieldAClear = 0x800DD7ACu, kFieldBSet = 0x800DD7D8u,
              kFieldBClear = 0x800DD7FCu;
constexpr u32 kAlways = 0, kLessOrEqual = 15;
constexpr u32 kLinkedRoadCoins = 2;
constexpr u32 kPlayerStates[2] = {0x802F43D0u, 0x802F4844u};  // word +880 of each player record
// The player bits each record gets: bit 25 for the first, bit 24 for the
// second. The commands select bit 24: on a host with player index 0 (the
// first character), the other cabinet's player alone, so that they act
// only through their messages.
constexpr u32 kPlayerBits[2] = {0x02000000u, 0x01000000u};

// What the road does (core/tests/whole_linked_objects_test.cpp states the
// same values).
constexpr u16 kSharedId = 0x0F90, kTargetId = 0x0F91;
// Frames into the stage before the creations: the creation messages sent
// within the first frames of the joiner's linked play (its link data then
// goes out only every 10, then every 37 frames) were lost in some runs.
constexpr u32 kCreateAfter = 250;
constexpr u32 kSettleFrames = 60;            // before the first message: the target is on both cabinets
constexpr u32 kFlashCode = 0x8C;             // colour 2 for 12 frames
constexpr u32 kRoutineCode = 0x8000u | 40u;  // routine 2 for 40 frames
constexpr u32 kTimedFrames = 300;            // travels as its low byte
constexpr u16 kTimedHalves[4] = {0x1234, 0x0567, 0xF89A, 0x0BCD};
constexpr u8 kDirectBytes[3] = {0x3C, 0xA5, 0x5A};
constexpr u32 kStepAmount = 0xFD;  // -3 to the 16-bit counter
constexpr u32 kByteAmount = 0x25;  // +37 to the 8-bit counter
constexpr u32 kStoredRegister = 5;
constexpr u32 kStoredValue = 0x13579BDFu;
constexpr u16 kTurnOperand = 0x0123;
constexpr u32 kColourCurve = 0x21, kColourEntries = 6, kColourFrames = 20;  // colour 2, curve 1
constexpr u32 kFadeFrames = 3, kFadeColour = 0x00406080u, kFadeLimit = 200;
constexpr u32 kViewMode = 2;
constexpr u16 kSoundCode = 0x0016;
// After the batch above: the height mode (mode 2: height bit 5 on, bit 4
// off) with a value whose bit 23 is set, the second id (the target's, read
// from its first command word; bits 6-7 kept) and an event to the target,
// then the four flag-field setters.
constexpr u32 kHeightModeValue = 2;
constexpr u32 kHeightValue = 0x12F4A6B8u;
constexpr u32 kSwitchKeep = 0xFFu;
constexpr u32 kEventKind = 2, kEventNumber = 5;
constexpr u32 kFieldFrames = 2;
constexpr u32 kSetPoints = 0x800BE158u;  // the point value (upper half) and its option bit
constexpr u32 kAwardPoints = 0x800BDA5Cu;
constexpr u32 kShowPoints = 0x800BDFB0u;  // part number in byte 1
constexpr u32 kPointEnable = 0x00010000u, kOtherCabinet = 0x00020000u;
constexpr u16 kAwardedPoints = 2000;

}  // namespace

void put_linked_objects(guest_image& img) {
  const u32 linked_node = img.r32(kSelectorEntries + kLinkedNodeAt);
  const u32 pace = img.r32(linked_node + kNodeCompanion);

  // The target: its id, then it waits.
  const u32 target = img.alloc(8);
  img.w32(target + 0, command(img, kNoOp, u32(kTargetId) << 16));
  img.w32(target + 4, wait_here());

  // The shared object.
  const u32 shared = img.alloc(4 * 100);
  u32 at = shared;
  auto put = [&](u32 word) { img.w32(at, word), at += 4; };
  put(command(img, kNoOp, u32(kSharedId) << 16));
  for (u32 k = 0; k < 2; ++k) {
    put(command(img, kLoadWord, 1u << 12)), put(kPlayerStates[k]);
    put(command(img, kOrImmediate, 1u << 12)), put(kPlayerBits[k]);
    put(command(img, kStoreRegister, 1u << 16)), put(kPlayerStates[k]);
  }
  put(command(img, kWaitFrames, kSettleFrames << 16));
  // Each selects the players with bit 24 (bit 8 of the command).
  put(command(img, kFlash, u32(kFlashCode) << 16 | 0x100u));
  put(command(img, kFrameRoutine, u32(kRoutineCode) << 16 | 0x100u));
  put(command(img, kTimedValues, u32(kTimedFrames) << 16 | 0x100u));
  put(u32(kTimedHalves[0]) << 16 | kTimedHalves[1]);
  put(u32(kTimedHalves[2]) << 16 | kTimedHalves[3]);
  put(command(img, kDirectValues, 0x100u));
  put(u32(kDirectBytes[0]) << 16 | u32(kDirectBytes[1]) << 8 | kDirectBytes[2]);
  // The target's counters: a step of each, then an amount to each.
  put(command(img, kCountStep, 0u << 12)), put(target);
  put(command(img, kCountStep, 1u << 12)), put(target);
  put(command(img, kCountAmount, u32(kStepAmount) << 16 | 0u << 12)), put(target);
  put(command(img, kCountAmount, u32(kByteAmount) << 16 | 1u << 12)), put(target);
  // A register of the target.
  put(command(img, kStoreToKey, kStoredRegister << 12)), put(kStoredValue), put(target);
  // Its own turn halfword (twice the operand), the colour-table
  // parameters, the four fades, the view mode (a step routine with the
  // mode in a1) and a positioned sound.
  put(command(img, kTurnValue, u32(kTurnOperand) << 16));
  put(command(img, kColourTable, u32(kColourFrames) << 16 | 0x100u));
  put(u32(kColourEntries) << 16 | kColourCurve);
  // The two plain fades, then the two with a strength limit (bits 24-31 of
  // their colour word): the rising one with the limit last.
  for (u32 k = 0; k < 4; ++k)
    put(command(img, kFades[k], kFadeFrames << 16 | 0x100u)), put(kFadeColour | (k >= 2 ? kFadeLimit << 24 : 0));
  put(command(img, kCallLong, kAlways << 8)), put(kSharedViewMode), put(kViewMode), put(0);
  put(command(img, kPositionedSound, u32(kSoundCode) << 16 | 0xFFu << 8));  // delay 0xFF: none
  put(command(img, kWaitFrames, kFieldFrames << 16));
  put(command(img, kHeightMode, kHeightModeValue << 16)), put(kHeightValue);
  put(command(img, kSecondId, kSwitchKeep << 24 | kSwitchKeep << 16)), put(target);
  put(command(img, kEventToKey, kEventKind << 24 | kEventNumber << 16)), put(target);
  // The setters, kFieldFrames apart: B := 3; A := 0; then A := 0, A := 3
  // and B := 0 in one pass, so that A's setting shows in that frame's word.
  // (Each returns the word it wrote, non-zero here, and the call advances.)
  const std::vector<std::vector<u32>> passes = {{kFieldBSet}, {kFieldAClear}, {kFieldAClear, kFieldASet, kFieldBClear}};
  for (const std::vector<u32>& pass : passes) {
    put(command(img, kWaitFrames, kFieldFrames << 16));
    for (const u32 setter : pass) put(command(img, kCallLong, kAlways << 8)), put(setter), put(0), put(0);
  }
  // Then, as a hit by the other cabinet's player would, the point enable
  // and other-cabinet bits in its own script flags, for one pass: the
  // point value, its award (to the other cabinet's player: message 0x57)
  // and its display (there only: message 0x5A).
  put(command(img, kWaitFrames, kFieldFrames << 16));
  at = put_own_flags(img, at, kPointEnable | kOtherCabinet, 0);
  put(command(img, kSetPoints, u32(kAwardedPoints) << 16));
  put(command(img, kAwardPoints));
  put(command(img, kShowPoints));
  put(wait_here());

  // The companion's sub-script: the road's test, the two creations, then the
  // call of the parts' road (linked_parts.cpp), which makes its own test.
  const u32 parts = put_linked_parts(img);
  const u32 sub = img.alloc(4 * 13);
  at = sub;
  put(command(img, kLoadWord, 0u << 12)), put(kCoinsCounted);
  put(command(img, kCompare, 0u << 12)), put(kLinkedRoadCoins);
  const u32 skip = at;
  put(0);  // the branch, once its target is known
  put(command(img, kWaitFrames, kCreateAfter << 16));
  put(command(img, kCreateList)), put(key_list(img, {target}));
  put(command(img, kCreateShared, 1u << 8)), put(shared);  // target player 1, no side bit
  put(command(img, kCall, kAlways << 8)), put(parts);      // the parts' road, after more coins
  img.w32(skip, u32(u16((at - (skip + 4)) / 4)) << 16 | kLessOrEqual << 8 | command_code(img, kBranch));
  put(kScriptEnd);  // back to the companion

  // The companion: its id on the call, then its wait and the stage's end as
  // before (route_tables.cpp: five words, in a room of eight).
  const u32 id = img.r32(pace) >> 16;
  const u32 words[4] = {img.r32(pace + 4), img.r32(pace + 8), img.r32(pace + 12), img.r32(pace + 16)};
  img.w32(pace + 0, command(img, kCall, id << 16 | kAlways << 8));
  img.w32(pace + 4, sub);
  for (u32 k = 0; k < 4; ++k) img.w32(pace + 8 + 4 * k, words[k]);

  // Both by id, so that the other cabinet makes them from its messages.
  put_id_entry(img, target);
  put_id_entry(img, shared);
}

}  // namespace demo
