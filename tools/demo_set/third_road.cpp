// The stage's third road (a game started after still more coins than the
// second road's): objects whose handlers wait on state that no object of
// the other roads gives them. Only this road's list names their types and
// scripts, so the attract cycle and the other roads see none of it.
//
// The switched part: a two-record type whose part waits in the second
// switched pair's set-up routine; the object's script arms that pair's
// field of the part state word once the part is in the pool, and the part
// switches to the pair's per-frame routine and stays driven.
//
// The gated swinging part: a two-record type whose part's handler runs the
// bit-31 swinging member only while the game-state word's pair at bits
// 18-19 is clear (no breakaway of this road sets it); the script sets bit
// 31 once the part has started, and the part swings out to its far end.
//
// The scatter step: a one-record type whose handler converts a record with
// a negative model once and scatters sixteen records over the two items of
// id 1974's shape. Its script first stores what the scatter reads (the
// weight divisor, the id's item array and the sequence of the kind its new
// records take), so that only this road's data hold them.
// Which types these are and their models are this set's own choices (they
// come with a ROM set); the layout and part-entry formats are the program's.
#include <array>
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kSwitchedSetupB = 0x800D8EE4u;
constexpr u32 kArmFieldB = 0x800D9DE4u;
constexpr u32 kSwitchedType = 520;
constexpr u16 kSwitchedModel = 0x42;
constexpr u32 kArmDelay = 20;  // frames from the activation to the arming
constexpr u32 kGatedPart = 0x800FCC08u;
constexpr u32 kSetBit31 = 0x800F8614u;
constexpr u32 kGatedType = 521;
constexpr u32 kScatterStep = 0x800F50A0u;
constexpr u32 kScatterType = 522;
constexpr u16 kUnconverted = 0xFFFF;  // a negative model
constexpr u32 kWeightDivisor = 0x802C1D60u;
constexpr u32 kShapeTable = 0x8015BF70u;  // 12 bytes per id from 128
constexpr u32 kShapeId = 0x7B6;
constexpr u32 kScatterKind = 32;       // the kind of the records whose random byte has bit 0x40 clear
constexpr u32 kDivisor = 0x42800000u;  // 64.0f
constexpr u32 kSpawningAttachment = 0x80068508u;
constexpr u32 kAnimatedPart = 0x800EFFB4u;
constexpr u32 kAnimatedType = 523;
constexpr u32 kPartValues = 0x800BCD80u;  // part (bytes 1-2): values A and B in word 1
constexpr u16 kFollowerModel = 0x1234;
constexpr u32 kPieceSpawningPart = 0x800539F4u;
constexpr u32 kBouncingType = 524;
constexpr u16 kPieceModel = 0x0155;
constexpr u16 kPieceTurn = 0x2000;
constexpr s32 kPiecePlace[3] = {1037, -1993, 3115};
constexpr u32 kAngleFactor = 0x40490FDBu;   // pi
constexpr u32 kAngleDivisor = 0x47000000u;  // 32768: a 16-bit angle in radians
constexpr u32 kActionKind = 31;
constexpr u32 kSceneRoutines = 0x8022A7B0u;  // the flow's routine per scene
constexpr u32 kThirdPlayStart = 0x8001A994u, kThirdPlayStep = 0x8001AA80u;
constexpr u32 kFirstPlayNodes[2] = {0x8014B638u, 0x8014B694u};
constexpr u32 kThirdPlayNodes[2] = {0x80149BA0u, 0x80149BFCu};
constexpr u32 kNodeBytes = 92;
constexpr u32 kGroundPart = 0x800E33D0u;
constexpr u32 kGroundTypes[2] = {528, 529};  // ranges 3 and 4
constexpr s32 kGroundX[2] = {300000, 450000}, kGroundZ = 5000;
constexpr u16 kGroundTurn = 0x1000;  // the heads' y angle
// The ground-aligned parts' constants (0x802C1AB0-0x802C1AF0): the normal's
// and row 0's lengths, then the heights of ranges 1-4 (slopes 1/128, so
// that every height is exact in single precision).
constexpr u32 kGroundConstants = 0x802C1AB0u;
constexpr u32 kGroundValues[17] = {
    0x46800000u, 0x46800000u,                       // 16384, 16384
    0u,          0u,          0u,          0u, 0u,  // ranges 1 and 2 (not taken)
    0x3C000000u, 0x42C80000u, 0x42480000u,          // range 3 corners: 1/128, 100, 50
    0x3C000000u, 0x43480000u, 0x41C80000u,          // range 3 centre: 1/128, 200, 25
    0x3C000000u, 0x43960000u,                       // range 4 corners: 1/128, 300
    0x3C000000u, 0x43FA0000u,                       // range 4 centre: 1/128, 500
};
constexpr u32 kThirdPlayScene = 25;
constexpr u32 kSceneCases = 0x8011AD10u;     // the set-up handler's case entry per scene
constexpr u32 kCaseThirdPlay = 0x80018050u;  // keeps the game state 0x802CF004 running  // the scene its start sets
constexpr u32 kThirdPlayFirstScene = 0;      // the overlay screen, which the game leads to with credits left
constexpr u32 kPathFollower = 0x8007049Cu;
constexpr u32 kPathType = 527;
constexpr u32 kPathRegister = 7;  // the register over the follower's path table word
// The path: kind 0 (no link: the keys' coordinates as they stand), no
// hold, a long straight interval and a short one before the end marker:
// {x, y, z, duration, interpolation, key code}.
constexpr s32 kPathKeys[3][6] = {{1000, 2000, 3000, 5000, 0, 5}, {1600, -1000, 4200, 10, 0, 7}, {0, 0, 0, -1, 0, 0}};
// The path evaluation's smallest divisor, upper bound of the fraction and
// whole of the straight blend: 1.0 each.
constexpr u32 kPathConstants = 0x802C0B88u;
constexpr u32 kSpinningType = 525, kTwinsType = 526;
constexpr u32 kSoundOn = 0x800C8AB0u;  // the sound flag := bit 8 of the command word
constexpr u32 kSpinningPart = 0x800E9FE0u;
constexpr u32 kSpinningTwins[2] = {0x800EACE0u, 0x800EB8F8u};
constexpr u16 kSoundedModel = 0xA0;
constexpr s32 kSoundedPlace[3] = {1500, -700, 2500};
// The sound parameters' constants C0-C7: the movement and player-vector
// scales, the approach term's constants and the unsigned threshold 2^31.
constexpr u32 kSoundParameters = 0x802C14D4u;
constexpr u32 kSoundConstants[8] = {0x3F800000u, 0x40000000u, 0x3F800000u, 0x40000000u, 0x40400000u,
                                    0x3F000000u, 0x3E800000u, 0x4F000000u};  // the kind the head's action spawns
