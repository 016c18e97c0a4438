// What the object-body tests share: bodies and records by pool index, a
// stand-in for the pool's object creation that hands out chosen indices
// (with the key word, the id from the set-up entry and a cleared flag word,
// as the real creation and the body initialiser leave them), and an active
// list laid out from a list of indices.
#pragma once
#include <deque>
#include <initializer_list>
#include <vector>

#include "guest/object_bodies/object_bodies.h"
#include "guest/testing/routine_test.h"

namespace bodies_fixture {

using namespace object_bodies;

inline u32 rec(s32 i) { return object_pool::record(i); }

class BodiesTest : public GuestRoutineTest {
 protected:
  std::deque<s32> next_index;  // indices the creation hands out; -1 when empty

  void SetUp() override {
    GuestRoutineTest::SetUp();
    next_index.clear();
    g::wr16(object_pool::kActiveHead, 0xFFFF);
  }
  // The pool's creation: the next chosen index, its body with key word a0,
  // id and word +4 from the entry, flag words cleared.
  void fake_create() {
    stub(kCreateObject, [this](u32) {
      s32 i = -1;
      if (!next_index.empty()) {
        i = next_index.front();
        next_index.pop_front();
      }
      if (i >= 0) {
        const u32 b = body(i), k = g::r(g::A0);
        g::wr32(b + in_block(REC_DESCRIPTOR), k);
        g::wr16(b + in_block(REC_ID), g::rd16(k));
        g::wr32(b + in_block(OBJ_STATE_FLAGS), 0);
        g::wr16(b + in_block(OBJ_DRAW_FLAGS), 0);
        g::wr16(b + in_block(OBJ_TRACK_SELECT), 0);
      }
      g::r(g::V0, u32(i));
    });
  }
  // The active list through the given indices, each record live.
  void active(std::initializer_list<s32> idx, u16 flags = 1) {
    std::vector<s32> v(idx);
    g::wr16(object_pool::kActiveHead, v.empty() ? 0xFFFF : u16(v[0]));
    for (size_t n = 0; n < v.size(); ++n) {
      g::wr16(rec(v[n]) + REC_NEXT, n + 1 < v.size() ? u16(v[n + 1]) : 0xFFFF);
      g::wr16(rec(v[n]) + REC_FLAGS, flags);
    }
  }
  u32 arg(u32 addr, int call, int n) const { return calls_of(addr).at(size_t(call)).a[n]; }
};

}  // namespace bodies_fixture
