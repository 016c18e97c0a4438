// What the system test pages' tests share: every routine of the text
// library, the message line and the drivers stubbed (their calls recorded
// with the argument registers), the player-1 input words of one frame, and
// the calls to some routines in order with their arguments.
#pragma once
#include <initializer_list>
#include <ostream>
#include <vector>

#include "guest/system_test_pages/system_test_pages.h"
#include "guest/testing/routine_test.h"

struct page_call {
  u32 addr, a0, a1, a2, a3;
  bool operator==(const page_call& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3;
  }
};
inline std::ostream& operator<<(std::ostream& os, const page_call& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << ", " << c.a1 << ", " << c.a2 << ", " << c.a3 << "}"
            << std::dec;
}

class SystemPageTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    using namespace system_test_pages;
    for (u32 a : {kClearText,    kPrintString,  kPrintRecords, kPrintBlinking, kPrintHex4,   kPrintHex8,   kMsgShow,
                  kMsgHide,      kMsgSelect,    kMsgPlace,     kMsgStep,       kPieceLine,   kK5m1Setup,   kTextStartup,
                  kProbePorts,   kReadInputs,   kFrameStart,   kFrameEnd,      kK8w2Write,   kK4f6Ack,     kK3p7Setup,
                  kWaitBlankEnd, kPatternStart, kPatternStep,  kMemTestItem9,  kMemTestStep, kK3p7Status1, kK3p7Status2,
                  kK3p7Status3,  kK3p7Status4,  kK3p7Status5})
      stub(a);
    stub_ret(kStableLine, kLineWaitEnd);
  }

  // The player-1 words of this frame: newly pressed and held.
  void keys(u32 fresh, u32 held = 0) {
    poke32(system_test_pages::kP1Pressed, fresh);
    poke32(system_test_pages::kP1Held, held);
  }

  // How many argument registers a stubbed routine takes (the others are
  // recorded as 0).
  static int args_of(u32 addr) {
    using namespace system_test_pages;
    switch (addr) {
      case kMsgSelect:
      case kRegisterRead:
        return 1;
      case kPrintRecords:
      case kCursorStep:
        return 2;
      case kMsgPlace:
        return 3;
      case kPrintString:
      case kPrintBlinking:
      case kPrintHex4:
      case kPrintHex8:
      case kPieceLine:
      case kRamView:
        return 4;
      default:
        return 0;
    }
  }
  // The recorded calls to the given routines, in order.
  std::vector<page_call> calls_of(std::initializer_list<u32> addrs) const {
    std::vector<page_call> v;
    for (const auto& c : calls())
      for (u32 a : addrs)
        if (c.addr == a) {
          const int n = args_of(a);
          v.push_back({c.addr, n > 0 ? c.a[0] : 0, n > 1 ? c.a[1] : 0, n > 2 ? c.a[2] : 0, n > 3 ? c.a[3] : 0});
        }
    return v;
  }
  // The text-library calls, in order (clearing, strings, records, numbers).
  std::vector<page_call> text_calls() const {
    using namespace system_test_pages;
    return calls_of({kClearText, kPrintString, kPrintRecords, kPrintBlinking, kPrintHex4, kPrintHex8});
  }
  int count(u32 addr) const {
    int n = 0;
    for (const auto& c : calls()) n += c.addr == addr;
    return n;
  }
  // The text calls of a return to the device-test page's menu.
  static std::vector<page_call> device_menu_calls() {
    using namespace system_test_pages;
    return {{kClearText, 0, 0, 0, 0}, {kPrintRecords, 2, kHeaderRecords, 0, 0}};
  }
  // The text calls of a return to the test menu.
  static std::vector<page_call> test_menu_calls() {
    using namespace system_test_pages;
    return {{kClearText, 0, 0, 0, 0}, {kPrintRecords, 3, kTitleRecords, 0, 0}};
  }
};
