// The resolver: numeric hosts read at once, unusable ports and hosts
// refused with their causes, names looked up beside the asker and taken up
// on a later ask, the bound on waiting, the answers kept from when they
// came, the causes of a failed lookup, any number of names one after
// another and the lookups at most running. The name service is the test's own
// (held_names.h) and the clock the test's.
#include <sched.h>

#include <string>
#include <vector>

#include "net/net.h"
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
// a port, or a host, that cannot be used fails at once with its cause,
// which the log says, for a name too.
TEST_F(Resolver, ANumericHostIsReadWithoutALookupAndAnUnusableOneSaysWhy) {
  const std::string long_name(128, 'a');
  // The longest name kept: looked up (and not found).
  const std::string longest_name(127, 'a');
  // Leading zeros read whole, however many, past any length a port has.
  const std::string zeros_port = std::string(20, '0') + "27750";
  const std::string zeros_out = std::string(20, '0') + "65536";
  struct Case {
    const char* host;
    const char* port;
    int result;
    const char* address;  // the address read, or the cause logged
  } cases[] = {
      {"192.168.1.20", "27750", RESOLVER_DONE, "192.168.1.20:27750"},
      {"10.0.0.1", "1", RESOLVER_DONE, "10.0.0.1:1"},
      {"127.0.0.1", "65535", RESOLVER_DONE, "127.0.0.1:65535"},
      {"127.0.0.1", "027750", RESOLVER_DONE, "127.0.0.1:27750"},
      {"127.0.0.1", "0000027760", RESOLVER_DONE, "127.0.0.1:27760"},
      {"127.0.0.1", "000065535", RESOLVER_DONE, "127.0.0.1:65535"},
      {"127.0.0.1", zeros_port.c_str(), RESOLVER_DONE, "127.0.0.1:27750"},
      {"127.0.0.1", zeros_out.c_str(), RESOLVER_PORT_OUT_OF_RANGE, "port not 1-65535"},
      {"127.0.0.1", "27750junk", RESOLVER_PORT_NOT_NUMBER, "port is no number"},
      {"127.0.0.1", "notaport", RESOLVER_PORT_NOT_NUMBER, "port is no number"},
      {"found.example", "http", RESOLVER_PORT_NOT_NUMBER, "port is no number"},
      {"found.example", "", RESOLVER_PORT_NOT_NUMBER, "port is no number"},
      {"found.example", "-1", RESOLVER_PORT_NOT_NUMBER, "port is no number"},
      {"found.example", " 80", RESOLVER_PORT_NOT_NUMBER, "port is no number"},
      {"127.0.0.1", "0", RESOLVER_PORT_OUT_OF_RANGE, "port not 1-65535"},
      {"127.0.0.1", "65536", RESOLVER_PORT_OUT_OF_RANGE, "port not 1-65535"},
      {"found.example", "00000", RESOLVER_PORT_OUT_OF_RANGE, "port not 1-65535"},
      {"found.example", "12345678901", RESOLVER_PORT_OUT_OF_RANGE, "port not 1-65535"},
      {"::1", "27750", RESOLVER_IPV6, "IPv6 not supported"},
      {"[::1]", "27750", RESOLVER_IPV6, "IPv6 not supported"},
      {"[fe80::1]:27750", "27750", RESOLVER_IPV6, "IPv6 not supported"},
      {"fe80::1%lo", "27750", RESOLVER_IPV6, "IPv6 not supported"},
      {"[fe80::1%lo]:27750", "27750", RESOLVER_IPV6, "IPv6 not supported"},
      {"", "27750", RESOLVER_NO_HOST, "no host name"},
      {long_name.c_str(), "27750", RESOLVER_TOO_LONG, "name too long"},
  };
  int read = 0, refused = 0;
  for (const Case& c : cases) {
    net_addr a{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(resolver_lookup(c.host, c.port, &a), c.result) << c.host << " " << c.port;
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.result == RESOLVER_DONE) {
      EXPECT_EQ(text(a), c.address);
      EXPECT_EQ(log, "");
      read += 1;
    } else {
      EXPECT_EQ(resolver_cause(c.result), std::string(c.address));
      const std::string port = std::string(c.port).substr(0, 16);
      EXPECT_NE(log.find("[NET] looking up '" + std::string(c.host) + "' port '" + port + "': " + c.address + "\n"),
                std::string::npos)
          << log;
      refused += 1;
    }
  }
  // The first seven read, the eighteen after them refused.
  EXPECT_EQ(read, 7);
  EXPECT_EQ(refused, 18);
  EXPECT_EQ(heldnames::g_calls.load(), 0);
  EXPECT_EQ(resolver_cause(RESOLVER_DONE), std::string());
  EXPECT_EQ(resolver_cause(RESOLVER_WAITING), std::string());
  // One character short of the refused name: asked for, whole.
  net_addr a{};
  EXPECT_EQ(resolver_lookup(longest_name.c_str(), "0000027750", &a), RESOLVER_WAITING);
  EXPECT_TRUE(heldnames::calls_reach(1));
  EXPECT_EQ(heldnames::last_host(), longest_name);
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
  testing::internal::CaptureStderr();
  EXPECT_EQ(ask("found.example"), RESOLVER_NO_ANSWER);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "[NET] looking up 'found.example' port '27750': name service does not answer\n"),
            std::string::npos);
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

