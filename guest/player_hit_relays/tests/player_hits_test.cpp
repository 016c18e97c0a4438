// The hit relays: which players get the hit for each value of +492, in which
// order and with which kind, and what v0 holds afterwards.
#include "guest/player_hit_relays/player_hit_relays.h"
#include "guest/testing/routine_test.h"

using namespace player_hit_relays;

namespace {

const u32 kRec = 0x802F4DB0u + 696u * 7u;

class PlayerHitsTest : public GuestRoutineTest {};

}  // namespace

TEST_F(PlayerHitsTest, HitsTheNamedPlayers) {
  struct Case {
    s32 players;
    std::vector<u32> who;  // a0 of each call, in order
    std::vector<u32> answers;
    u32 v0;
  } cases[] = {
      {2, {0, 1}, {0, 1}, 1},  // player 0 not taking hits: player 1 still hit
      {2, {0, 1}, {1, 0}, 0},  // v0 is the last call's
      {3, {0}, {1}, 1},       {4, {1}, {0}, 0}, {0, {}, {}, 2},          {1, {}, {}, 2},
      {-1, {}, {}, 2},        {5, {}, {}, 4},   {0x7FFFFFFF, {}, {}, 4},
  };
  for (const auto& c : cases) {
    for (auto [routine, flag] : {std::pair{0x800F8758u, 1u}, std::pair{0x800F87C8u, 0u}}) {
      SetUp();
      stub_seq(kPlayerHit, c.answers);
      poke32(kRec + PLAYER_CHOICE, u32(c.players));
      g::r(g::A0, kRec);
      g::r(g::V0, 0x99);
      g::r(g::S0, 0x5050);
      ASSERT_TRUE(run(routine));
      const auto hits = calls_of(kPlayerHit);
      ASSERT_EQ(hits.size(), c.who.size()) << c.players;
      for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].a[0], c.who[i]) << c.players;
        EXPECT_EQ(hits[i].a[1], flag) << c.players;
      }
      EXPECT_EQ(g::r(g::V0), c.v0) << c.players;
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}
