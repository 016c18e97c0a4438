// The math calls' road: objects brought in by the handlers' gate in a game
// started after exactly thirteen coins, whose scripts call, through the
// script's long routine-call command (a0 = the object body, a1 and a2 the
// command's words 2 and 3), math routines that only a routine address in
// the program's data reaches.
//
// - The position copier (id 730): its script sets its relative position
//   (the world position of an object that nothing carries), then calls the
//   position copy of an object or part with the part selector 0 and the
//   set's three-word block (its words kUnwritten before). The object selector is the low
//   half of the body's address, taken as signed: a negative one selects the
//   object whose frame runs, the copier itself. The copy answers 0, so the
//   script stays on the call and the copy is made again every frame.
// - The part copier (id 749): the same call with the part selector 5,
//   which names no part of the running object (it has none): the copy
//   answers -2 with nothing written, and the script goes on to wait for
//   good.
// - The sine reader (id 731): its script calls the one-entry sine lookup,
//   whose angle is the low half of the body's address; a non-zero entry
//   lets the script go on to store kSineMark into a word of the set, and then
//   it waits for good.
// - The frame reader (id 732): its script calls the point in a reference
//   frame with the point the body's first three words (its state flags,
//   name and descriptor words), the reference 0x0000FFFF (its low half, -1:
//   none) and a three-word block of the set (its words kUnwritten before):
//   with no reference the block receives the point as it is. The routine
//   gives no result, so the script goes on or stays on the call as the
//   command's v0 is, and it then waits for good.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kPositionCopy = 0x80033104u;
constexpr u32 kSineLookup = 0x8000A350u;
constexpr u32 kPointInFrame = 0x8003413Cu;

constexpr u16 kCopierId = 730, kSineId = 731, kFrameId = 732;
constexpr u16 kFirstFillerId = 733, kFillers = 16, kPartCopierId = 749;
constexpr u32 kNoPart = 5;
constexpr u32 kNoReference = 0x0000FFFFu;  // low half -1
constexpr s32 kPosition[3] = {1234, -567, 8901};
constexpr u32 kUnwritten = 0x5A5A5A5Au;  // the block's words before the first copy
constexpr u32 kSineMark = 0x0731A350u;

// An object that only waits, created before the others.
u32 put_filler(guest_image& img, u16 id) {
  const u32 s = img.alloc(8);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  img.w32(s + 4, wait_here());
  return s;
}

// A copier: its position, then the copy with part selector `part`, then a
// wait for good.
u32 put_copier(guest_image& img, u16 id, u32 part) {
  const u32 block = img.alloc(12);
  for (u32 k = 0; k < 3; ++k) img.w32(block + 4 * k, kUnwritten);
  const u32 s = img.alloc(4 + 16 + 16 + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 8 + 4 * k, u32(kPosition[k]));
  call_long(img, s + 20, kPositionCopy, part, block);
  img.w32(s + 36, wait_here());
  return s;
}

u32 put_sine_reader(guest_image& img) {
  const u32 mark = img.alloc(4);
  img.w32(mark, 0);
  const u32 s = img.alloc(4 + 16 + 12 + 4);
  img.w32(s + 0, (u32(kSineId) << 16) | command(img, kNoOp));
  call_long(img, s + 4, kSineLookup, 0, 0);
  img.w32(s + 20, command(img, kStoreWord));
  img.w32(s + 24, kSineMark);
  img.w32(s + 28, mark);
  img.w32(s + 32, wait_here());
  return s;
}

u32 put_frame_reader(guest_image& img) {
  const u32 block = img.alloc(12);
  for (u32 k = 0; k < 3; ++k) img.w32(block + 4 * k, kUnwritten);
  const u32 s = img.alloc(4 + 16 + 4);
  img.w32(s + 0, (u32(kFrameId) << 16) | command(img, kNoOp));
  call_long(img, s + 4, kPointInFrame, kNoReference, block);
  img.w32(s + 20, wait_here());
  return s;
}

}  // namespace

u32 put_math_calls(guest_image& img) {
  std::vector<u32> keys;
  for (u16 k = 0; k < kFillers; ++k) keys.push_back(put_filler(img, u16(kFirstFillerId + k)));
  keys.push_back(put_copier(img, kCopierId, 0));
  keys.push_back(put_copier(img, kPartCopierId, kNoPart));
  keys.push_back(put_sine_reader(img));
  keys.push_back(put_frame_reader(img));
  return key_list(img, keys);
}

}  // namespace demo
