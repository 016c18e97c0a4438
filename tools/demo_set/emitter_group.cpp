// The emitter of the stage's second road and the emitter's dispatch tables:
// one object of a one-record type whose handler is the emitter. It names a
// parameter list and starts its action as the emitter kind 4, whose block
// makes a spawn group of level 1 from the list, then names another list
// and starts it as the emitter kind 3, whose block makes a swaying
// billboard. The group's list names the kinds whose handler words are the
// record state stubs of periods 1 to 3 (before each of the two
// model-sequence handlers and before their picker), and the emitter gives
// each record the drifting counterpart of its stub. The dispatch tables
// send every emitter kind 1-9 through the link selection and then to one
// of the nine blocks, in the blocks' order; which kind takes which block,
// the lists' values and the emitter's pose are this set's own choices
// (they come with a ROM set).
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kActionAndWord = 0x800BA5A0u;  // action number from +0, the word +152 from word 1
constexpr u32 kEmitter = 0x8006A864u;
constexpr u32 kEmitterType = 509;
constexpr u16 kEmitterModel = 0x58;
constexpr s32 kEmitterPosition[3] = {-4000, 1000, 2000};

// The dispatch tables of the emitter kinds 1-9: the link selection first,
// then the blocks.
constexpr u32 kFirstDispatch = 0x8011B4B8u, kSecondDispatch = 0x8011B4E0u;
constexpr u32 kLinkSelection = 0x8006A950u;
constexpr u32 kBlocks[9] = {0x8006B61Cu, 0x8006B810u, 0x8006BA74u, 0x8006BB8Cu, 0x8006BE4Cu,
                            0x8006C10Cu, 0x8006C3CCu, 0x8006C6C0u, 0x8006C71Cu};
constexpr u32 kGroupKind = 4;      // the spawn group of level 1
constexpr u32 kBillboardKind = 3;  // the swaying billboard
constexpr s32 kBillboardLife = 1000, kBillboardTableKind = 431;

// The list: the first entry the new record, each further one a child.
// The kinds of the stubs of periods 1 to 3 (spawned_kinds.cpp gives kind
// 430 + 9g + n - 1 the stub of period n before target g).
constexpr u32 kListKinds[9] = {430, 431, 432, 439, 440, 441, 448, 449, 450};
constexpr u32 kEntryWords = 9;

}  // namespace

u32 put_emitter_group(guest_image& img) {
  for (u32 k = 0; k < 9; ++k) {
    img.w32(kFirstDispatch + 4 * k, kLinkSelection);
    img.w32(kSecondDispatch + 4 * k, kBlocks[k]);
  }

  // The list: entry i moves its record by (100 i, -50 i, 25 i), the group
  // offset of the first entry (0, 300, 0); factor words, no drift velocity.
  const u32 list = img.alloc(4 * (kEntryWords * 9 + 1));
  for (u32 i = 0; i < 9; ++i) {
    const u32 e = list + 4 * kEntryWords * i;
    const s32 offset[3] = {i ? s32(100 * i) : 0, i ? -s32(50 * i) : 300, i ? s32(25 * i) : 0};
    img.w32(e + 0, kListKinds[i]);
    for (u32 k = 0; k < 3; ++k) img.w32(e + 4 + 4 * k, u32(offset[k]));
    img.w32(e + 16, 0x1000u + 0x100u * i);                   // half the factor +32
    for (u32 k = 0; k < 3; ++k) img.w32(e + 20 + 4 * k, 0);  // drift velocity
    img.w32(e + 32, 0x1000u);                                // half the drift factor
  }
  img.w32(list + 4 * kEntryWords * 9, 0);  // the end

  // The emitter's type and its script: activate, place, name the list,
  // start the action, then wait there.
  one_record_type(img, kEmitterType, kEmitterModel, kEmitter);
  // The billboard's list: life, blink time, velocity, the two scale
  // factors, sway period and amplitude, and the kind whose data word is its
  // frame table (the stubs' kind of period 2: its entry is stored by then).
  const u32 billboard = img.alloc(4 * 10);
  const s32 words[10] = {kBillboardLife, 10, 3, -2, 1, 0x4000, 0x4000, 64, 200, kBillboardTableKind};
  for (u32 k = 0; k < 10; ++k) img.w32(billboard + 4 * k, u32(words[k]));

  const u32 s = img.alloc(4 * 18);
  img.w32(s + 0, command(img, kActivate, kEmitterType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 12 + 4 * k, u32(kEmitterPosition[k]));
  img.w32(s + 24, command(img, kWaitFrames, 2u << 16));
  img.w32(s + 28, command(img, kActionAndWord, kGroupKind << 16));
  img.w32(s + 32, list);
  img.w32(s + 36, command(img, kStartAction, kGroupKind << 16));
  // Then once more as the billboard's kind.
  img.w32(s + 40, command(img, kWaitFrames, 2u << 16));
  img.w32(s + 44, command(img, kActionAndWord, kBillboardKind << 16));
  img.w32(s + 48, billboard);
  img.w32(s + 52, command(img, kStartAction, kBillboardKind << 16));
  img.w32(s + 56, wait_here());
  return s;
}

}  // namespace demo
