// Further object types of the stage and the objects that activate as them:
// multi-part types whose layouts hold a head and a group of parts behind
// it, each part record with a part handler of the program (the records of
// an object follow each other in the pool's active list, so the pass runs
// the head's handler and then each part's), and one-record types with
// object handlers of their own. Which handlers share a type, the models
// and the part numbers are this set's own choices (they come with a ROM
// set); the layout and part-entry formats are the program's.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kPartsPerType = 10;

// Part handlers, run with a0 = the part record (its head at +96, its parent
// at +98, its model at +100, its part number at +288).
constexpr u32 kPartHandlers[] = {
    0x800D5CB8u, 0x800D67CCu, 0x800D729Cu, 0x800D7928u, 0x800D79B8u, 0x800D9E0Cu,  // object parts
    0x800D8050u, 0x800D8EE4u,                                                      // switched pairs
    0x800E8214u, 0x800E84B4u,                                                      // sliding pair
    0x800EACE0u, 0x800EB8F8u, 0x800EC638u, 0x800ED468u,                            // spinning twins
    0x800EEA54u, 0x800EEAD4u, 0x800EEAF8u,                                         // pulsing
    0x800F34DCu, 0x800F5C34u, 0x800F5E1Cu,                                         // stretched, cycles
    0x800F6024u, 0x800F6A1Cu, 0x800F6B50u,                                         // targeting
    0x800F6C8Cu, 0x800F6E30u, 0x800F6FF0u, 0x800F71A0u,                            // breakaway turning
    0x800F7B28u, 0x800F8530u, 0x800F85A0u, 0x800F8838u, 0x800F8898u,               // beam, sides
    0x800F88F8u, 0x800F8A60u, 0x800F8BD4u, 0x800F8D48u,                            // tumbling pieces
    0x800F8EBCu, 0x800F94F0u, 0x800F9B28u, 0x800FA164u,                            // breakaway pieces
    0x800FAAC8u, 0x800FABA0u, 0x800FAC78u, 0x800FAD50u,                            // mark counters
    0x800FC910u, 0x800FC9BCu, 0x800FCA68u, 0x800FCB14u,                            // further models
    0x800FCBC0u, 0x800FCC08u, 0x800FCC50u, 0x800FCC98u, 0x800FCCDCu, 0x800FCD20u,  // gated parts
    0x800FCD64u, 0x800FCDA8u, 0x800FCDECu,                                         //
    0x800FD370u, 0x800FD45Cu, 0x800FD554u, 0x800FD64Cu,                            // marked groups
    0x800FDE54u,                                                                   // track part
    0x8010B220u, 0x8010B720u, 0x8010C048u, 0x8010C06Cu, 0x8010C090u, 0x8010C0B4u,  // root posed
    0x8010C0D8u, 0x8010C0FCu, 0x8010C120u, 0x8010C144u,                            //
    0x8010D110u, 0x8010D224u, 0x8010D2F8u, 0x8010D44Cu, 0x8010D518u,               // hinged
    0x8010E84Cu, 0x8010E978u, 0x8010EA7Cu, 0x8010EB7Cu, 0x8010ECA0u, 0x8010ED90u,  // attached parts
    0x8010F2F8u, 0x8010F4D8u, 0x8010F638u, 0x8010F7B8u, 0x8010F918u, 0x8010FA74u,  // time digits
    0x80046FC4u, 0x8004713Cu, 0x800472F4u, 0x800483D0u,                            // piece parts, tracks
    0x8005B590u, 0x8005C6E4u, 0x8005D8E0u, 0x8005F45Cu,                            // aimed parts
    0x80060588u, 0x80061008u, 0x80062334u, 0x80062D64u, 0x800608ECu, 0x80060970u,  // placement
    0x80062678u, 0x800626FCu, 0x8006829Cu, 0x800609F4u, 0x80062780u,               //
    0x800F7860u, 0x800F794Cu, 0x800F7A34u, 0x800F1B40u, 0x800F1BD8u, 0x800F1C74u,  // swung, swapped
    0x800EF45Cu, 0x800EF484u, 0x800F4BF0u, 0x800F4C74u,                            // pulsing, limits
    0x80064DC0u, 0x80064E64u, 0x80064F08u,                                         // projected models
};

