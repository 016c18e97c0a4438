// Parts with requests: the event call (cleared first, read again after the
// routine), the debris spawn (every field of the new piece, the throw from
// the heading, the pool running full) and the binding to an object or part.
#include "guest/multipart_models/tests/part_test.h"
#include "guest/bouncing_pieces/tests/piece_image.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace mpt;

namespace {

struct variant {
  u32 routine, angle_mul, angle_div, event_site, alloc_site, cos_site, sin_site;
};
constexpr variant kVariants[2] = {
    {0x80048D48u, 0x802C02A0u, 0x802C02A4u, 0x8004936Cu, 0x80049384u, 0x8004947Cu, 0x800494B4u},
    {0x80049DB8u, 0x802C02B0u, 0x802C02B4u, 0x8004A40Cu, 0x8004A424u, 0x8004A51Cu, 0x8004A554u},
};
constexpr u32 kEventRoutine = 0x80700000u;
constexpr s32 kDebrisIndex = 20, kObjIndex = 30, kOwnerPartIndex = 31;
const u32 kDebris = rec(kDebrisIndex), kObj = rec(kObjIndex), kOwnerPart = rec(kOwnerPartIndex);
// Part on the root: offsets chosen for this world position. Each word has
// the top bit of its mask set and the bit above it too: x = 0x..EDF9 (bits
// 4 and 5; bit 7 for the low byte), y = 0x..FFF5 (bits 4 and 5), z = 0x1334
// (bits 8 and 9).
constexpr vec3 kPos = {-4615, -11, 0x1334};

class EventPartsTest : public PartTest {
 protected:
  u16 set_by_event = 0, cleared_by_event = 0;
  std::vector<u32> angles;  // f12 of the cosine and sine calls

