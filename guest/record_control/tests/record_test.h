// What the player-record control tests share: the two records, a log of
// stubbed calls with their arguments, and stack-argument reads.
#pragma once
#include <string>
#include <vector>

#include "guest/record_control/record_control.h"
#include "guest/testing/routine_test.h"

struct logged {
  u32 addr, a0, a1;
  bool operator==(const logged& o) const { return addr == o.addr && a0 == o.a0 && a1 == o.a1; }
};
inline std::ostream& operator<<(std::ostream& os, const logged& l) {
  return os << std::hex << "{" << l.addr << ", " << l.a0 << ", " << l.a1 << "}" << std::dec;
}

class RecordTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kRec0 = record_control::kRecords;
  static constexpr u32 kRec1 = record_control::kRecords + record_control::kRecordSize;

  std::vector<logged> log_;
  // A stub that logs its address, a0 and a1, then runs `then`.
  void logging(u32 addr, std::function<void()> then = nullptr) {
    stub(addr, [this, addr, then](u32) {
      log_.push_back({addr, g::r(g::A0), g::r(g::A1)});
      if (then) then();
    });
  }
  // Stack argument n (4, 5, ...) as the callee sees it.
  static u32 stack_arg(int n) { return g::rd32(g::r(g::SP) + 4u * u32(n)); }
};
