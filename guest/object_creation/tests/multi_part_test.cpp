// Multi-part objects: the head and part fields from the part layout and the
// part entries (contact routine rule, the two head rules for the second
// model number, parents in chain order), creation through a chain and
// attachment through an insertion, their refusals; and switching the
// interaction flags off along a head's chain.
#include <gtest/gtest.h>

#include "guest/object_creation/tests/creation_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace creation_test;

namespace {

constexpr u32 kLayout = 0x80600000u;
constexpr u32 kEntries = 0x80610000u;
constexpr u32 kDescriptor = 0x80620000u;
constexpr u32 kType = 5;
u32 entry(u32 k) { return kEntries + 24 * k; }

// The records a case may hand to the routines: each starts with an earlier
// object's leftovers in every field but its links.
constexpr s32 kUsed[] = {3, 7, 40, 41, 50, 51};

class MultiPartTest : public CreationTest {
 protected:
  // Each used record as it was when the routine ran; a case names what the
  // routine stores in each and checks them all.
  fixture::record_set images;
  std::vector<s32> used;
  void SetUp() override {
    CreationTest::SetUp();
    poke32(kPartLayouts + 4 * kType, kLayout);
    layout(3, {0, 0, 1});
    // Head: model 5, no second model, the no-contact routine.
    part_entry(0, 5, 0xFFFF, 0x800A0000u, kNoHitHandler, {0xAAAA0001u, 0xAAAA0002u, 0xAAAA0003u});
    // Part 1: models 0x10 and 0x11, no contact routine.
    part_entry(1, 0x10, 0x11, 0x800A0100u, 0, {0xBBBB0001u, 0xBBBB0002u, 0xBBBB0003u});
    // Part 2: model 0x20, no second model, a contact routine.
    part_entry(2, 0x20, 0xFFFE, 0x800A0200u, 0x800C1234u, {0xCCCC0001u, 0xCCCC0002u, 0xCCCC0003u});
    images.clear();
    used.assign(std::begin(kUsed), std::end(kUsed));
    for (s32 i : used) fixture::stale_record(i);
    poke16(rec(40) + REC_FLAGS, 0x8000);
    keep(kInitBody, [] {
      // What the defaults write over is written again afterwards.
      for (u32 off : {652u, 670u, 654u, 644u, 368u, 658u, 666u, 672u, 676u, 674u})
        g::wr16(g::r(g::A0) - 24 + off, 0x7777);
      g::wr16(g::r(g::A0) + 136, 0xFFFF);
    });
  }
  // n records; item k's parent number.
  void layout(s32 n, std::vector<s16> parents) {
    poke32(kLayout, entry(0));
    poke16(kLayout + 4, u16(n));
    poke16(kLayout + 6, 0x1111);
    poke16(kLayout + 8, 0x2222);
    poke16(kLayout + 10, 0xDEAD);
    for (u32 k = 1; k < parents.size(); ++k) {
      const u32 item = kLayout + 12 * k;
      poke32(item, entry(k));
      poke16(item + 4, u16(parents[k]));
      poke16(item + 6, u16(2 * k + 1));
      poke16(item + 8, u16(0x11 * (2 * k + 1)));
    }
  }
  void part_entry(u32 k, u16 model, u16 model2, u32 handler, u32 contact, std::array<u32, 3> values) {
    const u32 e = entry(k);
    poke16(e + 0, model);
    poke16(e + 2, model2);
    poke32(e + 4, handler);
    poke32(e + 8, contact);
    for (u32 i = 0; i < 3; ++i) poke32(e + 12 + 4 * i, values[i]);
  }
  void link(std::vector<s32> chain) {
    for (size_t i = 0; i + 1 < chain.size(); ++i) poke16(rec(chain[i]) + REC_NEXT, u16(chain[i + 1]));
  }
  // The used records' images, taken just before a run.
  void take_images() {
    images.clear();
    for (s32 i : used) images.take(i);
  }
  void check_images() { images.check(); }
  s32 create(u32 type, s32 allocated) {
    take_images();
    keep(kAllocChain, [allocated] { g::r(g::V0, u32(allocated)); });
    g::r(g::A0, type);
    g::r(g::A1, kDescriptor);
    EXPECT_TRUE(run(kCreateMultiPart));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
  s32 attach(u32 index, u32 type, s32 inserted) {
    take_images();
    keep(kInsertChain, [inserted] { g::r(g::V0, u32(inserted)); });
    g::r(g::A0, index);
    g::r(g::A1, type);
    EXPECT_TRUE(run(kAttachParts));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
  // Every field the head gets from layout item 0 and its entry (head entry
  // 0: the no-contact routine, so the shot-model bit), over what the record
  // held; a created head also gets its descriptor and the state block's
  // defaults (the stub's), whose fields it writes again afterwards.
  void head_image(s32 h, u16 model2, s32 n, bool creation) {
    fixture::record_image& w = images.at(h);
    w.w16(REC_INDEX, u16(h)).w16(REC_FLAGS, 0x0005).w16(REC_KIND, 1);
    for (u32 i = 0; i < 4; ++i) w.w16(REC_WORK + 2 * i, 0);
    w.w32(REC_HANDLER, 0x800A0000u).w32(OBJ_HIT_TEST, 0).w32(OBJ_HIT_DATA, 0xAAAA0001u);
    w.w16(OBJ_MODEL, 5).w16(OBJ_MODEL_LAST, model2).w16(OBJ_PART_COUNT, u16(n));
    w.w16(OBJ_TRACK_ENTRY, 0x1111).w16(OBJ_TRACK_ENTRY_MIRROR, 0x2222).w16(OBJ_SKIP_UPDATE, 0);
    if (creation) {
      w.w16(OBJ_PARENT_INDEX, 0xFFFF).w32(REC_DESCRIPTOR, kDescriptor);
    }
    w.w16(OBJ_PART_CONTROL, 0).w16(OBJ_EXTRA_MODE, 0).w16(OBJ_COMPANION, 0xFFFF).w16(OBJ_FRAME_STATE, 0);
    w.w16(OBJ_TRACK_STATE, 0);
    for (u32 i = 0; i < 5; ++i) w.w16(OBJ_DRAW_SELECT + 2 * i, 0);
    w.w16(OBJ_HIDE_REQUEST, 0).w16(OBJ_KIND_STATE, 0).w16(MULTIPART_LINKED, 0xFFFF);
  }
  // Every field part k (1 or 2) of the layout gets from its item and entry.
  void part_image(s32 index, u32 k, s32 h, s32 parent) {
    fixture::record_image& w = images.at(index);
    struct entry_values {
      u32 handler, contact, words;
      u16 flags, model, alt;
    };
    static constexpr entry_values kParts[3] = {{},
                                               {0x800A0100u, 0, 0xBBBB0000u, 0x0000, 0x10, 0x11},
                                               {0x800A0200u, 0x800C1234u, 0xCCCC0000u, 0x0002, 0x20, 0x20}};
    const entry_values& e = kParts[k];
    w.w32(REC_HANDLER, e.handler).w16(REC_INDEX, u16(index)).w16(REC_FLAGS, e.flags).w16(REC_KIND, 2);
    for (u32 i = 0; i < 4; ++i) w.w16(REC_WORK + 2 * i, 0);
    w.w32(PART_HIT_TEST, e.contact);
    for (u32 i = 0; i < 3; ++i) w.w32(PART_HIT_DATA + 4 * i, e.words + 1 + i);  // hit data, routine, point table
    w.w16(PART_OWNER, u16(h)).w16(PART_PARENT, u16(parent)).w16(PART_MODEL, e.model).w16(PART_MODEL_ALT, e.alt);
    w.w16(PART_REQUESTS, 0).w16(PART_NO, u16(2 * k + 1)).w16(PART_TRACK_MIRROR, u16(0x11 * (2 * k + 1)));
    w.w16(PART_TRACK_STATE, 0).w32(PART_POINT_ENTRY, 0).w16(PART_PRESET, 0xFFFF);
  }
  void expect_head(s32 h, u16 model2) {
    const u32 r = rec(h);
    EXPECT_EQ(peek32(r + REC_HANDLER), 0x800A0000u);
    EXPECT_EQ(peek16(r + REC_FLAGS), 0x0005u);
    EXPECT_EQ(peek16(r + REC_KIND), 1u);
    EXPECT_EQ(peek16(r + REC_INDEX), u16(h));
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(peek16(r + REC_WORK + 2 * i), 0u);
    EXPECT_EQ(peek32(r + OBJ_HIT_TEST), 0u);
    EXPECT_EQ(peek32(r + OBJ_HIT_DATA), 0xAAAA0001u);
    EXPECT_EQ(peek16(r + OBJ_MODEL), 5u);
    EXPECT_EQ(peek16(r + OBJ_MODEL_LAST), model2);
    EXPECT_EQ(peek16(r + OBJ_FRAME_STATE), 0u);
    EXPECT_EQ(peek16(r + OBJ_PART_COUNT), 3u);
    EXPECT_EQ(peek16(r + OBJ_TRACK_ENTRY), 0x1111u);
    EXPECT_EQ(peek16(r + OBJ_TRACK_ENTRY_MIRROR), 0x2222u);
    EXPECT_EQ(peek16(r + OBJ_PART_CONTROL), 0u);
    EXPECT_EQ(peek16(r + OBJ_COMPANION), 0xFFFFu);
    for (u32 off = 658; off <= 672; off += 2) EXPECT_EQ(peek16(r + off), 0u) << off;
    EXPECT_EQ(peek16(r + MULTIPART_LINKED), 0xFFFFu);
    EXPECT_EQ(peek16(r + OBJ_KIND_STATE), 0u);
    EXPECT_EQ(peek16(r + OBJ_TRACK_STATE), 0u);
  }
  void expect_parts(s32 h, s32 p1, s32 p2, s32 parent2) {
    const u32 a = rec(p1), b = rec(p2);
    EXPECT_EQ(peek32(a + REC_HANDLER), 0x800A0100u);
    EXPECT_EQ(peek16(a + REC_FLAGS), 0x0000u);
    EXPECT_EQ(peek16(a + REC_KIND), 2u);
    EXPECT_EQ(peek16(a + REC_INDEX), u16(p1));
    EXPECT_EQ(peek32(a + PART_HIT_TEST), 0u);
    EXPECT_EQ(get3(a + PART_HIT_DATA), (vec3{s32(0xBBBB0001u), s32(0xBBBB0002u), s32(0xBBBB0003u)}));
    EXPECT_EQ(peek16(a + PART_OWNER), u16(h));
    EXPECT_EQ(peek16(a + PART_PARENT), u16(h));
    EXPECT_EQ(peek16(a + PART_MODEL), 0x10u);
    EXPECT_EQ(peek16(a + PART_MODEL_ALT), 0x11u);
    EXPECT_EQ(peek16(a + PART_REQUESTS), 0u);
    EXPECT_EQ(peek16(a + PART_NO), 3u);
    EXPECT_EQ(peek16(a + PART_TRACK_MIRROR), 0x33u);
    EXPECT_EQ(peek16(a + PART_TRACK_STATE), 0u);
    EXPECT_EQ(peek32(a + PART_POINT_ENTRY), 0u);
    EXPECT_EQ(peek16(a + PART_PRESET), 0xFFFFu);
    EXPECT_EQ(peek16(a + REC_NEXT), u16(p2));  // the links stay the pool's
    EXPECT_EQ(peek32(b + REC_HANDLER), 0x800A0200u);
    EXPECT_EQ(peek16(b + REC_FLAGS), 0x0002u);
    EXPECT_EQ(peek32(b + PART_HIT_TEST), 0x800C1234u);
    EXPECT_EQ(peek16(b + PART_OWNER), u16(h));
    EXPECT_EQ(peek16(b + PART_PARENT), u16(parent2));
    EXPECT_EQ(peek16(b + PART_MODEL), 0x20u);
    EXPECT_EQ(peek16(b + PART_MODEL_ALT), 0x20u);
    EXPECT_EQ(peek16(b + PART_NO), 5u);
    EXPECT_EQ(peek16(b + PART_TRACK_MIRROR), 0x55u);
  }
};

}  // namespace

TEST_F(MultiPartTest, CreationInitialisesTheHeadAndThePartsInChainOrder) {
  link({40, 7, 3});
  EXPECT_EQ(create(0xABCD0000u | kType, 40), 40);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0], (call_rec{kAllocChain, 3, kDescriptor, 0, 0}));
  EXPECT_EQ(made[1].addr, kInitBody);
  EXPECT_EQ(made[1].a0, rec(40) + REC_BLOCK);
  // Creation tests the first model number: 5 is not negative, so the
  // second model halfword (-1) goes to +642.
  expect_head(40, 0xFFFF);
  EXPECT_EQ(peek32(rec(40) + REC_DESCRIPTOR), kDescriptor);
  EXPECT_EQ(peek16(rec(40) + OBJ_PARENT_INDEX), 0xFFFFu);
  expect_parts(40, 7, 3, 7);
  // The three records whole: every field stored, the rest as they were.
  head_image(40, 0xFFFF, 3, true);
  part_image(7, 1, 40, 40);
  part_image(3, 2, 40, 7);
  check_images();
}

