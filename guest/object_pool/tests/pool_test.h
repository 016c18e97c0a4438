// What the object pool's tests share: the pool routines called with their
// arguments, the two lists read back with their links checked, and a
// snapshot of the pool and its globals to show that a failing call writes
// nothing.
#pragma once
#include <set>
#include <vector>

#include "guest/object_pool/object_pool.h"
#include "guest/testing/routine_test.h"

class PoolTest : public GuestRoutineTest {
 public:
  using ints = std::vector<s32>;

 protected:
  s32 call(u32 routine, u32 a0 = 0, u32 a1 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::V0, 0xDEADBEEFu);
    EXPECT_TRUE(run(routine)) << std::hex << routine;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
  void init() { call(object_pool::kInit); }
  s32 alloc() { return call(object_pool::kAlloc); }
  s32 chain(s32 n) { return call(object_pool::kAllocChain, u32(n)); }
  s32 insert_chain(s32 r, s32 n) { return call(object_pool::kInsertChain, u32(r), u32(n)); }
  s32 insert_one(s32 r) { return call(object_pool::kInsertOne, u32(r)); }
  s32 release_counted(s32 first, s32 n) { return call(object_pool::kReleaseCounted, u32(first), u32(n)); }
  s32 release_one(s32 r) { return call(object_pool::kReleaseOne, u32(r)); }
  s32 release_run(s32 first, s32 last) { return call(object_pool::kReleaseRun, u32(first), u32(last)); }

  static u32 rec(s32 i) { return object_pool::record(i); }
  s32 prev(s32 i) { return s16(peek16(rec(i) + object_pool::REC_PREV)); }
  s32 next(s32 i) { return s16(peek16(rec(i) + object_pool::REC_NEXT)); }
  u16 flags(s32 i) { return peek16(rec(i) + object_pool::REC_FLAGS); }
  void set_flags(s32 i, u16 v) { poke16(rec(i) + object_pool::REC_FLAGS, v); }
  s32 global(u32 a) { return s16(peek16(a)); }

  // A list from its head global, with every previous link and the tail
  // global checked against the walk.
  ints walk(u32 head, u32 tail) {
    ints v;
    s32 before = -1;
    for (s32 i = global(head); i != -1 && v.size() <= 400; i = next(i)) {
      EXPECT_GE(i, 0);
      EXPECT_LT(i, 400);
      if (i < 0 || i >= 400) break;
      EXPECT_EQ(prev(i), before) << "record " << i;
      v.push_back(i);
      before = i;
    }
    EXPECT_EQ(global(tail), before);
    return v;
  }
  ints active() { return walk(object_pool::kActiveHead, object_pool::kActiveTail); }
  ints free_list() { return walk(object_pool::kFreeHead, object_pool::kFreeTail); }
  // Every record on exactly one list, and every free record marked.
  void check_lists() {
    const ints a = active(), f = free_list();
    std::set<s32> seen(a.begin(), a.end());
    for (s32 i : f) {
      EXPECT_TRUE(flags(i) & object_pool::RECF_RELEASE) << "free record " << i;
      seen.insert(i);
    }
    EXPECT_EQ(seen.size(), 400u);
    EXPECT_EQ(a.size() + f.size(), 400u);
  }
  static ints range(s32 from, s32 to) {
    ints v;
    for (s32 i = from; i <= to; ++i) v.push_back(i);
    return v;
  }

  // The pool and the words around its globals.
  std::vector<u8> snapshot() {
    std::vector<u8> v;
    for (u32 a = 0x802CEEA0u; a < 0x802CEEB0u; ++a) v.push_back(peek8(a));
    for (u32 a = object_pool::kPool; a < object_pool::kPool + 400 * object_pool::kRecordSize; ++a)
      v.push_back(peek8(a));
    return v;
  }
};
