// The linked stage's fourth road: shared objects with parts, whose
// activation, part values, part preset, binding and sound go to the other
// cabinet as messages. The linked objects' sub-script (linked_objects.cpp)
// calls this road's sub-script after its own creations; a game started
// with exactly kPartsRoadCoins coins takes it, any other returns at once,
// in the same pass.
//
// On the road the companion brings in three objects, each of the road's
// type (a head and two parts, part numbers 1 and 2):
// - a parent: a plain object (each cabinet's own, made on the other by its
//   id) that activates as the type at once;
// - a shared object (created with a side choice, owned by this cabinet and
//   a copy on the other) that waits for the other cabinet to have its
//   copy, activates as the type (its announce value goes out as message
//   0x1C, and the copy activates once the long state messages reach it),
//   waits for the copy's parts, then gives part 1 two values (messages
//   0x3D and 0x3F), puts a preset on part 2 (0x3E), hangs itself on the
//   parent's part 1 (0x3C) and plays a numbered sound (0x3B); then it gives
//   both player records three values and, one at a time, the state bits
//   that make the link's player block carry them (items 0x03-0x08), arms
//   the block's change notice 0x0D, sends aim orders to part 2 in their
//   three forms (0x30, 0x32, 0x2B), and floods the link's message table
//   with counter amounts to the parent (0x49);
// - a second shared object that activates on a player key match (its
//   announce value and key go out as message 0x1D, and the copy activates
//   on the other cabinet's own key match).
// Then the companion itself hangs on the parent's part 2 and activates as
// the type: its long state message (0x19, for an object the player record
// shares) carries the binding to its copy on the other cabinet.
// The ids, the operands, the models and the preset entry are this set's
// own choices (they come with a ROM set); the layouts are the program's.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kPresets = 0x80230320u;        // word per part preset 1-15: its entry
constexpr u32 kEmptyReport = 0x800B5120u;    // a routine that returns at once
constexpr u32 kBranch = 0x800B79E4u;         // branch by the words in the upper half, on a condition
constexpr u32 kCreateShared = 0x800B9A64u;   // creates one entry with a side choice
constexpr u32 kPartValues = 0x800BCD80u;     // part (bits 8-23): values A and B in word 1
constexpr u32 kPartPreset = 0x800BD0CCu;     // preset (upper half) on the part (bits 8-15)
constexpr u32 kNumberedSound = 0x800C8BA0u;  // the sound in the upper half, here and there
constexpr u32 kNotEqual = 6;
constexpr u32 kPartsRoadCoins = 4;

// What the road does (core/tests/whole_linked_parts_test.cpp states the
// same values).
// A multi-part type must lie below 585 (the part attachment refuses
// higher ones); this one keeps the plain layout of object_tables.cpp until
// the road takes it.
constexpr u32 kType = 556;
constexpr u32 kDefaultHandler = 0x80030DA0u;  // the plain layout's one record
constexpr u16 kParentId = 0x0F92, kSharedId = 0x0F93, kKeyedId = 0x0F94;
constexpr u16 kModel = 0x0042;        // the head's and the parts' model
constexpr u32 kSettleFrames = 60;     // the copies are on the other cabinet
constexpr u32 kCopyPartsFrames = 60;  // the copy has activated and has its parts
constexpr u16 kValueA = 0x0155;       // part 1's two models
constexpr u16 kValueB = 0x8123;       // part 1's spawn model word, sign-extended
constexpr u32 kPreset = 3;
constexpr u32 kPresetPart = 2;
constexpr u16 kPresetModels[2] = {0x00A0, 0x00A4};  // neither the part's own model
constexpr s16 kPresetPoints[3] = {120, -340, 560};  // the preset's point table: one point
constexpr u32 kBindPart = 1;
constexpr u16 kSound = 22;
constexpr u32 kPlayerKey = 0;  // the linked node's key (route_tables.cpp: halfword +10 is 0)
constexpr u32 kPaceBindPart = 2;
// The player records' values that the link's items carry while a request
// bit of the record's state word +92 is set: the command counter +420 (bit
// 26), the record counter +424 (bit 25) and the path frame +440 (bit 24,
// a halfword: the word stored there has it in its upper half). One bit at
// a time, from the one the encoder takes last, each for kItemFrames.
constexpr u32 kRecords[2] = {0x802F4060u, 0x802F44D4u};
constexpr u32 kRecordState = 92;
constexpr u32 kItemFields[3] = {420, 424, 440};
constexpr u32 kItemBits[3] = {0x04000000u, 0x02000000u, 0x01000000u};
constexpr u32 kItemValues[2][3] = {{0x11223344u, 0x55667788u, 0x13570000u}, {0x21324354u, 0x65768798u, 0x24680000u}};
constexpr u32 kItemFrames = 8;
// The player block's change notice 0x0D, armed here as its watcher arms
// it: its value and its countdown. The value is no node id, so that the
// other cabinet's decoder, which sets its first record's advance bit only
// for the id of that record's node, leaves the record as it is. (Notice
// 0x0F is not sent: its decoder sets the jump bit for any value other than
// the record's node id, and a jump on the set's linked route leads to its
// end's node -1.)
constexpr u32 kNoticeValue = 0x802CEBC4u, kNoticeCount = 0x802CEBC8u;
constexpr u16 kNotice = 0x1BCD;
constexpr u32 kNoticeFrames = 8;
// Aim orders to the first part that takes orders (part 2, whose preset
// gave it a routine): the 8-byte form (a wait of 0 frames, then it fires)
// and the 4-byte form, each with the aim code and tag alone, then the
// 24-byte form, whose wait fires with the words of the command after it:
// here a branch over its own five words (codes A and B, the aim point and
// the aim parameter). The linked objects' road gave the second player's
// state word bit 24, the one this object's target bits select.
constexpr u32 kShortOrder = 0x800C25B8u, kShortOrderB = 0x800C2A40u, kLongOrder = 0x800C1290u;
constexpr u32 kAlways = 0;
constexpr u8 kOrderCodes[2] = {0x12, 0x34};
constexpr u32 kOrderWords[4] = {0x00123456u, 0x00FEDCBAu, 0x01000005u, 0x00000321u};  // aim point, parameter
// Last, once the orders have left the queue (they go unacknowledged for at
// most 3 frames; an amount, of priority 0, would evict them), more amounts
// to the parent's 16-bit counter in one pass than the link's message table
// holds (32): the queue refuses the rest (no message is acknowledged before
// the frame ends), each refusal is reported, and the counter steps here
// all the same.
constexpr u32 kOrderFrames = 6;
constexpr u32 kCountAmount = 0x800B8558u;  // a signed amount (bits 16-23) to a counter (bit 12)
constexpr u32 kFloodAmount = 3, kFloodCount = 40;

