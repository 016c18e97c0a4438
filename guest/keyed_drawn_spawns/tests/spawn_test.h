// Fixture of the burst-spawn tests: the pool allocation scripted, the
// matrix builder and the packet builder recorded, key-list words in guest
// data, and a check of the set-up every spawned drawn record gets.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/keyed_drawn_spawns/keyed_drawn_spawns.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"

namespace spawn_test {

using namespace keyed_drawn_spawns;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;

constexpr u32 kListA = 0x80141000u;  // what the word at kKeyListWordA holds
constexpr u32 kListB = 0x80142000u;  // and the word at kKeyListWordB

class SpawnTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kKeyListWordA, kListA);
    poke32(kKeyListWordB, kListB);
  }
  // The pool hands out these indices in turn (-1: exhausted); every record
  // it could hand out holds an earlier object's leftovers first, and an
  // index past the pool points at a canary.
  fixture::record_set images;
  void pool(std::vector<u32> indices) {
    images.clear();
    for (u32 i : indices) {
      if (s32(i) >= 0 && s32(i) < object_pool::kRecords) {
        spare(s32(i));
      } else if (s32(i) >= 0) {
        fill(object_pool::record(s32(i)), 696, 0xA5);
      }
    }
    stub_seq(object_pool::kAlloc, indices);
  }
  // A record with leftovers whose image is taken now, for a case that
  // checks it whole afterwards (made, or left alone).
  fixture::record_image& spare(s32 index) { return images.stale(index); }
  void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  mat9 get_matrix(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  // The set-up every spawned record gets over its leftovers; the caller
  // names the position and matrix it places and then checks the record.
  fixture::record_image& drawn(s32 index, u32 handler, u32 list, u32 param) {
    fixture::record_image& want = images.at(index);
    want.w32(REC_HANDLER, handler).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 5).w16(object_pool::REC_INDEX, u32(index));
    for (u32 i = 0; i < 4; ++i) want.w16(object_pool::REC_WORK + 2 * i, 0);
    want.w16(SEQ_PARENT, 0xFFFF).w16(SEQ_FRAME, 0).w32(SEQ_TABLE, list).w32(SEQ_PARAM, param);
    for (u32 i = 0; i < 3; ++i) want.w32(DRAWN_VELOCITY + 4 * i, 0);
    want.w16(DRAWN_DRIFT_FACTOR, 0x4000);
    return want;
  }
  static void place(fixture::record_image& want, vec3 pos) {
    for (u32 i = 0; i < 3; ++i) want.w32(SEQ_POS + 4 * i, u32(pos[i]));
  }
  static void turn(fixture::record_image& want, mat9 m) {
    for (u32 i = 0; i < 9; ++i) want.w16(SEQ_MATRIX + 2 * i, u16(m[i]));
  }
};

}  // namespace spawn_test