TEST_F(MultiPartTest, AttachmentKeepsTheStateBlockAndInsertsThePartsBehindTheHead) {
  poke16(rec(40) + REC_NEXT, 50);
  link({50, 51, 3});
  poke32(rec(40) + REC_DESCRIPTOR, 0x12345678u);
  poke16(rec(40) + OBJ_PARENT_INDEX, 0x0009);
  EXPECT_EQ(attach(0x00FF0028u, kType, 50), 40);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (call_rec{kInsertChain, 40, 2, 0, 0}));
  // Attachment tests the second model number itself: -1 leaves model 5.
  expect_head(40, 5);
  EXPECT_EQ(peek32(rec(40) + REC_DESCRIPTOR), 0x12345678u);
  EXPECT_EQ(peek16(rec(40) + OBJ_PARENT_INDEX), 0x0009u);
  expect_parts(40, 50, 51, 50);
  // The head keeps its state block; the two inserted parts and the record
  // after them are checked whole.
  head_image(40, 5, 3, false);
  part_image(50, 1, 40, 40);
  part_image(51, 2, 40, 50);
  check_images();
}

TEST_F(MultiPartTest, AOneRecordTypeMakesOnlyAHead) {
  layout(1, {0});
  link({40, 7});
  EXPECT_EQ(create(kType, 40), 40);
  EXPECT_EQ(peek16(rec(40) + OBJ_PART_COUNT), 1u);
  head_image(40, 0xFFFF, 1, true);
  check_images();  // record 7 after the head keeps every leftover
  // Attachment allocates nothing and makes a released record live again.
  SetUp();
  layout(1, {0});
  EXPECT_EQ(attach(41, kType, 0), 41);
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(peek16(rec(41) + REC_FLAGS), 0x0005u);
  EXPECT_EQ(peek16(rec(41) + REC_INDEX), 41u);
  head_image(41, 5, 1, false);
  check_images();
}

