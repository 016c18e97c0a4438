// What the menus' tests share: stubs that keep every call's a0-a3 and fifth
// argument in one log, in order, and the arguments of a call from the test
// (a0-a3 and the stack words from sp + 16).
#pragma once
#include <initializer_list>
#include <ostream>
#include <set>
#include <vector>

#include "guest/menus/menus.h"
#include "guest/testing/routine_test.h"

struct menu_call {
  u32 addr, a0, a1, a2, a3, a4;
  bool operator==(const menu_call& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && a4 == o.a4;
  }
};
inline std::ostream& operator<<(std::ostream& os, const menu_call& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << ", " << c.a1 << ", " << c.a2 << ", " << c.a3 << ", " << c.a4
            << "}" << std::dec;
}

class MenuTest : public GuestRoutineTest {
 protected:
  std::vector<menu_call> log;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
  }
  // A stub that logs its call; the fifth argument word is logged as it stands.
  void record(u32 addr, std::function<void()> also = nullptr) {
    stub(addr, [this, also](u32 pc) {
      log.push_back({pc, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)});
      if (also) also();
    });
  }
  // a0-a3 and the caller's stack words from sp + 16 on.
  void args(u32 a0, u32 a1, u32 a2, u32 a3, std::initializer_list<u32> stack = {}) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    u32 at = kStackTop + 16;
    for (u32 w : stack) {
      poke32(at, w);
      at += 4;
    }
  }
  // The log with the fifth word of callees that read no fifth argument
  // (the routines in `four_args`) shown as kAny.
  std::set<u32> four_args{menus::kPrint, menus::kPutTile, menus::kBackdrop, menus::kDepthFade};
  static menu_call c4(u32 addr, u32 a0, u32 a1, u32 a2, u32 a3) { return {addr, a0, a1, a2, a3, kAny}; }
  std::vector<menu_call> logged() const {
    std::vector<menu_call> v = log;
    for (auto& c : v)
      if (four_args.count(c.addr)) c.a4 = kAny;
    return v;
  }
  static constexpr u32 kAny = 0xA4A4A4A4u;
  static u32 sx(u16 v) { return u32(s32(s16(v))); }
};
