// The 3D queue's calls: objects brought in by the handlers' gate in a game
// started after exactly seventeen coins, whose scripts call the command
// queue library's small routines that no code calls, through the script's
// short routine call (a0 the object body). None of them but the packet
// address and the frame count answers a result: v0 stays as the call
// command's condition left it (not 0), and the script goes on after each
// call.
//
// - The chip ports' object (id 850), every frame, in one pass: the K8W2
//   address-high write, the pair of the K3P7's DMA-side register writes,
//   the eight set-up words through the K3P7 port and the status handshake.
//   They write what the frame start writes in every frame, so the chips
//   keep their state.
// - The model sum's object (id 851), every frame, in one pass: R1 := the
//   word of the second set-up parameter and the per-frame model sum, the
//   model sum's routine on its body's model number, R2 := the same word,
//   the routine again, R3 := the word. The model number is the body's
//   address, whose entry of the per-model value table lies far past the
//   set's models in the data ROM; the set puts a value there for every
//   pool record's body (put_render_call_values), each other than the next
//   record's and big enough that two of them wrap the sum past 65,535.
// - The packet address's object (id 852): the packet-address routine,
//   which answers an address (the queue's write pointer in an open frame),
//   then R0 := a marker, and a wait.
// - The frame count's objects (ids 853, 854): the frame count of track 0
//   of a bank of the second bank table, by the id that is the low half of
//   the body's address, then R0 := the marker, and a wait. The table has
//   no range check: those ids lie past its 645 entries, where the set
//   leaves the program data empty. The bank setter (id 855) first stores
//   an entry there for every pool record's body (those that would fall
//   into the table itself or into the model table after it stay empty),
//   in its own game only (held in every image, the entries would lengthen
//   the program image that the boot loader copies, and so the start-up of
//   every run), then brings in the two. An odd record's entry names a bank
//   whose track 0 counts kFrameCount frames, an even record's one whose
//   track 0 counts none: the answer 0 holds the script on the call.
// The values (ids, marker, model values) are this set's own choices.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kBranch = 0x02, kAlways = 0;

constexpr u32 kK8w2High = 0x80003240u, kDmaSide = 0x800034FCu, kSetupWords = 0x8000357Cu, kHandshake = 0x80003520u;
constexpr u32 kModelSum = 0x80003258u, kPacketAddress = 0x800034D0u;
constexpr u32 kSumWord = 0x802CE78Cu;  // second set-up parameter (high half), per-frame model sum (low half)
constexpr u32 kMarker = 0x3D0A5E77u;

constexpr u32 kFrameCountById = 0x80034B58u;

constexpr u16 kPortsId = 850, kSumId = 851, kAddressId = 852, kFirstCountId = 853, kBankSetterId = 855;

// The second bank table (8-byte entries by id: the bank's address, its
// frame count), its ids 1-645, and the model table after it (12-byte
// entries of models 128-6219).
constexpr u32 kBankTableB = 0x80152DD0u, kBankIds = 646;
constexpr u32 kModelTable = 0x8015BF6Cu, kModelTableBytes = 12 * 6092;
constexpr u16 kFrameCount = 300;

// The object pool's bodies (record + 0x18) and the per-model value table
// (16-bit entries in the data ROM at 0xA8018000 + 2 x model number).
constexpr u32 kPoolBodies = 0x802F4DC8u, kPoolRecordSize = 696, kPoolRecords = 400;
constexpr u32 kModelValues = 0xA8018000u;
constexpr u32 kFirstValue = 0x9000u, kValueStep = 0x10u;

// Branch always back to `target` from the branch word at `at`.
u32 branch_back(u32 at, u32 target) { return (u32(u16(s32(target - (at + 4)) / 4)) << 16) | (kAlways << 8) | kBranch; }

// id, the short calls of `routines` every frame.
u32 put_ports(guest_image& img, const std::vector<u32>& routines) {
  const u32 n = u32(routines.size());
  const u32 s = img.alloc(4 + 8 * n + 4 + 4);
  img.w32(s + 0, (u32(kPortsId) << 16) | command(img, kNoOp));
  for (u32 k = 0; k < n; ++k) {
    img.w32(s + 4 + 8 * k, command(img, kCallShort));
    img.w32(s + 8 + 8 * k, routines[k]);
  }
  const u32 tail = s + 4 + 8 * n;
  img.w32(tail, command(img, kWaitFrames, 1u << 16));
  img.w32(tail + 4, branch_back(tail + 4, s + 4));
  return s;
}