// Two records: the attachment inserts the one part behind the head.
TEST_F(MultiPartTest, ATwoRecordTypeAttachesOnePart) {
  layout(2, {0, 0});
  poke16(rec(40) + REC_NEXT, 50);
  EXPECT_EQ(attach(40, kType, 50), 40);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (call_rec{kInsertChain, 40, 1, 0, 0}));
  EXPECT_EQ(peek16(rec(40) + OBJ_PART_COUNT), 2u);
  EXPECT_EQ(peek16(rec(50) + REC_KIND), 2u);
  head_image(40, 5, 2, false);
  part_image(50, 1, 40, 40);
  check_images();
}

TEST_F(MultiPartTest, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    u32 type;
    s32 count;
    bool creation;
    s32 allocated;
    std::vector<u32> calls;
  } cases[] = {
      {"type 0", 0x10000, 3, true, 40, {}},
      {"type 585", 585, 3, true, 40, {}},
      {"type 585 attached", 585, 3, false, 50, {}},
      {"pool too short", kType, 3, true, -1, {kAllocChain}},
      {"count 0", kType, 0, true, -1, {kAllocChain}},
      {"negative count", kType, -32768, true, -1, {kAllocChain}},
      {"insertion refused", kType, 3, false, -1, {kInsertChain}},
      {"count 0 attached", kType, 0, false, 50, {}},
      {"negative count attached", kType, -1, false, 50, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kLayout + 4, u16(c.count));
    const std::vector<u8> before = bytes(rec(40), 696);
    const s32 v = c.creation ? create(c.type, c.allocated) : attach(40, c.type, c.allocated);
    EXPECT_EQ(v, -1) << c.what;
    std::vector<u32> addrs;
    for (const auto& m : made) addrs.push_back(m.addr);
    EXPECT_EQ(addrs, c.calls) << c.what;
    if (!made.empty() && c.creation) {
      EXPECT_EQ(made[0].a0, u32(c.count)) << c.what;
    }
    EXPECT_EQ(bytes(rec(40), 696), before) << c.what;
    SCOPED_TRACE(c.what);
    check_images();  // no record touched
    TearDown();
  }
}