constexpr u16 kRootTurn = 0x6000;                                            // the root's y angle
// Items 0 and 1: corner A and the sides E1 and E2 (x, y, z each).
constexpr s32 kItems[2][3][3] = {{{1000, -2000, 3000}, {640, 0, 64}, {0, 320, -64}},
                                 {{-4000, 500, 6000}, {-128, 64, 0}, {32, 0, 256}}};

// A two-record type: the releasing head and one part with `handler`.
void two_record_type(guest_image& img, u32 type, u32 handler, u16 model) {
  const u32 items = img.alloc(24);
  const u32 head = part_entry(img, kReleasingHead, model);
  two_record_layout(img, type, items, head, part_entry(img, handler, model));
}

// A two-record type's object whose script activates it (the type is also
// the id), waits for its part to sit in its first routine, calls `routine`
// on it (arming field B, or setting the command bit 31) and waits there.
u32 put_called_part(guest_image& img, u32 type, u32 part, u32 routine) {
  two_record_type(img, type, part, kSwitchedModel);
  const u32 s = img.alloc(24);
  img.w32(s + 0, command(img, kActivate, type << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kWaitFrames, kArmDelay << 16));
  img.w32(s + 12, command(img, kCallShort));
  img.w32(s + 16, routine);
  img.w32(s + 20, wait_here());
  return s;
}