// An address found is kept for RESOLVER_KEEP_MS from its answer (taken in
// by the frame's tick, before anyone asks again), not from the ask that
// started it nor from the ask that took it up; then it is looked up afresh.
TEST_F(Resolver, AFoundAddressIsKeptFromItsAnswer) {
  const u32 asked = nettest::g_now;
  EXPECT_EQ(ask("found.kept"), RESOLVER_WAITING);
  heldnames::answer_one();
  ASSERT_TRUE(heldnames::answered_all(1));
  const u32 answered = asked + 2000;
  nettest::g_now = answered;
  resolver_tick();
  // Taken up long after the answer: the keep still counts from it.
  nettest::g_now = answered + RESOLVER_KEEP_MS / 2;
  net_addr a{};
  EXPECT_EQ(ask("found.kept", &a), RESOLVER_DONE);
  EXPECT_EQ(text(a), "10.1.2.3:27750");
  nettest::g_now = answered + RESOLVER_KEEP_MS - 1;
  EXPECT_EQ(ask("found.kept", &a), RESOLVER_DONE);
  EXPECT_EQ(heldnames::g_calls.load(), 1);
  nettest::g_now = answered + RESOLVER_KEEP_MS;
  EXPECT_EQ(ask("found.kept"), RESOLVER_WAITING);
  ASSERT_TRUE(heldnames::calls_reach(2));
  heldnames::answer_one();
  ASSERT_EQ(ask_until_answered("found.kept", &a), RESOLVER_DONE);
}

// An answer that comes after its asker gave up is kept from when it came:
// the client's poll, which runs every frame, takes it in, so an ask a keep
// later looks the name up afresh instead of taking an address that old.
TEST_F(Resolver, TheClientsPollTakesInAnAnswerThatNobodyWaitsFor) {
  const u32 t0 = nettest::g_now;
  EXPECT_EQ(ask("found.late"), RESOLVER_WAITING);
  nettest::g_now = t0 + RESOLVER_GIVE_UP_MS;
  EXPECT_EQ(ask("found.late"), RESOLVER_NO_ANSWER);
  heldnames::answer_one();
  ASSERT_TRUE(heldnames::answered_all(1));
  const u32 came = t0 + RESOLVER_GIVE_UP_MS + 1000;
  nettest::g_now = came;
  eng_net_poll();
  nettest::g_now = came + RESOLVER_KEEP_MS - 1;
  net_addr a{};
  EXPECT_EQ(ask("found.late", &a), RESOLVER_DONE);
  EXPECT_EQ(text(a), "10.1.2.3:27750");
  nettest::g_now = came + RESOLVER_KEEP_MS;
  EXPECT_EQ(ask("found.late"), RESOLVER_WAITING);
  EXPECT_TRUE(heldnames::calls_reach(2));
}

// A name not found and a name server that fails (SERVFAIL) each fail the
// round they answer with their own cause, logged; the ask after starts a
// new lookup.
TEST_F(Resolver, ANameNotFoundAndAFailingNameServiceSayTheirCauses) {
  struct Case {
    const char* host;
    int result;
    const char* log;
  } cases[] = {
      {"missing.example", RESOLVER_NOT_FOUND, "[NET] looking up 'missing.example' port '27750': name not found\n"},
      {"servfail.example", RESOLVER_NO_ANSWER,
       "[NET] looking up 'servfail.example' port '27750': name service does not answer\n"},
  };
  int calls = 0;
  for (const Case& c : cases) {
    net_addr a{};
    EXPECT_EQ(ask(c.host), RESOLVER_WAITING);
    heldnames::answer_one();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask_until_answered(c.host, &a), c.result) << c.host;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.log), std::string::npos) << c.host;
    EXPECT_EQ(heldnames::g_calls.load(), ++calls);
    EXPECT_EQ(ask(c.host), RESOLVER_WAITING);
    EXPECT_TRUE(heldnames::calls_reach(++calls));
    heldnames::answer_one();
    EXPECT_EQ(ask_until_answered(c.host, &a), c.result);
  }
}

