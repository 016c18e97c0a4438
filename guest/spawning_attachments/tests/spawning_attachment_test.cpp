// The attached-object routine: entry tests, the spawn from the kind table
// and the hand-over, the world pose from a parent object or a model part on
// both paths, the matrix read back into angles, detaching, the hold and the
// draw.
#include <gtest/gtest.h>

#include "guest/spawning_attachments/tests/attachment_test.h"
#include "guest/testing/stale_records.h"
#include "guest/testing/pool_bounds.h"

using namespace spawning_attachments;

namespace {

constexpr s32 kSelf = 3, kParent = 7, kPart = 9, kNew = 20;
// The four copies of the pose computation: their constants start 64 bytes
// apart (K0, then five triples).
constexpr u32 kConsts = 0x802C0910u;
u32 k0_of(int copy) { return kConsts + 64u * u32(copy); }
u32 triple_of(int copy, int conv) { return k0_of(copy) + 4u + 12u * u32(conv); }
enum { COPY_SPAWN_PARENT, COPY_SPAWN_PART, COPY_FRAME_PARENT, COPY_FRAME_PART };

class SpawningAttachmentTest : public AttachmentTest {
 protected:
  const u32 self = rec(kSelf);
  const u32 fresh = rec(kNew);
  struct atan_call {
    float y, x;
  };
  std::vector<atan_call> atans;
  bool override_world = false;
  matrix world{};

  void SetUp() override {
    AttachmentTest::SetUp();
    atans.clear();
    override_world = false;
    for (int c = 0; c < 4; ++c) {
      pokef(k0_of(c), float(2 * c + 3) / 65536.0f);  // 3, 5, 7, 9 / 2^16: no power of two
      for (int i = 0; i < 5; ++i) triple(triple_of(c, i), 1.0f + float(5 * c + i) / 1024.0f);
    }
    stub(kRotYXZ, [](u32) { write(g::r(g::A3), rotation_yx(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2))); });
    stub(kRotXYZ);
    stub(kMatrixProduct,
         [this](u32) { write(g::r(g::A2), override_world ? world : product(read(g::r(g::A1)), read(g::r(g::A0)))); });
    stub(kArctan, [this](u32) {
      const float y = g::f(12).host(), x = g::f(14).host();
      atans.push_back({y, x});
      g::f(0, g::fs::of_bits(f32_bits(std::atan2(y, x))));
    });
    stub(kModelPacket);
    stub(kObjectUpdate);
    stub_ret(kAlloc, u32(kNew));
    poke16(self + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(self + OBJ_PARENT_PART, 0xFFFF);
    poke16(self + OBJ_MODEL, 300);
  }