u32 put_switched_part(guest_image& img) { return put_called_part(img, kSwitchedType, kSwitchedSetupB, kArmFieldB); }

u32 put_gated_part(guest_image& img) { return put_called_part(img, kGatedType, kGatedPart, kSetBit31); }

// Three signed 24-bit big-endian values.
void packed(guest_image& img, u32 at, const s32 (&v)[3]) {
  for (u32 k = 0; k < 3; ++k)
    for (u32 b = 0; b < 3; ++b) img.w8(at + 3 * k + b, u8(u32(v[k]) >> (16 - 8 * b)));
}

u32 put_scatter(guest_image& img) {
  const u32 items = img.alloc(2 * 28);
  for (u32 i = 0; i < 2; ++i) {
    packed(img, items + 28 * i + 1, kItems[i][0]);
    packed(img, items + 28 * i + 10, kItems[i][1]);
    packed(img, items + 28 * i + 19, kItems[i][2]);
  }
  // The kind's sequence: one model held for 30,000 frames.
  const u32 seq = img.alloc(8);
  img.w16(seq + 0, 0);
  img.w16(seq + 2, 0x60);
  img.w16(seq + 4, 30000);
  img.w16(seq + 6, 0xFFFF);
  const u32 layout = img.alloc(12);
  img.w32(layout + 0, part_entry(img, kScatterStep, kUnconverted));
  img.w16(layout + 4, 1);
  put_type_layout(img, kScatterType, layout);
  const u32 stores[][2] = {
      {kDivisor, kWeightDivisor}, {items, kShapeTable + 12 * (kShapeId - 128)}, {seq, kKindTable + 8 * kScatterKind}};
  const u32 s = img.alloc(12 * 3 + 12);
  u32 at = s;
  for (const auto& st : stores) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, st[0]);
    img.w32(at + 8, st[1]);
    at += 12;
  }
  img.w32(at + 0, command(img, kActivate, kScatterType << 16));
  img.w32(at + 4, kScriptEnd);
  img.w32(at + 8, wait_here());
  return s;
}

// A two-record type of the spawning attachment's head (whose action start
// puts its state +644 at 2) and one part with `handler`, and the object
// that activates as it: the script first stores `stores` ({value, address}
// each), then turns the head by `turn` (its y angle), starts the head's
// action and gives the part value B `value` and its spawn request through
// the part-values command. A head with `place` is put there first.
u32 put_requesting_part(guest_image& img, u32 type, u32 handler, u16 turn, u16 value,
                        const std::vector<std::array<u32, 2>>& stores, const s32* place = nullptr) {
  const u32 items = img.alloc(24);
  const u32 head = part_entry(img, kSpawningAttachment, kSwitchedModel);
  two_record_layout(img, type, items, head, part_entry(img, handler, kSwitchedModel));
  const u32 s = img.alloc(u32(12 * stores.size()) + 4 * 14);
  u32 at = s;
  for (const auto& st : stores) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, st[0]);
    img.w32(at + 8, st[1]);
    at += 12;
  }
  img.w32(at + 0, command(img, kActivate, type << 16));
  img.w32(at + 4, kScriptEnd);
  at += 8;
  if (place) {
    img.w32(at, command(img, kSetPosition));
    for (u32 k = 0; k < 3; ++k) img.w32(at + 4 + 4 * k, u32(place[k]));
    at += 16;
  }
  img.w32(at + 0, command(img, kSetAngles, 0));
  img.w32(at + 4, u32(turn) << 16);
  img.w32(at + 8, command(img, kWaitFrames, 3u << 16));
  img.w32(at + 12, command(img, kStartAction, kActionKind << 16));
  img.w32(at + 16, command(img, kWaitFrames, 3u << 16));
  img.w32(at + 20, command(img, kPartValues, 1u << 8));
  img.w32(at + 24, 0xFFFF0000u | value);
  img.w32(at + 28, wait_here());
  return s;
}

