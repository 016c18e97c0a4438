// Fixture of the drawn-record handler tests: a record and a parent in the
// pool, a model sequence in guest data, the packet builders stubbed to record
// every draw with its arguments, stack words and matrix.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "guest/drawn_records/drawn_records.h"
#include "guest/testing/routine_test.h"

namespace drawn_test {

using namespace drawn_records;

struct draw {
  u32 builder;
  u32 a[4];
  u32 stack[4];                 // sp + 16 .. sp + 28
  std::array<s16, 9> matrix{};  // the matrix argument's halfwords, where there is one
};

constexpr u32 kRec = 0x802F4DB0u + 696u * 10;
constexpr u32 kPar = 0x802F4DB0u + 696u * 20;
constexpr u32 kLnk = 0x802F4DB0u + 696u * 30;
constexpr u32 kSeq = 0x80140000u;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;

class DrawnTest : public GuestRoutineTest {
 protected:
  std::vector<draw> draws;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    for (u32 b : {kModelPacket, kModelPacketParam, kModelPacketAlt, kBlendPacket, kModelDrawPrefixed}) {
      stub(b, [this, b](u32) {
        draw d{b, {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)}, {}, {}};
        for (u32 i = 0; i < 4; ++i) d.stack[i] = g::rd32(g::r(g::SP) + 16 + 4 * i);
        const u32 m = b == kBlendPacket ? d.a[3] : b == kModelDrawPrefixed ? 0 : d.a[2];
        if (m)
          for (u32 i = 0; i < 9; ++i) d.matrix[i] = g::rds16(m + 2 * i);
        draws.push_back(d);
      });
    }
    poke32(kRec + DR_SEQUENCE, kSeq);
    poke16(kRec + REC_KIND, 5);
  }

  // Steps {start frame, model}; the last should have a negative model.
  void sequence(std::vector<std::pair<s16, s16>> steps, u32 at = kSeq) {
    for (size_t i = 0; i < steps.size(); ++i) {
      poke16(at + 4 * u32(i), u16(steps[i].first));
      poke16(at + 4 * u32(i) + 2, u16(steps[i].second));
    }
  }
  void frame(s16 f) { poke16(kRec + DR_FRAME, u16(f)); }
  s16 frame() { return s16(peek16(kRec + DR_FRAME)); }
  void pause(bool p) { poke16(kPause, p ? 1 : 0); }
  bool released() { return (peek16(kRec + REC_FLAGS) & 0x8000u) != 0; }
  void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void put_matrix(u32 a, mat9 m) {
    for (u32 i = 0; i < 9; ++i) poke16(a + 2 * i, u16(m[i]));
  }
  mat9 get_matrix(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  // A parent of `kind` at index 20 (kind 2 names the record at index 30).
  void parent(s16 kind) {
    poke16(kRec + DR_PARENT, 20);
    poke16(kPar + REC_KIND, u16(kind));
    poke16(kPar + PAR_LINK, 30);
  }
  // Runs a handler with a0 = the record.
  void handle(u32 routine, u32 rec = kRec) {
    g::r(g::A0, rec);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
  }
  std::vector<s32> models() const {
    std::vector<s32> v;
    for (const auto& d : draws) v.push_back(s32(d.a[0]));
    return v;
  }
};

inline constexpr mat9 kIdentity{16384, 0, 0, 0, 16384, 0, 0, 0, 16384};

}  // namespace drawn_test
