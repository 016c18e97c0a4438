// What the ranking, name-entry and ranking-display tests share: stubs that
// log each call with a0-a3 and the caller's stack words +16 ... +28, a
// character map and rows laid out in guest memory.
#pragma once
#include <ostream>
#include <vector>

#include "guest/rankings/rankings.h"
#include "guest/testing/routine_test.h"

struct logged_call {
  u32 addr;
  std::vector<u32> a;  // a0-a3, then the stack words that the routine was given
  bool operator==(const logged_call& o) const { return addr == o.addr && a == o.a; }
};
inline std::ostream& operator<<(std::ostream& os, const logged_call& c) {
  os << std::hex << "{" << c.addr << ":";
  for (u32 v : c.a) os << " " << v;
  return os << "}" << std::dec;
}

class RankTest : public GuestRoutineTest {
 protected:
  std::vector<logged_call> log;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
  }
  // Stubs `addr`, logging a0-a3 and `stack` stack words from sp + 16.
  void logged(u32 addr, int stack = 0, std::function<void(u32)> then = nullptr) {
    stub(addr, [this, addr, stack, then](u32 pc) {
      logged_call c{addr, {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)}};
      for (int i = 0; i < stack; ++i) c.a.push_back(peek32(g::r(g::SP) + 16 + 4 * u32(i)));
      log.push_back(c);
      if (then) then(pc);
    });
  }
  std::vector<logged_call> log_of(u32 addr) const {
    std::vector<logged_call> v;
    for (const auto& c : log)
      if (c.addr == addr) v.push_back(c);
    return v;
  }
  // A call with its five arguments (a0-a3 and stack word +16).
  static logged_call c5(u32 addr, u32 a0, u32 a1, u32 a2, u32 a3, u32 a4) { return {addr, {a0, a1, a2, a3, a4}}; }

  // Map byte k = 'A' + k for codes 0-25, then '.', '-', '!', '?', then two
  // characters that encoding never yields.
  void map_chars() {
    for (u32 k = 0; k < 26; ++k) poke8(rankings::kCharMap + k, u8('A' + k));
    const char rest[] = ".-!?_#";
    for (u32 k = 0; k < 6; ++k) poke8(rankings::kCharMap + 26 + k, u8(rest[k]));
  }
  struct row {
    const char* n1;
    const char* n2;
    s32 score, time;
    u8 flags;
    u8 extra[3];
  };
  void put_row(u32 at, const row& r) {
    for (u32 i = 0; i < 4; ++i) poke8(at + i, u8(r.n1[i]));
    for (u32 i = 0; i < 4; ++i) poke8(at + 4 + i, u8(r.n2[i]));
    poke32(at + 8, u32(r.score));
    poke32(at + 12, u32(r.time));
    poke8(at + 16, r.flags);
    for (u32 i = 0; i < 3; ++i) poke8(at + 17 + i, r.extra[i]);
  }
  std::vector<u8> bytes(u32 at, u32 n) {
    std::vector<u8> v(n);
    for (u32 i = 0; i < n; ++i) v[i] = peek8(at + i);
    return v;
  }
  // A table of 20 distinct rows, scores descending from `top` by 10.
  void put_table(u32 at, s32 top, u8 salt) {
    for (u32 k = 0; k < 20; ++k) {
      char n1[5] = {char('A' + k), char('B' + (k + salt) % 20), char('C' + k % 5), char(k), 0};
      char n2[5] = {char('Z' - k), 'Y', char('X' - salt % 5), char(salt), 0};
      put_row(at + 20 * k, {n1, n2, top - 10 * s32(k), 100 + s32(k), u8(k % 2 ? 0x21 : 0x32), {u8(k), salt, 0x5A}});
    }
  }
};