// Object handlers of one-record types, run with a0 = the object's record.
constexpr u32 kObjectHandlers[] = {
    0x800D458Cu, 0x800D46E8u, 0x800D4824u, 0x800D4840u, 0x800D491Cu, 0x800D49F8u,  // swinging, tipping
    0x800D4AD8u, 0x800D4BBCu, 0x800D4C98u, 0x800D4CB4u, 0x800D4CD0u, 0x800D4D74u,  //
    0x800D4E60u, 0x800D6574u,                                                      // debris
    0x801018B0u, 0x80102720u, 0x80100A40u, 0x80100A90u,                            // placed in the world
    0x80042304u, 0x80042484u, 0x80042618u, 0x80042BFCu, 0x80042C48u,               // track, carried
    0x80043248u, 0x8003C398u, 0x8003DC10u,                                         //
    0x800DCA60u, 0x800DE3C4u, 0x8010E538u,                                         // attached, chains
    0x800855BCu, 0x80085874u, 0x80085930u, 0x80085A50u, 0x80086614u, 0x80086908u,  // sequence draws
    0x80086F70u, 0x800870BCu, 0x80087424u,                                         //
    0x8008A9F8u, 0x8008ADF0u,                                                      // set-ups
    0x800DF340u, 0x80043A64u, 0x8006A864u,                                         // steps, followers
    0x80044B80u, 0x8007049Cu, 0x8003A9F0u,                                         //
    0x800A97A8u, 0x800651E4u, 0x80065674u, 0x800E47A4u, 0x800E48F0u,               // light, models, swings
    0x800D73CCu, 0x800D767Cu,                                                      // slot objects
    0x800FC350u, 0x800FC3ACu, 0x800FC408u, 0x800FC464u, 0x800FC4C0u, 0x800FC51Cu,  // attached part states
    0x800FC578u, 0x800FC5D4u, 0x800FC630u, 0x800FC68Cu, 0x800FC6E8u, 0x800FC744u,  //
    0x800FC7A0u, 0x800FC7FCu, 0x800FC858u, 0x800FC8B4u,                            //
};

// What the four breakaway pieces leave behind when they break off (member n
// = 0..3): the loose piece's handler, one of the tumbling pieces', and its
// model.
constexpr u32 kLooseHandlers = 0x802C4234u;  // word per member
constexpr u32 kLooseModels = 0x802C422Cu;    // halfword per member
constexpr u32 kTumblingPieces[4] = {0x800F88F8u, 0x800F8A60u, 0x800F8BD4u, 0x800F8D48u};

// The marked parts' hit callbacks of the sixteen variants, the contact
// routines the parts get in turn: the shot resolution calls a part's routine
// (a0 = the hit code, a1 = the hit record) when a shot meets its model.
constexpr u32 kHitCallbacks[] = {
    0x800FAE44u, 0x800FAE70u, 0x800FAE9Cu, 0x800FAEC8u, 0x800FAEF4u, 0x800FAF20u, 0x800FAF4Cu, 0x800FAF78u,
    0x800FAFA4u, 0x800FAFD0u, 0x800FAFFCu, 0x800FB028u, 0x800FB054u, 0x800FB080u, 0x800FB0ACu, 0x800FB0D8u,
};

// Shooters: multi-part types of a head and one part that sits on the
// head's root and runs its own routine once when an action is filed on it:
// one of the program's shot spawners, which takes the part as its parent
// (its point table, its head as the linked record, the action's point as
// the target, the action's word as the shot's end test). The launch stubs
// throw a projectile through the launcher. The head runs its script
// through the handler that releases a removed object's record, so that the
// shooter, which ends once it has filed its action, gives its two records
// back at once (its factor +132 is the body's zeroed counter: the frame's
// projection stays the default). The types lie below the results screen's,
// clear of the stage's other types.
constexpr u32 kFirstShooterType = 570;
constexpr u32 kShotSpawners[] = {
    0x80077010u, 0x8007851Cu, 0x8007895Cu,               // linked, offset shots
    0x80075598u, 0x80075E60u, 0x80075BCCu, 0x8007648Cu,  // pool shots, spawn-point effects
    0x800799D0u, 0x80079A0Cu, 0x80079A2Cu,               // launch stubs
    0x80077908u,                                         // aimed shot
};
constexpr u16 kShooterModel = 0x40;
constexpr u32 kShotFrames = 60;  // the longest flight of a shot
// A shooter files its action kFilings times, kFilingGap frames apart: a
// spawner that finds the pool without a free record makes nothing.
constexpr u32 kFilings = 3, kFilingGap = 20;
// The spawn points, three s16 each in the part's frame (the spawners use up
// to six in turn), and the action's point: ahead of the part and 8,192
// below it, where a thrown projectile comes down (code 0, the first word of
// the action code table: no end test).
constexpr s16 kSpawnPoints[6][3] = {{0, 0, 256},   {128, 0, 256},  {-128, 0, 256},
                                    {0, 128, 256}, {0, -128, 256}, {64, 64, 256}};
