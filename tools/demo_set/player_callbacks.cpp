// The player callbacks' road: routines that only a routine address of the
// program data leads to and whose tables the set fills, taken in a game
// started after exactly twelve coins (the handlers' road's gate sends such a game
// here instead of to its own objects). The values (types, table bytes,
// literals, lengths) are this set's own choices (they come with a ROM set).
//
// The two-player event: a record whose handler offers the player-record
// event to both players every frame. Its handler comes from a kind of the
// kind table, which the spawner object's script fills as it comes in (so
// that only this road's table holds it); the spawner is an object of the
// spawning attachment's type (the stage's second road's), which makes a
// record of the kind the action it starts names. Just before that request,
// the script copies player 0's words +928 (the life counter in the upper
// half), +880 (the player flags) and +92 (bit 0: in play) into its
// registers R1, R2 and R3, so that what the event did can be told from
// what it found.
//
// The callbacks: an object stores routines that take this cabinet's player
// record, one after the other, into the last entry of the per-frame routine
// table that the per-frame-routine command reads, registers each for that
// record through the command, waits until the slot's driver has run it for
// its frames, and at the end puts the table's own entry back. First, before
// the event's record comes in, the two hit relays, after storing into the
// record's word +492 which players their hit reaches; then, once the event
// has found the player again after the first relay's hold-off, the delayed
// model's frame counter and its reset, the spring shake, the periodic shake,
// the empty routine, the routines that take a record or a value in a0 and
// that no code names (the track-chain length, the largest-value store, three
// empty routines), and the status display's particle launch and particle
// pass. The spring shake's amplitude table, the periodic
// shake's table and the two routines' scale literals are placed here (no
// other routine reads them). Then it calls the spawn command, which makes a
// record of the kind its case table's entry names (the table the object tables place)
// at a given point, turned toward it from a start point and owned by the
// spawner object, and calls the status display's gauge predicate until it
// answers 1.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kThisPlayer = 0x100u;  // the command's bit 8: this cabinet's player record
constexpr u32 kPlayer0 = 0x802F4060u;
constexpr u32 kFrameCounter = 0x802CED10u;  // the main loop's pass counter

// The two-player event.
constexpr u32 kBothPlayersEvent = 0x800E4220u;
constexpr u32 kSpawnerType = 500;  // the spawning attachment's type
constexpr u32 kSpawnerId = 700;
constexpr u32 kEventKind = 380;
constexpr u32 kSnapshots[3] = {kPlayer0 + 928, kPlayer0 + 880, kPlayer0 + 92};  // into R1-R3, then R4-R6
constexpr u32 kEventWait = 300;  // frames before the copies and the request

// The callbacks.
constexpr u32 kFrameRoutines = 0x80240CE8u;
constexpr u32 kEntry = 3;               // the table entry the road borrows
constexpr u32 kEntryOwn = 0x800A8618u;  // what the set keeps there
constexpr u32 kCallbacksId = 701;       // the callbacks object's id
constexpr u32 kAfterEach = 15;          // frames waited after each registration (more than its frames)
// The hit relays first (hit codes 100 and 101), before the event's record
// comes in; each reads the record's word +492 (3: player 0 only).
constexpr u32 kRelaysWait = 100;  // frames before them, the player out of cover by then
constexpr u32 kHit100 = 0x800F87C8u, kHit101 = 0x800F8758u;
constexpr u32 kReachWord = 492, kPlayer0Only = 3;
// Then, once the event has found the player again after the first relay's
// hold-off, the copies into R4-R6 and the other callbacks, each with the
// frames it is registered for.
constexpr u32 kCopiesAt = 350;                                       // frames after the start
constexpr u32 kCountFrame = 0x800A1FA4u, kResetCount = 0x800A1F98u;  // the delayed model's frame counter
constexpr u32 kSpringShake = 0x800A78B0u, kPeriodicShake = 0x800A83F0u, kEmptyCallback = 0x800A78A8u;
constexpr u32 kLaunchParticle = 0x800CD82Cu, kParticlePass = 0x800CD918u;  // the status display's particles
constexpr u32 kCallbacks[][2] = {{kCountFrame, 4},     {kResetCount, 1},    {kCountFrame, 7},     {kSpringShake, 2},
                                 {kPeriodicShake, 11}, {kEmptyCallback, 3}, {kLaunchParticle, 1}, {kParticlePass, 5}};
// Routines no code names, each registered for one frame and waited for
// briefly: the track-chain length (the record in a0, its answer in v0
// only), the largest-value store (it keeps the record's address in its
// word) and three empty routines.
constexpr u32 kChainLength = 0x800A0B70u, kLargestValue = 0x800A3D30u;
constexpr u32 kUnnamed[] = {kChainLength, kLargestValue, 0x8001DF7Cu, 0x80000460u, 0x800004D0u};
constexpr u32 kAfterUnnamed = 4;  // frames waited after each (one frame registered)
constexpr u32 kSpringAmplitudes = 0x8023F460u;
constexpr u8 kSpringBytes[9] = {40, 100, 7, 9, 11, 13, 15, 17, 19};
constexpr u32 kPeriodicTable = 0x8023F4A8u;
constexpr s8 kPeriodicBytes[9] = {3, -7, 9, 11, -2, 5, 6, -4, 8};
constexpr u32 kSpringScale = 0x802C13F0u, kPeriodicScale = 0x802C1400u;

