// Fixture of the burst-spawn tests: the pool allocation scripted, the
// matrix builder and the packet builder recorded, key-list words in guest
// data, and a check of the set-up every spawned drawn record gets.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/keyed_drawn_spawns/keyed_drawn_spawns.h"
#include "guest/testing/routine_test.h"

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
  // it could hand out is filled with a canary first.
  void pool(std::vector<u32> indices) {
    for (u32 i : indices)
      if (s32(i) >= 0) fill(object_pool::record(s32(i)), 696, 0xA5);
    stub_seq(object_pool::kAlloc, indices);
  }
  void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  mat9 get_matrix(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  // The set-up every spawned record gets, and canaries where it writes nothing.
  void expect_drawn(s32 index, u32 handler, u32 list, u32 param) {
    const u32 r = object_pool::record(index);
    EXPECT_EQ(peek32(r + 0), handler);
    EXPECT_EQ(peek32(r + 4), 0xA5A5A5A5u);  // the list links are the allocation's
    EXPECT_EQ(peek16(r + 8), 0x4000u);
    EXPECT_EQ(peek16(r + 10), 5u);
    EXPECT_EQ(peek16(r + 12), u32(index));
    for (u32 o : {14u, 16u, 18u, 20u, 26u}) EXPECT_EQ(peek16(r + o), 0u) << o;
    EXPECT_EQ(peek16(r + 22), 0xA5A5u);
    EXPECT_EQ(peek16(r + 24), 0xFFFFu);
    EXPECT_EQ(peek32(r + 28), list);
    EXPECT_EQ(peek32(r + 32), param);
    EXPECT_EQ(peek32(r + 36), 0xA5A5A5A5u);
    for (u32 o : {136u, 140u, 144u}) EXPECT_EQ(peek32(r + o), 0u) << o;
    EXPECT_EQ(peek16(r + 168), 0xA5A5u);
    EXPECT_EQ(peek16(r + 170), 0x4000u);
    EXPECT_EQ(peek16(r + 172), 0xA5A5u);
  }
};

}  // namespace spawn_test