constexpr s32 kActionPoint[3] = {2048, -8192, 8192};

}  // namespace

u32 put_shooters(guest_image& img) {
  const u32 points = img.alloc(sizeof kSpawnPoints);
  for (u32 i = 0; i < 6; ++i)
    for (u32 k = 0; k < 3; ++k) img.w16(points + 6 * i + 2 * k, u16(kSpawnPoints[i][k]));
  const u32 action = img.alloc(16);
  for (u32 k = 0; k < 3; ++k) img.w32(action + 4 * k, u32(kActionPoint[k]));
  img.w16(action + 14, 0);
  // From the last shooter back, so that each names the list of the next.
  u32 next = 0;
  for (u32 i = sizeof kShotSpawners / sizeof kShotSpawners[0]; i-- > 0;) {
    const u32 type = kFirstShooterType + i;
    const u32 items = img.alloc(24);
    const u32 head = part_entry(img, kReleasingHead, kShooterModel);
    const u32 part = part_entry(img, kRootFramePart, kShooterModel);
    img.w32(part + 16, kShotSpawners[i]);  // the part's own routine
    img.w32(part + 20, points);            // its point table
    two_record_layout(img, type, items, head, part);
    // The part runs its routine on the pool pass after the one that files
    // the action (it follows its head in the active list). The shooter then
    // waits for its shots to end and brings in the next one as it ends
    // itself: one shooter at a time, so that the stage's objects always
    // find free records in the pool.
    const u32 s = img.alloc(8 + 20 * kFilings + 16);
    img.w32(s + 0, command(img, kActivate, type << 16));  // the id: the type
    img.w32(s + 4, kScriptEnd);                           // no action once activated
    u32 at = s + 8;
    for (u32 f = 0; f < kFilings; ++f, at += 20) {
      img.w32(at + 0, command(img, kWaitFrames, (f ? kFilingGap : 3u) << 16));
      img.w32(at + 4, command(img, kCallLong));  // condition 0: always
      img.w32(at + 8, kActionPick);
      img.w32(at + 12, action);
      img.w32(at + 16, 1);
    }
    img.w32(at + 0, command(img, kWaitFrames, kShotFrames << 16));
    img.w32(at + 4, next ? command(img, kCreateList) : kScriptEnd);
    img.w32(at + 8, next);
    img.w32(at + 12, kScriptEnd);
    next = key_list(img, {s});
  }
  return next;
}

// Targets: multi-part types of a head and one part on the head's root
// whose part entry names the sphere hit test and its sphere descriptor (a
// radius in world units and a hit code, returned with bit 15). The shot
// resolution lists the part as a candidate (flag 0x0002 from the entry's
// hit test) and answers a hit on it through the response table entry of
// the code's class (bits 8-11), the head being the anchor, whose word +24
// then carries the point enable bit until its handler has run its script.
// Hit nibbles 1-7, classes 0-6 (the response table's even entries 0-12:
// the three hit-effect wrappers, the directed spawner's two wrappers and
// its message-only member, the ray's heading angle); no silent or
// pass-through bit. The last two ask for the odd entries of classes 0 and
// 1 (the other two hit-effect wrappers). A target stands at the world's origin, ahead of the
// firing spot, and its sphere takes in the whole picture around it, so
// that a shot anywhere near the picture's centre meets it. Its script sets the point value (100, counted toward a run)
// and then runs the point award every frame, which awards the value once
// after each frame in which the target was hit; after kTargetFrames frames
// it brings in the next target and ends.
constexpr u32 kFirstTargetType = 560;
constexpr u16 kTargetModel = 0x41;
constexpr u32 kSphereTest = 0x80080F08u;
constexpr s16 kTargetRadius = 0x7000;
// The hit code of each target, and whether its head asks for the odd
// response entries (bit 15 of its second flag word, set by the object flag
// command, which also keeps bit 12 clear: the object takes shots).
struct target {
  u16 code;
  bool odd;
};
constexpr target kTargets[] = {{0x0001, false}, {0x0102, false}, {0x0203, false}, {0x0304, false}, {0x0405, false},
                               {0x0506, false}, {0x0607, false}, {0x0008, true},  {0x0109, true}};
constexpr u32 kObjectFlags = 0x800BE268u;
constexpr u32 kTakesShots = 1u << 24;  // bit 12 cleared; bit 16 clear: bit 15 set
constexpr u32 kTargetFrames = 40;
constexpr u32 kSetPoints = 0x800BE158u;  // the point value and its option bit
constexpr u32 kAwardPoints = 0x800BDA5Cu;
constexpr u16 kTargetPoints = 100;
constexpr u32 kCountedOption = 0x100;  // the award counts toward a run