// Any number of different names are looked up one after another: 1,000
// here, each found by a lookup of its own. Once RESOLVER_GIVE_UP_MS passed
// since the last ask, the table keeps the answers of the last
// RESOLVER_LOOKUPS names (asked again, they are not looked up), and a name
// asked before them is looked up afresh.
TEST_F(Resolver, AThousandNamesOneAfterAnotherAreEachLookedUp) {
  const int names = 1000;
  auto name = [](int i) { return "found" + std::to_string(i) + ".example"; };
  int reached = 0;
  for (int i = 0; i < names; ++i) {
    ASSERT_EQ(ask(name(i).c_str()), RESOLVER_WAITING) << i;
    heldnames::answer_one();
    net_addr a{};
    ASSERT_EQ(ask_until_answered(name(i).c_str(), &a), RESOLVER_DONE) << i;
    ASSERT_EQ(text(a), "10.1.2.3:27750");
    reached += 1;
    nettest::g_now += 17;
  }
  EXPECT_EQ(reached, names);
  EXPECT_EQ(heldnames::g_calls.load(), names);
  nettest::g_now += RESOLVER_GIVE_UP_MS;
  for (int i = names - RESOLVER_LOOKUPS; i < names; ++i) EXPECT_EQ(ask(name(i).c_str()), RESOLVER_DONE) << i;
  EXPECT_EQ(heldnames::g_calls.load(), names);
  EXPECT_EQ(ask(name(names - RESOLVER_LOOKUPS - 1).c_str()), RESOLVER_WAITING);
  EXPECT_TRUE(heldnames::calls_reach(names + 1));
}

// At most RESOLVER_LOOKUPS lookups run at once: with that many names held,
// another name fails at once (logged: the lookups that still run), and a
// name already held still waits. Once one of them answers, its place takes
// the next name.
TEST_F(Resolver, NoMoreThanTheLookupsRunAtOnceAndAnAnsweredPlaceTakesTheNext) {
  for (int i = 0; i < RESOLVER_LOOKUPS; ++i)
    EXPECT_EQ(ask(("held" + std::to_string(i) + ".example").c_str()), RESOLVER_WAITING) << i;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ask("one.more.example"), RESOLVER_BUSY);
  EXPECT_EQ(resolver_cause(RESOLVER_BUSY), std::string("too many name lookups"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "[NET] 8 name lookups still run: 'one.more.example' is not looked up\n"),
            std::string::npos);
  EXPECT_EQ(ask("held0.example"), RESOLVER_WAITING);
  ASSERT_TRUE(heldnames::calls_reach(RESOLVER_LOOKUPS));
  EXPECT_EQ(ask("one.more.example"), RESOLVER_BUSY);
  EXPECT_EQ(heldnames::g_calls.load(), RESOLVER_LOOKUPS);
  EXPECT_EQ(resolver_running(), RESOLVER_LOOKUPS);

  heldnames::answer_one();
  ASSERT_TRUE(heldnames::wait_until([] { return heldnames::g_returned.load() >= 1; }));
  ASSERT_TRUE(heldnames::ask_until([] { return resolver_running() == RESOLVER_LOOKUPS - 1; }));
  EXPECT_EQ(ask("one.more.example"), RESOLVER_WAITING);
  EXPECT_TRUE(heldnames::calls_reach(RESOLVER_LOOKUPS + 1));
  EXPECT_EQ(resolver_running(), RESOLVER_LOOKUPS);
  EXPECT_EQ(ask("two.more.example"), RESOLVER_BUSY);
}

