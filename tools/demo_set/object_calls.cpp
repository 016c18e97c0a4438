// The object calls' road: objects brought in by the handlers' gate in a game
// started after exactly twenty-one coins, whose scripts run the spare-object
// command and call, through the script's long routine call (a0 the object
// body, a1 and a2 the command's words 2 and 3), routines of the pool, the
// effects and the multi-part objects that only code addresses of the
// program's data name; and one multi-part type whose parts' handlers are two
// part routines that only such addresses name. The values (ids, the type,
// models, positions, the screen row) are this set's own choices.
//
// - The controller (id 930) brings in every object of the road at once: a
//   victim (id 931) and two marked objects (id 932), each of which stores its
//   mark in a block of the road on its first frame, ten fillers (id 933) that
//   only wait, and the callers below, all of id 932. kSpareDelay frames later
//   it ends every other live object but those of id 932 with the spare-object
//   command: the victim, the fillers and the game's own objects of that moment
//   end; the controller and the objects of id 932 go on. It then loads its
//   marker into R0. The game ends all its objects some 360 frames after its
//   own have ended, which kSpareDelay puts after the run's end.
// - The effect spawner calls the effect spawn that no trigger routine calls,
//   with its body as the effect source (the body's first three words the
//   position, its second script context's pointer the source kind, -1 when
//   there is none: no sound); every kSpawnGap frames again, so that a record
//   of the spawn's 60-frame sequence is always live.
// - The screen-point effect calls the screen-point effect routine with the
//   body's address as the screen x and kScreenY as the screen y, every
//   kSpawnGap frames.
// - The pool caller calls the pool's insertion after a record with its body's
//   address as the record's index (negative: -1, nothing changed) and the
//   release of a counted run with count 0 (-1, nothing written); each non-zero
//   answer takes its script on to load a marker.
// - The multi-part object activates as type kType: a head of the posed-head
//   handler and three parts on it, part 1 of the count-down marker
//   routine that keeps its own count and point, part 2 of the tracked model
//   part and part 3 of the rigid model part. The head's contact routine word
//   is the routine that only answers 0 (the head gets the interaction bit
//   0x0004), the parts' the empty routine 0x8007D204 (bit 0x0002). The
//   object's body lies where the low half of its address is 0x8000 or more
//   (the fillers take the records below), so that the object selector a0 names
//   the running object: its script calls the object projection with part
//   selector 7, which the object does not have (-2, its block left as it is:
//   the script goes on), and then takes itself out of the interaction pass
//   (answer 0: the script holds on that call).
// - Three view-cone callers test their body's point (state flags, name word,
//   key) against this cabinet's player, with the band and the cone placed
//   here: the key, a guest address, puts the point about 2^31 units along
//   -z, straight ahead of the player, for the caller brought in with the
//   others and one brought in after the spare-object command (the event is
//   raised: answer 2, the script goes on to its marker); the third's name
//   word (its script's second word) puts its point as far above as ahead,
//   outside the cone (answer 0: the script holds on the call).
// The Julian day number is not called: with the body's address as the year its
// first quotient overflows the 32-bit conversion, which the R4650 does not
// carry out (an unimplemented-operation trap).
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kSpareObjects = 0x800B9F38u;  // ends every other live object but those of the id at word 1
constexpr u32 kBranch = 0x02, kAlways = 0;  // the branch command's code and condition
constexpr u32 kPosedHead = 0x8003A9F8u;     // poses the head from its relative position and angles

constexpr u32 kEffectSpawn = 0x8007C6D0u;    // (effect source)
constexpr u32 kScreenPoint = 0x8007D118u;    // (x, y)
constexpr u32 kInsertAfter = 0x80030608u;    // (index)
constexpr u32 kReleaseRun = 0x80030790u;     // (index, count)
constexpr u32 kProjectObject = 0x800326D4u;  // (object selector, part selector, two words)
constexpr u32 kLeaveContacts = 0x80032334u;  // (object selector)
constexpr u32 kViewCone = 0x800DF0D0u;       // (point)