// A sounded object: the spawning attachment's head (its action start puts
// its pose state at 2) and spinning parts with models of 128 or more,
// which ask for their movement sounds after their draws; the script stores
// the sound parameters' constants, places the head, starts its action and
// turns its movement sound flag on.
u32 put_sounded_object(guest_image& img, u32 type, const std::vector<u32>& parts) {
  const u32 n = u32(parts.size());
  const u32 items = img.alloc(12 * (n + 1));
  img.w32(items + 0, part_entry(img, kSpawningAttachment, kSwitchedModel));
  img.w16(items + 4, u16(n + 1));
  for (u32 k = 1; k <= n; ++k) {
    img.w32(items + 12 * k, part_entry(img, parts[k - 1], kSoundedModel));
    img.w16(items + 12 * k + 4, 0);
    img.w16(items + 12 * k + 6, u16(k));
    img.w16(items + 12 * k + 8, u16(k));
  }
  put_type_layout(img, type, items);
  constexpr u32 m = sizeof kSoundConstants / sizeof kSoundConstants[0];
  const u32 s = img.alloc(12 * m + 40);
  u32 at = s;
  for (u32 i = 0; i < m; ++i, at += 12) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, kSoundConstants[i]);
    img.w32(at + 8, kSoundParameters + 4 * i);
  }
  img.w32(at + 0, command(img, kActivate, type << 16));
  img.w32(at + 4, kScriptEnd);
  img.w32(at + 8, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(at + 12 + 4 * k, u32(kSoundedPlace[k]));
  img.w32(at + 24, command(img, kWaitFrames, 3u << 16));
  img.w32(at + 28, command(img, kStartAction, kActionKind << 16));
  img.w32(at + 32, command(img, kSoundOn, 0x100));
  img.w32(at + 36, wait_here());
  return s;
}

// The path follower: a one-record type whose handler follows a key-framed
// path; the script points its path table register at the path, stores the
// evaluation's constants and starts an action, whose start sets the
// load request bit of the object's flag word.
u32 put_path_follower(guest_image& img) {
  const u32 table = img.alloc(8 + sizeof kPathKeys);
  img.w32(table + 0, 0);  // kind
  img.w32(table + 4, 0);  // hold count
  for (u32 k = 0; k < 3; ++k)
    for (u32 w = 0; w < 6; ++w) img.w32(table + 8 + 24 * k + 4 * w, u32(kPathKeys[k][w]));
  const u32 cell = img.alloc(4);
  img.w32(cell, table);
  const u32 layout = img.alloc(12);
  img.w32(layout + 0, part_entry(img, kPathFollower, kSoundedModel));
  img.w16(layout + 4, 1);
  put_type_layout(img, kPathType, layout);
  const u32 s = img.alloc(12 * 3 + 32);
  u32 at = s;
  for (u32 i = 0; i < 3; ++i, at += 12) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, 0x3F800000u);
    img.w32(at + 8, kPathConstants + 4 * i);
  }
  img.w32(at + 0, command(img, kActivate, kPathType << 16));
  img.w32(at + 4, kScriptEnd);
  img.w32(at + 8, command(img, kLoadWord, kPathRegister << 12));
  img.w32(at + 12, cell);
  img.w32(at + 16, command(img, kWaitFrames, 3u << 16));
  img.w32(at + 20, command(img, kStartAction, 1u << 16));
  img.w32(at + 24, wait_here());
  return s;
}