// A name whose address was kept too long is looked up afresh only while
// fewer than RESOLVER_LOOKUPS lookups run: past them it fails at once, as a
// new name does, and once one answers it is looked up.
TEST_F(Resolver, ANameLookedUpAfreshCountsAgainstTheLookupsThatRun) {
  net_addr a{};
  EXPECT_EQ(ask("found.again"), RESOLVER_WAITING);
  heldnames::answer_one();
  ASSERT_EQ(ask_until_answered("found.again", &a), RESOLVER_DONE);
  nettest::g_now += RESOLVER_KEEP_MS;
  for (int i = 0; i < RESOLVER_LOOKUPS; ++i)
    EXPECT_EQ(ask(("held" + std::to_string(i) + ".again").c_str()), RESOLVER_WAITING) << i;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ask("found.again"), RESOLVER_BUSY);
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("[NET] 8 name lookups still run: 'found.again' is not looked up\n"),
      std::string::npos);
  ASSERT_TRUE(heldnames::calls_reach(1 + RESOLVER_LOOKUPS));
  EXPECT_EQ(resolver_running(), RESOLVER_LOOKUPS);
  heldnames::answer_one();
  ASSERT_TRUE(heldnames::ask_until([] { return resolver_running() == RESOLVER_LOOKUPS - 1; }));
  EXPECT_EQ(ask("found.again"), RESOLVER_WAITING);
  EXPECT_TRUE(heldnames::calls_reach(2 + RESOLVER_LOOKUPS));
  EXPECT_EQ(resolver_running(), RESOLVER_LOOKUPS);
}

// Askers that each come back on a later frame, in any pattern, as the
// frames go on: each lookup is let go `lag` frames after it began (the frame
// it began in first). Every asker gets its address, and each name is looked
// up once.
class AskersOnFrames : public Resolver {
 protected:
  struct asker {
    std::string name;
    int done = 0;   // DONE answers, each with the address found
    int busy = 0;   // RESOLVER_BUSY answers
    int other = 0;  // any other answer than WAITING
  };
  std::vector<asker> askers;
  std::vector<int> begun;  // lookups begun by the end of each frame
  int released = 0;
  int frame = 0;

  void reset(const std::vector<std::string>& names) {
    askers.clear();
    for (const std::string& n : names) askers.push_back(asker{.name = n});
    begun.clear();
    released = 0;
    frame = 0;
  }
  // One frame: the askers named ask, in turn; the lookups begun `lag`
  // frames ago are let go and answer; the frame's poll; 16 ms pass.
  void run_frame(const std::vector<int>& asking, int lag) {
    for (int i : asking) {
      asker& a = askers[size_t(i)];
      net_addr addr{};
      testing::internal::CaptureStderr();
      const int r = ask(a.name.c_str(), &addr);
      testing::internal::GetCapturedStderr();
      if (r == RESOLVER_DONE) {
        EXPECT_EQ(text(addr), "10.1.2.3:27750") << a.name;
        a.done += 1;
      } else if (r == RESOLVER_BUSY) {
        a.busy += 1;
      } else if (r != RESOLVER_WAITING) {
        a.other += 1;
      }
    }
    begun.push_back(released + resolver_running());
    if (frame >= lag) {
      const int go = begun[size_t(frame - lag)] - released;
      for (int k = 0; k < go; ++k) heldnames::answer_one();
      released += go;
      const int left = begun.back() - released;
      ASSERT_TRUE(heldnames::wait_until([this] { return heldnames::g_returned.load() >= released; }));
      ASSERT_TRUE(heldnames::ask_until([left] { return resolver_running() == left; }));
    }
    resolver_tick();
    nettest::g_now += 16;
    frame += 1;
  }
};

TEST_F(AskersOnFrames, EveryAskerGetsItsAnswerAndEachNameIsLookedUpOnce) {
  auto names = [](int n, int distinct) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back("found" + std::to_string(i % distinct) + ".turn");
    return v;
  };
  enum { IN_TURN, ALL_AT_ONCE };
  struct Case {
    const char* what;
    int askers;
    int distinct;  // names among them
    int pattern;
    int lag;
    int frames;
    int busy;  // asks told that RESOLVER_LOOKUPS lookups run
  };
  std::vector<Case> cases;
  for (int n = 9; n <= 12; ++n)
    for (int lag : {0, 1, 3}) cases.push_back({"in turn, one a frame", n, n, IN_TURN, lag, 6 * n, 0});
  cases.push_back({"one name asked again", 1, 1, IN_TURN, 3, 10, 0});
  cases.push_back({"names asked again among others, in turn", 12, 9, IN_TURN, 2, 72, 0});
  cases.push_back({"eight at once", 8, 8, ALL_AT_ONCE, 3, 8, 0});
  // Past the lookups that run at once, each frame until they answer.
  cases.push_back({"twelve at once", 12, 12, ALL_AT_ONCE, 0, 6, 4});
  cases.push_back({"twelve at once, answered late", 12, 12, ALL_AT_ONCE, 3, 12, 16});
  // Asked again past RESOLVER_GIVE_UP_MS from the first ask: still kept.
  cases.push_back({"twelve at once, for longer than the give-up bound", 12, 12, ALL_AT_ONCE, 0,
                   int(RESOLVER_GIVE_UP_MS / 16) + 20, 4});
  int reached = 0;  // askers that got their address and no failure
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.askers) + " askers, lag " + std::to_string(c.lag));
    heldnames::end();
    heldnames::begin();
    reset(names(c.askers, c.distinct));
    for (int f = 0; f < c.frames; ++f) {
      std::vector<int> asking;
      if (c.pattern == IN_TURN) asking.push_back(f % c.askers);
      if (c.pattern == ALL_AT_ONCE)
        for (int i = 0; i < c.askers; ++i) asking.push_back(i);
      run_frame(asking, c.lag);
      if (HasFatalFailure()) return;
    }
    int busy = 0;
    for (const asker& a : askers) {
      EXPECT_GE(a.done, 1) << a.name;
      EXPECT_EQ(a.other, 0) << a.name;
      busy += a.busy;
      reached += a.done >= 1 && a.other == 0;
    }
    EXPECT_EQ(busy, c.busy);
    EXPECT_EQ(heldnames::g_calls.load(), c.distinct);
  }
  EXPECT_EQ(reached, (9 + 10 + 11 + 12) * 3 + 1 + 12 + 8 + 12 + 12 + 12);
}

