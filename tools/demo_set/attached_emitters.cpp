// The attached emitters' road: a game started with exactly eight coins
// takes it at the handlers' gate instead of the handlers' road. Its objects
// are one-record types whose handlers are the two attached-object routines,
// drawn (models of 128 or more) so that they reach their movement sound and
// particle figures, and two objects that call script-called routines: the
// voice cue by index and the spawn command.
//
// The sounding emitter: the attached-object routine that runs the movement
// sound (sound 0x8C, tagged) and the twelve-particle figure. It has no
// parent, so its world pose is its local pose; its script turns the
// movement sound flag on and then moves it between two places every frame,
// 520 apart (120, 160, 480), so that each movement sound measures 520
// against the threshold the script stores first (1,000).
//
// The standing emitter: the second attached-object routine, which draws and
// emits the eight-particle figure (its movement sound is absent), at a
// place that stays.
//
// The voice cue: the script stores a sound code in entry 2 of the second
// voice table (the other entries stay 0) and calls the voice cue by index
// with a table selector of the script block (non-zero: the second table),
// entry 2 and a position of its own.
//
// The spawn command: every 30 frames the script calls it with a parameter
// block that names the sounding emitter as the anchor, mode 1 (the target
// as an offset in the anchor's frame) and selector 2 (kinds 44 and 44).
// The command's case table comes with the object tables; the script stores its matrix
// scale and gives kind 44 (which has no handler of its own, so that the
// spawner would make its records follow their owner) the sequence player,
// so that each spawned record plays its sequence for 60 frames where it
// was put, and ends.
//
// The shooters: multi-part types of a releasing head and one part on the
// head's root whose own routine, run once an action is filed on it, is a
// shot spawner (as the stage's other shooters, object_types.cpp); each
// files its action every kShotGap frames and stays. On this road no object
// marks the deferred releases, so the spawners' flights run out their
// launch countdown: the kind-9 flight of the offset shot launches through
// the third launch block into its spinning flight handler, the kind-11
// flight of the second offset shot, once the script has given kind 11 the
// fourth launch block (the launch table is the program's data; the kind-11
// flight's handler is the fourth block's), into the other flight handler,
// and the launcher's thrown projectile comes down on its own. The offset
// shots' actions carry codes whose end tests the script stores: the
// view-frame point test for the kind-9 flights (it answers 1, so the
// flight ends with the effect spawner of its family) and the shot test on
// the other cabinet's record for the kind-11 flights (the other record
// cannot be shot at: it answers 0, and the flight flies on for 240 frames
// without a test); a fourth shooter, of the first's spawner, gives its
// kind-9 flights the shot test on this cabinet's record (which cannot be
// shot at either: they fly on for 30 frames and end with their sound).
//
// The types, models, places, angles and codes are this set's own choices
// (they come with a ROM set). The types, 513-518, lie in the gap between
// the stage's carrier type and the third road's types (the creation of a
// multi-part object takes types 1-584 only); type 512 is the first road's,
// whose key-matched activation command names it.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kSoundOn = 0x800C8AB0u;  // the sound flag := bit 8 of the command word

// The sounding emitter.
constexpr u32 kSoundingEmitter = 0x800DCA60u;
constexpr u32 kSoundingType = 513;
constexpr u16 kSoundingModel = 0xA0;
constexpr u32 kSoundThreshold = 0x802C14FCu;  // the tagged movement sound's threshold
constexpr u32 kThreshold = 0x447A0000u;       // 1000.0
constexpr s32 kPlaceA[3] = {2000, -500, 6000};
constexpr s32 kPlaceB[3] = {2120, -340, 6480};  // A + (120, 160, 480): 520 away
constexpr u16 kSoundingAngles[3] = {0x0300, 0x2A00, 0x0000};

// The standing emitter.
constexpr u32 kStandingEmitter = 0x800DE3C4u;
constexpr u32 kStandingType = 514;
constexpr u16 kStandingModel = 0xA1;
constexpr s32 kStandingPlace[3] = {-3000, -78000, 9000};
constexpr u16 kStandingAngles[3] = {0x0000, 0x5600, 0x0900};  // heading at y, the second angle at z

// The voice cue.
constexpr u32 kVoiceCue = 0x800B4138u;
constexpr u16 kVoiceId = 0x0A55;
constexpr u32 kSecondVoiceTable = 0x8023F6E8u;
constexpr u32 kVoiceEntry = 2;
constexpr u16 kVoiceCode = 0x009E;
constexpr s32 kVoicePlace[3] = {-1234, 567, 8901};
constexpr u32 kVoiceGap = 8;

