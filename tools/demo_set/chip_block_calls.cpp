// The chips' block road: objects brought in by the handlers' gate in a game
// started after exactly sixteen coins, whose scripts call the block
// transfers of the K7B3's and the K8W2's memories and the K7B3 driver's
// table search through the script's long routine call (a0 the object body,
// a1 and a2 the command's words 2 and 3).
//
// - Three writers (ids 820-822) each send the first four halfwords of
//   their body (the state flags and the name word, which the body's set-up
//   takes from the word after the script's first) to a memory: the K7B3's
//   plain block write and its paced block write to two words of its region
//   B, the K8W2's block write to a stretch of its third RAM. The three
//   names differ: each writer's script begins with a different command.
// - Three readers (ids 823-825), brought in three frames later, read back
//   into the head of their own body. The K7B3's data port advances its
//   address on a write but not on a read, so the K7B3's block read (twice)
//   reads two halfwords from the word after each K7B3 writer's first: the
//   low half of the writer's state flags, twice, which makes the reader's
//   flags that half in both halves (the high one adds only the bit that
//   the link's long state message reads, and no link runs). The K8W2's
//   block read takes the four halfwords the K8W2 writer sent: the writer's
//   flags and name. A reader's script begins with a no-op, so its own name
//   word differs from every writer's; the K8W2's reader's takes the
//   writer's only by the read.
// - Two searchers (ids 826, 827) search a table of 256 halfwords for the
//   low half of their body's address: in a table of 0xFFFF entries no entry
//   lies below it, the search answers 0 and the script holds on the call;
//   in the table of entries 0, 1, ..., 255 the entries below it answer an
//   index above 0, and the script goes on to load a marker into R0.
// - The position test's object (id 830) calls the sound interface's music
//   position test with the code a0 its body's address (not the one code it
//   limits) and position 0: the test answers 1 and the script goes on to
//   load the marker into R0.
// - The side bar's object (id 829) calls the system layer's side bar
//   (the short routine call), which takes no argument: the bar's piece in
//   colour group 15 down the text layer's last visible column.
// - The controller (id 828) brings in the writers, the searchers, the
//   position test's and the side bar's objects, waits kReadDelay frames,
//   and brings in the readers.
// None of the transfers answers a result (v0 stays as the command left
// it): a writer or reader that the call holds repeats it every frame, each
// time the same words.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kK7b3BlockWrite = 0x800257C0u, kK7b3PacedWrite = 0x800258A0u, kK7b3BlockRead = 0x80025830u;
constexpr u32 kK8w2BlockWrite = 0x80119A54u, kK8w2BlockRead = 0x80119ABCu;
constexpr u32 kTableSearch = 0x80025AA4u;
constexpr u32 kSideBar = 0x80113B40u;
constexpr u32 kPositionTest = 0x8009DB80u;  // the sound interface's music position test

constexpr u32 kK7b3Plain = 0x101000u, kK7b3Paced = 0x102000u;  // K7B3 word addresses (region B)
constexpr u32 kK8w2Stretch = 0x87C00u;                         // K8W2 chip address (third RAM)
constexpr u32 kHalfwords = 4;                                  // the body's state flags and name word
constexpr u32 kK7b3Repeats = 2;                                // the state flags' two halves
constexpr u32 kReadDelay = 3;
constexpr u32 kMarker = 0x5EA4C400u;

constexpr u16 kFirstWriterId = 820, kFirstReaderId = 823, kHoldSearchId = 826, kFindSearchId = 827, kControllerId = 828,
              kSideBarId = 829, kPositionTestId = 830;

// id, the lead command of `lead_words` words (its first word is the body's
// name), the call, and a wait.
u32 put_caller(guest_image& img, u16 id, const u32* lead, u32 lead_words, u32 routine, u32 a1, u32 a2) {
  const u32 s = img.alloc(4 + 4 * lead_words + 16 + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  for (u32 w = 0; w < lead_words; ++w) img.w32(s + 4 + 4 * w, lead[w]);
  call_long(img, s + 4 + 4 * lead_words, routine, a1, a2);
  img.w32(s + 4 + 4 * lead_words + 16, wait_here());
  return s;
}

// id, a long call of `routine` (a1 = `a1`, a2 = 0), then R0 := the marker.
u32 put_answer(guest_image& img, u16 id, u32 routine, u32 a1) {
  const u32 s = img.alloc(4 + 16 + 8 + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  call_long(img, s + 4, routine, a1, 0);
  load_word(img, s + 20, 0, data_word(img, kMarker));
  img.w32(s + 28, wait_here());
  return s;
}

u32 put_side_bar(guest_image& img) {
  const u32 s = img.alloc(4 + 8 + 4);
  img.w32(s + 0, (u32(kSideBarId) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kCallShort));
  img.w32(s + 8, kSideBar);
  img.w32(s + 12, wait_here());
  return s;
}

u32 put_table(guest_image& img, bool none_below) {
  const u32 t = img.alloc(2 * 256);
  for (u32 c = 0; c < 256; ++c) img.w16(t + 2 * c, u16(none_below ? 0xFFFFu : c));
  return t;
}

}  // namespace

u32 put_chip_block_calls(guest_image& img) {
  const u32 load_lead[2] = {command(img, kLoadWord, 1u << 12), img.alloc(4)};
  const u32 wait_lead[1] = {command(img, kWaitFrames, 1u << 16)};
  const u32 noop_lead[1] = {command(img, kNoOp)};
  std::vector<u32> first = {
      put_caller(img, kFirstWriterId, nullptr, 0, kK7b3BlockWrite, kK7b3Plain, kHalfwords),
      put_caller(img, u16(kFirstWriterId + 1), load_lead, 2, kK7b3PacedWrite, kK7b3Paced, kHalfwords),
      put_caller(img, u16(kFirstWriterId + 2), wait_lead, 1, kK8w2BlockWrite, kK8w2Stretch, kHalfwords),
      put_answer(img, kHoldSearchId, kTableSearch, put_table(img, true)),
      put_answer(img, kFindSearchId, kTableSearch, put_table(img, false)),
      put_answer(img, kPositionTestId, kPositionTest, 0),
      put_side_bar(img),
  };
  const std::vector<u32> readers = {
      put_caller(img, kFirstReaderId, noop_lead, 1, kK7b3BlockRead, kK7b3Plain + 1, kK7b3Repeats),
      put_caller(img, u16(kFirstReaderId + 1), noop_lead, 1, kK7b3BlockRead, kK7b3Paced + 1, kK7b3Repeats),
      put_caller(img, u16(kFirstReaderId + 2), noop_lead, 1, kK8w2BlockRead, kK8w2Stretch, kHalfwords),
  };
  const u32 s = img.alloc(4 + 8 + 4 + 8 + 4);
  img.w32(s + 0, (u32(kControllerId) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kCreateList));
  img.w32(s + 8, key_list(img, first));
  img.w32(s + 12, command(img, kWaitFrames, kReadDelay << 16));
  img.w32(s + 16, command(img, kCreateList));
  img.w32(s + 20, key_list(img, readers));
  img.w32(s + 24, wait_here());
  return key_list(img, {s});
}

}  // namespace demo