// The flow's third play: an object that copies the first play's route
// nodes into the third play's (its game state's start gives the two player
// records the nodes at 0x80149BA0 and 0x80149BFC, which the set leaves
// empty), word by word through a script register, and stores the third
// play's start and step routines into the scene table: the start in the
// entry of the overlay screen's first scene, to which the game's end leads
// with credits left, and the step in the entry of scene 25, which the start
// sets, with the set-up handler's case entry that keeps its game state
// running. Then it ends.
u32 put_third_play_entries(guest_image& img) {
  constexpr u32 words = 2 * kNodeBytes / 4;
  const u32 s = img.alloc(4 + 16 * words + 36 + 4);
  img.w32(s + 0, (0x0C80u << 16) | command(img, 0x800B751Cu));  // the object's id, then no operation
  u32 at = s + 4;
  for (u32 w = 0; w < words; ++w, at += 16) {
    const u32 node = w < words / 2 ? 0 : 1, k = 4 * (w % (words / 2));
    img.w32(at + 0, command(img, kLoadWord));  // register 0
    img.w32(at + 4, kFirstPlayNodes[node] + k);
    img.w32(at + 8, command(img, kStoreRegister));  // register 0
    img.w32(at + 12, kThirdPlayNodes[node] + k);
  }
  const u32 entries[3][2] = {{kThirdPlayStart, kSceneRoutines + 4 * kThirdPlayFirstScene},
                             {kThirdPlayStep, kSceneRoutines + 4 * kThirdPlayScene},
                             {kCaseThirdPlay, kSceneCases + 4 * kThirdPlayScene}};
  for (u32 i = 0; i < 3; ++i, at += 12) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, entries[i][0]);
    img.w32(at + 8, entries[i][1]);
  }
  img.w32(at, kScriptEnd);
  return s;
}

// A ground-aligned part on a placed and turned head, in range 3 or 4 by
// the head's x; the first object's script stores the parts' constants.
u32 put_ground_part(guest_image& img, u32 range) {
  const u32 type = kGroundTypes[range];
  const u32 items = img.alloc(24);
  const u32 head = part_entry(img, kSpawningAttachment, kSwitchedModel);
  two_record_layout(img, type, items, head, part_entry(img, kGroundPart, kSoundedModel));
  const u32 n = range == 0 ? 17 : 0;
  const u32 s = img.alloc(12 * n + 36);
  u32 at = s;
  for (u32 i = 0; i < n; ++i, at += 12) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, kGroundValues[i]);
    img.w32(at + 8, kGroundConstants + 4 * i);
  }
  img.w32(at + 0, command(img, kActivate, type << 16));
  img.w32(at + 4, kScriptEnd);
  img.w32(at + 8, command(img, kSetPosition));
  img.w32(at + 12, u32(kGroundX[range]));
  img.w32(at + 16, 0);
  img.w32(at + 20, u32(kGroundZ));
  img.w32(at + 24, command(img, kSetAngles, 0));
  img.w32(at + 28, u32(kGroundTurn) << 16);
  img.w32(at + 32, wait_here());
  return s;
}

}  // namespace

u32 put_third_road(guest_image& img) {
  std::vector<u32> keys = {
      put_switched_part(img),
      put_gated_part(img),
      put_scatter(img),
      put_requesting_part(img, kAnimatedType, kAnimatedPart, kRootTurn, kFollowerModel, {}),
      put_requesting_part(img, kBouncingType, kPieceSpawningPart, kPieceTurn, kPieceModel,
                          {{kAngleFactor, 0x802C0444u}, {kAngleDivisor, 0x802C0448u}}, kPiecePlace),
      put_sounded_object(img, kSpinningType, {kSpinningPart}),
      put_sounded_object(img, kTwinsType, {kSpinningTwins[0], kSpinningTwins[1]}),
      put_path_follower(img),
      put_third_play_entries(img),
      put_ground_part(img, 0),
      put_ground_part(img, 1)};
  for (u32 key : put_aimed_decisions(img)) keys.push_back(key);
  return key_list(img, keys);
}

}  // namespace demo