// The spawn command.
constexpr u32 kSpawnCommand = 0x800E4BC8u;
constexpr u16 kSpawnId = 0x0A56;
constexpr u32 kSpawnScale = 0x802C1AF8u;
constexpr u32 kScale = 0x38800000u;  // 1 / 16384: a Q14 matrix element to a factor
constexpr s32 kSpawnFrom[3] = {500, 1500, -2500};
constexpr u32 kSpawnSelect = 2;  // kinds 44 and 44
constexpr u32 kSpawnMode = 1;    // the target as an offset in the anchor's frame
constexpr s32 kSpawnOffset[3] = {3000, 700, -1800};
constexpr u32 kSpawnGap = 30;
constexpr u32 kSpawnKind = 44;
constexpr u32 kSequencePlayer = 0x80085500u;  // plays the sequence at +28 where it stands

// The shooters.
constexpr u16 kShooterModel = 0x40;
constexpr u32 kShooters = 4;
constexpr u32 kShooterTypes[kShooters] = {515, 516, 517, 518};
constexpr u32 kShooterSpawners[kShooters] = {0x8007851Cu, 0x8007895Cu, 0x800799D0u, 0x8007851Cu};
constexpr s16 kShotPoints[6][3] = {{0, 0, 256},   {128, 0, 256},  {-128, 0, 256},
                                   {0, 128, 256}, {0, -128, 256}, {64, 64, 256}};
constexpr s32 kShotTarget[3] = {2048, -8192, 8192};
constexpr s32 kShooterPlace[3] = {-600, 900, 1200};
constexpr u32 kShotGap = 25;
constexpr u32 kLaunchTable = 0x8011B540u;  // the carried flights' launch block by kind 6-11
constexpr u32 kFourthLaunch = 0x80072404u;
// The action codes and their end tests (the code word table is the
// program's data; the script stores the two words): the kind-9 flights get
// the view-frame point test, which answers 1, the kind-11 flights the shot
// test on the other cabinet's record; the thrown projectile code 0; the
// fourth shooter's kind-9 flights the shot test on this cabinet's record.
constexpr u32 kActionCodes = 0x80150E40u;
constexpr u32 kShotCodes[kShooters] = {1, 2, 0, 3};
constexpr u32 kShotTests[kShooters] = {0x80026EE0u, 0x800275E8u, 0, 0x8002759Cu};