// The chain allocation's and the insertion's answers on both sides of the
// pool's end: the pool's last record heads the new object, an insertion that
// answers 399 goes on; an answer past the pool, or below 0 other than -1, is
// a full pool or a refusal: -1, nothing written, the record past the pool
// untouched.
TEST_F(MultiPartTest, AnswersAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    pool_bounds::fill_past_pool();
    fixture::stale_record(399);
    used.push_back(399);
    link({399, 7, 3});
    const std::vector<u8> before = bytes(rec(399), 696);
    EXPECT_EQ(create(kType, e.index), e.in_pool ? 399 : -1);
    if (e.in_pool) {
      expect_head(399, 0xFFFF);
      expect_parts(399, 7, 3, 7);
      head_image(399, 0xFFFF, 3, true);
      part_image(7, 1, 399, 399);
      part_image(3, 2, 399, 7);
      check_images();
    } else {
      EXPECT_EQ(made.size(), 1u);
      EXPECT_EQ(bytes(rec(399), 696), before);
      check_images();  // nothing written
    }
    for (u32 o = 0; o < 696; o += 4) ASSERT_EQ(peek32(rec(400) + o), 0x01010101u);
    SetUp();
    poke16(rec(40) + REC_NEXT, 50);
    link({50, 51, 3});
    const std::vector<u8> head_before = bytes(rec(40), 696);
    EXPECT_EQ(attach(40, kType, e.index), e.in_pool ? 40 : -1);
    if (e.in_pool) {
      expect_parts(40, 50, 51, 50);
      head_image(40, 5, 3, false);
      part_image(50, 1, 40, 40);
      part_image(51, 2, 40, 50);
      check_images();
    } else {
      EXPECT_EQ(bytes(rec(40), 696), head_before);
      check_images();  // nothing written
    }
    TearDown();
  }
}