  void SetUp() override {
    PartTest::SetUp();
    angles.clear();
    set_by_event = cleared_by_event = 0;
    for (const variant& v : kVariants) {
      pokef(v.angle_mul, 2.0f);
      pokef(v.angle_div, 4.0f);
    }
    on_root();
    track_off = {kPos[0] - 1000, kPos[1] - 2000, kPos[2] - 3000};
    // The parent's word +128 (the root's): bit 11 set, just inside the z
    // angle's mask, and bit 12 set, just outside it.
    poke32(kRoot + PART_POS, 0x13B45);
    poke16(kRoot + OBJ_WORLD_ANGLE_Y, 0x100);
    poke16(kRoot + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kRoot + OBJ_PARENT_PART, 0xFFFF);
    poke32(kPart + PART_ROUTINE, kEventRoutine);
    poke32(kPart + PART_SPAWN_MODEL, 0x00AB1234u);
    fill(kDebris, 96, 0xEE);
    for (u32 r : {kObj, kOwnerPart}) fill(r, 696, 0);
    poke16(kObj + REC_KIND, 1);
    poke32(kObj + REC_HANDLER, 0x80099990u);
    set_pos(kObj + OBJ_WORLD_POS, {100, 200, 300});
    poke16(kOwnerPart + REC_KIND, 2);
    set_pos(kOwnerPart + PART_POS, {10, 20, 30});
    stub(kEventRoutine, [this](u32) {
      const u32 e = g::rd16(g::r(g::A0) + PART_REQUESTS);
      g::wr16(g::r(g::A0) + PART_REQUESTS, u16((e | set_by_event) & ~u32(cleared_by_event)));
    });
    stub_ret(kAlloc, kDebrisIndex);
    stub(kCos, [this](u32) {
      angles.push_back(g::f(12).bits);
      g::f(0, fs::of_bits(f32_bits(0.5f)));
    });
    stub(kFloatSine, [this](u32) {
      angles.push_back(g::f(12).bits);
      g::f(0, fs::of_bits(f32_bits(0.25f)));
    });
  }
  // The debris record with the last object's leftovers in every field but
  // its links; the image to check it against after the run.
  static fixture::record_image stale_debris() {
    fixture::stale_record(kDebrisIndex);
    return fixture::record_image(kDebrisIndex);
  }
  // Every field the spawn stores, zeros included, over the leftovers: the
  // free piece at the part's position with its floor, then, when `owner` is
  // a record, the binding with the offset from the owner's point `from`;
  // the rest keeps its leftover.
  static void expect_debris(fixture::record_image want, s32 floor, s32 owner, const vec3& from) {
    // Radius (-11 & 31) + 128 = 149: trunc(-0.5 * 149), (0x1334 & 0x1FF) + 256, trunc(0.25 * 149).
    // Spins: 512 + the low byte 0xF9 of x, 256 - (x & 31), 0.
    piece_image::free_piece(want, {kFreePiece,
                                   kDebrisIndex,
                                   0x1234,
                                   floor,
                                   kPos,
                                   {0xC000, 0, 0xB45 + 2432},
                                   {-74, 0x134 + 256, 37},
                                   {0xF9 + 512, 256 - 0x19, 0}});
    if (owner >= 0) {
      piece_image::anchored(want, owner, kAttachedPiece, {kPos[0] - from[0], kPos[1] - from[1], kPos[2] - from[2]});
    }
    want.check();
  }
  std::vector<u32> served() {
    std::vector<u32> v;
    for (u32 a : called_addrs())
      if (a == kEventRoutine || a == kAlloc || a == kModelPacket) v.push_back(a);
    return v;
  }
};

TEST_F(EventPartsTest, EventCallAndSpawnRequests) {
  struct request_case {
    u16 events;
    bool routine;
    u16 sets, clears;
    s16 look;
    std::vector<u32> served;
    u16 after;
  };
  const request_case cases[] = {
      {0x0001, false, 0, 0, 0, {kModelPacket}, 0x0000},
      {0x0101, true, 0, 0, 0, {kModelPacket, kEventRoutine}, 0x0100},
      {0x0003, true, 0, 0x0002, 0, {kModelPacket, kEventRoutine}, 0x0000},
      {0x0001, true, 0x0002, 0, 0, {kModelPacket, kEventRoutine, kAlloc}, 0x0000},
      {0x8002, true, 0, 0, 0, {kModelPacket, kAlloc}, 0x8000},
      {0x0003, true, 0, 0, -1, {kEventRoutine, kAlloc}, 0x0000},  // nothing drawn
  };
  for (const variant& v : kVariants) {
    for (const request_case& k : cases) {
      SetUp();
      poke16(kPart + PART_REQUESTS, k.events);
      if (!k.routine) poke32(kPart + PART_ROUTINE, 0);
      set_by_event = k.sets;
      cleared_by_event = k.clears;
      poke16(kRoot + OBJ_DRAW_SELECT, u16(k.look));
      run_part(v.routine);
      EXPECT_EQ(served(), k.served) << std::hex << k.events;
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), k.after);
      for (const auto& c : calls_of(kEventRoutine)) EXPECT_EQ(c.a[0], kPart);
      TearDown();
    }
  }
}

TEST_F(EventPartsTest, ReleasedOrResetPartServesNothing) {
  for (const variant& v : kVariants) {
    for (int released = 0; released < 2; ++released) {
      SetUp();
      poke16(kPart + PART_REQUESTS, 0x0003);
      if (released)
        poke16(kRoot + REC_FLAGS, 0x8000);
      else
        poke16(kRoot + OBJ_FRAME_STATE, 0);
      run_part(v.routine);
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0x0003);
      TearDown();
    }
  }
}

TEST_F(EventPartsTest, SpawnFillsTheDebrisPiece) {
  for (const variant& v : kVariants) {
    for (u16 flags : {u16(0), u16(DRAWF_ALT_HEIGHT)}) {
      SCOPED_TRACE(testing::Message() << std::hex << v.routine << " flags " << flags);
      SetUp();
      poke16(kPart + PART_REQUESTS, 0x0002);
      poke16(kRoot + OBJ_DRAW_FLAGS, flags);
      const fixture::record_image want = stale_debris();
      run_part(v.routine);
      ASSERT_EQ(part_pos(), kPos);
      // The floor from the root's height word, or its other height.
      expect_debris(want, flags ? -777 : 2000, -1, {});
      // The throw angle (0x100 * 2) / 4, formed for both calls.
      EXPECT_EQ(angles, (std::vector<u32>{f32_bits(128.0f), f32_bits(128.0f)}));
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kModelPacket, kAlloc, kCos, kFloatSine}));
      TearDown();
    }
  }
}