// The type: the releasing head and two parts on it, numbers 1 and 2.
void put_type(guest_image& img) {
  const u32 plain = img.r32(kPartLayouts + 4 * kType);
  if (img.r32(plain + 4) >> 16 != 1 || img.r32(img.r32(plain) + 4) != kDefaultHandler) {
    std::fprintf(stderr, "the object type %u is taken\n", kType);
    std::abort();
  }
  const u32 items = img.alloc(36);
  img.w32(items + 0, part_entry(img, kReleasingHead, kModel));
  img.w16(items + 4, 3);  // records, the head's included
  for (u32 k = 0; k < 2; ++k) {
    img.w32(items + 12 + 12 * k, part_entry(img, kRootFramePart, kModel));
    img.w16(items + 16 + 12 * k, 0);           // the parent: the head
    img.w16(items + 18 + 12 * k, u16(1 + k));  // part number
    img.w16(items + 20 + 12 * k, 1);
  }
  put_type_layout(img, kType, items);
}

// The preset entry: the two models, no part routine of its own (an empty
// one) and a point table.
void put_preset(guest_image& img) {
  if (img.r32(kPresets + 4 * kPreset) != 0) {
    std::fprintf(stderr, "the part preset %u is taken\n", kPreset);
    std::abort();
  }
  const u32 points = img.alloc(8);
  for (u32 k = 0; k < 3; ++k) img.w16(points + 2 * k, u16(kPresetPoints[k]));
  const u32 e = img.alloc(24);
  img.w16(e + 0, kPresetModels[0]);
  img.w16(e + 2, kPresetModels[1]);
  img.w32(e + 16, kEmptyReport);
  img.w32(e + 20, points);
  img.w32(kPresets + 4 * kPreset, e);
}

// A script written past the room allocated for it.
void check_room(u32 at, u32 start, u32 words) {
  if (at > start + 4 * words) {
    std::fprintf(stderr, "a script of the linked parts (%08X) outgrew its %u words\n", start, words);
    std::abort();
  }
}

}  // namespace