// Askers that never come back: the answers of twelve names asked once are
// kept for their askers up to RESOLVER_GIVE_UP_MS, while nine other askers,
// in turn, each get theirs; after that the frame's poll keeps the answers
// of RESOLVER_LOOKUPS names, and nine new askers in turn hold no more
// places than their own answers and RESOLVER_LOOKUPS others.
TEST_F(AskersOnFrames, AnswersOfAskersThatNeverComeBackGiveTheirPlacesUp) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("found" + std::to_string(i) + ".gone");
  for (int i = 0; i < 9; ++i) names.push_back("found" + std::to_string(i) + ".back");
  reset(names);
  for (int i = 0; i < 12; ++i) run_frame({i}, 0);
  // Within the hold: the nine find their answers beside the twelve.
  for (int f = 0; f < 27; ++f) run_frame({12 + f % 9}, 1);
  for (int i = 12; i < 21; ++i) EXPECT_GE(askers[size_t(i)].done, 1) << names[size_t(i)];
  EXPECT_EQ(heldnames::g_calls.load(), 21);
  EXPECT_EQ(resolver_places(), 21);
  // Past it, nine new names in turn take the places of the twelve.
  nettest::g_now += RESOLVER_GIVE_UP_MS;
  resolver_tick();
  EXPECT_EQ(resolver_places(), RESOLVER_LOOKUPS);
  std::vector<std::string> later;
  for (int i = 0; i < 9; ++i) later.push_back("found" + std::to_string(i) + ".later");
  reset(later);
  const int calls = heldnames::g_calls.load();
  for (int f = 0; f < 27; ++f) run_frame({f % 9}, 1);
  int reached = 0;
  for (const asker& a : askers) reached += a.done >= 1 && a.other == 0 && a.busy == 0;
  EXPECT_EQ(reached, 9);
  EXPECT_EQ(heldnames::g_calls.load(), calls + 9);
  EXPECT_LE(resolver_places(), 9 + RESOLVER_LOOKUPS);
}

// An answer is held for RESOLVER_GIVE_UP_MS from the latest ask of its
// name, not a millisecond longer: nine names asked at once, past the
// RESOLVER_LOOKUPS answers kept otherwise.
TEST_F(AskersOnFrames, AnAnswerIsHeldUpToTheBoundFromItsLatestAsk) {
  std::vector<std::string> names;
  for (int i = 0; i < 9; ++i) names.push_back("found" + std::to_string(i) + ".held");
  reset(names);
  run_frame({0, 1, 2, 3, 4, 5, 6, 7}, 0);
  const u32 asked = nettest::g_now;
  run_frame({0, 1, 2, 3, 4, 5, 6, 7, 8}, 0);
  EXPECT_EQ(heldnames::g_calls.load(), 9);
  nettest::g_now = asked + RESOLVER_GIVE_UP_MS - 1;
  resolver_tick();
  EXPECT_EQ(resolver_places(), 9);
  nettest::g_now = asked + RESOLVER_GIVE_UP_MS;
  resolver_tick();
  EXPECT_EQ(resolver_places(), RESOLVER_LOOKUPS);
}

}  // namespace
