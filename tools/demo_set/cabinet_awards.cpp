// The cabinet awards' road: a game started after exactly twenty-three coins
// (the handlers' road's gate sends such a game here instead of to its own
// objects) brings in objects that award points to the other cabinet's
// player and to both players in single play, and an aiming part given a
// player to aim at.
//
// The award objects give their own script flags, on each pass, the bits
// that the shot resolution and the other cabinet's hit message give a hit
// object (`own_flags.cpp`): the point enable bit with the other-cabinet bit
// or with the both-cabinets bit, and they clear the local bit, so that the
// object passes the sending test and its commands tell the other cabinet
// what they do. The object update's per-frame clear takes the point enable
// and other-cabinet bits off again after the pass.
// - The other-cabinet awarder (id kOtherId): for kOtherPasses frames the
//   point value kOtherPoints, the point award (the other cabinet's player:
//   message 0x57, the points themselves) and the point display (message
//   0x5A only).
// - The both-cabinets awarder (id kBothId), in one pass: R2 := this
//   cabinet's score word; the point value kBothPoints, the award (the random
//   byte, 0 in this set, takes player 0 first: applied here; then player 1:
//   message 0x57), the display (a popup here and message 0x5A); the point
//   value -1 and the award by the award step (player 0 applied, player 1
//   message 0x57 with the step); R3 := the score word again.
// - The aiming object (type kAimType): a head that holds its frame state at
//   2 and the key-framed aiming part on its root; its script gives this
//   cabinet's player record the first player bit, stores the first player
//   as its player selection and turns aiming on with no target object, so
//   that the part aims at the selected player and its aim weight rises by
//   0.25 a frame up to 1.0, and the part turns toward its aim. The player
//   bit is one that the program's routines only test: the script sets it
//   with its own load, OR and store commands, so that the turn toward the
//   aim stands on a road the script builds for itself.
// - The timed shooter (type kShooterType): a head and a part on its root
//   whose own routine is the second offset-shot spawner (its flights of
//   kind 11) with a one-point table; its script gives kind 11 the third
//   launch block (the timed flight) in the carried flights' launch table
//   and files an action on the part every kFilingGap frames, so that the
//   part spawns carried flights that launch into the timed flight toward
//   the action's point, on the line from the part's launch point.
// The ids, points, places and the aim's constants are this set's own
// choices (they come with a ROM set).
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kAddImmediate = 0x800B87E4u;  // register (bits 12-15) += word 1
constexpr u32 kSetPoints = 0x800BE158u;     // the point value (upper half) and its option bit
constexpr u32 kAwardPoints = 0x800BDA5Cu;
constexpr u32 kShowPoints = 0x800BDFB0u;  // part number in byte 1
constexpr u32 kLocalBit = 0x10u;
constexpr u32 kPointEnable = 0x00010000u, kOtherCabinet = 0x00020000u, kBothCabinets = 0x00008000u;
constexpr u32 kStartWait = 120;            // frames before the first pass, the game in play by then
constexpr u32 kScore = 0x802F4060u + 908;  // this cabinet's (player 0's) score word

constexpr u16 kOtherId = 1040, kBothId = 1041;
constexpr s16 kOtherPoints = 2000, kBothPoints = 3000;
constexpr u32 kOtherPasses = 3;
constexpr s32 kAwardPlace[3] = {-286, 41, 2549};  // ahead of the firing spot, as the draws' road's target

// The aiming object.
constexpr u32 kAimType = 511;
constexpr u32 kAttachedHead = 0x800DCA60u;  // puts the frame state +644 at 2 each frame
constexpr u32 kAimingPart = 0x800D9E0Cu;
constexpr u16 kHiddenModel = 0x40;  // below 128: not drawn
constexpr u16 kAimModel = 0x1B6;
constexpr s32 kAimPlace[3] = {2500, -600, 7000};
constexpr u32 kPlayerState = 0x802F43D0u;  // word +880 of player record 0
constexpr u32 kFirstPlayerBit = 0x01000000u;
constexpr u32 kSetSelection = 0x800BA760u;  // the stored player selection from bits 8-9
constexpr u32 kAimSwitch = 0x800BD438u;     // aiming (byte 0) and bit 6 (byte 1), the target id at word 1
constexpr u32 kAimOn = 0x01FF0000u;         // aiming on, bit 6 kept
constexpr u32 kNoTargetObject = 0xFFFFFFFFu;
// The aiming part's singles: the vector length, the weight's rise, its
// limit and its fall.
constexpr u32 kAimLength = 0x802C180Cu;
constexpr float kAimValues[4] = {1.0f, 0.25f, 1.0f, 0.25f};

// The timed shooter.
constexpr u32 kShooterType = 581;
constexpr u32 kOffsetShots = 0x8007895Cu;  // spawns carried flights of kind 11
constexpr u16 kShooterModel = 0x40;
constexpr s32 kShooterPlace[3] = {-600, 900, 1200};
constexpr s16 kShotPoint[3] = {0, 0, 256};
constexpr s32 kShotTarget[3] = {2048, -8192, 8192};
constexpr u32 kLaunchTable = 0x8011B540u;  // the carried flights' launch block by kind 6-11
constexpr u32 kTimedLaunch = 0x80071D84u;  // the third block: the timed flight
constexpr u32 kTimedKind = 11;
constexpr u32 kFilingGap = 20;

