// The pieces the part handlers throw on request: the request taken only from
// a live part (and used up even when the pool is full), every field of the
// new piece with its throw from the object's angle, and its attachment to
// the object's first candidate (a live object) or second (a part).
#include "guest/aiming_parts/tests/aim_test.h"
#include "guest/bouncing_pieces/tests/piece_image.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace aim_test;

namespace {

struct variant {
  u32 routine;
  u32 factor, divisor;
  u32 free_routine, attached_routine;
  u32 alloc_site, cos_site, sin_site;
};
constexpr variant kVariants[] = {
    {0x800539F4u, 0x802C0444u, 0x802C0448u, 0x80046574u, 0x80046574u, 0x80053A9Cu, 0x80053B9Cu, 0x80053BD4u},
    {0x80054140u, 0x802C0494u, 0x802C0498u, 0x80046754u, 0x80046938u, 0x800551E4u, 0x800552DCu, 0x80055314u},
    {0x8005550Cu, 0x802C04D4u, 0x802C04D8u, 0x80046754u, 0x80046938u, 0x800565B0u, 0x800566A8u, 0x800566E0u},
};

constexpr s32 kPieceIndex = 20, kObjIndex = 30, kPartRecIndex = 31;
const u32 kPiece = rec(kPieceIndex), kObj = rec(kObjIndex), kPartRec = rec(kPartRecIndex);
// The part's world position: the object's (1000, 2000, 3000) plus the track offset.
constexpr vec3 kPos = {-4661, -27, 0x1234};

class PieceSpawnTest : public AimTest {
 protected:
  std::vector<u32> angles;  // f12 of the cosine and sine calls

  void SetUp() override {
    AimTest::SetUp();
    angles.clear();
    for (const variant& v : kVariants) {
      pokef(v.factor, 2.0f);
      pokef(v.divisor, 4.0f);
    }
    on_object();
    track_off = {kPos[0] - 1000, kPos[1] - 2000, kPos[2] - 3000};
    poke32(kObject + PART_POS, 0x12345);  // the parent's word +128: the object's
    poke16(kObject + OBJ_WORLD_ANGLE_Y, 0x100);
    poke32(kObject + OBJ_ALT_HEIGHT, u32(-777));
    poke16(kObject + OBJ_DRAW_SELECT, 0xFFFF);
    poke32(kPart + PART_SPAWN_MODEL, 0x00AB1234u);
    fill(kPiece, 96, 0xEE);
    for (u32 r : {kObj, kPartRec}) fill(r, 696, 0);
    poke16(kObj + REC_KIND, 1);
    poke32(kObj + REC_HANDLER, 0x80099990u);
    set_pos(kObj + OBJ_WORLD_POS, {100, 200, 300});
    poke16(kPartRec + REC_KIND, 2);
    set_pos(kPartRec + PART_POS, {10, 20, 30});
    stub(kAlloc, [this](u32) {
      note(kAlloc);
      g::r(g::V0, kPieceIndex);
    });
    stub(kCos, [this](u32) {
      note(kCos);
      angles.push_back(g::f(12).bits);
      g::f(0, fs::of_bits(fbits(0.5f)));
    });
    stub(kFloatSine, [this](u32) {
      note(kFloatSine);
      angles.push_back(g::f(12).bits);
      g::f(0, fs::of_bits(fbits(0.25f)));
    });
    // The common part routine of the spawning handler: the flag merge and
    // the world position.
    stub(kAimedPart, [this](u32) {
      note(kAimedPart);
      const u32 part = g::r(g::A0);
      const u32 obj = object_pool::record(g::rds16(part + PART_OWNER));
      const u32 par = object_pool::record(g::rds16(part + PART_PARENT));
      g::wr16(part + REC_FLAGS, u16((g::rd16(part + REC_FLAGS) & 0x4007) |
                                    ((g::rd16(obj + REC_FLAGS) | g::rd16(par + REC_FLAGS)) & 0xBFF8)));
      for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_POS + 4 * k, u32(kPos[k]));
    });
  }
  // The new piece with the last record's leftovers in every field but its
  // links; the image to check it against after the run.
  fixture::record_image stale_piece() {
    fixture::stale_record(kPieceIndex);
    return fixture::record_image(kPieceIndex);
  }
  // Every field the spawn stores, zeros included, over the leftovers: the
  // free piece's set-up of the spawning part (floor from the object's height
  // word or its alternative), then, when `anchor` is a record, the anchor,
  // the attached routine and the offset from the anchor's point `from`.
  static void expect_piece(fixture::record_image want, const variant& v, bool high, s32 anchor, const vec3& from) {
    // Speed 128 + (y & 31) = 133 in the direction (256 * 2) / 4 = 128:
    // trunc(-0.5 * 133), y from 256 + (z & 0x1FF), trunc(0.25 * 133).
    // Spins: 512 + the low byte of x (0xCB), 256 - (x & 31), 0.
    piece_image::free_piece(want, {v.free_routine,
                                   kPieceIndex,
                                   0x1234,
                                   high ? -777 : 2000,
                                   kPos,
                                   {0xC000, 0, 0x345 + 2432},
                                   {-66, 256 + 0x34, 33},
                                   {512 + 0xCB, 256 - 11, 0}});
    if (anchor >= 0) {
      piece_image::anchored(want, anchor, v.attached_routine,
                            {kPos[0] - from[0], kPos[1] - from[1], kPos[2] - from[2]});
    }
    want.check();
  }
  // The constants of the other handlers hold other values.
  void use(const variant& v) {
    for (const variant& o : kVariants) {
      if (o.routine == v.routine) continue;
      pokef(o.factor, 3.0f);
      pokef(o.divisor, 5.0f);
    }
  }
};