  bool go() {
    g::r(g::A0, self);
    return run(kSpawningAttachment);
  }
  // A spawn request of `kind` on an otherwise quiet record.
  void request(u16 kind) {
    poke32(self + OBJ_STATE_FLAGS, SPAWNER_SPAWN | OBJF_ONE_FRAME | 0x100u);
    poke16(self + SPAWNER_KIND, kind);
    poke16(self + SPAWNER_KEY, 0xBEEF);
  }
  // A carrier with a turned matrix and a far position; the record on it.
  const matrix carrier_m = rotation_yx(0x0900, -0x3100, 0x0500);
  const vec carrier_pos = {100000, -2000, 333};
  const vec local = {1500, -270, 9001};
  const angles local_a = {0x0400, 0x1800, -0x0300};
  void carried_by(bool part) {
    put(self + OBJ_LOCAL_POS, local);
    put(self + OBJ_LOCAL_ANGLES, local_a);
    poke16(self + OBJ_PARENT_INDEX, kParent);
    poke16(self + OBJ_PARENT_PART, u16(part ? kPart : kParent));
    if (part) {
      poke16(rec(kPart) + REC_KIND, 2);
      write(rec(kPart) + PART_MATRIX, carrier_m);
      put(rec(kPart) + PART_POS, carrier_pos);
      write(rec(kParent) + OBJ_WORLD_MATRIX, kIdentity);
    } else {
      write(rec(kParent) + OBJ_WORLD_MATRIX, carrier_m);
      put(rec(kParent) + OBJ_WORLD_POS, carrier_pos);
    }
  }
  // A world pose stored by an earlier call.
  const vec old_pos = {-77, 88, 99};
  const angles old_a = {0x1111, -0x2222, 0x3333};
  const matrix old_m = rotation_yx(0x1111, -0x2222, 0x3333);
  void stored_pose() {
    put(self + OBJ_WORLD_POS, old_pos);
    put(self + OBJ_WORLD_ANGLES, old_a);
    write(self + OBJ_WORLD_MATRIX, old_m);
  }
  int draws() const { return count(kModelPacket); }
};

TEST_F(SpawningAttachmentTest, EntryTestsDecideWhatTheCallDoes) {
  struct entry_case {
    const char* name;
    s16 pause, skip;
    u32 state, key;
    u16 flags_after;
    s16 skip_after;
    u32 state_after;
    int updates, draws;
  };
  const u32 rs = OBJF_REMOVE | SPAWNER_SPAWN | OBJF_ONE_FRAME;
  const entry_case cases[] = {
      {"paused", 1, 1, rs, 5, 0x0041, 1, rs, 0, 1},
      {"paused, negative", -1, 1, rs, 5, 0x0041, 1, rs, 0, 1},
      {"release first", 0, 1, OBJF_REMOVE | SPAWNER_SPAWN, 5, 0x8041, 1, OBJF_REMOVE | SPAWNER_SPAWN, 0, 0},
      {"skip once", 0, 1, SPAWNER_SPAWN | OBJF_ONE_FRAME, 5, 0x0041, 0, SPAWNER_SPAWN | OBJF_ONE_FRAME, 0, 0},
      {"skip once, negative marker", 0, -32768, SPAWNER_SPAWN | OBJF_ONE_FRAME, 5, 0x0041, 0,
       SPAWNER_SPAWN | OBJF_ONE_FRAME, 0, 0},
      {"no key", 0, 0, OBJF_ONE_FRAME | 4, 0, 0x0041, 0, 4, 0, 1},
      {"update", 0, 0, OBJF_ONE_FRAME | 4, 5, 0x0041, 0, 4, 1, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, u16(c.pause));
    poke16(self + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(self + OBJ_STATE_FLAGS, c.state);
    poke32(self + REC_DESCRIPTOR, c.key);
    poke16(self + REC_FLAGS, 0x0041);
    put(self + OBJ_LOCAL_POS, vec{4, 5, 6});
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(peek16(self + REC_FLAGS), c.flags_after) << c.name;
    EXPECT_EQ(s16(peek16(self + OBJ_SKIP_UPDATE)), c.skip_after) << c.name;
    EXPECT_EQ(peek32(self + OBJ_STATE_FLAGS), c.state_after) << c.name;
    EXPECT_EQ(count(kObjectUpdate), c.updates) << c.name;
    if (c.updates) {
      EXPECT_EQ(calls_of(kObjectUpdate)[0].a[0], self + OBJ_STATE_FLAGS);
    }
    EXPECT_EQ(count(kAlloc), 0) << c.name;
    EXPECT_EQ(draws(), c.draws) << c.name;
    if (c.draws) {
      EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{4, 5, 6})) << c.name;
      EXPECT_EQ(peek16(self + SPAWNER_VALID), 1u) << c.name;
    }
    TearDown();
  }
}

