// The LAN host's tables of strangers and kept-out addresses, read directly:
// which entry a full set gives to a new address, how long an entry is held,
// an address's share, and the kept-out addresses' times.
#include <gtest/gtest.h>

#include <vector>

#include "net/nethost_strangers.h"

namespace {

// n keys from 1 up that fall in one set of the strangers' table (or of the
// kept-out table), the set of the first.
std::vector<u64> keys_of_one_set(int n, bool bans) {
  std::vector<u64> keys;
  const int want = bans ? nethost_ban_set(1) : nethost_stranger_set(1);
  for (u64 k = 1; int(keys.size()) < n; ++k)
    if ((bans ? nethost_ban_set(k) : nethost_stranger_set(k)) == want) keys.push_back(k);
  return keys;
}

class Strangers : public ::testing::Test {
 protected:
  void SetUp() override { nethost_strangers_reset(0x1234567u); }
};

// A full set gives a new address the entry heard longest ago, and only once
// it has not been heard for 200 ms; an unused entry goes before any heard
// one, however long ago.
TEST_F(Strangers, AFullSetGivesANewAddressTheEntryHeardLongestAgo) {
  const std::vector<u64> k = keys_of_one_set(NETHOST_STRANGER_WAYS + 3, false);
  const u32 t = 5000;
  // All taken at t, then heard at t + 10 * order[way]: the oldest lies in
  // neither the first nor the last way.
  const u32 order[NETHOST_STRANGER_WAYS] = {3, 7, 0, 5, 1, 6, 2, 4};
  nethost_stranger* e[NETHOST_STRANGER_WAYS];
  for (int i = 0; i < NETHOST_STRANGER_WAYS; ++i) {
    e[i] = nethost_stranger_take(k[size_t(i)], t);
    ASSERT_NE(e[i], nullptr);
  }
  for (u32 when = 0; when < NETHOST_STRANGER_WAYS; ++when)
    for (int i = 0; i < NETHOST_STRANGER_WAYS; ++i)
      if (order[i] == when) nethost_stranger_share(e[i], t + 10 * when);
  // At t+269 the newest (k[1], t+70) is 199 ms old, the others older: the
  // oldest (k[2], t) goes.
  nethost_stranger* n = nethost_stranger_take(k[8], t + 269);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n, e[2]);
  EXPECT_EQ(n->key, k[8]);
  EXPECT_EQ(n->heard, t + 269);
  EXPECT_EQ(n->due, t + 269);
  EXPECT_EQ(nethost_stranger_find(k[2]), nullptr);
  for (int i = 0; i < NETHOST_STRANGER_WAYS; ++i) {
    if (i != 2) {
      EXPECT_EQ(nethost_stranger_find(k[size_t(i)]), e[i]) << i;
    }
  }
  // Then the next oldest (k[4], t+10); k[1] is 200 ms old by now.
  ASSERT_EQ(nethost_stranger_take(k[9], t + 270), e[4]);
  EXPECT_EQ(nethost_stranger_find(k[4]), nullptr);
  ASSERT_EQ(nethost_stranger_take(k[10], t + 270), e[6]);  // k[6], t+20
  // Taking a known address again gives its own entry and changes nothing.
  EXPECT_EQ(nethost_stranger_take(k[5], t + 271), e[5]);
  EXPECT_EQ(e[5]->heard, t + 60);

  // The hold: all heard at t, none is given at t+199, one at t+200.
  nethost_strangers_reset(0x1234567u);
  for (int i = 0; i < NETHOST_STRANGER_WAYS; ++i) ASSERT_NE(nethost_stranger_take(k[size_t(i)], t), nullptr);
  EXPECT_EQ(nethost_stranger_take(k[8], t + NETHOST_STRANGER_HOLD_MS - 1), nullptr);
  EXPECT_EQ(nethost_stranger_find(k[8]), nullptr);
  EXPECT_NE(nethost_stranger_take(k[8], t + NETHOST_STRANGER_HOLD_MS), nullptr);

  // An unused way is taken before the oldest heard entry.
  nethost_strangers_reset(0x1234567u);
  for (int i = 0; i < NETHOST_STRANGER_WAYS - 1; ++i) ASSERT_NE(nethost_stranger_take(k[size_t(i)], t), nullptr);
  ASSERT_NE(nethost_stranger_take(k[8], t + 100000), nullptr);
  for (int i = 0; i < NETHOST_STRANGER_WAYS - 1; ++i) EXPECT_NE(nethost_stranger_find(k[size_t(i)]), nullptr) << i;
}

