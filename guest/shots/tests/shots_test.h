// What the shot tests share: a parent, its linked record and the two player
// records laid out in guest memory, a Q14 sine table, an allocator stub that
// hands out chosen pool indices, stubs of the transform, the pose copy and
// the random byte that behave like the real routines, and host models of the
// fixed-point and float steps.
#pragma once
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "guest/shots/shots.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"

namespace shots_test {

using namespace shots;
using vec3 = std::array<s32, 3>;
using mat3 = std::array<s16, 9>;

constexpr s32 kParentIx = 20, kLinkedIx = 21;
constexpr mat3 kParentM = {15000, -4000, 3000, 4100, 14500, -2600, -2700, 3300, 15100};

inline u32 B(float v) { return f32_bits(v); }
inline float H(u32 bits) { return bits_f32(bits); }
inline s32 trunc_w(float v) {
  if (!(v >= -2147483648.0f && v < 2147483648.0f)) return s32(0x80000000u);
  return s32(v);
}
inline s16 sine_entry(u32 i) { return s16(std::lround(16384.0 * std::sin(2.0 * M_PI * double(i) / 65536.0))); }

class ShotsTest : public GuestRoutineTest {
 protected:
  std::deque<s32> free_ix;  // indices the allocator hands out, then -1
  std::deque<u32> randoms;  // random bytes, the last repeats
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 i = 0; i < 65536; ++i) g::wr16(0x802D3090u + 2 * i, u16(sine_entry(i)));
    free_ix.clear();
    randoms = {128};
    stub(kAlloc, [this](u32) {
      s32 v = -1;
      if (!free_ix.empty()) {
        v = free_ix.front();
        free_ix.pop_front();
      }
      g::r(g::V0, u32(v));
      g::r(g::A0, u32(v));
    });
    stub(kRandomByte, [this](u32) {
      g::r(g::V0, randoms.front());
      if (randoms.size() > 1) randoms.pop_front();
    });
    // M as in the program: result[j] = ((v0 M0j + v1 M1j + v2 M2j) >> 14) + t[j].
    stub(kPointTransform, [](u32) {
      const u32 m = g::r(g::A0), v = g::r(g::A1), t = g::r(g::A2), out = g::r(g::A3);
      for (u32 j = 0; j < 3; ++j) {
        u32 acc = 0;
        for (u32 i = 0; i < 3; ++i) acc += u32(g::rds32(v + 4 * i)) * u32(s32(g::rds16(m + 6 * i + 2 * j)));
        g::wr32(out + 4 * j, u32((s32(acc) >> 14) + g::rds32(t + 4 * j)));
      }
      g::r(g::V0, out);
    });
    stub(kParentFrame, [](u32) {
      const u32 n = g::r(g::A1);
      for (u32 k = 0; k < 3; ++k) g::wr32(n + FLIGHT_FPOS + 4 * k, f32_bits(float(g::rds32(n + FLIGHT_POS + 4 * k))));
    });
    stub_ret(kSoundCodePick, 0x12345);
    stub(kSoundRequest);
    poke32(kSoundSet, 0x802C3600u);
    poke16(0x802C3600u + 4, 1);
    poke32(kLocalIndex, 0);
  }
  // Records the allocator may hand out, each with an earlier object's
  // leftovers in every field but its links; their images are taken now
  // (after the case's pokes of other records), and a case names every
  // field the spawn stores and checks the whole record.
  fixture::record_set images;
  void fresh(std::initializer_list<s32> indices) {
    images.clear();
    for (s32 i : indices) images.stale(i);
  }
  void check_images() { images.check(); }
  // The new record's header: own index, the mark, the kind, the cleared
  // work halfwords.
  fixture::record_image& header_fields(s32 ix, u16 kind) {
    fixture::record_image& w = images.at(ix);
    w.w16(REC_INDEX, u32(ix)).w16(REC_FLAGS, kFlagMark).w16(REC_KIND, kind);
    for (u32 k = 0; k < 4; ++k) w.w16(REC_WORK + 2 * k, 0);
    return w;
  }
  // Every field a parent's shot gets (laid out by lay_parent): the header,
  // the drift, model, arrival block and word, target code, world point
  // (and the parent-frame stub's float copy), the two counts of 3, the
  // linked record as its parent and the carried-launch handler; the
  // launcher index for the members that store it.
  fixture::record_image& shot_fields(s32 ix, u16 kind, u16 model, u32 drift, s32 target, const vec3& pos,
                                     bool launcher) {
    fixture::record_image& w = header_fields(ix, kind);
    w.w32(FLIGHT_DRIFT, drift)
        .w16(FLIGHT_MODEL, model)
        .w32(FLIGHT_TARGET, u32(target))
        .w32(FLIGHT_ARRIVAL, 0x8002759Cu);
    for (u32 k = 0; k < 3; ++k) {
      w.w32(FLIGHT_ARRIVAL_BLOCK + 4 * k, 7 + k).w32(FLIGHT_POS + 4 * k, u32(pos[k]));
      w.w32(FLIGHT_FPOS + 4 * k, f32_bits(float(pos[k])));
    }
    if (launcher) w.w16(FLIGHT_LAUNCHER, kParentIx);
    w.w16(FLIGHT_COUNTDOWN, 3).w16(FLIGHT_DRAW_DELAY, 3).w16(FLIGHT_PARENT, kLinkedIx).w32(REC_HANDLER, kCarriedLaunch);
    return w;
  }
  // Every field of the kind-5 effect that follows record `follow`: the
  // header, handler, frame 1, its sequence, the shot's point and matrix m.
  fixture::record_image& effect_fields(s32 ix, u16 follow, u32 seq, const vec3& pos, const mat3& m) {
    fixture::record_image& w = header_fields(ix, 5);
    w.w32(REC_HANDLER, kAttach2).w16(SEQ_PARENT, follow).w16(SEQ_FRAME, 1).w32(SEQ_TABLE, seq);
    for (u32 k = 0; k < 3; ++k) w.w32(SEQ_POS + 4 * k, u32(pos[k]));
    for (u32 k = 0; k < 9; ++k) w.w16(SEQ_MATRIX + 2 * k, u16(m[k]));
    return w;
  }
  static u32 rec(s32 i) { return pool_record(i); }
  static u32 parent() { return rec(kParentIx); }
  static u32 linked() { return rec(kLinkedIx); }
  void put3(u32 a, const vec3& v) {
    for (u32 k = 0; k < 3; ++k) poke32(a + 4 * k, u32(v[k]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void put_m(u32 a, const mat3& m) {
    for (u32 k = 0; k < 9; ++k) poke16(a + 2 * k, u16(m[k]));
  }
  mat3 get_m(u32 a) {
    mat3 m{};
    for (u32 k = 0; k < 9; ++k) m[k] = s16(peek16(a + 2 * k));
    return m;
  }
  // A parent with an offset table of `n` distinct entries at `table`, its
  // linked record, a position, a matrix and a point.
  void lay_parent(u32 table, int n) {
    poke16(parent() + REC_INDEX, kParentIx);
    poke16(linked() + REC_INDEX, kLinkedIx);
    poke16(parent() + PART_OWNER, kLinkedIx);
    poke32(parent() + PART_POINT_TABLE, table);
    for (int e = 0; e < n; ++e)
      for (u32 k = 0; k < 3; ++k)
        poke16(table + 6 * u32(e) + 2 * k, u16(s16(100 * (e + 1) * (k == 1 ? -1 : 1) + s32(k))));
    put3(parent() + PART_POS, {100000, -20000, 300000});
    put_m(parent() + PART_MATRIX, kParentM);
    put3(parent() + PART_ORDER_POINT, {7, 8, 9});
    poke32(parent() + PART_ORDER_WORD, 0x8002759Cu);
    poke16(linked() + REC_ID, 0x1234);
    poke16(linked() + OBJ_BOUND_INDEX, 5);
    poke16(linked() + OBJ_DRAW_FLAGS, 0);
  }
  // The shooting part's owner on both sides of the pool's end (the fixture's
  // own set-up for the rest): the pool's last record is the owner as any
  // other (the shot `shot_ix` and its effect `effect_ix` are made, the effect
  // following the owner's own index); an owner past the pool or below it (-1
  // included) names no record, and nothing is allocated or written, although
  // the records there look like owners.
  // `order_code` (when not 0) is the part's order code for the case, one
  // under which the effect follows the owner.
  void expect_owner_edges(u32 routine, s32 shot_ix, s32 effect_ix, s32 order_code = 0) {
    for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
      SetUp();
      if (order_code != 0) poke32(parent() + PART_ORDER_CODE, u32(order_code));
      for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
        poke16(rec(i) + REC_INDEX, u16(i));
        poke16(rec(i) + REC_ID, 0x1234);
      }
      poke16(parent() + PART_OWNER, u16(o));
      g::r(g::A0, parent());
      ASSERT_TRUE(run(routine));
      SCOPED_TRACE(testing::Message() << std::hex << routine << std::dec << " " << o);
      const bool in_pool = o == 399;
      EXPECT_EQ(count(kAlloc), in_pool ? 2 : 0);
      EXPECT_EQ(peek32(rec(shot_ix) + REC_HANDLER) != 0, in_pool);
      EXPECT_EQ(s16(peek16(rec(effect_ix) + SEQ_PARENT)), in_pool ? 399 : 0);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
  // The effect matrix of a random byte: rows (c, 0, s), (-s, 0, c), (0, -1, 0) times M.
  // The draw r counts by its low byte alone.
  static mat3 turned(const mat3& m, u32 r) {
    const s32 a = (s32(r & 0xFF) - 128) * 64;
    const s32 c = sine_entry(u32(a + 0x4000) & 0xFFFF), s = sine_entry(u32(a) & 0xFFFF);
    mat3 q{};
    for (int j = 0; j < 3; ++j) {
      q[j] = s16((c * m[j] + s * m[6 + j]) >> 14);
      q[3 + j] = s16((c * m[6 + j] - s * m[j]) >> 14);
      q[6 + j] = s16(-m[3 + j]);
    }
    return q;
  }
  // The world point of a parent offset entry e.
  vec3 world(int e) {
    const u32 at = peek32(parent() + PART_POINT_TABLE) + 6u * u32(e);
    const s32 v[3] = {s16(peek16(at)), s16(peek16(at + 2)), s16(peek16(at + 4))};
    const mat3 m = get_m(parent() + PART_MATRIX);
    const vec3 t = get3(parent() + PART_POS);
    vec3 w{};
    for (int j = 0; j < 3; ++j) w[j] = ((v[0] * m[j] + v[1] * m[3 + j] + v[2] * m[6 + j]) >> 14) + t[j];
    return w;
  }
};

}  // namespace shots_test