// A position command at `at` (four words).
void set_position(guest_image& img, u32 at, const s32 (&p)[3]) {
  img.w32(at, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(at + 4 + 4 * k, u32(p[k]));
}

// An angles command at `at` (two words).
void set_angles(guest_image& img, u32 at, const u16 (&a)[3]) {
  img.w32(at, command(img, kSetAngles, u32(a[0]) << 16));
  img.w32(at + 4, u32(a[1]) << 16 | a[2]);
}

u32 put_sounding_emitter(guest_image& img) {
  one_record_type(img, kSoundingType, kSoundingModel, kSoundingEmitter);
  // Activation (the type is also the id), the threshold, angles, the
  // sound flag, then every frame place A, one frame, place B, one frame,
  // and back.
  const u32 s = img.alloc(4 * 19);
  img.w32(s + 0, command(img, kActivate, kSoundingType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kStoreWord));
  img.w32(s + 12, kThreshold);
  img.w32(s + 16, kSoundThreshold);
  set_angles(img, s + 20, kSoundingAngles);
  img.w32(s + 28, command(img, kSoundOn, 0x100));
  set_position(img, s + 32, kPlaceA);
  img.w32(s + 48, command(img, kWaitFrames, 1u << 16));
  set_position(img, s + 52, kPlaceB);
  img.w32(s + 68, command(img, kWaitFrames, 1u << 16));
  img.w32(s + 72, u32(u16(-11)) << 16 | (wait_here() & 0xFFFFu));  // back to place A
  return s;
}

u32 put_standing_emitter(guest_image& img) {
  one_record_type(img, kStandingType, kStandingModel, kStandingEmitter);
  const u32 s = img.alloc(4 * 9);
  img.w32(s + 0, command(img, kActivate, kStandingType << 16));
  img.w32(s + 4, kScriptEnd);
  set_position(img, s + 8, kStandingPlace);
  set_angles(img, s + 24, kStandingAngles);
  img.w32(s + 32, wait_here());
  return s;
}

u32 put_voice_cue(guest_image& img) {
  const u32 place = img.alloc(12);
  for (u32 k = 0; k < 3; ++k) img.w32(place + 4 * k, u32(kVoicePlace[k]));
  // The code, then every kVoiceGap frames the cue.
  const u32 s = img.alloc(4 * 10);
  img.w32(s + 0, command(img, kNoOp, u32(kVoiceId) << 16));  // the id
  img.w32(s + 4, command(img, kStoreWord));
  img.w32(s + 8, u32(kVoiceCode) << 16);  // entries 2 and 3
  img.w32(s + 12, kSecondVoiceTable + 2 * kVoiceEntry);
  img.w32(s + 16, command(img, kCallLong));  // condition 0: always
  img.w32(s + 20, kVoiceCue);
  img.w32(s + 24, kVoiceEntry);
  img.w32(s + 28, place);
  img.w32(s + 32, command(img, kWaitFrames, kVoiceGap << 16));
  img.w32(s + 36, u32(u16(-6)) << 16 | (wait_here() & 0xFFFFu));  // back to the cue
  return s;
}

u32 put_spawn_caller(guest_image& img) {
  const u32 block = img.alloc(36);
  for (u32 k = 0; k < 3; ++k) img.w32(block + 4 * k, u32(kSpawnFrom[k]));
  img.w32(block + 12, kSpawnSelect);
  img.w16(block + 18, u16(kSoundingType));  // the anchor's id
  img.w32(block + 20, kSpawnMode);
  for (u32 k = 0; k < 3; ++k) img.w32(block + 24 + 4 * k, u32(kSpawnOffset[k]));
  // The scale, a wait for the anchor, then every kSpawnGap frames a spawn.
  const u32 s = img.alloc(4 * 14);
  img.w32(s + 0, command(img, kNoOp, u32(kSpawnId) << 16));  // the id
  img.w32(s + 4, command(img, kStoreWord));
  img.w32(s + 8, kScale);
  img.w32(s + 12, kSpawnScale);
  img.w32(s + 16, command(img, kStoreWord));
  img.w32(s + 20, kSequencePlayer);
  img.w32(s + 24, kKindTable + 8 * kSpawnKind + 4);
  img.w32(s + 28, command(img, kWaitFrames, 5u << 16));
  img.w32(s + 32, command(img, kCallLong));  // condition 0: always
  img.w32(s + 36, kSpawnCommand);
  img.w32(s + 40, block);
  img.w32(s + 44, 0);
  img.w32(s + 48, command(img, kWaitFrames, kSpawnGap << 16));
  img.w32(s + 52, u32(u16(-6)) << 16 | (wait_here() & 0xFFFFu));  // back to the call
  return s;
}

u32 put_shooter(guest_image& img, u32 i, u32 points, u32 action) {
  const u32 type = kShooterTypes[i];
  const u32 head = part_entry(img, kReleasingHead, kShooterModel);
  const u32 part = part_entry(img, kRootFramePart, kShooterModel);
  img.w32(part + 16, kShooterSpawners[i]);  // the part's own routine
  img.w32(part + 20, points);               // its point table
  two_record_layout(img, type, img.alloc(24), head, part);
  // Activation (the type is also the id), the place, the kind-11 launch
  // block (the second shooter), the end test of the action's code, then
  // every kShotGap frames a filing.
  const u32 s = img.alloc(4 * 20);
  img.w32(s + 0, command(img, kActivate, type << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  set_position(img, s + 8, kShooterPlace);
  u32 at = s + 24;
  auto store = [&](u32 value, u32 where) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, value);
    img.w32(at + 8, where);
    at += 12;
  };
  if (i == 1) store(kFourthLaunch, kLaunchTable + 4 * (11 - 6));
  if (kShotTests[i]) store(kShotTests[i], kActionCodes + 4 * kShotCodes[i]);
  img.w32(at + 0, command(img, kWaitFrames, 3u << 16));
  img.w32(at + 4, command(img, kCallLong));  // condition 0: always
  img.w32(at + 8, kActionPick);
  img.w32(at + 12, action);
  img.w32(at + 16, 1);
  img.w32(at + 20, command(img, kWaitFrames, kShotGap << 16));
  img.w32(at + 24, u32(u16(-6)) << 16 | (wait_here() & 0xFFFFu));  // back to the filing
  return s;
}

std::vector<u32> put_road_shooters(guest_image& img) {
  const u32 points = img.alloc(sizeof kShotPoints);
  for (u32 i = 0; i < 6; ++i)
    for (u32 k = 0; k < 3; ++k) img.w16(points + 6 * i + 2 * k, u16(kShotPoints[i][k]));
  std::vector<u32> keys;
  for (u32 i = 0; i < kShooters; ++i) {
    // The action: the target point and the shooter's code.
    const u32 action = img.alloc(16);
    for (u32 k = 0; k < 3; ++k) img.w32(action + 4 * k, u32(kShotTarget[k]));
    img.w16(action + 14, u16(kShotCodes[i]));
    keys.push_back(put_shooter(img, i, points, action));
  }
  return keys;
}

}  // namespace

u32 put_attached_emitters(guest_image& img) {
  std::vector<u32> keys = {put_sounding_emitter(img), put_standing_emitter(img), put_voice_cue(img),
                           put_spawn_caller(img)};
  for (u32 key : put_road_shooters(img)) keys.push_back(key);
  return key_list(img, keys);
}

}  // namespace demo