TEST_F(Strangers, NoKeyIsNoAddressAndAResetForgetsAll) {
  EXPECT_EQ(nethost_stranger_take(0, 100), nullptr);
  EXPECT_EQ(nethost_stranger_find(0), nullptr);
  EXPECT_EQ(nethost_ban(0, 1000, 100), 0);
  EXPECT_EQ(nethost_banned(0, 100), 0);
  ASSERT_NE(nethost_stranger_take(77, 100), nullptr);
  ASSERT_EQ(nethost_ban(78, 1000, 100), 1);
  nethost_strangers_reset(99);
  EXPECT_EQ(nethost_stranger_find(77), nullptr);
  EXPECT_EQ(nethost_banned(78, 200), 0);
  // The spread over the sets follows the seed.
  int moved = 0;
  for (u64 key = 1; key <= 64; ++key) {
    nethost_strangers_reset(1);
    const int a = nethost_stranger_set(key), ba = nethost_ban_set(key);
    nethost_strangers_reset(2);
    moved += a != nethost_stranger_set(key);
    moved += ba != nethost_ban_set(key);
  }
  EXPECT_GT(moved, 64);
}

// An address's share: 8 datagrams at once, then one each 250 ms; a datagram
// beyond it still counts as heard. A due time that wrapped far behind is not
// taken for one far ahead.
TEST_F(Strangers, AnAddressIsHeardWithinItsShare) {
  const u32 t = 70000;
  nethost_stranger* e = nethost_stranger_take(5, t);
  ASSERT_NE(e, nullptr);
  struct Step {
    u32 at;  // after t
    int within;
  } steps[] = {{0, 1}, {0, 1},   {0, 1},   {0, 1},   {0, 1},   {0, 1},   {0, 1},   {0, 1},
               {0, 0}, {249, 0}, {250, 1}, {250, 0}, {499, 0}, {500, 1}, {750, 1}, {750, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(nethost_stranger_share(e, t + s.at), s.within) << s.at;
    EXPECT_EQ(e->heard, t + s.at);
  }
  // Its share used up (due at t+2750), it is heard 1,760 ms short of 2^32
  // ms after its last datagram: the old due time lies 3,760 ms "ahead" on
  // the wrapping scale, yet its share is full again.
  const u32 late = t + 750 - 1760;  // modulo 2^32: 1,760 ms before its last datagram
  for (int i = 0; i < NETHOST_STRANGER_BURST; ++i) EXPECT_EQ(nethost_stranger_share(e, late), 1) << i;
  EXPECT_EQ(nethost_stranger_share(e, late), 0);
}

// An address kept out stays out until its time, not a millisecond longer;
// a set whose entries are all still running keeps out no new address, and
// an entry whose time is over is given to the next; keeping an address out
// again moves its time.
TEST_F(Strangers, KeptOutAddressesKeepTheirTime) {
  const std::vector<u64> k = keys_of_one_set(NETHOST_BAN_WAYS + 1, true);
  const u32 t = 9000;
  ASSERT_EQ(nethost_ban(k[0], t + 1000, t), 1);
  EXPECT_EQ(nethost_banned(k[0], t + 999), 1);
  EXPECT_EQ(nethost_banned(k[0], t + 1000), 0);
  EXPECT_EQ(nethost_banned(k[0], t + 999), 0);  // the entry was given back at its time
  // A full set: until t+2000 for each.
  for (int i = 0; i < NETHOST_BAN_WAYS; ++i) ASSERT_EQ(nethost_ban(k[size_t(i)], t + 2000 + u32(i), t), 1) << i;
  EXPECT_EQ(nethost_ban(k[8], t + 5000, t + 1999), 0);
  EXPECT_EQ(nethost_banned(k[8], t + 1999), 0);
  // k[0]'s time is over at t+2000: its entry goes to k[8]; the others stay.
  EXPECT_EQ(nethost_ban(k[8], t + 5000, t + 2000), 1);
  EXPECT_EQ(nethost_banned(k[8], t + 4999), 1);
  EXPECT_EQ(nethost_banned(k[1], t + 2000), 1);
  EXPECT_EQ(nethost_banned(k[0], t + 2000), 0);
  // Again for a kept-out address: the same entry, the new time.
  EXPECT_EQ(nethost_ban(k[2], t + 9000, t + 2000), 1);
  EXPECT_EQ(nethost_banned(k[2], t + 8999), 1);
  EXPECT_EQ(nethost_banned(k[2], t + 9000), 0);
}

}  // namespace
