// The view-scaled key-list handler: its walk (waiting, showing, ended,
// paused), the drawing point scaled about the view origin, and the draw
// parameter at 31/32 of the whole word.
#include "guest/keyed_drawn_spawns/tests/spawn_test.h"

using namespace spawn_test;

namespace {

constexpr u32 kRec = 0x802F4DB0u + 696u * 12;
constexpr u32 kList = 0x80143000u;

class ViewScaledDrawTest : public SpawnTest {
 protected:
  struct draw {
    u32 model;
    vec3 at;
    u32 matrix, param;
  };
  std::vector<draw> draws;
  void SetUp() override {
    SpawnTest::SetUp();
    draws.clear();
    stub(prog::kModelPacketParam, [this](u32) {
      draws.push_back({g::r(g::A0), get3(g::r(g::A1)), g::r(g::A2), g::r(g::A3)});
    });
    poke32(kRec + SEQ_TABLE, kList);
    pokef(kViewScale, 0.5f);
  }
  void list(std::vector<std::pair<s16, s16>> l) {
    for (u32 i = 0; i < l.size(); ++i) {
      poke16(kList + 4 * i, u16(l[i].first));
      poke16(kList + 4 * i + 2, u16(l[i].second));
    }
  }
  void handle() {
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kViewScaledDraw));
  }
};

TEST_F(ViewScaledDrawTest, WalkOfTheKeyList) {
  struct Case {
    s16 frame;
    bool paused;
    s32 model;  // -1: nothing drawn
    s16 frame_after;
    bool released;
  } cases[] = {
      {2, false, -1, 3, false},                              // waiting before the first start frame
      {2, true, -1, 2, false},                               // waiting, paused
      {3, false, 100, 4, false},                             // a start frame is inclusive
      {6, false, 100, 7, false}, {7, false, 300, 8, false},  // entry 1 starts where entry 2 does: never shown
      {7, true, 300, 7, false},                              // drawn while paused, the counter stays
      {11, false, -1, 11, true},                             // the ending entry's start frame ends the record
  };
  for (const auto& c : cases) {
    SetUp();
    list({{3, 100}, {7, 200}, {7, 300}, {11, -1}});
    poke16(kRec + REC_FLAGS, 0x4001);
    poke16(kRec + SEQ_FRAME, u16(c.frame));
    poke16(prog::kPause, c.paused ? 1 : 0);
    handle();
    ASSERT_EQ(draws.size(), c.model < 0 ? 0u : 1u) << c.frame;
    if (c.model >= 0) {
      EXPECT_EQ(draws[0].model, u32(c.model));
      EXPECT_EQ(draws[0].matrix, kRec + SEQ_MATRIX);
    }
    EXPECT_EQ(s16(peek16(kRec + SEQ_FRAME)), c.frame_after) << c.frame;
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0xC001u : 0x4001u) << c.frame;
    TearDown();
  }
}

TEST_F(ViewScaledDrawTest, PointAndParameter) {
  struct Case {
    vec3 origin, pos;
    u32 word;
    vec3 want_at;
    u32 want_param;
  } cases[] = {
      {{1000, -2000, 64}, {1016, -1968, 0}, 0x1333, {1008, -1984, 32}, 4761},
      {{0, 0, 0}, {-3, 3, -1}, 0x1999, {-1, 1, 0}, 6348},  // toward zero
      // The sum truncated, not the origin plus a truncated term: -998.5, 1002.5, -5.5.
      {{-1000, 1001, -7}, {-997, 1004, -4}, 0x1333, {-998, 1002, -5}, 4761},
      // x: the difference wraps in 32 bits to -0x60000000 (as floats it would be
      // +0xA0000000): -0x50000000 - 0x30000000.
      {{-0x50000000, 0, 0}, {0x50000000, 0, 0}, 0x1333, {s32(0x80000000u), 0, 0}, 4761},
      {{0, 0, 0}, {0, 0, 0}, 0x00011333, {0, 0, 0}, 68249},        // the whole word
      {{0, 0, 0}, {0, 0, 0}, u32(-5), {0, 0, 0}, u32(-5)},         // shift rounds down
      {{0, 0, 0}, {0, 0, 0}, 0x00030000, {0, 0, 0}, u32(-71680)},  // 32-bit product
  };
  for (const auto& c : cases) {
    SetUp();
    list({{0, 7}, {50, -1}});
    set3(prog::kCameraOrigin, c.origin);
    set3(kRec + SEQ_POS, c.pos);
    poke32(kRec + SEQ_PARAM, c.word);
    handle();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].model, 7u);
    EXPECT_EQ(draws[0].at, c.want_at);
    EXPECT_EQ(draws[0].param, c.want_param) << std::hex << c.word;
    EXPECT_EQ(get3(kRec + SEQ_POS), c.pos);  // the record's own position stays
    TearDown();
  }
}

}  // namespace