TEST_F(SpawningAttachmentTest, SpawnsTheRequestedKindFromTheTable) {
  struct kind_case {
    u16 requested;
    u16 dips;
    u32 entry;  // kind-table entry used
    int dip_reads;
  };
  const kind_case cases[] = {
      {11, 0x00FF, 11, 1}, {11, 0x00BF, 13, 1}, {13, 0x00BF, 13, 0}, {0x020B, 0x00FF, 11, 1}, {461, 0x00BF, 461, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    request(c.requested);
    script_read(kDipSwitches, {c.dips});
    for (u32 k : {11u, 13u, 461u}) {
      poke32(kKindTable + 8 * k, 0xDA7A0000u + k);
      poke32(kKindTable + 8 * k + 4, 0x80120000u + k);
    }
    // The new record with the last object's leftovers in every field but
    // the links, and a canary record after it.
    fill(rec(kNew + 1), 700, 0x5A);
    fixture::stale_record(kNew);
    fixture::record_image want(kNew);
    stored_pose();
    poke16(self + SPAWNER_VALID, 1);
    ASSERT_TRUE(go());
    EXPECT_EQ(reads_of(kDipSwitches), c.dip_reads) << c.requested;
    SCOPED_TRACE(c.requested);
    // Every field the spawn stores, zeros included (the matrix is the
    // rotation stub's, so it keeps the leftovers); the rest keeps them too.
    want.w32(REC_HANDLER, 0x80120000u + c.entry).w32(SEQ_TABLE, 0xDA7A0000u + c.entry);
    want.w16(REC_FLAGS, 0x4000).w16(REC_KIND, 5).w16(REC_INDEX, u16(kNew));
    for (u32 o = 14; o <= 20; o += 2) want.w16(o, 0);
    want.w16(SEQ_PARENT, 0xFFFF).w16(SEQ_FRAME, 0).w32(SEQ_PARAM, 0xBEEFu);
    want.w32(SEQ_POS, u32(old_pos[0])).w32(SEQ_POS + 4, u32(old_pos[1])).w32(SEQ_POS + 8, u32(old_pos[2]));
    want.check();
    EXPECT_EQ(peek32(self + OBJ_STATE_FLAGS), 0x100u);
    EXPECT_EQ(s16(peek16(self + SPAWNER_HOLD)), 2);
    // The stored pose is handed over unchanged and the record not drawn.
    EXPECT_EQ(get(fresh + SEQ_POS), old_pos);
    ASSERT_EQ(count(kRotXYZ), 1);
    const auto xy = calls_of(kRotXYZ)[0];
    EXPECT_EQ(xy.a[0], 0x1111u);
    EXPECT_EQ(xy.a[1], 0xFFFFDDDEu);
    EXPECT_EQ(xy.a[2], 0x3333u);
    EXPECT_EQ(xy.a[3], fresh + SEQ_MATRIX);
    EXPECT_EQ(count(kRotYXZ), 0);
    EXPECT_EQ(draws(), 0);
    EXPECT_EQ(peek32(rec(kNew + 1)), 0x5A5A5A5Au) << "canary after the new record";
    TearDown();
  }
}

TEST_F(SpawningAttachmentTest, RefusedKindFullPoolAndDefaultHandler) {
  // Kind 462: the request is consumed and the stored pose only drawn.
  request(462);
  stored_pose();
  ASSERT_TRUE(go());
  EXPECT_EQ(count(kAlloc), 0);
  EXPECT_EQ(s16(peek16(self + SPAWNER_HOLD)), 2);
  EXPECT_EQ(peek32(self + OBJ_STATE_FLAGS), 0x100u);
  EXPECT_EQ(count(kRotYXZ), 0);
  ASSERT_EQ(draws(), 1);
  EXPECT_EQ(calls_of(kModelPacket)[0].a[1], self + OBJ_WORLD_POS);
  EXPECT_EQ(peek16(self + SPAWNER_VALID), 0u);
  TearDown();

  // A full pool: the request is lost, nothing else happens.
  SetUp();
  request(11);
  stub_ret(kAlloc, 0xFFFFFFFFu);
  fill(fresh, 696, 0x5A);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(self + OBJ_STATE_FLAGS), 0x100u);
  EXPECT_EQ(s16(peek16(self + SPAWNER_HOLD)), 2);
  EXPECT_EQ(peek32(fresh), 0x5A5A5A5Au);
  EXPECT_EQ(count(kRotYXZ) + count(kRotXYZ) + draws(), 0);
  TearDown();

  // An entry without a handler: the default one, the data word still copied.
  SetUp();
  request(40);
  poke32(kKindTable + 8 * 40, 0x12345678u);
  poke32(kKindTable + 8 * 40 + 4, 0);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek32(fresh + REC_HANDLER), kBlendedDraw);
  EXPECT_EQ(peek32(fresh + SEQ_TABLE), 0x12345678u);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is spawned; an answer past the pool, or below 0 other than -1, is a
// full pool: the request is lost and nothing is written.
TEST_F(SpawningAttachmentTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    request(11);
    pool_bounds::fill_past_pool();
    fill(rec(399), 16, 0xEE);
    stub_ret(kAlloc, u32(s32(edge.index)));
    ASSERT_TRUE(go());
    EXPECT_EQ(s16(peek16(rec(399) + REC_INDEX)), edge.in_pool ? s16(399) : s16(-4370)) << edge.index;
    EXPECT_EQ(peek32(rec(400) + REC_INDEX), 0x01010101u) << edge.index;
    TearDown();
  }
}