TEST_F(PieceSpawnTest, RequestTakenOnlyFromALivePart) {
  struct request_case {
    u16 requests, object_flags;
    s16 state;
    s32 alloc;
    bool allocates;
    u16 after;
  };
  const request_case cases[] = {
      {0x0002, 0, 2, kPieceIndex, true, 0x0000},  {0x8006, 0, 1, kPieceIndex, true, 0x8004},
      {0x0004, 0, 2, kPieceIndex, false, 0x0004}, {0x0002, 0x8000, 2, kPieceIndex, false, 0x0002},  // released
      {0x0002, 0, 0, kPieceIndex, false, 0x0002},                                                   // object state 0
      {0x0002, 0, 2, -1, true, 0x0000},  // pool full: the request is used up
  };
  for (const variant& v : kVariants) {
    for (const request_case& c : cases) {
      SetUp();
      use(v);
      poke16(kPart + PART_REQUESTS, c.requests);
      poke16(kObject + REC_FLAGS, c.object_flags);
      poke16(kObject + OBJ_FRAME_STATE, u16(c.state));
      stub_ret(kAlloc, u32(c.alloc));
      run_part(v.routine);
      EXPECT_EQ(count(kAlloc), c.allocates ? 1 : 0) << std::hex << v.routine << " " << c.requests;
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), c.after);
      const bool spawned = c.allocates && c.alloc >= 0;
      EXPECT_EQ(peek16(kPiece + REC_KIND), spawned ? 4u : 0xEEEEu);
      EXPECT_EQ(count(kCos), spawned ? 1 : 0);
    }
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record becomes the piece; an answer past the pool, or below 0 other than
// -1, is a full pool: the request is used up and nothing is written.
TEST_F(PieceSpawnTest, AllocatedIndexAtThePoolsEnd) {
  for (const variant& v : kVariants) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      SetUp();
      use(v);
      pool_bounds::fill_past_pool();
      fill(rec(399), 96, 0xEE);
      poke16(kPart + PART_REQUESTS, 0x0002);
      stub_ret(kAlloc, u32(s32(edge.index)));
      run_part(v.routine);
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0x0000) << edge.index;
      EXPECT_EQ(peek16(rec(399) + REC_KIND), edge.in_pool ? 4u : 0xEEEEu) << edge.index;
      EXPECT_EQ(peek32(rec(400)), 0x01010101u) << edge.index;
      EXPECT_EQ(count(kCos), edge.in_pool ? 1 : 0) << edge.index;
    }
  }
}

TEST_F(PieceSpawnTest, FieldsOfAFreePiece) {
  for (const variant& v : kVariants) {
    for (bool high : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << v.routine << " high " << high);
      SetUp();
      use(v);
      poke16(kPart + PART_REQUESTS, PARTREQ_SPAWN);
      if (high) poke16(kObject + OBJ_DRAW_FLAGS, DRAWF_ALT_HEIGHT);
      const fixture::record_image want = stale_piece();
      run_part(v.routine);
      const auto alloc = calls_of(kAlloc);
      ASSERT_EQ(alloc.size(), 1u);
      // The offset from an anchor keeps its leftovers on a free piece.
      expect_piece(want, v, high, -1, {0, 0, 0});
      EXPECT_EQ(angles, (std::vector<u32>{fbits(128.0f), fbits(128.0f)}));
      EXPECT_EQ(ras_of(kAlloc), std::vector<u32>{v.alloc_site + 8});
      EXPECT_EQ(ras_of(kCos), std::vector<u32>{v.cos_site + 8});
      if (v.routine == 0x800539F4u) {
        EXPECT_EQ(ras_of(kAimedPart), std::vector<u32>{0x80053A20u});
      }
      EXPECT_EQ(ras_of(kFloatSine), std::vector<u32>{v.sin_site + 8});
    }
  }
}

