// What the gun routines' tests share: stubs that keep a0-a3 and the four
// stacked argument words of each call, and setters for the readings and
// references.
#pragma once
#include <functional>
#include <ostream>
#include <vector>

#include "guest/gun_aim/gun_aim.h"
#include "guest/testing/routine_test.h"

// A call's a0-a3 and the caller's stack words at sp+16 .. sp+28.
struct arg_record {
  u32 addr;
  u32 a[4];
  u32 s[4];
  bool operator==(const arg_record& o) const {
    for (int i = 0; i < 4; ++i)
      if (a[i] != o.a[i] || s[i] != o.s[i]) return false;
    return addr == o.addr;
  }
};
inline std::ostream& operator<<(std::ostream& os, const arg_record& r) {
  os << std::hex << "{" << r.addr << ":";
  for (u32 v : r.a) os << " " << v;
  os << " |";
  for (u32 v : r.s) os << " " << v;
  return os << "}" << std::dec;
}

class GunTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    records.clear();
  }

  std::vector<arg_record> records;

  // A stub that records its first `regs` register arguments and its first
  // `stacked` stack arguments (the others read as 0), then runs `body`.
  void stub_args(u32 addr, int regs = 4, int stacked = 0, std::function<void()> body = nullptr) {
    stub(addr, [this, addr, regs, stacked, body](u32) {
      const u32 sp = g::r(g::SP);
      arg_record r{addr, {0, 0, 0, 0}, {0, 0, 0, 0}};
      for (int i = 0; i < regs; ++i) r.a[i] = g::r(g::A0 + i);
      for (int i = 0; i < stacked; ++i) r.s[i] = peek32(sp + 16 + 4 * u32(i));
      records.push_back(r);
      if (body) body();
    });
  }
  // The recorded calls of one routine.
  std::vector<arg_record> records_of(u32 addr) const {
    std::vector<arg_record> v;
    for (const auto& r : records)
      if (r.addr == addr) v.push_back(r);
    return v;
  }
  static arg_record rec(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0, u32 s0 = 0, u32 s1 = 0, u32 s2 = 0,
                        u32 s3 = 0) {
    return {addr, {a0, a1, a2, a3}, {s0, s1, s2, s3}};
  }

  void args(u32 a0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
  }
  // Callee-saved registers with values that show a clobber.
  void mark_saved() {
    for (int r = g::S0; r <= g::S7; ++r) g::r(r, 0x5A5A0000u + u32(r));
  }
  void expect_saved() {
    for (int r = g::S0; r <= g::S7; ++r) EXPECT_EQ(g::r(r), 0x5A5A0000u + u32(r)) << "s" << (r - g::S0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }

  void settings(s16 ref_x, s16 ref_y, s16 upper = 100, s16 lower = 100) {
    poke16(gun_aim::kRefXSetting, u16(ref_x));
    poke16(gun_aim::kRefYSetting, u16(ref_y));
    poke16(gun_aim::kScaleUpper, u16(upper));
    poke16(gun_aim::kScaleLower, u16(lower));
  }
  void working(s16 ref_x, s16 ref_y) {
    poke16(gun_aim::kRefX, u16(ref_x));
    poke16(gun_aim::kRefY, u16(ref_y));
  }
  void raw(u16 x, u16 y, u16 prev_x = 0, u16 prev_y = 1) {
    poke16(gun_aim::kRawGunX, x);
    poke16(gun_aim::kRawGunY, y);
    poke16(gun_aim::kPrevRawX, prev_x);
    poke16(gun_aim::kPrevRawY, prev_y);
  }
  s32 word(u32 a) { return s32(peek32(a)); }
  s16 half(u32 a) { return s16(peek16(a)); }
};