TEST_F(SpawningAttachmentTest, SpawnWithoutParentHandsOverTheLocalPose) {
  request(11);
  put(self + OBJ_LOCAL_POS, vec{-5, 70000, 12});
  put(self + OBJ_LOCAL_ANGLES, angles{0x1234, -0x2000, 0x0800});
  poke16(self + OBJ_PARENT_PART, 4);
  g::r(g::S0, 0x1010);
  g::r(g::S6, 0x6060);
  g::f(20, g::fs::of_bits(0x3F800000u));
  g::f(22, g::fs::of_bits(0x40000000u));
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(self + SPAWNER_VALID), 1u);
  ASSERT_EQ(count(kRotYXZ), 1);
  EXPECT_EQ(calls_of(kRotYXZ)[0].a[1], 0xFFFFE000u);
  EXPECT_EQ(calls_of(kRotYXZ)[0].a[3], self + OBJ_LOCAL_MATRIX);
  EXPECT_EQ(get(self + OBJ_WORLD_POS), (vec{-5, 70000, 12}));
  EXPECT_EQ(get_angles(self + OBJ_WORLD_ANGLES), (angles{0x1234, -0x2000, 0x0800}));
  EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), rotation_yx(0x1234, -0x2000, 0x0800));
  EXPECT_EQ(get(fresh + SEQ_POS), (vec{-5, 70000, 12}));
  EXPECT_EQ(calls_of(kRotXYZ)[0].a[0], 0x1234u);
  EXPECT_EQ(draws(), 0);
  EXPECT_EQ(g::r(g::S0), 0x1010u);
  EXPECT_EQ(g::r(g::S6), 0x6060u);
  EXPECT_EQ(g::f(20).bits, 0x3F800000u);
  EXPECT_EQ(g::f(22).bits, 0x40000000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Each of the four copies carries the local pose with its own constants and
// reads the world matrix back into angles (the general case).
TEST_F(SpawningAttachmentTest, EachCopyCarriesThePoseWithItsOwnConstants) {
  struct copy_case {
    int copy;
    bool spawn, part;
  };
  const copy_case cases[] = {{COPY_SPAWN_PARENT, true, false},
                             {COPY_SPAWN_PART, true, true},
                             {COPY_FRAME_PARENT, false, false},
                             {COPY_FRAME_PART, false, true}};
  // 20, 30 and 40 degrees.
  const s32 x = 0x0E39, y = 0x1555, z = 0x1C72;
  for (const auto& c : cases) {
    SetUp();
    if (c.spawn) request(11);
    carried_by(c.part);
    override_world = true;
    world = rotation_yx(x, y, z);
    ASSERT_TRUE(go());
    const float k0 = float(2 * c.copy + 3) / 65536.0f;
    EXPECT_EQ(get(self + OBJ_WORLD_POS),
              (vec{carry(carrier_m, 0, local, carrier_pos[0], k0), carry(carrier_m, 1, local, carrier_pos[1], k0),
                   carry(carrier_m, 2, local, carrier_pos[2], k0)}))
        << c.copy;
    ASSERT_EQ(count(kMatrixProduct), 1);
    const auto p = calls_of(kMatrixProduct)[0];
    EXPECT_EQ(p.a[0], c.part ? rec(kPart) + PART_MATRIX : rec(kParent) + OBJ_WORLD_MATRIX);
    EXPECT_EQ(p.a[1], self + OBJ_LOCAL_MATRIX);
    EXPECT_EQ(p.a[2], self + OBJ_WORLD_MATRIX);
    // z from row 1, x from its third element, y from row 0 in the plane
    // square to row 1.
    ASSERT_EQ(atans.size(), 3u) << c.copy;
    const float m10 = world[3], m11 = world[4], m12 = world[5];
    EXPECT_EQ(atans[0].y, -m10);
    EXPECT_EQ(atans[0].x, m11);
    EXPECT_EQ(atans[1].y, m12);
    EXPECT_EQ(atans[1].x, std::sqrt(m10 * m10 + m11 * m11));
    {
      // y: row 0 against u = (m11, -m10, 0) and w = (m10 m12, -m12 m11,
      // m10^2 + m11^2), each normalised, in single precision.
      const s32 i10 = world[3], i11 = world[4], i12 = world[5];
      const volatile float u0 = float(i11), u1 = float(-i10), u2 = 0.0f;
      const volatile float w0 = float(i10 * i12), w1 = float(-i12 * i11), w2 = float(i10 * i10 + i11 * i11);
      const volatile float r00 = world[0], r01 = world[1], r02 = world[2];
      volatile float A = u0 * r00, B = w0 * r00, t;
      t = u1 * r01;
      A = A + t;
      t = r02 * u2;
      A = A + t;
      t = w1 * r01;
      B = B + t;
      t = w2 * r02;
      B = B + t;
      volatile float U = u0 * u0;
      t = u1 * u1;
      U = U + t;
      U = U + u2;
      volatile float V = w0 * w0;
      t = w1 * w1;
      V = V + t;
      t = w2 * w2;
      V = V + t;
      A = A / std::sqrt(float(U));
      B = B / std::sqrt(float(V));
      EXPECT_EQ(atans[2].y, -B) << c.copy;
      EXPECT_EQ(atans[2].x, A) << c.copy;
    }
    const angles a = get_angles(self + OBJ_WORLD_ANGLES);
    EXPECT_EQ(u16(a[2]), conv(std::atan2(atans[0].y, atans[0].x), triple_of(c.copy, 2)));
    EXPECT_EQ(u16(a[0]), conv(std::atan2(atans[1].y, atans[1].x), triple_of(c.copy, 3)));
    EXPECT_EQ(u16(a[1]), conv(std::atan2(atans[2].y, atans[2].x), triple_of(c.copy, 4)));
    const double deg = 65536.0 / 360.0;
    EXPECT_NEAR(a[0] / deg, 20.0, 1.0);  // each triple skews by up to 2%
    EXPECT_NEAR(a[2] / deg, 40.0, 1.0);
    EXPECT_NEAR(a[1] / deg, 40.6, 1.0);
    if (c.spawn) {
      EXPECT_EQ(get(fresh + SEQ_POS), get(self + OBJ_WORLD_POS));
      EXPECT_EQ(calls_of(kRotXYZ)[0].a[0], u32(s32(a[0])));
      EXPECT_EQ(draws(), 0);
    } else {
      ASSERT_EQ(draws(), 1);
      EXPECT_EQ(calls_of(kModelPacket)[0].a[0], 300u);
      EXPECT_EQ(calls_of(kModelPacket)[0].a[2], self + OBJ_WORLD_MATRIX);
    }
    EXPECT_EQ(peek16(self + SPAWNER_VALID), 1u);
    TearDown();
  }
}

TEST_F(SpawningAttachmentTest, ParentAndPartIndicesChooseTheCarrier) {
  struct choice_case {
    s16 parent, part;
    u32 carrier;  // first argument of the product, 0 for none
  };
  const choice_case cases[] = {
      {kParent, kParent, rec(kParent) + OBJ_WORLD_MATRIX},
      {kParent, -1, rec(kParent) + OBJ_WORLD_MATRIX},
      {kParent, kPart, rec(kPart) + PART_MATRIX},
      {-1, kPart, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    carried_by(true);
    poke16(self + OBJ_PARENT_INDEX, u16(c.parent));
    poke16(self + OBJ_PARENT_PART, u16(c.part));
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kMatrixProduct), c.carrier ? 1 : 0) << c.parent << " " << c.part;
    if (c.carrier) {
      EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], c.carrier) << c.parent << " " << c.part;
    }
    EXPECT_EQ(s16(peek16(self + OBJ_PARENT_INDEX)), c.parent);
    TearDown();
  }
}