TEST_F(EventPartsTest, FullPoolLeavesTheRequestCleared) {
  for (const variant& v : kVariants) {
    SetUp();
    stub_ret(kAlloc, 0xFFFFFFFFu);
    poke16(kPart + PART_REQUESTS, 0x0042);
    run_part(v.routine);
    EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0x0040);
    EXPECT_EQ(count(kCos) + count(kFloatSine), 0);
    EXPECT_EQ(peek32(kDebris), 0xEEEEEEEEu);
    TearDown();
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record becomes the debris; an answer past the pool, or below 0 other than
// -1, is a full pool: the request is cleared and nothing is written.
TEST_F(EventPartsTest, AllocatedIndexAtThePoolsEnd) {
  for (const variant& v : kVariants) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      SetUp();
      pool_bounds::fill_past_pool();
      fill(rec(399), 96, 0xEE);
      stub_ret(kAlloc, u32(s32(edge.index)));
      poke16(kPart + PART_REQUESTS, 0x0042);
      run_part(v.routine);
      EXPECT_EQ(peek16(kPart + PART_REQUESTS), 0x0040) << edge.index;
      EXPECT_EQ(peek16(rec(399) + REC_KIND), edge.in_pool ? 4u : 0xEEEEu) << edge.index;
      EXPECT_EQ(peek32(rec(400)), 0x01010101u) << edge.index;
      EXPECT_EQ(count(kCos), edge.in_pool ? 1 : 0) << edge.index;
      TearDown();
    }
  }
}

TEST_F(EventPartsTest, BindingToTheNamedObjectOrPart) {
  struct bind_case {
    s16 obj, part;
    u32 obj_status, obj_routine;
    s16 obj_kind, part_kind;
    s16 owner;  // -1: stays free
  };
  const bind_case cases[] = {
      {-1, kOwnerPartIndex, 0, 0x80099990u, 1, 2, -1},
      {kObjIndex, -1, 0, 0x80099990u, 1, 2, kObjIndex},
      {kObjIndex, kObjIndex, 0, 0x80099990u, 1, 2, kObjIndex},
      {kObjIndex, kOwnerPartIndex, 0, 0x80099990u, 1, 2, kOwnerPartIndex},
      {kObjIndex, -1, 0x08000000u, 0x80099990u, 1, 2, -1},
      {kObjIndex, kOwnerPartIndex, 0x08000000u, 0x80099990u, 1, 2, -1},
      {kObjIndex, -1, 0xF7FFFFFFu, kDefaultHandler, 1, 2, -1},
      {kObjIndex, -1, 0, 0x80099990u, 2, 2, -1},
      {kObjIndex, kOwnerPartIndex, 0, 0x80099990u, 1, 1, -1},  // the object path is not tried
      {kObjIndex, kOwnerPartIndex, 0, kDefaultHandler, 2, 2, kOwnerPartIndex},
  };
  for (const variant& v : kVariants) {
    for (const bind_case& k : cases) {
      SetUp();
      poke16(kPart + PART_REQUESTS, 0x0002);
      poke16(kRoot + OBJ_PARENT_INDEX, u16(k.obj));
      poke16(kRoot + OBJ_PARENT_PART, u16(k.part));
      poke32(kObj + OBJ_STATE_FLAGS, k.obj_status);
      poke32(kObj + REC_HANDLER, k.obj_routine);
      poke16(kObj + REC_KIND, u16(k.obj_kind));
      poke16(kOwnerPart + REC_KIND, u16(k.part_kind));
      const fixture::record_image want = stale_debris();
      run_part(v.routine);
      SCOPED_TRACE(testing::Message() << std::hex << v.routine << std::dec << " " << k.obj << " " << k.part);
      EXPECT_EQ(s16(peek16(kDebris + PIECE_ANCHOR)), k.owner);
      // Free or bound, the whole record: the offset only when bound.
      const vec3 o = k.owner == kObjIndex ? vec3{100, 200, 300} : vec3{10, 20, 30};
      expect_debris(want, 2000, k.owner, o);
      TearDown();
    }
  }
}