// The spawn command, called by the script's call command once the table's
// entry is back: from a start point toward a target point given as it
// stands (mode 0), owned by the spawner object, kinds 45 and 45 (case 3).
constexpr u32 kSpawnCommand = 0x800E4BC8u;
constexpr u32 kSpawnSelect = 3;
constexpr s32 kSpawnFrom[3] = {1000, 2000, 3000}, kSpawnTo[3] = {4000, 2000, 7000};
constexpr u32 kSpawnWait = 5;  // frames after the entry is back
// Last, the gauge predicate through the short call command: the script
// goes on only once the status display's gauge fills or holds a level.
constexpr u32 kGaugeRunning = 0x800CF5F0u;

u32 put_event_object(guest_image& img) {
  // The kind's data word (its handler reads none; the record takes it).
  const u32 data = img.alloc(4);
  img.w32(data, kEventKind);
  // R7 := the pass counter (the first word's upper half is the id), the
  // activation, the kind's entry, a wait, the copies into R1-R3 and the
  // spawn request.
  const u32 s = img.alloc(4 * 19);
  img.w32(s + 0, command(img, kLoadWord, kSpawnerId << 16 | 7u << 12));
  img.w32(s + 4, kFrameCounter);
  img.w32(s + 8, command(img, kActivate, kSpawnerType << 16));
  img.w32(s + 12, kScriptEnd);  // no action once activated
  const u32 entry[2] = {data, kBothPlayersEvent};
  u32 at = s + 16;
  for (u32 w = 0; w < 2; ++w, at += 12) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, entry[w]);
    img.w32(at + 8, kKindTable + 8 * kEventKind + 4 * w);
  }
  img.w32(at, command(img, kWaitFrames, kEventWait << 16));
  at += 4;
  for (u32 k = 0; k < 3; ++k, at += 8) {
    img.w32(at, command(img, kLoadWord, (k + 1) << 12));
    img.w32(at + 4, kSnapshots[k]);
  }
  img.w32(at + 0, command(img, kStartAction, kEventKind << 16));
  img.w32(at + 4, wait_here());
  return s;
}

// The spawn command's parameter block.
u32 put_spawn_block(guest_image& img) {
  const u32 b = img.alloc(36);
  for (u32 k = 0; k < 3; ++k) img.w32(b + 4 * k, u32(kSpawnFrom[k]));
  img.w32(b + 12, kSpawnSelect);
  img.w16(b + 16, 0);
  img.w16(b + 18, u16(kSpawnerId));  // the anchor: the spawner object
  img.w32(b + 20, 0);                // mode 0: the target as given
  for (u32 k = 0; k < 3; ++k) img.w32(b + 24 + 4 * k, u32(kSpawnTo[k]));
  return b;
}

u32 put_callbacks_object(guest_image& img) {
  for (u32 i = 0; i < 9; ++i) {
    img.w8(kSpringAmplitudes + i, kSpringBytes[i]);
    img.w8(kPeriodicTable + i, u8(kPeriodicBytes[i]));
  }
  img.wf(kSpringScale, 1.0f / 16384.0f);
  img.wf(kPeriodicScale, 1.0f / 16384.0f);
  std::vector<u32> w;
  const auto copy = [&](u32 reg, u32 from) { w.insert(w.end(), {command(img, kLoadWord, reg << 12), from}); };
  const auto wait = [&](u32 frames) { w.push_back(command(img, kWaitFrames, frames << 16)); };
  const auto store = [&](u32 value, u32 to) { w.insert(w.end(), {command(img, kStoreWord), value, to}); };
  const auto callback = [&](u32 routine, u32 frames, u32 after = kAfterEach) {
    store(routine, kFrameRoutines + 4 * kEntry);
    w.push_back(command(img, kFrameRoutine, (kEntry << 14 | frames) << 16 | kThisPlayer));
    wait(after);
  };
  // R7 := the pass counter (the id kCallbacksId); the relays, the lives
  // and flags of player 0 copied into R0 and R1 just before; the copies
  // into R4-R6; the other callbacks; the table's own entry back; the spawn
  // command.
  w.insert(w.end(), {command(img, kLoadWord, kCallbacksId << 16 | 7u << 12), kFrameCounter});
  wait(kRelaysWait);
  copy(0, kPlayer0 + 928);
  copy(1, kPlayer0 + 880);
  store(kPlayer0Only, kPlayer0 + kReachWord);
  callback(kHit100, 1);
  callback(kHit101, 1);
  wait(kCopiesAt - kRelaysWait - 2 * kAfterEach);
  for (u32 k = 0; k < 3; ++k) copy(k + 4, kSnapshots[k]);
  for (const auto& c : kCallbacks) {
    if (c[0] == kLaunchParticle)
      for (u32 routine : kUnnamed) callback(routine, 1, kAfterUnnamed);
    callback(c[0], c[1]);
  }
  store(kEntryOwn, kFrameRoutines + 4 * kEntry);
  wait(kSpawnWait);
  w.insert(w.end(), {command(img, kCallLong), kSpawnCommand, put_spawn_block(img), 0,  // condition 0: always; a2 unread
                     command(img, kCallShort), kGaugeRunning, wait_here()});
  const u32 s = img.alloc(4 * u32(w.size()));
  for (u32 i = 0; i < w.size(); ++i) img.w32(s + 4 * i, w[i]);
  return s;
}

}  // namespace

u32 put_player_callbacks(guest_image& img) {
  const u32 event = put_event_object(img);
  const u32 callbacks = put_callbacks_object(img);
  return key_list(img, {event, callbacks});
}

}  // namespace demo