TEST_F(MultiPartTest, AParentNumberOutsideTheChainNamesTheHead) {
  layout(3, {0, 7, -1});
  link({40, 7, 3});
  EXPECT_EQ(create(kType, 40), 40);
  EXPECT_EQ(peek16(rec(7) + PART_PARENT), 40u);
  EXPECT_EQ(peek16(rec(3) + PART_PARENT), 40u);
}

namespace {

class InteractionOffTest : public CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    // Head 10 with parts 11 and 12, then head 13.
    head(10, 3, 11);
    part(11, 10, 12);
    part(12, 10, 13);
    head(13, 1, -1);
    poke32(kCurrentObject, rec(10));
  }
  void head(s32 i, s16 count, s16 next) {
    poke16(rec(i) + REC_FLAGS, 0x00FF);
    poke16(rec(i) + REC_KIND, 1);
    poke16(rec(i) + REC_INDEX, u16(i));
    poke16(rec(i) + REC_NEXT, u16(next));
    poke16(rec(i) + OBJ_PART_COUNT, u16(count));
  }
  void part(s32 i, s16 owner, s16 next) {
    poke16(rec(i) + REC_FLAGS, 0x80FE);
    poke16(rec(i) + REC_KIND, 2);
    poke16(rec(i) + REC_INDEX, u16(i));
    poke16(rec(i) + REC_NEXT, u16(next));
    poke16(rec(i) + PART_OWNER, u16(owner));
  }
  s32 off(u32 sel) {
    g::r(g::A0, sel);
    EXPECT_TRUE(run(kInteractionOff));
    return g::rs(g::V0);
  }
  std::array<u16, 4> flags() {
    return {peek16(rec(10) + REC_FLAGS), peek16(rec(11) + REC_FLAGS), peek16(rec(12) + REC_FLAGS),
            peek16(rec(13) + REC_FLAGS)};
  }
};

}  // namespace