u32 put_linked_parts(guest_image& img) {
  put_type(img);
  put_preset(img);
  u32 at = 0;
  auto put = [&](u32 word) { img.w32(at, word), at += 4; };

  // The parent: its id, its activation (no action), then it waits.
  constexpr u32 kParentWords = 4, kSharedWords = 11 + 18 + 3 * 25 + 12 + 16 + 2 * kFloodCount + 1, kKeyedWords = 5,
                kSubWords = 16;
  const u32 parent = img.alloc(4 * kParentWords);
  at = parent;
  put(command(img, kNoOp, u32(kParentId) << 16));
  put(command(img, kActivate, kType << 16)), put(kScriptEnd);
  put(wait_here());
  check_room(at, parent, kParentWords);

  // The shared object.
  const u32 shared = img.alloc(4 * kSharedWords);
  at = shared;
  put(command(img, kNoOp, u32(kSharedId) << 16));
  put(command(img, kWaitFrames, kSettleFrames << 16));
  put(command(img, kActivate, kType << 16)), put(kScriptEnd);
  put(command(img, kWaitFrames, kCopyPartsFrames << 16));
  put(command(img, kPartValues, 1u << 8)), put(u32(kValueA) << 16 | kValueB);
  put(command(img, kPartPreset, kPreset << 16 | kPresetPart << 8));
  put(command(img, kAttach, kBindPart << 16)), put(parent);  // the parent's id: its first halfword
  put(command(img, kNumberedSound, u32(kSound) << 16));
  for (u32 r = 0; r < 2; ++r)
    for (u32 k = 0; k < 3; ++k)
      put(command(img, kStoreWord)), put(kItemValues[r][k]), put(kRecords[r] + kItemFields[k]);
  for (u32 k = 0; k < 3; ++k) {
    for (u32 r = 0; r < 2; ++r) {
      put(command(img, kLoadWord, 1u << 12)), put(kRecords[r] + kRecordState);
      put(command(img, kOrImmediate, 1u << 12)), put(kItemBits[k]);
      put(command(img, kStoreRegister, 1u << 16)), put(kRecords[r] + kRecordState);
    }
    put(command(img, kWaitFrames, kItemFrames << 16));
    for (u32 r = 0; r < 2; ++r) {
      put(command(img, kLoadWord, 1u << 12)), put(kRecords[r] + kRecordState);
      put(command(img, kAndImmediate, 1u << 12)), put(~kItemBits[k]);
      put(command(img, kStoreRegister, 1u << 16)), put(kRecords[r] + kRecordState);
    }
  }
  put(command(img, kLoadWord, 1u << 12)), put(kNoticeValue);  // 0x0D's halfword, then 0x0F's
  put(command(img, kAndImmediate, 1u << 12)), put(0x0000FFFFu);
  put(command(img, kOrImmediate, 1u << 12)), put(u32(kNotice) << 16);
  put(command(img, kStoreRegister, 1u << 16)), put(kNoticeValue);
  put(command(img, kStoreWord)), put(kNoticeFrames), put(kNoticeCount);
  put(command(img, kWaitFrames, (kNoticeFrames + 2) << 16));
  put(command(img, kShortOrder, 0u << 16)), put(kScriptEnd);  // a wait (word 1 all ones) of 0 frames
  put(command(img, kShortOrderB));
  put(command(img, kLongOrder, 0u << 16));
  for (u32 k = 0; k < 5; ++k) put(k == 0 ? kScriptEnd : 0);  // a wait of 0 frames; its own words unused
  put(command(img, kBranch, 5u << 16 | kAlways << 8));
  put(u32(kOrderCodes[0]) << 24 | u32(kOrderCodes[1]) << 16);
  for (const u32 w : kOrderWords) put(w);
  put(command(img, kWaitFrames, kOrderFrames << 16));
  for (u32 k = 0; k < kFloodCount; ++k) put(command(img, kCountAmount, kFloodAmount << 16 | 0u << 12)), put(parent);
  put(wait_here());
  check_room(at, shared, kSharedWords);

  // The keyed object.
  const u32 keyed = img.alloc(4 * kKeyedWords);
  at = keyed;
  put(command(img, kNoOp, u32(kKeyedId) << 16));
  put(command(img, kWaitFrames, kSettleFrames << 16));
  put(command(img, kActivateOnKey, kType << 16)), put(kPlayerKey);
  put(wait_here());
  check_room(at, keyed, kKeyedWords);

  // The sub-script: the road's test, the three creations.
  const u32 sub = img.alloc(4 * kSubWords);
  at = sub;
  put(command(img, kLoadWord, 0u << 12)), put(kCoinsCounted);
  put(command(img, kCompare, 0u << 12)), put(kPartsRoadCoins);
  const u32 skip = at;
  put(0);  // the branch, once its target is known
  put(command(img, kCreateList)), put(key_list(img, {parent}));
  put(command(img, kCreateShared, 1u << 8)), put(shared);  // target player 1, no side bit
  put(command(img, kCreateShared, 1u << 8)), put(keyed);
  // The companion itself, a shared object of the player record (owned
  // here, a copy there): it hangs on the parent's part 2 once the parent
  // has its parts, then activates as the type, so that its long state
  // message carries the binding.
  put(command(img, kAttach, kPaceBindPart << 16)), put(parent);
  put(command(img, kActivate, kType << 16)), put(kScriptEnd);
  img.w32(skip, u32(u16((at - (skip + 4)) / 4)) << 16 | kNotEqual << 8 | command_code(img, kBranch));
  put(kScriptEnd);  // back to the caller
  check_room(at, sub, kSubWords);

  // By id, so that the other cabinet makes them from its messages.
  put_id_entry(img, parent);
  put_id_entry(img, shared);
  put_id_entry(img, keyed);
  return sub;
}

}  // namespace demo