TEST_F(PieceSpawnTest, AttachmentToACandidate) {
  struct attach_case {
    s16 j, k;
    u32 status, routine;
    s16 kind_j, kind_k;
    s32 anchor;
    vec3 offset_from;
  };
  const vec3 none{0, 0, 0};
  const attach_case cases[] = {
      {kObjIndex, -1, 0, 0x80099990u, 1, 2, kObjIndex, {100, 200, 300}},
      {kObjIndex, kObjIndex, 0, 0x80099990u, 1, 2, kObjIndex, {100, 200, 300}},  // k = j: the first path
      {kObjIndex, -1, 0x08000000u, 0x80099990u, 1, 2, -1, none},
      {kObjIndex, -1, 0, 0x80030DA0u, 1, 2, -1, none},  // a new object's routine
      {kObjIndex, -1, 0, 0x80099990u, 2, 2, -1, none},
      {kObjIndex, kPartRecIndex, 0, 0x80030DA0u, 5, 2, kPartRecIndex, {10, 20, 30}},  // second path: Q's kind
      {kObjIndex, kPartRecIndex, 0x08000000u, 0x80099990u, 1, 2, -1, none},           // P's flag counts
      {kObjIndex, kPartRecIndex, 0, 0x80099990u, 1, 1, -1, none},
      {-1, kPartRecIndex, 0, 0x80099990u, 1, 2, -1, none},
  };
  for (const variant& v : kVariants) {
    for (const attach_case& c : cases) {
      SetUp();
      use(v);
      poke16(kPart + PART_REQUESTS, PARTREQ_SPAWN);
      poke16(kObject + OBJ_PARENT_INDEX, u16(c.j));
      poke16(kObject + OBJ_PARENT_PART, u16(c.k));
      poke32(kObj + OBJ_STATE_FLAGS, c.status);
      poke32(kObj + REC_HANDLER, c.routine);
      poke16(kObj + REC_KIND, u16(c.kind_j));
      poke16(kPartRec + REC_KIND, u16(c.kind_k));
      const fixture::record_image want = stale_piece();
      run_part(v.routine);
      SCOPED_TRACE(testing::Message() << std::hex << v.routine << std::dec << " " << c.j << " " << c.k << " "
                                      << c.status);
      EXPECT_EQ(s16(peek16(kPiece + PIECE_ANCHOR)), c.anchor);
      // Attached or free, the whole piece: the offset only when attached.
      expect_piece(want, v, false, c.anchor, c.offset_from);
    }
  }
}

// The candidates' indices on both sides of the pool's end: the pool's last
// record takes the piece, as the first candidate or as the second; an index
// past the pool, or below 0 other than -1, is none: no first leaves the piece
// free, no second leaves it on the first. The records past the pool would
// take it too.
TEST_F(PieceSpawnTest, CandidateIndicesAtThePoolsEnd) {
  for (const variant& v : kVariants) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      for (bool second : {false, true}) {
        SetUp();
        use(v);
        const s32 taker = second ? kPartRecIndex : kObjIndex;
        pool_bounds::copy_record(taker, 399);
        pool_bounds::copy_record(taker, 400);
        poke16(kPart + PART_REQUESTS, PARTREQ_SPAWN);
        poke16(kObject + OBJ_PARENT_INDEX, second ? u16(kObjIndex) : u16(edge.index));
        poke16(kObject + OBJ_PARENT_PART, second ? u16(edge.index) : 0xFFFFu);
        run_part(v.routine);
        const s16 want = edge.in_pool ? 399 : second ? s16(kObjIndex) : s16(-1);
        EXPECT_EQ(s16(peek16(kPiece + PIECE_ANCHOR)), want) << edge.index << " " << second;
        EXPECT_EQ(peek32(kPiece + REC_HANDLER), want < 0 ? v.free_routine : v.attached_routine) << edge.index;
      }
    }
  }
}

}  // namespace
