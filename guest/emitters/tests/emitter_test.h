// What the emitter tests share: an emitter record, its parent and part
// records in the pool, the two dispatch tables and the kind table in guest
// memory, a sine table, and stubs of the routines the handler calls (host
// models of the matrix routines, an arctangent that answers chosen values).
#pragma once
#include <array>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "guest/emitters/emitters.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"

class EmitterTest : public GuestRoutineTest {
 protected:
  using matrix = std::array<s16, 9>;
  using vec = std::array<s32, 3>;
  static constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
  static constexpr s32 kSelf = 3, kParent = 7, kPart = 9, kNew = 20;
  const u32 em = emitters::record(kSelf);
  const u32 nr = emitters::record(kNew);
  static constexpr u32 kParams = 0x80200000u;

  struct atan_call {
    float y, x;
  };
  std::vector<atan_call> atans;
  std::deque<float> atan_results;  // answers in turn; 0 when none are left

  void SetUp() override {
    GuestRoutineTest::SetUp();
    atans.clear();
    atan_results.clear();
    for (u32 i = 0; i < 0x10000u; ++i) poke16(emitters::kSineTable + 2 * i, u16(sine(s32(i))));
    // Both dispatch tables: kind k leads to the block chosen by the test.
    for (u32 i = 0; i < 9; ++i) {
      poke32(emitters::kFirstTable + 4 * i, emitters::kSpawn);
      poke32(emitters::kSecondTable + 4 * i, emitters::kKindFinish);
    }
    for (s32 k = 1; k <= 461; ++k) {
      poke32(emitters::kind_entry(k), 0xDA000000u + u32(k));
      poke32(emitters::kind_entry(k) + 4, 0xC0000000u + u32(k));
    }
    stub(emitters::kObjectUpdate);
    stub_seq(emitters::kAlloc, {u32(kNew)});
    stub(emitters::kAngleMatrix, [](u32) {
      const matrix m = {s16(g::r(g::A0)), s16(g::r(g::A1)), s16(g::r(g::A2)), 4, 5, 6, 7, 8, 9};
      write(g::r(g::A3), m);
      g::r(g::V0, g::r(g::A3));
    });
    stub(emitters::kMatrixProduct, [](u32) {
      write(g::r(g::A2), product(read(g::r(g::A1)), read(g::r(g::A0))));
      g::r(g::V0, g::r(g::A2));
    });
    stub(emitters::kRowTimes, [](u32) {
      const matrix m = read(g::r(g::A0));
      const u32 in = g::r(g::A1), out = g::r(g::A2);
      vec v;
      for (int j = 0; j < 3; ++j)
        v[j] = s32(u32(g::rds32(in)) * u32(m[j]) + u32(g::rds32(in + 4)) * u32(m[3 + j]) +
                   u32(g::rds32(in + 8)) * u32(m[6 + j])) >>
               14;
      for (int j = 0; j < 3; ++j) g::wr32(out + 4 * j, u32(v[j]));
      g::r(g::V0, out);
    });
    stub(emitters::kArctan, [this](u32) {
      atans.push_back({g::f(12).host(), g::f(14).host()});
      float v = 0;
      if (!atan_results.empty()) {
        v = atan_results.front();
        atan_results.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(v)));
    });
    stub(emitters::kCounterpart, [](u32) { g::r(g::V0, g::r(g::A0) + 0x100u); });
    stub_seq(emitters::kRandomByte, {0});
    // The emitter: triggered, kind 20 (no table), a parameter list.
    poke32(em + emitters::OBJ_STATE_FLAGS, emitters::SF_TRIGGER);
    poke32(em + emitters::REC_DESCRIPTOR, 1);
    poke16(em + emitters::OBJ_PARENT_INDEX, 0xFFFFu);
    poke16(em + emitters::OBJ_PARENT_PART, 0xFFFFu);
    poke32(em + object_record::EMITTER_PARAMS, kParams);
    kind(20);
    script_read(emitters::kDipSwitches, {0x00FFu});
  }

  // The new record as the pool hands it out: an earlier object's leftovers
  // in every field but its links. `fresh` fills it (after the case's own
  // pokes of other records); a case names every field the spawn stores and
  // checks the whole record.
  std::optional<fixture::record_image> want;
  void fresh() {
    fixture::stale_record(kNew);
    want.emplace(kNew);
  }
  // What every spawned record gets before its kind's block: the header, the
  // frame and scale, no parent, the emitter's world position, the matrix of
  // its world angles (the stub's: the three angles, then 4-9) and the
  // parameter list.
  fixture::record_image& spawned(u32 param, const vec& pos, const std::array<s16, 3>& angles) {
    fixture::record_image& w = *want;
    w.w16(object_record::REC_INDEX, kNew).w16(object_record::REC_FLAGS, 0x4000).w16(object_record::REC_KIND, 5);
    for (u32 o = 14; o <= 20; o += 2) w.w16(o, 0);
    w.w16(object_record::SEQ_FRAME, 0).w32(object_record::SEQ_PARAM, param).w16(object_record::SEQ_PARENT, 0xFFFF);
    for (u32 i = 0; i < 3; ++i) w.w32(object_record::SEQ_POS + 4 * i, u32(pos[i]));
    const matrix m = {angles[0], angles[1], angles[2], 4, 5, 6, 7, 8, 9};
    for (u32 i = 0; i < 9; ++i) w.w16(object_record::SEQ_MATRIX + 2 * i, u16(m[i]));
    w.w32(object_record::EMITTED_PARAMS, kParams);
    return w;
  }
  // A kind's entry word (0xC0000000 + k, its table 0xDA000000 + k) or, for
  // kind 0, the release, which leaves the sequence table word.
  static void kind_or_release(fixture::record_image& w, s32 k) {
    if (k) {
      w.w32(object_record::REC_HANDLER, 0xC0000000u + u32(k)).w32(object_record::SEQ_TABLE, 0xDA000000u + u32(k));
    } else {
      w.w32(object_record::REC_HANDLER, emitters::kEmptyHandler).w16(object_record::REC_FLAGS, 0xC000);
    }
  }
  void kind(u32 k) { poke16(em + object_record::EMITTER_KIND, u16(0xFE00u | k)); }
  bool go() {
    g::r(g::A0, em);
    return run(emitters::kEmitter);
  }
  void params(const std::vector<s32>& words) {
    for (size_t i = 0; i < words.size(); ++i) poke32(kParams + 4 * u32(i), u32(words[i]));
  }

  // ---- host models -------------------------------------------------------------------------------
  static s32 sine(s32 a) { return s32(std::lround(16384.0 * std::sin(2 * M_PI * double(a & 0xFFFF) / 65536.0))); }
  static s32 cosine(s32 a) { return sine(a + 0x4000); }
  static matrix product(const matrix& l, const matrix& r) {
    matrix m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        u32 s = 0;
        for (int k = 0; k < 3; ++k) s += u32(s32(l[3 * i + k]) * s32(r[3 * k + j]));
        m[3 * i + j] = s16(s32(s) >> 14);
      }
    return m;
  }
  static void write(u32 a, const matrix& m) {
    for (int i = 0; i < 9; ++i) g::wr16(a + 2 * u32(i), u16(m[i]));
  }
  static matrix read(u32 a) {
    matrix m;
    for (int i = 0; i < 9; ++i) m[i] = g::rds16(a + 2 * u32(i));
    return m;
  }
  void put(u32 a, const vec& v) {
    for (int i = 0; i < 3; ++i) poke32(a + 4 * u32(i), u32(v[i]));
  }
  vec get(u32 a) {
    vec v;
    for (int i = 0; i < 3; ++i) v[i] = s32(peek32(a + 4 * u32(i)));
    return v;
  }
  void put_angles(u32 a, s16 x, s16 y, s16 z) {
    poke16(a, u16(x));
    poke16(a + 2, u16(y));
    poke16(a + 4, u16(z));
  }
  std::array<u16, 3> get_angles(u32 a) { return {peek16(a), peek16(a + 2), peek16(a + 4)}; }
};