TEST_F(SpawningAttachmentTest, SpecialWorldMatricesTakeTheShortCases) {
  struct matrix_case {
    const char* name;
    matrix m;
    u16 x;         // +254 expected (for case c: by the arctangent)
    int conv;      // conversion of the arctangent call, -1 for case c
    float ay, ax;  // its arguments
  };
  const matrix_case cases[] = {
      {"identity", kIdentity, 0, 1, 0.0f, 16384.0f},
      {"row 1 up", {100, 200, 0, 0, 0, 16384, 300, 400, 500}, 0x4000, 0, 200.0f, 100.0f},
      {"row 1 flat zero", {100, 200, 0, 0, 0, 0, 300, 400, 500}, 0x4000, 0, 200.0f, 100.0f},
      {"row 1 down", {-100, 50, 0, 0, 0, -16384, 300, 400, 500}, 0xC000, 0, 50.0f, -100.0f},
      {"y turn", {11585, 0, -11585, 0, 16384, 0, 11585, 0, 11585}, 0, 1, 11585.0f, 11585.0f},
  };
  for (const auto& c : cases) {
    SetUp();
    carried_by(false);
    override_world = true;
    world = c.m;
    poke16(self + OBJ_WORLD_ANGLES + 2, 0x7777);
    ASSERT_TRUE(go()) << c.name;
    ASSERT_EQ(atans.size(), 1u) << c.name;
    EXPECT_EQ(atans[0].y, c.ay) << c.name;
    EXPECT_EQ(atans[0].x, c.ax) << c.name;
    const u16 a = conv(std::atan2(c.ay, c.ax), triple_of(COPY_FRAME_PARENT, c.conv));
    EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES), c.x) << c.name;
    EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES + 2), c.conv == 1 ? a : 0u) << c.name;
    EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES + 4), c.conv == 0 ? a : 0u) << c.name;
    TearDown();
  }
  // Row 1 along the second axis but pointing back: the general case.
  SetUp();
  carried_by(false);
  override_world = true;
  world = {-16384, 0, 0, 0, -16384, 0, 0, 0, 16384};
  ASSERT_TRUE(go());
  EXPECT_EQ(atans.size(), 3u);
}

