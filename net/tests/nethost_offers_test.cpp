// The LAN host's offers of a slot, read directly: an offer holds until its
// time-out and not a millisecond longer, none is given up to make room for
// a new one however many come, an address's new offer replaces its old one,
// an answered offer is gone, and one made anew holds from then with what it
// held.
#include <gtest/gtest.h>

#include <cstring>

#include "net/nethost_offers.h"

namespace {

class Offers : public ::testing::Test {
 protected:
  void SetUp() override { nethost_offers_reset(0x2468ACEu); }
};

// An offer made at t is on at t + 2000 and over at t + 2001; forgotten, it
// is gone at once.
TEST_F(Offers, AnOfferHoldsTwoSecondsOrUntilItIsTakenBack) {
  const u32 t = 7000;
  struct Case {
    u32 after;
    bool on;
  } cases[] = {{0, true}, {NETHOST_OFFER_MS, true}, {NETHOST_OFFER_MS + 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    nethost_offers_reset(0x2468ACEu);
    nethost_offer* o = nethost_offer_put(0x7F00000100001234ull, t);
    ASSERT_NE(o, nullptr);
    o->slot = 1;
    o->version = 2;
    const nethost_offer* f = nethost_offer_find(0x7F00000100001234ull, t + c.after);
    EXPECT_EQ(f != nullptr, c.on);
    if (f) {
      EXPECT_EQ(f->slot, 1);
      EXPECT_EQ(f->t, t);
    }
  }
  nethost_offer_forget(0x7F00000100001234ull);
  EXPECT_EQ(nethost_offer_find(0x7F00000100001234ull, t), nullptr);
  EXPECT_EQ(nethost_offer_find(0, t), nullptr);
  EXPECT_EQ(nethost_offer_put(0, t), nullptr);  // no known address
}

// The ring full: half of it made at t0, half at t0 + 1000. At t0 + 2000
// every offer is on and a new address gets none; at t0 + 2001 the first
// half is over, and exactly that many new addresses get one, while every
// offer of the second half stays found until its own time-out.
TEST_F(Offers, NoOfferIsGivenUpToMakeRoom) {
  const u32 t0 = 100000, half = NETHOST_OFFERS / 2;
  for (u32 k = 1; k <= NETHOST_OFFERS; ++k) ASSERT_NE(nethost_offer_put(k, k <= half ? t0 : t0 + 1000), nullptr) << k;
  const u64 late = NETHOST_OFFERS + 1;
  EXPECT_EQ(nethost_offer_put(late, t0 + NETHOST_OFFER_MS), nullptr);
  for (u32 k = 1; k <= NETHOST_OFFERS; k += 4099) EXPECT_NE(nethost_offer_find(k, t0 + NETHOST_OFFER_MS), nullptr) << k;
  const u32 t1 = t0 + NETHOST_OFFER_MS + 1;
  for (u64 k = late; k < late + half; ++k) ASSERT_NE(nethost_offer_put(k, t1), nullptr) << k;
  EXPECT_EQ(nethost_offer_put(late + half, t1), nullptr);
  for (u32 k = half + 1; k <= NETHOST_OFFERS; ++k) ASSERT_NE(nethost_offer_find(k, t1), nullptr) << k;
  for (u64 k = late; k < late + half; ++k) ASSERT_NE(nethost_offer_find(k, t1), nullptr) << k;
  // The second half's time-out ends: room again.
  EXPECT_EQ(nethost_offer_find(half + 1, t0 + 1000 + NETHOST_OFFER_MS + 1), nullptr);
  EXPECT_NE(nethost_offer_put(late + half, t0 + 1000 + NETHOST_OFFER_MS + 1), nullptr);
}

// A second offer to one address replaces the first: it holds from its own
// time, and the address has one offer (taken back once, it is gone).
TEST_F(Offers, AnAddressHasOneOfferTheNewest) {
  const u64 key = 0x7F01000200009C41ull;
  ASSERT_NE(nethost_offer_put(key, 1000), nullptr);
  nethost_offer* o = nethost_offer_put(key, 2500);
  ASSERT_NE(o, nullptr);
  o->slot = 3;
  const nethost_offer* f = nethost_offer_find(key, 1000 + NETHOST_OFFER_MS + 1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->t, 2500u);
  EXPECT_EQ(f->slot, 3);
  nethost_offer_forget(key);
  EXPECT_EQ(nethost_offer_find(key, 2500), nullptr);
}

// An offer made anew at t + 1500 (its first answer came) holds until
// t + 3500, not a millisecond longer, with its slot, version, name and
// answers; an address without an offer has none to make anew.
TEST_F(Offers, AnOfferMadeAnewHoldsFromThenWithWhatItHeld) {
  const u64 key = 0x7F0100020000ABCDull;
  const u32 t = 40000;
  nethost_offer* o = nethost_offer_put(key, t);
  ASSERT_NE(o, nullptr);
  o->slot = 1;
  o->version = 2;
  std::memcpy(o->name, "NEW", 4);
  o->answers = 1;
  o->answer_t = t + 1500;
  ASSERT_NE(nethost_offer_renew(key, t + 1500), nullptr);
  const nethost_offer* f = nethost_offer_find(key, t + 1500 + NETHOST_OFFER_MS);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->t, t + 1500);
  EXPECT_EQ(f->slot, 1);
  EXPECT_EQ(f->version, 2);
  EXPECT_STREQ(f->name, "NEW");
  EXPECT_EQ(f->answers, 1);
  EXPECT_EQ(f->answer_t, t + 1500);
  EXPECT_EQ(nethost_offer_find(key, t + 1500 + NETHOST_OFFER_MS + 1), nullptr);
  EXPECT_EQ(nethost_offer_renew(0x7F0100020000ABCEull, t), nullptr);
}

}  // namespace