TEST_F(InteractionOffTest, ClearsTheTwoBitsAlongTheHeadsChain) {
  struct Case {
    const char* what;
    u32 sel;
    u32 poke_at;  // a halfword changed first (0: none)
    u16 poke;
    s32 result;
    std::array<u16, 4> want;
  } cases[] = {
      {"an index", 10, 0, 0, 0, {0x00F9, 0x80F8, 0x80F8, 0x00FF}},
      {"the current object", 0xFFFF, 0, 0, 0, {0x00F9, 0x80F8, 0x80F8, 0x00FF}},
      {"a part", 11, 0, 0, -1, {0x00FF, 0x80FE, 0x80FE, 0x00FF}},
      {"a head not findable", 10, rec(10) + REC_FLAGS, 0x00FE, -1, {0x00FE, 0x80FE, 0x80FE, 0x00FF}},
      {"count 1", 13, 0, 0, 0, {0x00FF, 0x80FE, 0x80FE, 0x00F9}},
      {"another owner", 10, rec(12) + PART_OWNER, 13, -1, {0x00F9, 0x80F8, 0x80FE, 0x00FF}},
      {"another kind", 10, rec(11) + REC_KIND, 5, -1, {0x00F9, 0x80FE, 0x80FE, 0x00FF}},
      {"a chain that ends early", 10, rec(11) + REC_NEXT, 0xFFFF, -1, {0x00F9, 0x80F8, 0x80FE, 0x00FF}},
      // A next index outside the pool ends the chain early as the end marker
      // does, though the record past the pool (400) is a part of the head.
      {"a next index of 399", 10, rec(11) + REC_NEXT, 399, 0, {0x00F9, 0x80F8, 0x80FE, 0x00FF}},
      {"a next index of 400", 10, rec(11) + REC_NEXT, 400, -1, {0x00F9, 0x80F8, 0x80FE, 0x00FF}},
      {"a next index of 0x7FFF", 10, rec(11) + REC_NEXT, 0x7FFF, -1, {0x00F9, 0x80F8, 0x80FE, 0x00FF}},
      {"a next index of -2", 10, rec(11) + REC_NEXT, 0xFFFE, -1, {0x00F9, 0x80F8, 0x80FE, 0x00FF}},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.poke_at) poke16(c.poke_at, c.poke);
    part(399, 10, 13);
    part(400, 10, 12);
    part(-2, 10, 12);
    EXPECT_EQ(off(c.sel), c.result) << c.what;
    EXPECT_EQ(flags(), c.want) << c.what;
    EXPECT_EQ(peek16(rec(400) + REC_FLAGS), 0x80FE) << c.what;
    TearDown();
  }
}