// The two short cases on every copy, each through its own first and second
// conversion (the triples of the copies all differ).
TEST_F(SpawningAttachmentTest, EachCopyTakesTheShortCasesWithItsOwnConversions) {
  struct copy_case {
    int copy;
    bool spawn, part;
  };
  const copy_case copies[] = {{COPY_SPAWN_PARENT, true, false},
                              {COPY_SPAWN_PART, true, true},
                              {COPY_FRAME_PARENT, false, false},
                              {COPY_FRAME_PART, false, true}};
  struct short_case {
    matrix m;
    u16 x;
    int conv;
    float ay, ax;
  };
  const short_case shorts[] = {
      {{100, 200, 0, 0, 0, -16384, 300, 400, 500}, 0xC000, 0, 200.0f, 100.0f},
      {{11585, 0, -9000, 0, 16384, 0, 7000, 0, 11585}, 0, 1, 7000.0f, 11585.0f},
  };
  for (const auto& c : copies)
    for (const auto& sh : shorts) {
      SetUp();
      if (c.spawn) request(11);
      carried_by(c.part);
      override_world = true;
      world = sh.m;
      poke16(self + OBJ_WORLD_ANGLES + 2, 0x7777);
      ASSERT_TRUE(go());
      ASSERT_EQ(atans.size(), 1u) << c.copy << " " << sh.conv;
      EXPECT_EQ(atans[0].y, sh.ay);
      EXPECT_EQ(atans[0].x, sh.ax);
      const u16 a = conv(std::atan2(sh.ay, sh.ax), triple_of(c.copy, sh.conv));
      EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES), sh.x) << c.copy << " " << sh.conv;
      EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES + 2), sh.conv == 1 ? a : 0u) << c.copy << " " << sh.conv;
      EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES + 4), sh.conv == 0 ? a : 0u) << c.copy << " " << sh.conv;
      if (c.spawn) {
        EXPECT_EQ(calls_of(kRotXYZ).at(0).a[1], u32(s32(s16(peek16(self + OBJ_WORLD_ANGLES + 2)))));
      }
      TearDown();
    }
}

TEST_F(SpawningAttachmentTest, ConversionFromTheThresholdSetsBit31) {
  // Row 1 along the third axis; row 0 at a quarter turn: 16384 before the
  // threshold 10000 is taken off.
  triple(triple_of(COPY_FRAME_PARENT, 0), 1.0f, 10000.0f);
  carried_by(false);
  override_world = true;
  world = {0, 16384, 0, 0, 0, 16384, 0, 0, 0};
  ASSERT_TRUE(go());
  const u16 a = conv(std::atan2(16384.0f, 0.0f), triple_of(COPY_FRAME_PARENT, 0));
  EXPECT_GE(a, 0x1800u);  // the threshold taken off, not the plain quarter turn
  EXPECT_LT(a, 0x1900u);
  EXPECT_EQ(peek16(self + OBJ_WORLD_ANGLES + 4), a);
}

