// The resolver: numeric hosts read at once, names looked up beside the
// asker and taken up on a later ask, the bound on waiting, the answers kept
// and the lookups at most running. The name service is the test's own
// (held_names.h) and the clock the test's.
#include <sched.h>

#include <string>

#include "net/tests/held_names.h"
#include "net/tests/net_fixture.h"

namespace {

class Resolver : public ::testing::Test {
 protected:
  void SetUp() override {
    nettest::use_fake_clock(50000);
    heldnames::begin();
  }
  void TearDown() override {
    heldnames::end();
    net_set_clock(nullptr);
  }
  static int ask(const char* host, net_addr* out = nullptr) {
    net_addr a{};
    return resolver_lookup(host, "27750", out ? out : &a);
  }
  // Asks until the lookup's thread has answered; the clock stands still.
  static int ask_until_answered(const char* host, net_addr* out) {
    int r = RESOLVER_WAITING;
    heldnames::ask_until([&] { return (r = ask(host, out)) != RESOLVER_WAITING; });
    return r;
  }
  static std::string text(const net_addr& a) {
    char t[64];
    sock_addr_text(&a, t, sizeof t);
    return t;
  }
};

// A numeric host is read as it is, with its port, and nothing is looked up;
// a port that is no number fails without a lookup, for a name too.
TEST_F(Resolver, ANumericHostIsReadWithoutALookup) {
  struct Case {
    const char* host;
    const char* port;
    int result;
    const char* address;
  } cases[] = {
      {"192.168.1.20", "27750", RESOLVER_DONE, "192.168.1.20:27750"},
      {"10.0.0.1", "1", RESOLVER_DONE, "10.0.0.1:1"},
      {"127.0.0.1", "65535", RESOLVER_DONE, "127.0.0.1:65535"},
      {"127.0.0.1", "notaport", RESOLVER_FAILED, nullptr},
      {"found.example", "http", RESOLVER_FAILED, nullptr},
      {"found.example", "", RESOLVER_FAILED, nullptr},
      {"", "27750", RESOLVER_FAILED, nullptr},
  };
  for (const Case& c : cases) {
    net_addr a{};
    EXPECT_EQ(resolver_lookup(c.host, c.port, &a), c.result) << c.host << " " << c.port;
    if (c.address) {
      EXPECT_EQ(text(a), c.address);
    }
  }
  EXPECT_EQ(heldnames::g_calls.load(), 0);
}

// A name is looked up on a thread: the asks wait while it runs, give up once
// RESOLVER_GIVE_UP_MS have passed since the first (not a millisecond
// before), and the next ask waits again on the same lookup, which then
// answers it.
TEST_F(Resolver, ANameIsWaitedForUpToTheBoundAndTakenUpOnALaterAsk) {
  const u32 t0 = nettest::g_now;
  EXPECT_EQ(ask("found.example"), RESOLVER_WAITING);
  nettest::g_now = t0 + RESOLVER_GIVE_UP_MS - 1;
  EXPECT_EQ(ask("found.example"), RESOLVER_WAITING);
  nettest::g_now = t0 + RESOLVER_GIVE_UP_MS;
  EXPECT_EQ(ask("found.example"), RESOLVER_FAILED);
  // A new round on the lookup that still runs: no second lookup.
  const u32 t1 = nettest::g_now + 100;
  nettest::g_now = t1;
  EXPECT_EQ(ask("found.example"), RESOLVER_WAITING);
  nettest::g_now = t1 + RESOLVER_GIVE_UP_MS - 1;
  EXPECT_EQ(ask("found.example"), RESOLVER_WAITING);
  ASSERT_TRUE(heldnames::calls_reach(1));
  EXPECT_EQ(heldnames::g_calls.load(), 1);
  heldnames::answer_one();
  net_addr a{};
  ASSERT_EQ(ask_until_answered("found.example", &a), RESOLVER_DONE);
  EXPECT_EQ(text(a), "10.1.2.3:27750");
  EXPECT_EQ(heldnames::g_calls.load(), 1);
}

// An address found is kept for RESOLVER_KEEP_MS from when it was taken up
// and then looked up afresh; a name not found fails the round it answers,
// and the ask after it starts a new lookup.
TEST_F(Resolver, AFoundAddressIsKeptAndAFailureAnswersOnce) {
  EXPECT_EQ(ask("found.kept"), RESOLVER_WAITING);
  heldnames::answer_one();
  net_addr a{};
  ASSERT_EQ(ask_until_answered("found.kept", &a), RESOLVER_DONE);
  const u32 t0 = nettest::g_now;
  nettest::g_now = t0 + RESOLVER_KEEP_MS - 1;
  EXPECT_EQ(ask("found.kept", &a), RESOLVER_DONE);
  EXPECT_EQ(text(a), "10.1.2.3:27750");
  EXPECT_EQ(heldnames::g_calls.load(), 1);
  nettest::g_now = t0 + RESOLVER_KEEP_MS;
  EXPECT_EQ(ask("found.kept"), RESOLVER_WAITING);
  ASSERT_TRUE(heldnames::calls_reach(2));
  heldnames::answer_one();
  ASSERT_EQ(ask_until_answered("found.kept", &a), RESOLVER_DONE);

  EXPECT_EQ(ask("missing.example"), RESOLVER_WAITING);
  heldnames::answer_one();
  EXPECT_EQ(ask_until_answered("missing.example", &a), RESOLVER_FAILED);
  EXPECT_EQ(heldnames::g_calls.load(), 3);
  EXPECT_EQ(ask("missing.example"), RESOLVER_WAITING);
  EXPECT_TRUE(heldnames::calls_reach(4));
}

// At most RESOLVER_LOOKUPS lookups run at once: with that many names held,
// another name fails at once, and a name already held still waits.
TEST_F(Resolver, NoMoreThanTheLookupsRunAtOnce) {
  for (int i = 0; i < RESOLVER_LOOKUPS; ++i)
    EXPECT_EQ(ask(("held" + std::to_string(i) + ".example").c_str()), RESOLVER_WAITING) << i;
  EXPECT_EQ(ask("one.more.example"), RESOLVER_FAILED);
  EXPECT_EQ(ask("held0.example"), RESOLVER_WAITING);
  ASSERT_TRUE(heldnames::calls_reach(RESOLVER_LOOKUPS));
  EXPECT_EQ(ask("one.more.example"), RESOLVER_FAILED);
  EXPECT_EQ(heldnames::g_calls.load(), RESOLVER_LOOKUPS);
}

}  // namespace