constexpr u32 kMarkerPart = 0x800B6910u;  // the count-down marker routine (the record's first word)
constexpr u32 kTrackedPart = 0x800DD828u;
constexpr u32 kRigidPart = 0x800DE260u;
constexpr u32 kAnswersZero = 0x8007FB98u;   // the contact routine word of bit 0x0004
constexpr u32 kEmptyRoutine = 0x8007D204u;  // a contact routine word of bit 0x0002

constexpr u32 kType = 558;
constexpr u16 kHeadModel = 0x40;  // below 128: not drawn
constexpr u16 kPartModel = 0x80;
constexpr s32 kHeadPosition[3] = {2400, -900, 5200};

constexpr u16 kControllerId = 930, kVictimId = 931, kSparedId = 932, kFillerId = 933;
constexpr u32 kFillers = 10;      // records taken before the multi-part object's
constexpr u32 kSpareDelay = 300;  // frames before the spare-object command
constexpr u32 kSpawnGap = 20;     // frames between two effect calls (the sequence lasts 60)
constexpr u32 kScreenY = 1000;
constexpr u32 kPartSelector = 7;
constexpr u32 kMarker = 0x0B1EC7A1u;
constexpr u32 kUntouched = 0x13572468u;

// A branch always from `at` back to `to`.
u32 branch_back(u32 at, u32 to) { return (u32(u16(s32(to - (at + 4)) / 4)) << 16) | (kAlways << 8) | kBranch; }

// An object of id `id` that stores `mark` at `block` and waits.
u32 put_marked(guest_image& img, u16 id, u32 mark, u32 block) {
  const u32 s = img.alloc(4 + 12 + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kStoreWord));
  img.w32(s + 8, mark);
  img.w32(s + 12, block);
  img.w32(s + 16, wait_here());
  return s;
}

// An object of id kFillerId that only waits.
u32 put_filler(guest_image& img) {
  const u32 s = img.alloc(8);
  img.w32(s + 0, (u32(kFillerId) << 16) | command(img, kNoOp));
  img.w32(s + 4, wait_here());
  return s;
}

