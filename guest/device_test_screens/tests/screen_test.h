// What the test screens' tests share: the text-layer print routines stubbed
// to keep what each call would print, with its fifth argument, and a
// stubbed string print that keeps the string's text as well.
#pragma once
#include <string>
#include <vector>

#include "guest/device_test_screens/device_test_screens.h"
#include "guest/testing/routine_test.h"

struct printed {
  u32 routine;
  u32 col, row, value, size, attr;  // size: digits or width; 0 for strings
  bool operator==(const printed& o) const {
    return routine == o.routine && col == o.col && row == o.row && value == o.value && size == o.size && attr == o.attr;
  }
};
inline std::ostream& operator<<(std::ostream& os, const printed& p) {
  return os << std::hex << "{" << p.routine << " " << std::dec << p.col << "," << p.row << std::hex << " v" << p.value
            << " n" << p.size << " a" << p.attr << "}" << std::dec;
}

class ScreenTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    prints.clear();
    texts.clear();
    stub(text_layer::kPrint, [this](u32) {
      prints.push_back({text_layer::kPrint, g::r(g::A0), g::r(g::A1), g::r(g::A2), 0, g::r(g::A3)});
      std::string s;
      for (u32 a = g::r(g::A2); s.size() < 200; ++a) {
        const u8 c = g::rd8(a);
        if (!c) break;
        s.push_back(char(c));
      }
      texts.push_back(s);
    });
    for (u32 r : {text_layer::kPrintHex, text_layer::kPrintDec})
      stub(r, [this, r](u32) {
        prints.push_back({r, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(g::r(g::SP) + 16)});
      });
  }
  static printed str(u32 col, u32 row, u32 s, u32 attr) { return {text_layer::kPrint, col, row, s, 0, attr}; }
  static printed hex(u32 col, u32 row, u32 v, u32 digits, u32 attr) {
    return {text_layer::kPrintHex, col, row, v, digits, attr};
  }
  static printed dec(u32 col, u32 row, u32 v, u32 width, u32 attr) {
    return {text_layer::kPrintDec, col, row, v, width, attr};
  }
  // The prints at one row, in order.
  std::vector<printed> at_row(u32 row) const {
    std::vector<printed> v;
    for (const auto& p : prints)
      if (p.row == row) v.push_back(p);
    return v;
  }
  std::vector<printed> prints;
  std::vector<std::string> texts;
};
