// The kinds of the stage's second road and the object that spawns them: a
// kind for each of the program's record state stubs of the first block
// (step periods 1 to 9 before the two model-sequence handlers and before
// their random picker) and for each of the two tumbling copies' set-ups,
// each kind with a model sequence of its own; and one object of a
// one-record type whose handler is the spawning attachment. The object
// asks for one kind after the other through the action it starts (the
// action's number is the kind to spawn, its start the spawn request), a
// few frames apart; the attachment fills each new record from the kind
// table and hands it its own world position and the matrix of its world
// angles. The kinds' entries are stored into the kind table by that
// object's script as it comes in, so that the table holds them only on
// this road: the stage's first road and the attract before it see the
// table as put_kind_table writes it (a drawn record of the attract reads
// the whole table as its model sequence, from its first entry on).
// Which kinds these are, the sequences' frames and models and the
// attachment's turn are this set's own choices (they come with a ROM set).
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kSpawningAttachment = 0x80068508u;
constexpr u16 kSpawnerModel = 0x50;
constexpr u32 kSpawnerType = 500;
constexpr u32 kSpawnGap = 3;  // frames between two spawn requests

// The kinds from kFirstSpawnedKind on (clear of the kinds the stage's other
// objects spawn): the 27 stubs, then the two set-ups.
constexpr u32 kFirstSpawnedKind = 430, kSpawnedStubs = 27, kSpawnedKinds = kSpawnedStubs + 2;

// The record state stubs of the first block, 48 bytes apart, in the
// program's order: periods 1 to 9 before 0x8008778C, before 0x80087E34 and
// before the picker 0x80088180.
constexpr u32 kFirstStub = 0x800881D8u, kStubSize = 48;
// The tumbling copies' set-ups, variants A and B.
constexpr u32 kTumblingSetups[2] = {0x8008B2A4u, 0x8008BB04u};

// The attachment's place and turn (x, y, z), which the records it spawns
// take: a matrix with every element in play.
constexpr s32 kSpawnerPosition[3] = {1000, -2000, 3000};
constexpr u16 kSpawnerAngles[3] = {0x1000, 0x2800, 0x0C00};

// A model sequence of four models, 150 frames each, that ends at frame
// 600: a record stepping at period 9 (one frame in ten) lives through the
// run, and so does a frame table played one frame a frame for 600 frames.
u32 long_sequence(guest_image& img, u16 model) {
  const s16 steps[][2] = {
      {0, s16(model)}, {150, s16(model + 1)}, {300, s16(model + 2)}, {450, s16(model + 3)}, {600, -1}};
  const u32 at = img.alloc(sizeof steps);
  for (u32 i = 0; i < 5; ++i) {
    img.w16(at + 4 * i, u16(steps[i][0]));
    img.w16(at + 4 * i + 2, u16(steps[i][1]));
  }
  return at;
}

}  // namespace

u32 put_spawned_kinds(guest_image& img) {
  // The kinds' entries, {data word, handler} each, which the spawner's
  // script stores into the kind table before its first request.
  std::vector<u32> entries;
  for (u32 i = 0; i < kSpawnedKinds; ++i) {
    entries.push_back(long_sequence(img, u16(0x90 + 4 * (i % 8))));
    entries.push_back(i < kSpawnedStubs ? kFirstStub + kStubSize * i : kTumblingSetups[i - kSpawnedStubs]);
  }

  // The spawner's type: one record, the spawning attachment its handler.
  one_record_type(img, kSpawnerType, kSpawnerModel, kSpawningAttachment);

  // Its script: activate (the type is also its id), place and turn, store
  // the kinds' entries, then a spawn request for each kind, kSpawnGap
  // frames apart, and wait there.
  const u32 n = u32(entries.size());
  const u32 s = img.alloc(4 * (8 + 3 * n + 2 * kSpawnedKinds + 1));
  img.w32(s + 0, command(img, kActivate, kSpawnerType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 12 + 4 * k, u32(kSpawnerPosition[k]));
  img.w32(s + 24, command(img, kSetAngles, u32(kSpawnerAngles[0]) << 16));
  img.w32(s + 28, u32(kSpawnerAngles[1]) << 16 | kSpawnerAngles[2]);
  u32 at = s + 32;
  for (u32 w = 0; w < n; ++w, at += 12) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, entries[w]);
    img.w32(at + 8, kKindTable + 8 * kFirstSpawnedKind + 4 * w);
  }
  for (u32 i = 0; i < kSpawnedKinds; ++i, at += 8) {
    img.w32(at + 0, command(img, kWaitFrames, kSpawnGap << 16));
    img.w32(at + 4, command(img, kStartAction, (kFirstSpawnedKind + i) << 16));
  }
  img.w32(at, wait_here());
  return s;
}

}  // namespace demo