// id, R1 := the sum's word, the model sum, R2 := the word, the model sum,
// R3 := the word, every frame.
u32 put_sum(guest_image& img) {
  const u32 s = img.alloc(4 + 3 * 8 + 2 * 8 + 4 + 4);
  img.w32(s + 0, (u32(kSumId) << 16) | command(img, kNoOp));
  u32 at = s + 4;
  for (u32 r = 1; r <= 3; ++r) {
    img.w32(at + 0, command(img, kLoadWord, r << 12));
    img.w32(at + 4, kSumWord);
    at += 8;
    if (r == 3) break;
    img.w32(at + 0, command(img, kCallShort));
    img.w32(at + 4, kModelSum);
    at += 8;
  }
  img.w32(at, command(img, kWaitFrames, 1u << 16));
  img.w32(at + 4, branch_back(at + 4, s + 4));
  return s;
}

// id, `routine`, R0 := the marker, a wait.
u32 put_answer(guest_image& img, u16 id, u32 routine) {
  const u32 s = img.alloc(4 + 8 + 8 + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kCallShort));
  img.w32(s + 8, routine);
  load_word(img, s + 12, 0, data_word(img, kMarker));
  img.w32(s + 20, wait_here());
  return s;
}

// A bank of two tracks (n = 2, then track 1's start word) whose track 0
// (format -1) counts `frames`; the halfwords before the count are not 0.
u32 put_bank(guest_image& img, u16 frames) {
  const u32 b = img.alloc(8);
  img.w16(b + 0, 2);
  img.w16(b + 2, 0x0040);
  img.w16(b + 4, 0xFFFF);
  img.w16(b + 6, frames);
  return b;
}

// The bank setter: id, the bank word of every pool body's entry of the
// second bank table (by the low half of its address, outside the table's
// own ids and the model table), the frame count's objects, a wait.
u32 put_bank_setter(guest_image& img) {
  const u32 counting = put_bank(img, kFrameCount), empty = put_bank(img, 0);
  std::vector<u32> entries, banks;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 id = (kPoolBodies + kPoolRecordSize * i) & 0xFFFFu, entry = kBankTableB + 8 * id;
    if (id < kBankIds || (entry + 8 > kModelTable && entry < kModelTable + kModelTableBytes)) continue;
    entries.push_back(entry);
    banks.push_back((i & 1) ? counting : empty);
  }
  const u32 n = u32(entries.size());
  const u32 s = img.alloc(4 + 12 * n + 8 + 4);
  img.w32(s + 0, (u32(kBankSetterId) << 16) | command(img, kNoOp));
  for (u32 k = 0; k < n; ++k) {
    img.w32(s + 4 + 12 * k, command(img, kStoreWord));
    img.w32(s + 8 + 12 * k, banks[k]);
    img.w32(s + 12 + 12 * k, entries[k]);
  }
  const u32 tail = s + 4 + 12 * n;
  img.w32(tail, command(img, kCreateList));
  img.w32(tail + 4, key_list(img, {put_answer(img, kFirstCountId, kFrameCountById),
                                   put_answer(img, u16(kFirstCountId + 1), kFrameCountById)}));
  img.w32(tail + 8, wait_here());
  return s;
}

}  // namespace

u32 put_render_calls(guest_image& img) {
  return key_list(img, {put_ports(img, {kK8w2High, kDmaSide, kSetupWords, kHandshake}), put_sum(img),
                        put_answer(img, kAddressId, kPacketAddress), put_bank_setter(img)});
}

void put_render_call_values(rom_set& set) {
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 body = kPoolBodies + kPoolRecordSize * i;
    const u32 phys = (kModelValues + 2 * body) & 0x0FFFFFFFu;  // inside bank A
    set.d16(phys - 0x08000000u, u16(kFirstValue + kValueStep * i));
  }
}

}  // namespace demo