// The root's indices on both sides of the pool's end: the pool's last
// record takes the debris, as the named object or as its part; an index past
// the pool, or below 0 other than -1, is none: no object leaves the debris
// free, no part binds it to the object. The records past the pool would take
// it too.
TEST_F(EventPartsTest, BindingIndicesAtThePoolsEnd) {
  for (const variant& v : kVariants) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      for (bool as_part : {false, true}) {
        SetUp();
        const s32 taker = as_part ? kOwnerPartIndex : kObjIndex;
        pool_bounds::copy_record(taker, 399);
        pool_bounds::copy_record(taker, 400);
        poke16(kPart + PART_REQUESTS, 0x0002);
        poke16(kRoot + OBJ_PARENT_INDEX, as_part ? u16(kObjIndex) : u16(edge.index));
        poke16(kRoot + OBJ_PARENT_PART, as_part ? u16(edge.index) : 0xFFFFu);
        run_part(v.routine);
        const s16 want = edge.in_pool ? 399 : as_part ? s16(kObjIndex) : s16(-1);
        EXPECT_EQ(s16(peek16(kDebris + PIECE_ANCHOR)), want) << edge.index << " " << as_part;
        EXPECT_EQ(peek32(kDebris + REC_HANDLER), want < 0 ? kFreePiece : kAttachedPiece) << edge.index;
        TearDown();
      }
    }
  }
}

TEST_F(EventPartsTest, CallsComeFromTheirSites) {
  for (const variant& v : kVariants) {
    SetUp();
    poke16(kPart + PART_REQUESTS, 0x0003);
    std::vector<u32> ras;
    for (u32 a : {kEventRoutine, kAlloc, kCos, kFloatSine}) {
      stub(a, [&ras, a](u32) {
        ras.push_back(g::r(g::RA));
        if (a == kAlloc) g::r(g::V0, kDebrisIndex);
      });
    }
    run_part(v.routine);
    EXPECT_EQ(ras, (std::vector<u32>{v.event_site + 8, v.alloc_site + 8, v.cos_site + 8, v.sin_site + 8}));
    TearDown();
  }
}

using EventPartsDeathTest = EventPartsTest;

TEST_F(EventPartsDeathTest, EventRoutineThatNamesNoCodeStopsAtTheCoresTrap) {
  poke16(kPart + PART_REQUESTS, 0x0001);
  poke32(kPart + PART_ROUTINE, 0x00001230u);
  g::r(g::A0, kPart);
  EXPECT_EXIT(run(kVariants[0].routine), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}

// Each routine's pose with every term showing, through its own scale.
TEST_F(EventPartsTest, FullPoseThroughEachRoutinesOwnScale) {
  check_full_pose(kVariants[0].routine, 0x802C029Cu);
  check_full_pose(kVariants[1].routine, 0x802C02ACu);
}

// The throw's heading through each routine's own multiplier and divisor,
// none 1 and different from the other routine's: angle = (y x mul) / div.
TEST_F(EventPartsTest, ThrowHeadingThroughEachRoutinesOwnConstants) {
  for (const variant& v : kVariants) {
    SetUp();
    pokef(kVariants[0].angle_mul, 3.0f);
    pokef(kVariants[0].angle_div, 7.0f);
    pokef(kVariants[1].angle_mul, 5.0f);
    pokef(kVariants[1].angle_div, 9.0f);
    poke16(kPart + PART_REQUESTS, 2);
    run_part(v.routine);
    const bool first = v.routine == kVariants[0].routine;
    const float h = (256.0f * (first ? 3.0f : 5.0f)) / (first ? 7.0f : 9.0f);
    EXPECT_EQ(angles, (std::vector<u32>{f32_bits(h), f32_bits(h)})) << std::hex << v.routine;
    TearDown();
  }
}

}  // namespace
