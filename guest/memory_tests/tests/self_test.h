// What the self tests' tests share: stubs of the system layer's text
// printers, message line and input reader that write one readable line per
// call into a log, and a memory-test item whose accessors are host stubs
// over a model memory with stuck bits and missing address lines.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "guest/memory_tests/memory_tests.h"
#include "guest/testing/routine_test.h"

class SelfTest : public GuestRoutineTest {
 protected:
  // Routine addresses of the model memory's accessors (no routine of the
  // program lives there).
  static constexpr u32 kModelBegin = 0x80700000u, kModelRead = 0x80700010u;
  static constexpr u32 kModelWrite = 0x80700020u, kModelEnd = 0x80700030u;
  static constexpr u32 kModelAccess = 0x80700100u;  // its access record
  static constexpr u32 kStrings = 0x80710000u;      // test strings

  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
    cells.clear();
    stuck_one.clear();
    stuck_zero.clear();
    alias_mask = 0xFFFFFFFFu;
    next_string_ = kStrings;
  }

  // ---- the log --------------------------------------------------------------------------------------
  std::vector<std::string> log;
  void note(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char b[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(b, sizeof b, fmt, ap);
    va_end(ap);
    log.push_back(b);
  }
  std::string text_at(u32 a) {
    std::string s;
    for (u8 c; (c = peek8(a)) != 0 && s.size() < 200; ++a) s += char(c);
    return s;
  }
  static std::string hex(u32 v, int digits) {
    std::string s;
    for (int i = digits - 1; i >= 0; --i) s += "0123456789ABCDEF"[(v >> (4 * i)) & 15u];
    return s;
  }
  // A string in guest memory, at a fresh address unless one is given.
  u32 str(const char* s, u32 at = 0) {
    if (!at) {
      at = next_string_;
      next_string_ += 64;
    }
    poke_str(at, s);
    return at;
  }
  // Lines of the log that start with `prefix`.
  std::vector<std::string> lines(const std::string& prefix) const {
    std::vector<std::string> v;
    for (const auto& l : log)
      if (l.compare(0, prefix.size(), prefix) == 0) v.push_back(l);
    return v;
  }
  int count(const std::string& line) const {
    int n = 0;
    for (const auto& l : log) n += l == line;
    return n;
  }

  // The text printers, the page clear, the message line and the input
  // reader, each a log line. `keys` are the newly-pressed words that the
  // input reader leaves, one per call (the last repeats; 0 when empty).
  std::vector<u32> keys;
  void system_stubs() {
    using namespace memory_tests;
    stub(kPrintString, [this](u32) {
      note("print %d,%d %04X %s", g::rs(g::A0), g::rs(g::A1), g::r(g::A2), text_at(g::r(g::A3)).c_str());
    });
    stub(kPrintRecords, [this](u32) {
      const s32 n = g::rs(g::A0);
      note("records %d", n);
      for (s32 k = 0; k < n; ++k) {
        const u32 r = g::r(g::A1) + 16u * u32(k);
        note("print %d,%d %04X %s", s32(peek32(r)), s32(peek32(r + 4)), peek32(r + 8), text_at(peek32(r + 12)).c_str());
      }
    });
    stub(kPrintHexN, [this](u32) {
      const int n = int(peek32(g::r(g::SP) + 16));
      note("hex %d,%d %04X %s", g::rs(g::A0), g::rs(g::A1), g::r(g::A2), hex(g::r(g::A3), n).c_str());
    });
    stub(kPrintHex4, [this](u32) {
      note("hex %d,%d %04X %s", g::rs(g::A0), g::rs(g::A1), g::r(g::A2), hex(g::r(g::A3), 4).c_str());
    });
    stub(kPrintDecN, [this](u32) {
      const int n = int(peek32(g::r(g::SP) + 16));
      note("dec %d,%d %04X %0*u", g::rs(g::A0), g::rs(g::A1), g::r(g::A2), n, g::r(g::A3));
    });
    stub(kClearText, [this](u32) { note("clear"); });
    stub(kMsgShow, [this](u32) { note("show"); });
    stub(kMsgHide, [this](u32) { note("hide"); });
    stub(kMsgSelect, [this](u32) { note("select %d", g::rs(g::A0)); });
    stub(kMsgPlace, [this](u32) { note("place %d,%d %04X", g::rs(g::A0), g::rs(g::A1), g::r(g::A2)); });
    stub(kPieceLine, [this](u32) { note("bar %d,%d %d %d", g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3)); });
    stub(kWaitPress, [this](u32) { note("wait key"); });
    stub(kReadInputs, [this](u32) {
      u32 k = 0;
      if (!keys.empty()) {
        k = keys.front();
        if (keys.size() > 1) keys.erase(keys.begin());
      }
      poke32(memory_tests::kP1Pressed, k);
      note("inputs");
    });
  }

  // ---- raster position ------------------------------------------------------------------------------
  // The K2R8 line values that successive calls of the line reader return
  // (the last repeats), and the vertical-blank wait as a log line.
  std::vector<u32> positions;
  void raster_stubs(std::vector<u32> values) {
    positions = std::move(values);
    stub(memory_tests::kStableLine, [this](u32) {
      u32 v = positions.empty() ? 200 : positions.front();
      if (positions.size() > 1) positions.erase(positions.begin());
      g::r(g::V0, v);
      note("line %u", v);
    });
    stub(memory_tests::kWaitBlankEnd, [this](u32) { note("blank end"); });
  }

  // ---- the model memory -------------------------------------------------------------------------------
  // Units by address; a read gives the stored value with the stuck bits of
  // that address forced; the address is ANDed with alias_mask first (a
  // missing address line makes two units one). Accesses go to the log as
  // "begin", "end", "r ADDR" and "w ADDR VALUE" (hexadecimal).
  std::map<u32, u16> cells;
  std::map<u32, u16> stuck_one, stuck_zero;
  u32 alias_mask = 0xFFFFFFFFu;
  u16 model_read(u32 a) {
    a &= alias_mask;
    u16 v = cells.count(a) ? cells[a] : 0;
    if (stuck_one.count(a)) v |= stuck_one[a];
    if (stuck_zero.count(a)) v &= u16(~stuck_zero[a]);
    return v;
  }
  void model_stubs() {
    stub(kModelBegin, [this](u32) { note("begin"); });
    stub(kModelEnd, [this](u32) { note("end"); });
    stub(kModelRead, [this](u32) {
      const u32 a = g::r(g::A0);
      note("r %X", a);
      g::r(g::V0, 0xABCD0000u | model_read(a));  // upper bits are not part of the value
    });
    stub(kModelWrite, [this](u32) {
      const u32 a = g::r(g::A0), v = g::r(g::A1);
      note("w %X %04X", a, v);
      cells[a & alias_mask] = u16(v);
    });
    poke32(kModelAccess + memory_tests::ACCESS_BEGIN, kModelBegin);
    poke32(kModelAccess + memory_tests::ACCESS_READ, kModelRead);
    poke32(kModelAccess + memory_tests::ACCESS_WRITE, kModelWrite);
    poke32(kModelAccess + memory_tests::ACCESS_END, kModelEnd);
  }
  // Item i's record.
  void set_item(u32 i, u32 base, s32 size, s32 width, s32 step, u32 access = kModelAccess) {
    const u32 r = memory_tests::item(i);
    poke32(r + memory_tests::ITEM_BASE, base);
    poke32(r + memory_tests::ITEM_SIZE, u32(size));
    poke32(r + memory_tests::ITEM_WIDTH, u32(width));
    poke32(r + memory_tests::ITEM_STEP, u32(step));
    poke32(r + memory_tests::ITEM_ACCESS, access);
  }
  void set_result(u32 i, u16 ones, u16 zeros, u32 address) {
    poke16(memory_tests::result(i) + memory_tests::RESULT_ONES, ones);
    poke16(memory_tests::result(i) + memory_tests::RESULT_ZEROS, zeros);
    poke32(memory_tests::result(i) + memory_tests::RESULT_ADDRESS, address);
  }
  u16 ones(u32 i) { return peek16(memory_tests::result(i) + memory_tests::RESULT_ONES); }
  u16 zeros(u32 i) { return peek16(memory_tests::result(i) + memory_tests::RESULT_ZEROS); }
  u32 address_failed(u32 i) { return peek32(memory_tests::result(i) + memory_tests::RESULT_ADDRESS); }

  // Budget spent by a run of `addr`.
  s32 cost_of(u32 addr) {
    const s32 before = kq_budget;
    EXPECT_TRUE(run(addr));
    return before - kq_budget;
  }

 private:
  u32 next_string_ = kStrings;
};