u32 put_target(guest_image& img, u32 type, u16 model, u32 hit_test, u32 hit_data, bool odd, u32 next) {
  const u32 items = img.alloc(24);
  const u32 head = part_entry(img, kReleasingHead, model);
  const u32 part = part_entry(img, kRootFramePart, model, hit_test);
  img.w32(part + 12, hit_data);  // the hit test's data
  two_record_layout(img, type, items, head, part);
  const u32 s = img.alloc(8 + 8 + 8 * kTargetFrames + 12);
  img.w32(s + 0, command(img, kActivate, type << 16));  // the id: the type
  img.w32(s + 4, kScriptEnd);                           // no action once activated
  u32 at = s + 8;
  if (odd) img.w32(at, command(img, kObjectFlags, kTakesShots)), at += 4;
  img.w32(at, command(img, kSetPoints, u32(kTargetPoints) << 16 | kCountedOption));
  at += 4;
  for (u32 f = 0; f < kTargetFrames; ++f, at += 8) {
    img.w32(at + 0, command(img, kAwardPoints));
    img.w32(at + 4, command(img, kWaitFrames, 1u << 16));
  }
  img.w32(at + 0, next ? command(img, kCreateList) : kScriptEnd);
  img.w32(at + 4, next);
  img.w32(at + 8, kScriptEnd);
  return key_list(img, {s});
}

u32 put_targets(guest_image& img, u32 next) {
  for (u32 i = sizeof kTargets / sizeof kTargets[0]; i-- > 0;) {
    const u32 sphere = img.alloc(4);
    img.w16(sphere + 0, u16(kTargetRadius));
    img.w16(sphere + 2, kTargets[i].code);
    next = put_target(img, kFirstTargetType + i, kTargetModel, kSphereTest, sphere, kTargets[i].odd, next);
  }
  return next;
}

u32 put_part_objects(guest_image& img, u32 first_type) {
  // The multi-part types' heads take the first object handlers, the rest
  // get one-record types. The one-record objects come first in the list:
  // a multi-part head that finds the pool too short for its parts tries
  // again on its next frame, a one-record object is not made at all.
  constexpr u32 n = sizeof kPartHandlers / sizeof kPartHandlers[0];
  constexpr u32 types = (n + kPartsPerType - 1) / kPartsPerType;
  constexpr u32 heads = sizeof kObjectHandlers / sizeof kObjectHandlers[0];
  constexpr u32 kCallbacks = sizeof kHitCallbacks / sizeof kHitCallbacks[0];
  static_assert(types <= heads);
  for (u32 m = 0; m < 4; ++m) {
    img.w32(kLooseHandlers + 4 * m, kTumblingPieces[m]);
    img.w16(kLooseModels + 2 * m, u16(0x90 + m));
  }
  std::vector<u32> keys;
  // The object of a type: activates as the type (also its id), then waits.
  auto activating = [&](u32 type) {
    const u32 s = img.alloc(12);
    img.w32(s + 0, command(img, kActivate, type << 16));
    img.w32(s + 4, kScriptEnd);  // no action once activated
    img.w32(s + 8, wait_here());
    keys.push_back(s);
  };
  for (u32 i = types; i < heads; ++i) {
    const u32 type = first_type + i;
    const u32 items = img.alloc(12);
    img.w32(items + 0, part_entry(img, kObjectHandlers[i], 0x30));
    img.w16(items + 4, 1);
    put_type_layout(img, type, items);
    activating(type);
  }
  for (u32 t = 0; t < types; ++t) {
    const u32 first = t * kPartsPerType;
    const u32 parts = first + kPartsPerType <= n ? kPartsPerType : n - first;
    const u32 items = img.alloc(12 * (parts + 1));
    img.w32(items + 0, part_entry(img, kObjectHandlers[t], 0x20));
    img.w16(items + 4, u16(parts + 1));  // records, the head's included
    for (u32 k = 1; k <= parts; ++k) {
      const u32 at = items + 12 * k;
      const u32 i = first + k - 1;
      img.w32(at + 0, part_entry(img, kPartHandlers[i], u16(0x21 + k), kHitCallbacks[i % kCallbacks]));
      img.w16(at + 4, 0);       // the parent: the head
      img.w16(at + 6, u16(k));  // part number
      img.w16(at + 8, u16(k));  // second number
    }
    put_type_layout(img, first_type + t, items);
    activating(first_type + t);
  }
  return key_list(img, keys);
}

}  // namespace demo