TEST_F(SpawningAttachmentTest, CarrierThatGoesAwayDetachesTheRecord) {
  struct detach_case {
    const char* name;
    bool part, parent_released;
    s16 part_kind;
    bool spawn;
    s16 valid;
  };
  const detach_case cases[] = {
      {"parent released, frame", false, true, 2, false, 1},
      {"parent released, never posed", false, true, 2, false, 0},
      {"part of another kind", true, false, 5, false, 1},
      {"part kind 1, never posed", true, false, 1, false, 0},
      {"parent of a part released", true, true, 2, false, 1},
      {"parent released, spawn", false, true, 2, true, 0},
      {"part of another kind, spawn", true, false, 5, true, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.spawn) request(11);
    carried_by(c.part);
    poke16(rec(kPart) + REC_KIND, u16(c.part_kind));
    poke32(rec(kParent) + OBJ_STATE_FLAGS, c.parent_released ? OBJF_REMOVE : 0u);
    stored_pose();
    poke16(self + SPAWNER_VALID, u16(c.valid));
    ASSERT_TRUE(go()) << c.name;
    EXPECT_EQ(s16(peek16(self + OBJ_PARENT_INDEX)), -1) << c.name;
    EXPECT_EQ(s16(peek16(self + OBJ_PARENT_PART)), -1) << c.name;
    EXPECT_EQ(count(kMatrixProduct) + int(atans.size()), 0) << c.name;
    EXPECT_EQ(peek16(self + SPAWNER_VALID), 1u) << c.name;
    if (c.valid || c.spawn) {
      // The stored world pose stays and becomes the local pose.
      EXPECT_EQ(get(self + OBJ_WORLD_POS), old_pos) << c.name;
      EXPECT_EQ(get(self + OBJ_LOCAL_POS), old_pos) << c.name;
      EXPECT_EQ(get_angles(self + OBJ_LOCAL_ANGLES), old_a) << c.name;
      EXPECT_EQ(read(self + OBJ_LOCAL_MATRIX), old_m) << c.name;
    } else {
      // Never posed: the local pose is taken as the world pose.
      EXPECT_EQ(get(self + OBJ_WORLD_POS), local) << c.name;
      EXPECT_EQ(get_angles(self + OBJ_WORLD_ANGLES), local_a) << c.name;
      EXPECT_EQ(read(self + OBJ_WORLD_MATRIX), rotation_yx(local_a[0], local_a[1], local_a[2])) << c.name;
    }
    if (c.spawn) {
      EXPECT_EQ(get(fresh + SEQ_POS), old_pos) << c.name;
      EXPECT_EQ(draws(), 0) << c.name;
    } else {
      ASSERT_EQ(draws(), 1) << c.name;
      EXPECT_EQ(calls_of(kModelPacket)[0].a[1], self + OBJ_WORLD_POS) << c.name;
    }
    TearDown();
  }
}

TEST_F(SpawningAttachmentTest, HoldDrawsTheStoredPoseAndModelThreshold) {
  // Any hold other than 0 holds: the spawn's 2, and a negative one.
  for (s16 hold : {2, -1}) {
    SetUp();
    poke16(self + SPAWNER_HOLD, u16(hold));
    carried_by(false);
    stored_pose();
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kRotYXZ) + count(kMatrixProduct), 0) << hold;
    EXPECT_EQ(get(self + OBJ_WORLD_POS), old_pos) << hold;
    EXPECT_EQ(peek16(self + SPAWNER_VALID), 0u) << hold;
    ASSERT_EQ(draws(), 1) << hold;
    TearDown();
  }

  for (s16 model : {127, -1, 128, 0x7FFF}) {
    SetUp();
    poke16(self + OBJ_MODEL, u16(model));
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(self + SPAWNER_VALID), 1u);
    EXPECT_EQ(draws(), model >= 128 ? 1 : 0) << model;
    if (model >= 128) {
      EXPECT_EQ(calls_of(kModelPacket)[0].a[0], u32(s32(model)));
    }
    TearDown();
  }
}

}  // namespace