// An object of id `id` that calls `routine` (a1 = `a1`, a2 = 0) every
// kSpawnGap frames, loading the marker into R0 after each call.
u32 put_repeated_call(guest_image& img, u16 id, u32 routine, u32 a1) {
  const u32 s = img.alloc(4 + 16 + 8 + 4 + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  call_long(img, s + 4, routine, a1, 0);
  load_word(img, s + 20, 0, data_word(img, kMarker));
  img.w32(s + 28, command(img, kWaitFrames, kSpawnGap << 16));
  img.w32(s + 32, branch_back(s + 32, s + 4));
  return s;
}

// The pool caller: the insertion after a0, R0 := the marker; the counted
// release of 0 records, R1 := the marker; a wait.
u32 put_pool_caller(guest_image& img) {
  const u32 m = data_word(img, kMarker);
  const u32 s = img.alloc(4 + 2 * (16 + 8) + 4);
  img.w32(s + 0, (u32(kSparedId) << 16) | command(img, kNoOp));
  call_long(img, s + 4, kInsertAfter, 0, 0);
  load_word(img, s + 20, 0, m);
  call_long(img, s + 28, kReleaseRun, 0, 0);
  load_word(img, s + 44, 1, m);
  img.w32(s + 52, wait_here());
  return s;
}

// The view-cone test's band and cone: the body's point lies about 2^31
// units from the player, straight ahead along -z while the player faces
// the stage.
constexpr u32 kConeConstants = 0x802C19C0u;  // largest distance, smallest distance, smallest cosine
constexpr float kCone[3] = {4.0e9f, 1.0e9f, 0.9f};
// The second caller's name word: its point lies as far above the player as
// ahead of it, 45 degrees off the facing direction.
constexpr u16 kHighName = 0x7FFF;

// A view-cone caller: the test on the body's point every frame until it
// answers the event (2), then R0 := the marker and a wait. The body's name
// word, the point's y, is the script's second word: a no-op whose upper half
// is `name_high`.
u32 put_cone_caller(guest_image& img, u16 name_high) {
  const u32 s = img.alloc(4 + 4 + 16 + 8 + 4);
  img.w32(s + 0, (u32(kSparedId) << 16) | command(img, kNoOp));
  img.w32(s + 4, (u32(name_high) << 16) | command(img, kNoOp));
  call_long(img, s + 8, kViewCone, 0, 0);
  load_word(img, s + 24, 0, data_word(img, kMarker));
  img.w32(s + 32, wait_here());
  return s;
}

u32 put_multi_part(guest_image& img) {
  const u32 items = img.alloc(12 * 4);
  img.w32(items + 0, part_entry(img, kPosedHead, kHeadModel, kAnswersZero));
  img.w16(items + 4, 4);  // records, the head's included
  const u32 handlers[3] = {kMarkerPart, kTrackedPart, kRigidPart};
  for (u32 k = 1; k <= 3; ++k) {
    img.w32(items + 12 * k, part_entry(img, handlers[k - 1], kPartModel, kEmptyRoutine));
    img.w16(items + 12 * k + 4, 0);       // the parent: the head
    img.w16(items + 12 * k + 6, u16(k));  // part number
    img.w16(items + 12 * k + 8, u16(k));
  }
  put_type_layout(img, kType, items);

  const u32 block = img.alloc(8);
  img.w32(block + 0, kUntouched);
  img.w32(block + 4, kUntouched);
  const u32 s = img.alloc(4 + 8 + 16 + 4 + 16 + 8 + 16 + 4);
  img.w32(s + 0, (u32(kSparedId) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kActivate, kType << 16));
  img.w32(s + 8, kScriptEnd);  // no action once activated
  img.w32(s + 12, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 16 + 4 * k, u32(kHeadPosition[k]));
  img.w32(s + 28, command(img, kWaitFrames, 3u << 16));
  call_long(img, s + 32, kProjectObject, kPartSelector, block);
  load_word(img, s + 48, 0, data_word(img, kMarker));
  call_long(img, s + 56, kLeaveContacts, 0, 0);
  img.w32(s + 72, wait_here());
  return s;
}

}  // namespace

u32 put_object_calls(guest_image& img) {
  const u32 marks = img.alloc(12);
  std::vector<u32> objects = {
      put_marked(img, kVictimId, kVictimId, marks + 0),
      put_marked(img, kSparedId, kSparedId, marks + 4),
      put_marked(img, kSparedId, kSparedId + 0x10000u, marks + 8),
      put_repeated_call(img, kSparedId, kEffectSpawn, 0),
      put_repeated_call(img, kSparedId, kScreenPoint, kScreenY),
      put_pool_caller(img),
      put_cone_caller(img, 0),
  };
  for (u32 k = 0; k < kFillers; ++k) objects.push_back(put_filler(img));
  objects.push_back(put_multi_part(img));
  for (u32 k = 0; k < 3; ++k) img.wf(kConeConstants + 4 * k, kCone[k]);
  const u32 spared = img.alloc(4);
  img.w16(spared, kSparedId);
  const u32 s = img.alloc(4 + 8 + 4 + 8 + 8 + 8 + 4);
  img.w32(s + 0, (u32(kControllerId) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kCreateList));
  img.w32(s + 8, key_list(img, objects));
  img.w32(s + 12, command(img, kWaitFrames, kSpareDelay << 16));
  img.w32(s + 16, command(img, kSpareObjects));
  img.w32(s + 20, spared);
  load_word(img, s + 24, 0, data_word(img, kMarker));
  img.w32(s + 32, command(img, kCreateList));
  img.w32(s + 36, key_list(img, {put_cone_caller(img, 0), put_cone_caller(img, kHighName)}));
  img.w32(s + 40, wait_here());
  return key_list(img, {s});
}

}  // namespace demo