// A script written in place from `start`, in room the caller allocated.
struct script {
  guest_image& img;
  u32 start, at;
  void put(std::initializer_list<u32> l) {
    for (u32 w : l) img.w32(at, w), at += 4;
  }
};
script script_of(guest_image& img, u32 words) {
  const u32 s = img.alloc(4 * words);
  return {img, s, s};
}

void position(script& s, const s32 (&p)[3]) { s.put({command(s.img, kSetPosition), u32(p[0]), u32(p[1]), u32(p[2])}); }

u32 put_other_awarder(guest_image& img) {
  script s = script_of(img, 48);
  s.put({command(img, kNoOp, u32(kOtherId) << 16)});  // the id
  position(s, kAwardPlace);
  s.put({command(img, kWaitFrames, kStartWait << 16)});
  const u32 loop = s.at;
  s.at = put_own_flags(img, s.at, kPointEnable | kOtherCabinet, kLocalBit);
  s.put({command(img, kSetPoints, u32(u16(kOtherPoints)) << 16), command(img, kAwardPoints), command(img, kShowPoints),
         command(img, kWaitFrames, 1u << 16)});
  // The pass count in R4: counted up, back to the loop while below.
  s.put({command(img, kAddImmediate, 4u << 12), 1});
  s.put({command(img, kCompare, 4u << 12), kOtherPasses});
  constexpr u32 kLess = 13;  // the branch command's condition LT
  const s32 back = (s32(loop) - s32(s.at) - 4) / 4;
  s.put({u32(u16(s16(back))) << 16 | kLess << 8 | 0x02u});
  s.put({wait_here()});
  return s.start;
}

u32 put_both_awarder(guest_image& img) {
  script s = script_of(img, 48);
  s.put({command(img, kNoOp, u32(kBothId) << 16)});  // the id
  position(s, kAwardPlace);
  s.put({command(img, kWaitFrames, (kStartWait + 20) << 16)});
  s.at = put_own_flags(img, s.at, kPointEnable | kBothCabinets, kLocalBit);
  s.put({command(img, kLoadWord, 2u << 12), kScore});
  s.put({command(img, kSetPoints, u32(u16(kBothPoints)) << 16), command(img, kAwardPoints), command(img, kShowPoints)});
  s.put({command(img, kSetPoints, u32(u16(-1)) << 16), command(img, kAwardPoints)});
  s.put({command(img, kLoadWord, 3u << 12), kScore});
  s.put({wait_here()});
  return s.start;
}

u32 put_aiming_object(guest_image& img) {
  for (u32 k = 0; k < 4; ++k) img.wf(kAimLength + 4 * k, kAimValues[k]);
  const u32 head = part_entry(img, kAttachedHead, kHiddenModel);
  const u32 part = part_entry(img, kAimingPart, kAimModel);
  two_record_layout(img, kAimType, img.alloc(24), head, part);
  script s = script_of(img, 20);
  s.put({command(img, kActivate, kAimType << 16), kScriptEnd});  // the id: the type; no action once activated
  position(s, kAimPlace);
  s.put({command(img, kLoadWord, 0u << 12), kPlayerState});
  s.put({command(img, kOrImmediate, 0u << 12), kFirstPlayerBit});
  s.put({command(img, kStoreRegister, 0u << 16), kPlayerState});
  s.put({command(img, kSetSelection, 1u << 8)});
  s.put({command(img, kAimSwitch, kAimOn), kNoTargetObject});
  s.put({wait_here()});
  return s.start;
}

u32 put_timed_shooter(guest_image& img) {
  const u32 points = img.alloc(8);
  for (u32 k = 0; k < 3; ++k) img.w16(points + 2 * k, u16(kShotPoint[k]));
  const u32 head = part_entry(img, kReleasingHead, kShooterModel);
  const u32 part = part_entry(img, kRootFramePart, kShooterModel);
  img.w32(part + 16, kOffsetShots);  // the part's own routine
  img.w32(part + 20, points);        // its point table
  two_record_layout(img, kShooterType, img.alloc(24), head, part);
  // The action: the target point, code 0.
  const u32 action = img.alloc(16);
  for (u32 k = 0; k < 3; ++k) img.w32(action + 4 * k, u32(kShotTarget[k]));
  script s = script_of(img, 20);
  s.put({command(img, kActivate, kShooterType << 16), kScriptEnd});  // the id: the type; no action once activated
  position(s, kShooterPlace);
  s.put({command(img, kStoreWord), kTimedLaunch, kLaunchTable + 4 * (kTimedKind - 6)});
  s.put({command(img, kWaitFrames, kStartWait << 16)});
  s.put({command(img, kCallLong), kActionPick, action, 1});  // condition 0: always
  s.put({command(img, kWaitFrames, kFilingGap << 16)});
  s.put({u32(u16(-6)) << 16 | (wait_here() & 0xFFFFu)});  // back to the filing
  return s.start;
}

}  // namespace

u32 put_cabinet_awards(guest_image& img) {
  return key_list(img, {put_other_awarder(img), put_both_awarder(img), put_aiming_object(img), put_timed_shooter(img)});
}

}  // namespace demo
