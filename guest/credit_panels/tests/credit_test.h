// What the credit panels' tests share: a credit message table with texts of
// known lengths, the coin state, a recording stub that keeps a call's
// arguments (the fifth included) and readers of the text layer, where the
// real text routines write.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "guest/credit_panels/credit_panels.h"
#include "guest/testing/routine_test.h"
#include "guest/text_layer/tests/tilemap_view.h"

struct arg_record {
  u32 addr, a0, a1, a2, a3, a4;
  bool operator==(const arg_record& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && a4 == o.a4;
  }
};
inline std::ostream& operator<<(std::ostream& os, const arg_record& r) {
  return os << std::hex << "{" << r.addr << ": " << r.a0 << ", " << r.a1 << ", " << r.a2 << ", " << r.a3 << ", " << r.a4
            << "}" << std::dec;
}

class CreditTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kTexts = 0x80500000u;
  static constexpr u8 kCanary = 0xEE;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    recorded.clear();
    // Texts and lengths; entry 1's length field is one more than its text,
    // so that the digits show whether the field or the text was measured.
    // The four suffixes (entries 5-8) have lengths of their own, so that a
    // line placed by another suffix's length lands elsewhere.
    const char* texts[9] = {"FREE", "COINS", "SURPLUS", "READY", "INSERT", "ONE", "FIRST", "MORE", "MANYMORE"};
    const s16 lengths[9] = {4, 6, 7, 5, 6, 3, 5, 4, 8};
    for (u32 k = 0; k < 9; ++k) {
      const u32 text = kTexts + 0x20 * k;
      poke_str(text, texts[k]);
      poke16(credit_panels::message(k), u16(lengths[k]));
      poke16(credit_panels::message(k) + 2, 0x7777);
      poke32(credit_panels::message(k) + 4, text);
    }
    canary_rows(0, 31);
  }

  void coins(s32 count, s32 setting) {
    poke32(credit_panels::kCredits, u32(count));
    poke32(credit_panels::kStartPrice, u32(setting));
  }
  void canary_rows(s32 first, s32 last) { fill(text_layer::cell(0, first), u32(last - first + 1) * 128, kCanary); }
  // A run of the page as text: '_' a plain blank, '?' a canary or another
  // attribute, else the character under `attr`.
  std::string row_text(s32 col, s32 row, int n, u32 attr) { return cells_text(col, row, n, attr); }
  bool untouched(s32 col, s32 row) { return peek16(text_layer::cell(col, row)) == 0xEEEE; }

  // A stub that keeps a0-a3 and the fifth argument word of every call.
  std::vector<arg_record> recorded;
  void record(u32 addr, std::function<void()> also = nullptr) {
    stub(addr, [this, also](u32 pc) {
      recorded.push_back({pc, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)});
      if (also) also();
    });
  }
};
