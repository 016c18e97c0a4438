// The third road's aimed decisions: two objects whose scripts link them
// with the first player's object (the key that player's record holds, read
// at run time), give them both target players through the target-bits
// command (the command word's bits 8-9 become bits 2-3 of the flags
// halfword), set a code list of chance words and then call the
// spot-or-player decision each frame. While no player is open to shots the
// decision chooses none; once one is, it aims at that player. The first
// object's list is 0 then 0x7F (ended by a negative word): chance word 0
// gives outcome 0, the found target moves the list on to 0x7F, whose chance
// 1 of 127 gives outcome 1 on every later draw (the close point). The
// second's list is 0 alone, so it stays at outcome 0: with the object's
// state slots empty, the point near the player. Each point is filed as an
// action on the object's part, a part on its root that runs its hook (the
// empty routine) once per filing.
// Both are of one type (its id the type's number). The type, the model and
// the two aim points' scales are this set's own
// choices (they come with a ROM set); the layout and the command formats
// are the program's.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kTargetBits = 0x800C8594u;    // flags bits 2-3 := command word bits 8-9
constexpr u32 kCodeList = 0x800BE680u;      // the three chance words, position 0
constexpr u32 kSpotDecision = 0x800C0D1Cu;  // the spot-or-player decision, then the code step
constexpr u32 kEmptyRoutine = 0x800B5130u;
constexpr u32 kAimedType = 550;  // clear of the stage's other types
constexpr u16 kAimedModel = 0x42;
// The aim points' scales: near (0x802C1580) and close (0x802C1584).
constexpr u32 kAimScales = 0x802C1580u;
constexpr u32 kScales[2] = {0x39000000u, 0x39800000u};  // 2^-13, 2^-12: 2 and 4 units per offset
constexpr u32 kBranch = 0x800B79E4u;
constexpr u32 kLinkByKey = 0x800BBF6Cu;             // links the object with the key in word 1
constexpr u32 kFirstPlayerKey = 0x802F4060u + 868;  // player 0's object key

void aimed_type(guest_image& img) {
  const u32 items = img.alloc(24);
  const u32 head = part_entry(img, kReleasingHead, kAimedModel);
  const u32 part = part_entry(img, kRootFramePart, kAimedModel);
  img.w32(part + 16, kEmptyRoutine);  // the part's own routine
  two_record_layout(img, kAimedType, items, head, part);
}

// An object of the type with chance words `codes` (the first two, upper
// half first; the third is negative); the first one stores the scales.
u32 aimed_object(guest_image& img, u32 codes, bool scales) {
  const u32 stores = scales ? 2 : 0;
  const u32 s = img.alloc(12 * stores + 8 + 16 + 8 + 4 + 8 + 8 + 4 + 4);
  u32 at = s;
  for (u32 i = 0; i < stores; ++i, at += 12) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, kScales[i]);
    img.w32(at + 8, kAimScales + 4 * i);
  }
  img.w32(at + 0, command(img, kActivate, kAimedType << 16));
  img.w32(at + 4, kScriptEnd);  // no action once activated
  // Link the object with the first player's object: its key, stored into
  // the link command's word at run time.
  const u32 link = at + 24;
  img.w32(at + 8, command(img, kLoadWord));  // register 0
  img.w32(at + 12, kFirstPlayerKey);
  img.w32(at + 16, command(img, kStoreRegister));  // register 0
  img.w32(at + 20, link + 4);
  img.w32(link + 0, command(img, kLinkByKey));
  img.w32(link + 4, kScriptEnd);  // replaced by the key
  at = link;
  img.w32(at + 8, command(img, kTargetBits, 0x300u));
  img.w32(at + 12, command(img, kCodeList, codes & 0xFFFF0000u));
  img.w32(at + 16, codes << 16 | 0xFFFFu);  // the second and third chance words
  const u32 loop = at + 20;
  img.w32(loop + 0, command(img, kSpotDecision, 0u << 16));  // fires on its first frame
  img.w32(loop + 4, 0xFFFFFFFFu);                            // the wait form
  img.w32(loop + 8, command(img, kWaitFrames, 1u << 16));
  // Back to the decision: the branch's offset counts words from the word
  // after it.
  const u32 back = u16(s16((s32(loop) - s32(loop + 16)) / 4));
  img.w32(loop + 12, (back << 16) | command_code(img, kBranch));  // condition 0: always
  return s;
}

}  // namespace

std::vector<u32> put_aimed_decisions(guest_image& img) {
  aimed_type(img);
  return {aimed_object(img, 0x0000007Fu, true), aimed_object(img, 0x0000FFFFu, false)};
}

}  // namespace demo
