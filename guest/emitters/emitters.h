// Guest data of the emitter handler: the emitter record's fields, the new
// record it spawns, the two dispatch tables, the kind table, the float
// constants of its linked pose, the routines it calls, and the host steps
// that its files share (each continues the one guest routine).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace emitters {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;
using object_pool::kPool;
using object_pool::record;

// ---- the emitter record: the EMITTER_* fields of the object record's layout ---------------------
enum : u32 {
  SF_TRIGGER = 0x2u,
  SF_FRAME = 0x10000u,  // cleared on every run that passes the gates
  SF_RUN = 0x100000u,   // set on every run
  SF_FINISHED = 0x08000000u,
};

// ---- the new record: a kind-5 sequence record (SEQ_*) with the EMITTED_* view of its kinds' fields

// ---- the routine and its interior entries -------------------------------------------------------
constexpr u32 kEmitter = 0x8006A864u;
constexpr u32 kEmitterLast = 0x8006C908u;
constexpr u32 kLinkSelect = 0x8006A950u;  // first dispatch: link selection
constexpr u32 kSpawn = 0x8006A998u;       // phase 3
constexpr u32 kPlacement = 0x8006B5C4u;   // phase 5
constexpr u32 kLevelScatter = 0x8006B61Cu;
constexpr u32 kOrientedPad = 0x8006B80Cu;  // the empty instruction before the oriented block
constexpr u32 kOriented = 0x8006B810u;
constexpr u32 kBillboard = 0x8006BA74u;
constexpr u32 kGroup1 = 0x8006BB8Cu;  // level n at kGroup1 + 0x2C0 * (n - 1)
constexpr u32 kGroupStride = 0x2C0u;
constexpr u32 kGroupEnd = 0x8006C68Cu;
constexpr u32 kFirstWord = 0x8006C6C0u;
constexpr u32 kByDistance = 0x8006C71Cu;
constexpr u32 kKindFinish = 0x8006C844u;
constexpr u32 kExit = 0x8006C8D0u;

constexpr u32 kFirstTable = 0x8011B4B8u;   // nine code addresses, kinds 1..9
constexpr u32 kSecondTable = 0x8011B4E0u;  // nine code addresses, kinds 1..9

// ---- program data --------------------------------------------------------------------------------
using prog::kKindTable;
constexpr s32 kKinds = 461;
using prog::kSineTable;                   // Q14 sine table through the uncached alias
using prog::kViewAngleY;                  // s16
using prog::kCameraOrigin;                // 3 x s32
using prog::kDipSwitches;                 // u16 DIP switch word
constexpr u32 kDipKinds = 0x0040u;        // clear: kind 11 -> 13, 403 -> 405
constexpr u32 kParentLits = 0x802C0A18u;  // K, then four triples
constexpr u32 kPartLits = 0x802C0A4Cu;

// ---- routines called ----------------------------------------------------------------------------
using prog::kObjectUpdate;
using object_pool::kAlloc;
using prog::kAngleMatrix;
using prog::kMatrixProduct;  // (B, A, out): out = A x B
using prog::kRowTimes;
using prog::kArctan;
using prog::kRandomByte;
using prog::kCounterpart;
using prog::kBouncingObject;
using prog::kFacingObject;
using prog::kEmptyHandler;
using prog::kViewSequence;

// ---- the routine's frame -------------------------------------------------------------------------
constexpr u32 kFrame = 120;
constexpr u32 kScratch = 16;  // three words at sp + 16..24

inline u32 kind_entry(s32 k) { return kKindTable + 8u * u32(k); }
inline bool valid_kind(s32 k) { return u32(k) - 1u < u32(kKinds); }
inline s32 sine(u32 a) { return g::rds16(kSineTable + 2u * (a & 0xFFFFu)); }
inline s32 cosine(u32 a) { return sine(a + 0x4000u); }
inline s32 mul(s32 a, s32 b) { return s32(u32(a) * u32(b)); }

// ---- the stretches of the range ------------------------------------------------------------------
// The routine's range in the stretches its description gives by address:
// the phases, the two variants of the linked pose with the part side's tests
// between them and the break after them, and each kind block. A call
// accounts for every word of the stretches it enters (run, or left out by a
// decision it takes there); the exit declares every stretch it did not enter
// left out.
enum stretch_id : u32 {
  ST_GATES,
  ST_LINK,
  ST_SPAWN,
  ST_POSE,
  ST_PARENT,
  ST_PART_TESTS,
  ST_PART,
  ST_BREAK,
  ST_PLACEMENT,
  ST_SCATTER,
  ST_PAD,
  ST_ORIENTED,
  ST_BILLBOARD,
  ST_GROUP1,  // levels 1 to 4 follow
  ST_GROUP_END = ST_GROUP1 + 4,
  ST_FIRST_WORD,
  ST_DISTANCE,
  ST_FINISH,
  ST_EXIT,
  ST_COUNT,
};
struct stretch_range {
  u32 first, past;
};
inline constexpr stretch_range kStretches[ST_COUNT] = {
    {kEmitter, kLinkSelect},
    {kLinkSelect, kSpawn},
    {kSpawn, 0x8006AA40u},
    {0x8006AA40u, 0x8006AAC0u},
    {0x8006AAC0u, 0x8006AFC0u},
    {0x8006AFC0u, 0x8006B068u},
    {0x8006B068u, 0x8006B594u},
    {0x8006B594u, kPlacement},
    {kPlacement, kLevelScatter},
    {kLevelScatter, kOrientedPad},
    {kOrientedPad, kOriented},
    {kOriented, kBillboard},
    {kBillboard, kGroup1},
    {kGroup1, kGroup1 + kGroupStride},
    {kGroup1 + kGroupStride, kGroup1 + 2 * kGroupStride},
    {kGroup1 + 2 * kGroupStride, kGroup1 + 3 * kGroupStride},
    {kGroup1 + 3 * kGroupStride, kGroupEnd},
    {kGroupEnd, kFirstWord},
    {kFirstWord, kByDistance},
    {kByDistance, kKindFinish},
    {kKindFinish, kExit},
    {kExit, kEmitterLast + 4},
};
constexpr int stretch_words(u32 id) { return int((kStretches[id].past - kStretches[id].first) / 4u); }
constexpr int words_between(u32 first, u32 past) { return int((past - first) / 4u); }
static_assert([] {
  int n = 0;
  for (u32 i = 0; i < ST_COUNT; ++i) n += stretch_words(i);
  return n;
}() == 2090);

// The stretches the running call has entered (a bit each), set by each
// stretch as the call reaches it and read by the exit.
inline u32 stretches_entered = 0;
inline void enter(u32 id) { stretches_entered |= 1u << id; }

// Steps of the routine, each continuing it to its exit; they read the
// registers that carry the routine's state (s1 emitter, s5 kind, s7 new
// record, fp link index) and return at once when an unwind passes through.
void emitter_exit();
// The linked world pose from record `s`; false while an unwind passes.
bool linked_pose(u32 r, u32 s, bool part);
void fragment_setup(bool oriented);
void billboard_setup();
void spawn_group(u32 level);
void group_end();
void first_word_kind();
void distance_kind();
void kind_finish(s32 k);

}  // namespace emitters
