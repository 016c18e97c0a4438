// The LAN host, driven by hand-made members on 127.0.0.1 and a test clock:
// slots, refusals, sessions with GO until acknowledged, FRAME relay, chat,
// time-outs, the three ends of a session, INFO, the legacy header, and the
// bounds on what it sends toward addresses that may not be who they seem.
#include <cstdio>

#include "net/client.h"
#include "net/nethost.h"
#include "net/tests/net_fixture.h"

using namespace nettest;

namespace {

// A PING as the client sends it: the tick and zero bytes up to 64.
std::vector<u8> ping(u8 first = 0) {
  std::vector<u8> p(NET_PING_PAYLOAD, 0);
  p[0] = first;
  return p;
}

class Host : public ::testing::Test {
 protected:
  net_game_info game = test_game();
  net_addr host{};

  void SetUp() override {
    eng_nethost_stop();
    use_fake_clock(50000);
    *eng_net_settings() = net_settings{NET_PORT, "127.0.0.1", {"", "", "", ""}, 0};
    start(game);
  }
  void TearDown() override {
    eng_nethost_stop();
    eng_nethost_set_name(nullptr);
    net_set_clock(nullptr);
  }
  void start(const net_game_info& g) {
    eng_nethost_stop();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(eng_nethost_start(0, &g));
    started_log = testing::internal::GetCapturedStderr();
    host = loopback(eng_nethost_port());
  }
  std::string started_log;
  u32 session_id = 0;  // of the last session()

  static void tick(u32 t) {
    g_now = t;
    eng_nethost_poll();
  }
  static void step() { eng_nethost_poll(); }
  // Joins and returns the WELCOME's payload. Until a member acknowledges a
  // GO the host sends it no more bytes than it received from it: this HELLO
  // carries zero bytes up to 1,024 so that it pays for the lists and GOs a
  // case has it receive (a real client's padded PINGs do that over time).
  std::vector<u8> hello(Peer& p, const std::string& name, u16 seq = 1, int frame_size = 32) {
    std::vector<u8> h = nettest::hello(name, frame_size);
    h.resize(1024, 0);
    p.send(host, NK_HELLO, h, seq);
    step();
    std::vector<Dgram> w = p.take_kind(NK_WELCOME);
    EXPECT_EQ(w.size(), 1u) << name;
    return w.empty() ? std::vector<u8>() : w[0].payload();
  }
  // The members answer and again half a second later: they have shown
  // they are there.
  void there(Peer& a, Peer& b) {
    a.send(host, NK_PING, ping());
    b.send(host, NK_PING, ping());
    step();
    a.send(host, NK_PING, ping());
    b.send(host, NK_PING, ping());
    tick(g_now + 500);
    a.take();
    b.take();
  }
  // A fresh host whose slot 0 is the hosting copy's own client and slot 1
  // a member heard only in its HELLO, 100 ms ago.
  void own_and_holder(Peer& own, Peer& holder) {
    start(game);
    const net_addr own_addr = own.addr();
    eng_nethost_set_own_client(&own_addr);
    EXPECT_EQ(hello(own, "HOST")[0], 0);
    EXPECT_EQ(hello(holder, "HOLD")[0], 1);
    own.take();
    tick(g_now + 100);
  }
  void ready(Peer& p, int v = 1) {
    p.send(host, NK_READY, {u8(v)}, 1);
    step();
  }
  // Both members show they are there (an answer and another half a second
  // later, as a client's PINGs are a second apart), ready and start, and
  // both acknowledge their GO (unless told not to); returns the GO sequence
  // numbers.
  std::pair<u16, u16> session(Peer& a, Peer& b, bool ack = true) {
    there(a, b);
    ready(a);
    ready(b);
    a.take();
    b.take();
    a.send(host, NK_START, {}, 2);
    step();
    std::vector<Dgram> ga = a.take_kind(NK_GO), gb = b.take_kind(NK_GO);
    EXPECT_EQ(ga.size(), 1u);
    EXPECT_EQ(gb.size(), 1u);
    if (ga.empty() || gb.empty()) return {0, 0};
    session_id = le32_load(ga[0].payload().data());
    if (ack) {
      for (auto [p, seq] : {std::pair<Peer*, u16>{&a, ga[0].m.seq}, {&b, gb[0].m.seq}}) {
        std::vector<u8> v;
        put16(v, seq);
        p->send(host, NK_GO_ACK, v);
      }
      step();
    }
    return {ga[0].m.seq, gb[0].m.seq};
  }
  // ANNA and BOB in a session, what they were sent so far read, and BOB's
  // socket able to hold all that a long relay sends him.
  void relay_pair(Peer& a, Peer& b) {
    hello(a, "ANNA");
    hello(b, "BOB");
    session(a, b);
    a.take();
    b.take();
    sock_set_recv_buffer(b.s, 4 << 20);
  }
};

TEST_F(Host, SlotCountFollowsTheDescriptorWithinTwoToSixteen) {
  EXPECT_EQ(started_log, "[NETD] hosting on UDP port " + std::to_string(eng_nethost_port()) + " (t9, 2 players)\n");
  struct Case {
    u8 max_players;
    int slots;
  } cases[] = {{0, 2}, {1, 2}, {2, 2}, {5, 5}, {40, 16}};
  for (const Case& c : cases) {
    net_game_info g = test_game(32, c.max_players);
    start(g);
    Peer a;
    const std::vector<u8> w = hello(a, "ANNA");
    ASSERT_GE(w.size(), 11u);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[7], c.slots) << int(c.max_players);
    EXPECT_EQ(le16_load(&w[8]), 32);
  }
  net_game_info bad = test_game(0);
  eng_nethost_stop();
  EXPECT_FALSE(eng_nethost_start(0, &bad));
  EXPECT_FALSE(eng_nethost_start(0, nullptr));
}

TEST_F(Host, RefusesWithTheReasonsOfTheProtocol) {
  Peer a, b, c, d;
  EXPECT_EQ(hello(a, "ANNA")[0], 0);
  const std::vector<u8> again = hello(a, "ANNA", 9);  // same address: same slot
  EXPECT_EQ(again[0], 0);
  EXPECT_EQ(hello(b, "BOB")[0], 1);
  // Both answer their WELCOME and again a second later, as a client does:
  // the room is full.
  a.send(host, NK_PING, ping());
  b.send(host, NK_PING, ping());
  step();
  a.send(host, NK_PING, ping());
  b.send(host, NK_PING, ping());
  tick(g_now + 1000);
  a.take();
  b.take();

  auto refusal = [&](Peer& p, const std::vector<u8>& payload) {
    p.send(host, NK_HELLO, payload, 44);
    step();
    std::vector<Dgram> w = p.take_kind(NK_WELCOME);
    EXPECT_EQ(w.size(), 1u);
    if (w.empty()) return std::vector<u8>();
    EXPECT_EQ(w[0].m.seq, 44);
    return w[0].payload();
  };
  std::vector<u8> r = refusal(c, nettest::hello("CY", 32));
  EXPECT_EQ(r, (std::vector<u8>{255, 0, 0, 0, 0, 0, 1, 2, 32, 0, 0}));
  EXPECT_EQ(refusal(c, nettest::hello("CY", 33))[6], 4);
  // A HELLO that ends after a 16-byte name (33 bytes): reason 7 (27 bytes).
  std::vector<u8> only_name = {16};
  append(only_name, "SIXTEEN-LETTERS!");
  EXPECT_EQ(refusal(c, only_name)[6], 7);
  only_name.insert(only_name.end(), {0, 2, 32});  // the frame size's high byte is missing
  EXPECT_EQ(refusal(c, only_name)[6], 7);
  // A refusal longer than its request goes to no one: the source address
  // may be another's.
  c.send(host, NK_HELLO, {2, 'C', 'Y'}, 45);
  c.send(host, NK_HELLO, {2, 'C', 'Y', 0, 2, 32}, 46);
  step();
  EXPECT_TRUE(c.take().empty());
  d.game_version = 4;
  EXPECT_EQ(refusal(d, nettest::hello("DI", 32))[6], 4);

  // A HELLO with exactly the four bytes after the name is enough.
  Peer e;
  eng_nethost_stop();
  start(game);
  // It joins at once; its WELCOME (32 bytes) waits for a repeat of the
  // 23-byte HELLO, since a member gets no more bytes than it sent before it
  // acknowledged a GO.
  e.send(host, NK_HELLO, {2, 'E', 'V', 0, 2, 32, 0}, 1);
  step();
  EXPECT_TRUE(e.take_kind(NK_WELCOME).empty());
  e.send(host, NK_HELLO, {2, 'E', 'V', 0, 2, 32, 0}, 1);
  step();
  std::vector<Dgram> w = e.take_kind(NK_WELCOME);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].payload()[0], 0);

  // During a session: reason 2, started 1, and no session id for strangers.
  Peer f;
  EXPECT_EQ(hello(f, "FAY")[0], 1);
  session(e, f);
  r = refusal(c, nettest::hello("CY", 32));
  EXPECT_EQ(r[0], 255);
  EXPECT_EQ(r[1], 1);
  EXPECT_EQ(le32_load(&r[2]), 0u);
  EXPECT_EQ(r[6], 2);
}

TEST_F(Host, SessionStartsWhenAllAreReadyAndGoIsRepeatedUntilAcknowledged) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  there(a, b);
  ready(a);
  a.take();
  b.take();
  a.send(host, NK_START, {}, 2);
  step();
  EXPECT_TRUE(a.take_kind(NK_GO).empty());

  ready(b);
  a.take();
  b.take();
  testing::internal::CaptureStderr();
  a.send(host, NK_START, {}, 3);
  step();
  const std::string log = testing::internal::GetCapturedStderr();
  std::vector<Dgram> all_a = a.take(), gb = b.take_kind(NK_GO);
  // The GO alone: the member list (which the GO also carries) waits for the
  // GO's acknowledgement.
  ASSERT_EQ(all_a.size(), 1u);
  ASSERT_EQ(all_a[0].kind(), NK_GO);
  ASSERT_EQ(gb.size(), 1u);
  std::vector<u8> first_ack;
  put16(first_ack, all_a[0].m.seq);
  a.send(host, NK_GO_ACK, first_ack);
  step();
  std::vector<Dgram> lists = a.take_kind(NK_ROSTER);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_TRUE(b.take_kind(NK_ROSTER).empty());
  const std::vector<u8> go_a = all_a[0].payload(), ros = lists[0].payload();
  const u32 sid = le32_load(go_a.data());
  EXPECT_NE(sid, 0u);
  char expect[80];
  std::snprintf(expect, sizeof expect, "[NETD] race start: session %08X, 2 player(s)\n", unsigned(sid));
  EXPECT_EQ(log, expect);
  EXPECT_EQ(go_a[4], 2);
  EXPECT_EQ(ros[0], 1);
  EXPECT_EQ(le32_load(&ros[1]), sid);
  const u16 sa = all_a[0].m.seq, sb = gb[0].m.seq;
  EXPECT_NE(sa, 0);
  EXPECT_NE(sb, 0);
  EXPECT_NE(sa, sb);

  const u32 t0 = g_now;
  tick(t0 + 499);
  EXPECT_TRUE(b.take_kind(NK_GO).empty());
  tick(t0 + 500);
  std::vector<Dgram> ra = a.take_kind(NK_GO), rb = b.take_kind(NK_GO);
  EXPECT_TRUE(ra.empty());  // acknowledged
  ASSERT_EQ(rb.size(), 1u);
  EXPECT_EQ(rb[0].m.seq, sb);
  std::vector<u8> ack_wrong, ack_b;
  put16(ack_wrong, u16(sb + 1));
  put16(ack_b, sb);
  b.send(host, NK_GO_ACK, ack_wrong);
  tick(t0 + 1000);
  EXPECT_EQ(b.take_kind(NK_GO).size(), 1u);
  b.send(host, NK_GO_ACK, ack_b);
  tick(t0 + 1500);
  EXPECT_TRUE(b.take_kind(NK_GO).empty());
}

// A member counts for a START only once it has shown it is there (an
// answer at least 500 ms after its first): a HELLO and a READY, which a
// sender that does not hear the host can send, start nothing; a PING 499 ms
// after the READY does not change that, one 500 ms after it does.
TEST_F(Host, AMemberCountsForAStartOnlyOnceItHasShownItIsThere) {
  struct Case {
    u32 second_answer_after;
    bool starts;
  } cases[] = {{499, false}, {500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_answer_after);
    start(game);
    Peer a, b;
    hello(a, "ANNA");
    hello(b, "BOB");
    a.send(host, NK_PING, ping());
    step();
    const u32 t0 = g_now + 100;
    b.send(host, NK_READY, {1}, 2);
    tick(t0);
    a.send(host, NK_PING, ping());
    tick(t0 + 400);  // ANNA has shown it is there
    ready(a);
    a.take();
    a.send(host, NK_START, {}, 3);
    step();
    EXPECT_TRUE(a.take_kind(NK_GO).empty());  // BOB has only answered once
    b.send(host, NK_PING, ping());
    tick(t0 + c.second_answer_after);
    a.send(host, NK_START, {}, 4);
    step();
    EXPECT_EQ(a.take_kind(NK_GO).size(), c.starts ? 1u : 0u);
  }
}

// A member that goes on sending but never acknowledges its GO does not
// hear the host: 5,000 ms into the session it is dropped (not a millisecond
// before), with a log line, and the other member's list no more shows it.
// When the other is the hosting copy's own client, the session ends then:
// no partner of it heard the GO.
TEST_F(Host, AMemberThatNeverAcknowledgesItsGoIsDroppedFromTheSession) {
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own);
    start(game);
    Peer a, b;
    const net_addr a_addr = a.addr();
    eng_nethost_set_own_client(own ? &a_addr : nullptr);
    hello(a, "ANNA");
    hello(b, "BOB");
    const u16 go_a = session(a, b, false).first;
    const u32 t0 = g_now;
    std::vector<u8> ack;
    put16(ack, go_a);
    a.send(host, NK_GO_ACK, ack);
    step();
    for (u32 t = 100; t <= 5000; t += 100) {
      if (t % 1000 == 0) {
        a.send(host, NK_PING, ping());
        b.send(host, NK_PING, ping());
      }
      a.send(host, NK_FRAME, frame(session_id, t / 100, 0, 32));
      tick(t0 + t);
    }
    a.take();
    b.take();
    testing::internal::CaptureStderr();
    tick(t0 + 5001);
    const std::string log = testing::internal::GetCapturedStderr();
    std::string expect = "[NETD] slot 1 'BOB' dropped from the session: no acknowledgement of its GO in 5000 ms\n";
    if (own) expect += "[NETD] session over (no partner heard its GO); back to lobby\n";
    EXPECT_EQ(log, expect);
    std::vector<Dgram> r = a.take_kind(NK_ROSTER);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].payload(), own ? roster(0, 0, {{0, 0, "ANNA"}}) : roster(1, session_id, {{0, 1, "ANNA"}}));
    b.send(host, NK_PING, ping());
    step();
    std::vector<Dgram> w = b.take_kind(NK_WELCOME);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].payload()[6], 8);  // no member
  }
  eng_nethost_set_own_client(nullptr);
}

// A member that has not acknowledged a GO and sends nothing gets three GOs
// (at 0, 500 and 1,000 ms), not a fourth, though its credit would pay for it.
TEST_F(Host, ASilentUnacknowledgedMemberGetsThreeGos) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  there(a, b);
  ready(a);
  ready(b);
  a.take();
  b.take();
  a.send(host, NK_START, {}, 2);
  step();
  std::vector<Dgram> ga = a.take_kind(NK_GO);
  ASSERT_EQ(ga.size(), 1u);
  std::vector<u8> ack;
  put16(ack, ga[0].m.seq);
  a.send(host, NK_GO_ACK, ack);
  const u32 t0 = g_now;
  size_t gos = b.take_kind(NK_GO).size();
  for (u32 t = 500; t <= 2500; t += 500) {
    a.send(host, NK_PING, ping());
    tick(t0 + t);
    const size_t now_gos = b.take_kind(NK_GO).size();
    EXPECT_EQ(now_gos, t <= 1000 ? 1u : 0u) << t;
    gos += now_gos;
    a.take();
  }
  EXPECT_EQ(gos, 3u);
}

// Member lists go out in a burst of 8, then at 20 a second: with the burst
// used up, a change waits 50 ms for its list, not 49.
TEST_F(Host, MemberListsGoOutInABurstOfEightThenTwentyASecond) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  a.send(host, NK_PING, ping());
  b.send(host, NK_PING, ping());
  tick(g_now + 1000);  // the burst saved up again
  a.take();
  b.take();
  for (int i = 0; i < 10; ++i) {
    a.send(host, NK_READY, {u8(~i & 1)}, u16(10 + i));
    step();
  }
  EXPECT_EQ(b.take_kind(NK_ROSTER).size(), 8u);
  tick(g_now + 49);
  EXPECT_TRUE(b.take_kind(NK_ROSTER).empty());
  tick(g_now + 1);
  std::vector<Dgram> r = b.take_kind(NK_ROSTER);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].payload(), roster(0, 0, {{0, 0, "ANNA"}, {1, 0, "BOB"}}));  // the last change: not ready
}

TEST_F(Host, FramesAreRelayedUnchangedToTheOthersOnly) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  session(a, b);
  a.take();
  b.take();
  ready(a);  // ignored during a session
  EXPECT_TRUE(a.take().empty());
  const u32 sid = session_id;  // as the members learned it from their GO

  const std::vector<u8> good = a.build(NK_FRAME, frame(sid, 0, 0, 32, 0x5A));
  a.send_raw(host, good);
  a.send(host, NK_FRAME, frame(sid, 1, 1, 32));      // another member's slot
  a.send(host, NK_FRAME, frame(sid + 1, 2, 0, 32));  // another session
  std::vector<u8> short_frame = frame(sid, 3, 0, 32);
  short_frame.pop_back();
  a.send(host, NK_FRAME, short_frame);
  std::vector<u8> long_frame = frame(sid, 4, 0, 32);
  long_frame.push_back(0);  // one byte past frame size + 9
  a.send(host, NK_FRAME, long_frame);
  step();
  std::vector<Dgram> got = b.take_kind(NK_FRAME);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, good);
  EXPECT_TRUE(a.take_kind(NK_FRAME).empty());
}

// A member's message one byte short of its kind's minimum payload is
// dropped: a PING of 3 bytes has no PONG, an empty READY, RENAME or CHAT
// changes nothing; at the minimum each is taken.
TEST_F(Host, MemberMessagesShortOfTheirMinimumAreDropped) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  a.take();
  b.take();
  a.send(host, NK_PING, {1, 2, 3});
  a.send(host, NK_READY, {});
  a.send(host, NK_RENAME, {});
  a.send(host, NK_CHAT, {});
  step();
  EXPECT_TRUE(a.take().empty());
  EXPECT_TRUE(b.take().empty());
  a.send(host, NK_PING, {1, 2, 3, 4});
  step();
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 1u);
  a.send(host, NK_READY, {1});
  step();
  std::vector<Dgram> r = b.take_kind(NK_ROSTER);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].payload()[7], 1) << "the first member (slot 0) is ready";
  a.send(host, NK_CHAT, {'k'});
  step();
  EXPECT_EQ(b.take_kind(NK_CHAT).size(), 1u);
}

TEST_F(Host, ChatIsCleanedRateLimitedAndEchoedToTheSender) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  a.take();
  b.take();
  a.send(host, NK_CHAT, text("  hi\x01 there  "));
  a.send(host, NK_CHAT, text("    "));
  a.send(host, NK_CHAT, text("tail \xE2\x82"));
  step();
  std::vector<Dgram> ca = a.take_kind(NK_CHAT), cb = b.take_kind(NK_CHAT);
  ASSERT_EQ(ca.size(), 2u);
  ASSERT_EQ(cb.size(), 2u);
  std::vector<u8> want = {0};
  for (char ch : std::string("hi there")) want.push_back(u8(ch));
  EXPECT_EQ(cb[0].payload(), want);
  EXPECT_EQ(ca[0].payload(), want);
  const std::vector<u8> tail = cb[1].payload();
  EXPECT_EQ(std::string(tail.begin() + 1, tail.end()), "tail");

  for (int i = 0; i < 4; ++i) a.send(host, NK_CHAT, text("x"));
  step();
  EXPECT_EQ(b.take_kind(NK_CHAT).size(), 3u);  // five in the window, the sixth dropped
  tick(g_now + 2000);
  a.send(host, NK_CHAT, text("again"));
  step();
  EXPECT_EQ(b.take_kind(NK_CHAT).size(), 1u);
}

TEST_F(Host, SilentMembersAreFreedAfterFiveSeconds) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  a.take();
  const u32 t0 = g_now;
  a.send(host, NK_PING, {1, 2, 3, 4});
  tick(t0 + 4000);
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 1u);
  tick(t0 + 5000);
  EXPECT_TRUE(a.take_kind(NK_ROSTER).empty());
  testing::internal::CaptureStderr();
  tick(t0 + 5001);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[NETD] timeout slot 1 'BOB'\n");
  std::vector<Dgram> r = a.take_kind(NK_ROSTER);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].payload(), (std::vector<u8>{0, 0, 0, 0, 0, 1, 0, 0, 4, 'A', 'N', 'N', 'A'}));
}

// The hosting copy's own client is not timed out, however long it is
// silent: it runs in the host's own program, so its silence is the program
// held up (here for a minute, while the other member PINGs each second and
// the host steps). Joining again from another socket, it takes the room
// back in one slot: the old one is freed first.
TEST_F(Host, TheHostingCopysOwnClientKeepsItsSlotThroughAnySilence) {
  Peer own, bob;
  const net_addr own_addr = own.addr();
  eng_nethost_set_own_client(&own_addr);
  EXPECT_EQ(hello(own, "HOST")[0], 0);
  EXPECT_EQ(hello(bob, "BOB")[0], 1);
  const u32 t0 = g_now;
  testing::internal::CaptureStderr();
  for (u32 t = 1000; t <= 60000; t += 1000) {
    bob.send(host, NK_PING, ping());
    tick(t0 + t);
  }
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("timeout"), std::string::npos) << log;
  bob.take();
  bob.send(host, NK_READY, {1}, 1);
  step();
  std::vector<Dgram> r = bob.take_kind(NK_ROSTER);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].payload(), roster(0, 0, {{0, 0, "HOST"}, {1, 1, "BOB"}}));

  Peer own2;
  const net_addr own2_addr = own2.addr();
  testing::internal::CaptureStderr();
  eng_nethost_set_own_client(&own2_addr);
  EXPECT_EQ(hello(own2, "HOST")[0], 0);
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[NETD] slot 0 'HOST' left: the hosting copy's own client joins again from another socket\n"),
            std::string::npos)
      << log;
  tick(g_now + 100);
  r = bob.take_kind(NK_ROSTER);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().payload(), roster(0, 0, {{0, 0, "HOST"}, {1, 1, "BOB"}}));
  eng_nethost_set_own_client(nullptr);
}

TEST_F(Host, ReceivedNamesReachTheLogWithControlsEscaped) {
  Peer a;
  hello(a, "ANNA");
  // What the log says when the second member, who never speaks, times out
  // (the first keeps pinging). A member that never showed it was there is
  // told with the strangers' traffic too, whose line may fall due in the
  // same step: only the time-out's line is looked at.
  auto timeout_line = [&](Peer& p, const std::string& name) {
    hello(p, name);
    const u32 t0 = g_now;
    a.send(host, NK_PING, {1, 2, 3, 4});
    tick(t0 + 4000);
    testing::internal::CaptureStderr();
    tick(t0 + 5001);
    const std::string log = testing::internal::GetCapturedStderr();
    const size_t at = log.find("[NETD] timeout ");
    return at == std::string::npos ? log : log.substr(at, log.find('\n', at) + 1 - at);
  };
  // A right-to-left override and a C1 control (raw and UTF-8 encoded) in a name.
  Peer b;
  EXPECT_EQ(timeout_line(b,
                         "B\xE2\x80\xAE"
                         "x\x9B"
                         "y\xC2\x9B"),
            "[NETD] timeout slot 1 'B\\xE2\\x80\\xAEx\\x9By\\xC2\\x9B'\n");
  // A left-to-right mark, and a name of 16 bytes that ends in the first
  // byte of a letter: the name is cut before the letter, the mark escaped.
  Peer c;
  EXPECT_EQ(timeout_line(c,
                         "\xE2\x80\x8E"
                         "ABCDEFGHIJKL\xC3"),
            "[NETD] timeout slot 1 '\\xE2\\x80\\x8EABCDEFGHIJKL'\n");
}

TEST_F(Host, JunkIsDrainedWithoutUsingTheStepBound) {
  Peer a, b, stranger;
  hello(a, "ANNA");
  hello(b, "BOB");
  a.take();
  b.take();
  // Bytes that are no message, and messages that a stranger has no business
  // sending, ahead of a member's PING.
  const std::vector<u8> junk(64, 0x5A);
  for (int i = 0; i < 200; ++i) stranger.send_raw(host, junk);
  for (int i = 0; i < 100; ++i) stranger.send(host, NK_READY, {1}, 1);
  a.send(host, NK_PING, {1, 2, 3, 4});
  step();
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 1u);
  EXPECT_TRUE(stranger.take().empty());
}

TEST_F(Host, EachMemberIsActedOnWithinItsOwnShare) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  a.take();
  b.take();
  sock_set_recv_buffer(a.s, 4 << 20);  // room for all the answers
  // 700 PINGs of one member in one step: 600 (two seconds' share) are
  // answered, the rest are read and dropped; the other member's PING is
  // answered all the same, in the same step.
  for (int i = 0; i < 700; ++i) a.send(host, NK_PING, ping(u8(i)));
  b.send(host, NK_PING, ping(7));
  step();
  std::vector<Dgram> pongs = a.take_kind(NK_PONG);
  ASSERT_EQ(pongs.size(), 600u);
  EXPECT_EQ(pongs[599].payload()[0], u8(599));
  EXPECT_EQ(b.take_kind(NK_PONG).size(), 1u);
  step();
  EXPECT_TRUE(a.take_kind(NK_PONG).empty());  // nothing was left waiting
  // The share comes back at 300 a second.
  tick(g_now + 100);
  for (int i = 0; i < 40; ++i) a.send(host, NK_PING, ping());
  step();
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 30u);
}

// FRAMEs are relayed at two fifths of the share, with the same two seconds
// of burst: 300 a second by default gives 120 a second and 240 at once; a
// share of 50 from the settings gives 20 a second and 40 at once (and 100
// datagrams of any kind at once, 5 in 100 ms).
TEST_F(Host, FramesAreRelayedAtTwoFifthsOfTheShare) {
  struct Case {
    int share;
    int burst_sent, burst_relayed, later_relayed;  // the later ones: 100 ms after
  } cases[] = {{0, 300, 240, 12}, {50, 60, 40, 2}};
  for (const Case& c : cases) {
    eng_net_settings()->member_share = c.share;
    start(game);
    Peer a, b;
    relay_pair(a, b);
    b.send(host, NK_FRAME, frame(session_id, 0, 1, 32));  // BOB plays: what it is relayed is free
    step();
    a.take();
    for (int i = 0; i < c.burst_sent; ++i) a.send(host, NK_FRAME, frame(session_id, u32(i), 0, 32));
    step();
    EXPECT_EQ(b.take_kind(NK_FRAME).size(), size_t(c.burst_relayed)) << c.share;
    tick(g_now + 100);
    for (int i = 0; i < 30; ++i) a.send(host, NK_FRAME, frame(session_id, u32(1000 + i), 0, 32));
    step();
    EXPECT_EQ(b.take_kind(NK_FRAME).size(), size_t(c.later_relayed)) << c.share;
  }
  // Any kind within the share of 50: 100 at once, 5 in 100 ms.
  start(game);
  Peer a;
  hello(a, "ANNA");
  a.take();
  tick(g_now + 2000);  // a full share again
  for (int i = 0; i < 150; ++i) a.send(host, NK_PING, ping(u8(i)));
  step();
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 100u);
  tick(g_now + 100);
  for (int i = 0; i < 20; ++i) a.send(host, NK_PING, ping());
  step();
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 5u);
  eng_net_settings()->member_share = 0;
}

// A member whose emulation runs fast sends more FRAMEs than are relayed for
// it (two fifths of the share of 300: 120 a second, up to 240 at once),
// yet within the share of all its datagrams: 200 a second for eight
// seconds, in ten steps of 100 ms each second. Beyond the relay share the
// FRAMEs are not relayed: the share is full at the first step, and each of
// the 79 later ones adds 12, so 240 + 79 x 12 = 1,188 of the 1,600 are; and
// the member is never dropped for it.
TEST_F(Host, FramesBeyondTheRelayShareAreNotRelayedButCostTheMemberNothing) {
  Peer a, b;
  relay_pair(a, b);
  u32 number = 0;
  size_t relayed = 0;
  std::string log;
  const u32 t0 = g_now;
  for (u32 k = 1; k <= 80; ++k) {
    for (int i = 0; i < 20; ++i) a.send(host, NK_FRAME, frame(session_id, number++, 0, 32));
    b.send(host, NK_FRAME, frame(session_id, k, 1, 32));  // BOB plays
    testing::internal::CaptureStderr();
    tick(t0 + 100 * k);
    log += testing::internal::GetCapturedStderr();
    relayed += b.take_kind(NK_FRAME).size();
  }
  EXPECT_EQ(log, "");
  EXPECT_EQ(relayed, 1188u);
  a.take();
  a.send(host, NK_PING, ping());
  step();
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 1u);  // still a member
  std::vector<Dgram> r = b.take_kind(NK_ROSTER);
  EXPECT_TRUE(r.empty());  // nobody left
}

// What is relayed to a member that plays (it sent a FRAME of its own at
// most 2,000 ms ago) is free; later it draws on the member's credit. BOB's
// credit is drained by relays before he plays; 2,000 ms after his FRAME he
// still gets all 60 FRAMEs ANNA sends, 1 ms later only what 2 s of credit
// pay (about 1,100 bytes: 19 FRAMEs of 57).
TEST_F(Host, RelaysToAMemberThatPlaysAreFreeForTwoSecondsAfterItsFrame) {
  Peer a, b;
  relay_pair(a, b);
  u32 number = 0;
  auto relayed = [&](int n) {
    for (int i = 0; i < n; ++i) a.send(host, NK_FRAME, frame(session_id, number++, 0, 32));
    step();
    return b.take_kind(NK_FRAME).size();
  };
  const size_t drained = relayed(200);
  EXPECT_LT(drained, 200u);  // its credit ran out
  b.send(host, NK_FRAME, frame(session_id, 0, 1, 32));
  tick(g_now + 1);
  a.take();
  const u32 t0 = g_now;  // BOB's FRAME
  g_now = t0 + 2000;
  a.send(host, NK_PING, ping());
  b.send(host, NK_PING, ping());
  EXPECT_EQ(relayed(60), 60u);
  g_now = t0 + 2001;
  const size_t later = relayed(60);
  EXPECT_LT(later, 30u);
  EXPECT_GT(later, 10u);
}

TEST_F(Host, AMemberThatKeepsSendingBeyondItsShareIsDroppedAndKeptOut) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  const u32 t0 = g_now;
  // Beyond the share in each of three seconds in a row: dropped, with a
  // line that says why, and its HELLOs are no longer heard.
  std::string log;
  for (u32 k = 1; k <= 3; ++k) {
    for (int i = 0; i < 1000; ++i) a.send(host, NK_READY, {u8(i & 1)}, 1);
    b.send(host, NK_PING, ping());
    testing::internal::CaptureStderr();
    tick(t0 + 1000 * k);
    log += testing::internal::GetCapturedStderr();
    if (k < 3) {
      EXPECT_EQ(log, "") << k;
    }
  }
  char a_text[80];
  const net_addr a_addr = a.addr();
  sock_addr_text(&a_addr, a_text, sizeof a_text);
  EXPECT_EQ(log, "[NETD] datagrams from " + std::string(a_text) +
                     " went beyond the share of one address in 3 seconds in a row (1800 beyond it): slot 0 'ANNA' at "
                     "that address dropped; the address is kept out for 60 s\n");
  std::vector<Dgram> r = b.take_kind(NK_ROSTER);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().payload()[5], 1);  // BOB alone
  a.take();
  a.send(host, NK_HELLO, nettest::hello("ANNA", 32), 2);
  a.send(host, NK_PING, ping());
  tick(t0 + 3100);
  // Its HELLO is not heard; its PING is told that it is no member, so that
  // its client joins again at once from a new socket.
  const std::vector<Dgram> told = a.take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].kind(), NK_WELCOME);
  EXPECT_EQ(told[0].payload()[0], 255);
  EXPECT_EQ(told[0].payload()[6], NET_REFUSE_NOT_MEMBER);
  // One second short of three is no abuse: the count starts again.
  Peer c;
  hello(c, "CY");
  const u32 t1 = g_now;
  for (u32 k = 1; k <= 4; ++k) {
    if (k != 3) {
      for (int i = 0; i < 1000; ++i) c.send(host, NK_PING, ping());
    }
    testing::internal::CaptureStderr();
    tick(t1 + 1000 * k);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << k;
  }
  // Sixty seconds later the address may join again, not a millisecond before.
  tick(t0 + 3000 + 59999);
  a.take();
  a.send(host, NK_HELLO, nettest::hello("ANNA", 32), 3);
  step();
  EXPECT_TRUE(a.take().empty());
  tick(t0 + 3000 + 60000);
  b.take();
  b.send(host, NK_PING, ping());
  step();
  EXPECT_EQ(hello(a, "ANNA")[0], 0);
}

TEST_F(Host, AHelloFloodDoesNotKeepTheRealPartnerOut) {
  Peer own, flood, partner;
  // The hosting copy's own client is in slot 0; one address floods HELLOs.
  const net_addr own_addr = own.addr();
  eng_nethost_set_own_client(&own_addr);
  EXPECT_EQ(hello(own, "HOST")[0], 0);
  for (int i = 0; i < 2000; ++i) flood.send(host, NK_HELLO, nettest::hello("X", 32), u16(i));
  step();
  flood.take();
  // The real partner asks while the flood goes on: it gets the flooder's slot.
  for (int i = 0; i < 2000; ++i) flood.send(host, NK_HELLO, nettest::hello("X", 32), u16(i));
  testing::internal::CaptureStderr();
  const std::vector<u8> w = hello(partner, "REAL");
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w[0], 1);
  char flood_text[80];
  const net_addr flood_addr = flood.addr();
  sock_addr_text(&flood_addr, flood_text, sizeof flood_text);
  EXPECT_EQ(log, "[NETD] datagrams from " + std::string(flood_text) +
                     " went beyond the share of one address (3399 beyond it): slot 1 'X' at that address given to a "
                     "new member; the address is kept out for 60 s\n");
  // A slot taken by a HELLO in another's name, silent since, is given up
  // after 1,500 ms to a new member, not before; the hosting copy's own
  // client never is.
  eng_nethost_stop();
  start(game);
  Peer silent, late;
  eng_nethost_set_own_client(&own_addr);
  hello(own, "HOST");
  hello(silent, "GHOST");
  silent.send(host, NK_PING, ping());  // it answered its WELCOME, and again, then fell silent
  step();
  silent.send(host, NK_PING, ping());
  tick(g_now + 500);
  own.send(host, NK_PING, ping());
  tick(g_now + 1500);
  late.send(host, NK_HELLO, nettest::hello("LATE", 32), 1);
  step();
  std::vector<Dgram> refused = late.take_kind(NK_WELCOME);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].payload()[6], 1);  // room full
  tick(g_now + 1);
  EXPECT_EQ(hello(late, "LATE")[0], 1);
  late.send(host, NK_PING, ping());
  step();
  late.send(host, NK_PING, ping());
  tick(g_now + 500);
  tick(g_now + 900);
  Peer later;
  later.send(host, NK_HELLO, nettest::hello("LATER", 32), 1);
  step();
  refused = later.take_kind(NK_WELCOME);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].payload()[6], 1);  // the own client, silent as long, stays
}

// A slot whose member has sent nothing but HELLOs is offered to a new
// HELLO (an admitting WELCOME that shows the new name in that slot), and
// whoever of the two first sends anything else holds it. When the newcomer
// is first, the other is no member, and its PING is told so. When the
// member is first, the newcomer's answer gets no word (its offer waits: the
// member has answered but not yet shown it is there); the member answers
// again half a second later, and the newcomer's next PING is told it is no
// member. A member that has shown it is there is refused to a new HELLO.
TEST_F(Host, ASlotHeardOnlyInHellosGoesToWhoeverAnswersFirst) {
  struct Case {
    bool newcomer_first;
  } cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newcomer_first);
    Peer own, holder, newcomer;
    own_and_holder(own, holder);
    newcomer.send(host, NK_HELLO, nettest::hello("NEW", 32), 5);
    step();
    std::vector<Dgram> w = newcomer.take_kind(NK_WELCOME);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].m.seq, 5);
    EXPECT_EQ(w[0].payload(), welcome(1, {{0, 0, "HOST"}, {1, 0, "NEW"}}, 32));
    EXPECT_TRUE(own.take_kind(NK_ROSTER).empty());  // the holder still holds it
    Peer& first = c.newcomer_first ? newcomer : holder;
    Peer& second = c.newcomer_first ? holder : newcomer;
    testing::internal::CaptureStderr();
    first.send(host, NK_PING, ping(1));
    step();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first.take_kind(NK_PONG).size(), 1u);
    if (c.newcomer_first) {
      EXPECT_EQ(log,
                "[NETD] slot 1 'HOLD' given to an address it was offered to that answered: it had sent only "
                "HELLOs since it joined\n");
      std::vector<Dgram> r = own.take_kind(NK_ROSTER);
      ASSERT_EQ(r.size(), 1u);
      EXPECT_EQ(r[0].payload(), roster(0, 0, {{0, 0, "HOST"}, {1, 0, "NEW"}}));
    } else {
      EXPECT_EQ(log, "");
      newcomer.send(host, NK_PING, ping(2));
      step();
      EXPECT_TRUE(newcomer.take().empty());  // waits
    }
    second.take();
    first.send(host, NK_PING, ping(1));
    tick(g_now + 500);  // the first shows it is there
    EXPECT_EQ(first.take_kind(NK_PONG).size(), 1u);
    second.send(host, NK_PING, ping(2));
    step();
    w = second.take_kind(NK_WELCOME);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].payload()[6], 8);  // no member
    // The room is full of members that have shown they are there: a HELLO
    // is refused.
    Peer late;
    late.send(host, NK_HELLO, nettest::hello("LATE", 32), 1);
    step();
    w = late.take_kind(NK_WELCOME);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].payload()[0], 255);
    EXPECT_EQ(w[0].payload()[6], 1);
  }
  eng_nethost_set_own_client(nullptr);
}

// A place given to an address that has not answered (an offer of a slot,
// or a free slot taken by its HELLO) is named by no HELLO in another name
// from that address, whichever of the two came first. The one admitted
// first keeps the place while the address is contested, and no HELLO from
// it is answered meanwhile: the partner admitted before a flood's HELLO
// from its own address and port answers and is in under its name; one
// whose HELLO came after the flood's is not answered until it sends the
// same HELLO again, and then it is admitted in its own name (not when a
// HELLO of the flood came in between). The client's own HELLO sent again
// keeps its offer. Once the partner has answered, a HELLO in another name
// from its address renames nobody. Each case ends with the partner in
// slot 1 under its own name.
TEST_F(Host, AHelloInAnotherNameFromTheSameAddressNamesNoPlace) {
  enum Do { BRAVO, FLOOD, FLOOD_AGAIN, ANSWER };
  enum Gets { SEATED, NOTHING, PONG };
  struct Step {
    Do what;
    Gets gets;
  };
  struct Case {
    const char* name;
    bool offered;  // slot 1 is held by a member heard only in its HELLO: an offer is made
    std::vector<Step> steps;
  } cases[] = {
      {"offered, the flood first", true, {{FLOOD, SEATED}, {BRAVO, NOTHING}, {BRAVO, SEATED}, {ANSWER, PONG}}},
      {"offered, the flood first and between",
       true,
       {{FLOOD, SEATED}, {BRAVO, NOTHING}, {FLOOD_AGAIN, NOTHING}, {BRAVO, NOTHING}, {BRAVO, SEATED}, {ANSWER, PONG}}},
      {"offered, the flood after the HELLO", true, {{BRAVO, SEATED}, {FLOOD, NOTHING}, {ANSWER, PONG}}},
      {"offered, the flood twice after the HELLO",
       true,
       {{BRAVO, SEATED}, {FLOOD, NOTHING}, {FLOOD_AGAIN, NOTHING}, {ANSWER, PONG}}},
      {"offered, the client's HELLO again", true, {{BRAVO, SEATED}, {BRAVO, SEATED}, {ANSWER, PONG}}},
      {"offered, the flood after the answer", true, {{BRAVO, SEATED}, {ANSWER, PONG}, {FLOOD, SEATED}, {ANSWER, PONG}}},
      {"free, the flood first", false, {{FLOOD, SEATED}, {BRAVO, NOTHING}, {BRAVO, SEATED}, {ANSWER, PONG}}},
      {"free, the flood after the HELLO", false, {{BRAVO, SEATED}, {FLOOD, NOTHING}, {ANSWER, PONG}}},
      {"free, the flood after the answer", false, {{BRAVO, SEATED}, {ANSWER, PONG}, {FLOOD, SEATED}, {ANSWER, PONG}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Peer own, holder, partner;
    if (c.offered) {
      own_and_holder(own, holder);
    } else {
      start(game);
      const net_addr own_addr = own.addr();
      eng_nethost_set_own_client(&own_addr);
      EXPECT_EQ(hello(own, "HOST")[0], 0);
    }
    std::string seated_as;  // the name the latest admitting WELCOME showed in slot 1
    testing::internal::CaptureStderr();
    for (const Step& st : c.steps) {
      tick(g_now + 500);
      if (c.offered) {
        // The holder stays heard (in HELLOs only): its slot is offered, never given up as silent.
        holder.send(host, NK_HELLO, nettest::hello("HOLD", 32), 1);
        step();
        holder.take();
      }
      partner.take();
      switch (st.what) {
        case BRAVO:
          partner.send(host, NK_HELLO, nettest::hello("BRAVO", 32), 5);
          break;
        case FLOOD:
          partner.send(host, NK_HELLO, nettest::hello("R023F3", 32), 0x7731);
          break;
        case FLOOD_AGAIN:
          partner.send(host, NK_HELLO, nettest::hello("R5C0D1", 32), 0x19E2);
          break;
        case ANSWER:
          partner.send(host, NK_PING, ping(1));
          break;
      }
      step();
      std::vector<Dgram> got = partner.take();
      int welcomes = 0, refusals = 0, pongs = 0;
      for (const Dgram& d : got) {
        pongs += d.kind() == NK_PONG;
        if (d.kind() != NK_WELCOME) continue;
        if (d.payload()[0] == 255) {
          ++refusals;
          continue;
        }
        ++welcomes;
        const std::vector<u8> p = d.payload();
        // Slot 1's entry: after the header's 10 bytes, the count and slot 0's entry.
        const size_t at = 10 + 1 + 3 + p[10 + 1 + 2];
        if (at + 3 <= p.size() && p[at] == 1) seated_as.assign(reinterpret_cast<const char*>(&p[at + 3]), p[at + 2]);
      }
      EXPECT_EQ(welcomes, st.gets == SEATED ? 1 : 0) << st.what;
      EXPECT_EQ(refusals, 0) << st.what;
      EXPECT_EQ(pongs, st.gets == PONG ? 1 : 0) << st.what;
      if (st.gets == SEATED && st.what == BRAVO) {
        EXPECT_EQ(seated_as, "BRAVO");
      }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("silent for more than"), std::string::npos) << log;
    // The host's list as the hosting copy reads it: the partner in its name.
    own.take();
    own.send(host, NK_READY, {1}, 1);
    tick(g_now + 100);
    std::vector<Dgram> r = own.take_kind(NK_ROSTER);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].payload(), roster(0, 0, {{0, 1, "HOST"}, {1, 0, "BRAVO"}}));
    eng_nethost_set_own_client(nullptr);
  }
}

// A client gives up a lobby link it heard nothing on for 10,000 ms. A host
// held up for longer has sent its partner nothing for that long: the
// partner's datagrams that waited for the host meanwhile (its PINGs) seat it
// in no session that the hosting copy's START, waiting with them, asks for;
// its slot is freed first. Held up for 10,000 ms, the host starts the
// session with it.
TEST_F(Host, AMemberTheHostSentNothingForTenSecondsIsGoneBeforeASessionStarts) {
  struct Case {
    u32 held_up;
    bool session;
  } cases[] = {{10000, true}, {10001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held_up);
    start(game);
    Peer own, partner;
    const net_addr own_addr = own.addr();
    eng_nethost_set_own_client(&own_addr);
    EXPECT_EQ(hello(own, "HOST")[0], 0);
    EXPECT_EQ(hello(partner, "BRAVO")[0], 1);
    there(own, partner);
    ready(own);
    ready(partner);
    ASSERT_FALSE(partner.take_kind(NK_ROSTER).empty());  // the host's last datagrams to the partner
    own.take();
    const u32 t0 = g_now;
    // Held up: what the two send waits in the system.
    for (int k = 1; k <= 9; ++k) partner.send(host, NK_PING, ping(u8(k)));
    own.send(host, NK_START, {}, 2);
    testing::internal::CaptureStderr();
    tick(t0 + c.held_up);
    const std::string log = testing::internal::GetCapturedStderr();
    std::vector<Dgram> to_partner = partner.take();
    int gos = 0, pongs = 0, refusals = 0;
    for (const Dgram& d : to_partner) {
      gos += d.kind() == NK_GO;
      pongs += d.kind() == NK_PONG;
      refusals += d.kind() == NK_WELCOME && d.payload()[0] == 255 && d.payload()[6] == 8;
    }
    EXPECT_EQ(own.take_kind(NK_GO).size(), c.session ? 1u : 0u);
    if (c.session) {
      EXPECT_EQ(gos, 1);
      EXPECT_EQ(pongs, 9);
      EXPECT_EQ(log.find("gone"), std::string::npos) << log;
    } else {
      EXPECT_EQ(gos, 0);
      EXPECT_EQ(pongs, 0);
      EXPECT_GE(refusals, 1);  // no member: told to join again
      EXPECT_NE(log.find("[NETD] slot 1 'BRAVO' gone: the host sent it nothing for more than 10000 ms, and its "
                         "client gave the link up\n"),
                std::string::npos)
          << log;
    }
  }
  eng_nethost_set_own_client(nullptr);
}

// A slot taken by the answer to an offer from a member that never answered
// goes back to that member when the address that took it leaves before it
// has shown it is there (an answer half a second after its first): the
// newcomer leaves at once, or after a second answer 499 ms after its first;
// one whose second answer came 500 ms after leaves the slot free. The log
// tells the slot given away and back once: a second newcomer that does the
// same is not told again. A LEAVE as the first answer to an offer takes
// nothing: the member keeps the slot and the offer is over.
TEST_F(Host, ASlotGoesBackToItsMemberWhenTheAddressThatTookItLeavesAtOnce) {
  struct Case {
    int second_after;  // ms from the newcomer's first answer to a second one; -1: none
    bool back;
  } cases[] = {{-1, true}, {499, true}, {500, false}};
  const std::string away =
      "[NETD] slot 1 'HOLD' given to an address it was offered to that answered: it had sent only HELLOs since it "
      "joined\n";
  const std::string back =
      "[NETD] slot 1 'HOLD' given back: the address it was given to left before it showed it was "
      "there\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_after);
    Peer own, holder, newcomer;
    own_and_holder(own, holder);
    // The newcomer is offered the slot and takes it with its answer, and
    // leaves (after a second answer).
    auto take_and_leave = [&](Peer& p, int second_after) {
      p.send(host, NK_HELLO, nettest::hello("NEW", 32), 5);
      step();
      std::vector<Dgram> w = p.take_kind(NK_WELCOME);
      EXPECT_EQ(w.size(), 1u);
      testing::internal::CaptureStderr();
      p.send(host, NK_PING, ping(1));
      step();
      EXPECT_EQ(p.take_kind(NK_PONG).size(), 1u);  // it holds the slot
      if (second_after >= 0) {
        p.send(host, NK_PING, ping(1));
        tick(g_now + u32(second_after));
        EXPECT_EQ(p.take_kind(NK_PONG).size(), 1u);
      }
      p.send(host, NK_LEAVE, {});
      step();
      return testing::internal::GetCapturedStderr();
    };
    own.take();
    const std::string log = take_and_leave(newcomer, c.second_after);
    // The last member list the hosting copy got.
    std::vector<Dgram> r = own.take_kind(NK_ROSTER);
    ASSERT_FALSE(r.empty());
    holder.send(host, NK_PING, ping(2));
    step();
    if (c.back) {
      EXPECT_EQ(log, away + back);
      EXPECT_EQ(r.back().payload(), roster(0, 0, {{0, 0, "HOST"}, {1, 0, "HOLD"}}));
      EXPECT_EQ(holder.take_kind(NK_PONG).size(), 1u);
    } else {
      EXPECT_EQ(log, away);
      EXPECT_EQ(r.back().payload(), roster(0, 0, {{0, 0, "HOST"}}));
      std::vector<Dgram> w = holder.take_kind(NK_WELCOME);
      ASSERT_EQ(w.size(), 1u);
      EXPECT_EQ(w[0].payload()[6], 8);  // no member
      continue;
    }
    // The holder has answered now: make it one that never did, and do it
    // again from another address: nothing more is told.
    own_and_holder(own, holder);
    Peer first, second;
    EXPECT_EQ(take_and_leave(first, c.second_after), away + back);
    EXPECT_EQ(take_and_leave(second, c.second_after), "");
  }
  // A LEAVE answering the offer.
  Peer own, holder, newcomer;
  own_and_holder(own, holder);
  newcomer.send(host, NK_HELLO, nettest::hello("NEW", 32), 5);
  step();
  EXPECT_EQ(newcomer.take_kind(NK_WELCOME).size(), 1u);
  own.take();
  testing::internal::CaptureStderr();
  newcomer.send(host, NK_LEAVE, {});
  step();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(own.take_kind(NK_ROSTER).empty());
  newcomer.send(host, NK_PING, ping(1));
  holder.send(host, NK_PING, ping(2));
  step();
  std::vector<Dgram> w = newcomer.take_kind(NK_WELCOME);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].payload()[6], 8);  // its offer is over
  EXPECT_EQ(holder.take_kind(NK_PONG).size(), 1u);
  eng_nethost_set_own_client(nullptr);
}

// Of the slots held by members heard only in HELLOs, a new HELLO is
// offered the one heard longest ago (here slot 2, whose member joined after
// the member of slot 1 but has not been heard since); an offer is taken by
// an answer at most 2,000 ms after it, not 2,001.
TEST_F(Host, AnOfferIsOfTheSlotHeardLongestAgoAndHoldsTwoSeconds) {
  game = test_game(32, 3);
  struct Case {
    u32 answer_after;
    bool taken;
  } cases[] = {{2000, true}, {2001, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer_after);
    start(game);
    Peer own, one, two, newcomer;
    const net_addr own_addr = own.addr();
    eng_nethost_set_own_client(&own_addr);
    EXPECT_EQ(hello(own, "HOST")[0], 0);
    EXPECT_EQ(hello(one, "ONE")[0], 1);
    tick(g_now + 100);
    EXPECT_EQ(hello(two, "TWO")[0], 2);
    tick(g_now + 100);
    one.send(host, NK_HELLO, nettest::hello("ONE", 32), 1);  // heard again, only in a HELLO
    tick(g_now + 100);
    newcomer.send(host, NK_HELLO, nettest::hello("NEW", 32), 5);
    step();
    std::vector<Dgram> w = newcomer.take_kind(NK_WELCOME);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].payload(), welcome(2, {{0, 0, "HOST"}, {1, 0, "ONE"}, {2, 0, "NEW"}}, 32, 0, 0, 0, 3));
    // Everyone but the newcomer stays heard (ONE and TWO in HELLOs only).
    const u32 t0 = g_now;
    for (u32 t = 1000; t < c.answer_after; t += 1000) {
      own.send(host, NK_PING, ping());
      one.send(host, NK_HELLO, nettest::hello("ONE", 32), 1);
      two.send(host, NK_HELLO, nettest::hello("TWO", 32), 1);
      tick(t0 + t);
    }
    own.send(host, NK_PING, ping());
    two.send(host, NK_HELLO, nettest::hello("TWO", 32), 1);
    tick(t0 + c.answer_after - 1);
    own.take();
    newcomer.take();
    newcomer.send(host, NK_PING, ping(1));
    tick(t0 + c.answer_after);
    if (c.taken) {
      EXPECT_EQ(newcomer.take_kind(NK_PONG).size(), 1u);
    } else {
      w = newcomer.take_kind(NK_WELCOME);
      ASSERT_EQ(w.size(), 1u);
      EXPECT_EQ(w[0].payload()[6], 8);  // no member
    }
  }
  eng_nethost_set_own_client(nullptr);
}

// A stranger is heard within the share of its address: 8 datagrams at once,
// then one each 250 ms, however many it sends; and strangers get answers
// other than the offer of a slot at 1,000 a second, of which up to 250 ms'
// worth is saved, whatever the rate at which the host is stepped.
TEST_F(Host, StrangersAreHeardWithinTheShareOfTheirAddress) {
  Peer a, stranger;
  hello(a, "ANNA");
  a.take();
  for (int i = 0; i < 1000; ++i) stranger.send(host, NK_HELLO, nettest::hello("X", 99), u16(i + 1));
  Peer once;
  once.send(host, NK_HELLO, nettest::hello("Y", 99), 7);  // after the thousand, in the same step
  for (int i = 0; i < 3; ++i) a.send(host, NK_PING, {1, 2, 3, 4});
  step();
  std::vector<Dgram> refused = stranger.take_kind(NK_WELCOME);
  ASSERT_EQ(refused.size(), 8u);
  EXPECT_EQ(refused[7].m.seq, 8);
  EXPECT_EQ(once.take_kind(NK_WELCOME).size(), 1u);
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 3u);
  // The rest were read and dropped: its sender asks again.
  step();
  EXPECT_TRUE(stranger.take().empty());
  const u32 t0 = g_now;
  for (const u32 dt : {249u, 250u, 499u, 500u}) {
    stranger.send(host, NK_HELLO, nettest::hello("X", 99), u16(dt));
    stranger.send(host, NK_HELLO, nettest::hello("X", 99), u16(dt));
    tick(t0 + dt);
    EXPECT_EQ(stranger.take_kind(NK_WELCOME).size(), dt % 250 == 0 ? 1u : 0u) << dt;
  }
  // Strangers at once after a quiet second: 250 are answered (no more is
  // saved); then one a millisecond since the last step, up to 250.
  struct Case {
    u32 after_ms;
    int strangers, answered;
  } cases[] = {{1000, 300, 250}, {249, 300, 249}, {250, 300, 250}, {99, 120, 99},
               {100, 120, 100},  {101, 120, 101}, {1, 3, 1},       {0, 2, 0}};
  for (const Case& c : cases) {
    std::vector<Peer> many(size_t(c.strangers));
    for (Peer& p : many) p.send(host, NK_INFO_REQ, std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0));
    tick(g_now + c.after_ms);
    int answered = 0;
    for (Peer& p : many) answered += int(p.take_kind(NK_INFO).size());
    EXPECT_EQ(answered, c.answered) << c.after_ms;
  }
}

TEST_F(Host, SessionsEndByTimeLimitSilenceOrWhenEveryoneLeft) {
  struct Case {
    const char* why;
    bool frames;
    bool leave;
    u32 end_after;
  } cases[] = {
      {"time limit", true, false, 900001}, {"no traffic", false, false, 90001}, {"everyone left", false, true, 0}};
  for (const Case& c : cases) {
    start(game);
    Peer a, b;
    hello(a, "ANNA");
    hello(b, "BOB");
    session(a, b);
    const u32 t0 = g_now;  // the session's start
    tick(t0 + 500);
    const u32 sid = session_id;
    if (c.leave) {
      a.send(host, NK_LEAVE, {});
      b.send(host, NK_LEAVE, {});
      testing::internal::CaptureStderr();
      tick(t0 + 600);
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "[NETD] session over (everyone left); back to lobby\n");
      continue;
    }
    testing::internal::CaptureStderr();
    for (u32 t = t0 + 4000; t + 4000 < t0 + c.end_after; t += 4000) {
      a.send(host, NK_PING, ping());
      b.send(host, NK_PING, ping());
      if (c.frames && (t - t0) % 60000 < 4000) a.send(host, NK_FRAME, frame(sid, t, 0, 32));
      tick(t);
      a.take();
      b.take();
    }
    a.send(host, NK_PING, ping());
    b.send(host, NK_PING, ping());
    tick(t0 + c.end_after - 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("session over"), std::string::npos) << c.why;
    a.take();
    testing::internal::CaptureStderr();
    tick(t0 + c.end_after);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, std::string("[NETD] session over (") + c.why + "); back to lobby\n");
    std::vector<Dgram> r = a.take_kind(NK_ROSTER);
    ASSERT_EQ(r.size(), 1u) << c.why;
    const std::vector<u8> p = r[0].payload();
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(le32_load(&p[1]), 0u);
    EXPECT_EQ(p[7], 0);  // ready flags cleared
  }
}

TEST_F(Host, InfoAnswersAnyoneWithNameAndOccupancy) {
  Peer a, b, asker;
  eng_nethost_set_name("Den\nHall");
  asker.game_version = 77;  // INFO_REQ passes whatever the version
  asker.send(host, NK_INFO_REQ, std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0));
  step();
  std::vector<Dgram> i = asker.take_kind(NK_INFO);
  ASSERT_EQ(i.size(), 1u);
  EXPECT_EQ(i[0].payload(), (std::vector<u8>{7, 'D', 'e', 'n', 'H', 'a', 'l', 'l', 0, 0, 1, 0, 1, 0}));
  hello(a, "ANNA");
  hello(b, "BOB");
  eng_nethost_set_name("");
  asker.send(host, NK_INFO_REQ, std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0));
  step();
  i = asker.take_kind(NK_INFO);
  ASSERT_EQ(i.size(), 1u);
  EXPECT_EQ(i[0].payload(), (std::vector<u8>{4, 'H', 'O', 'S', 'T', 2, 0, 1, 0, 0, 0}));
}

TEST_F(Host, StrangersThatPingAreToldToJoinAgainAndMembersGetPong) {
  Peer a, stranger;
  hello(a, "ANNA");
  a.take();
  stranger.send(host, NK_PING, ping(9));
  a.send(host, NK_PING, {1, 2, 3, 4});
  step();
  std::vector<Dgram> w = stranger.take_kind(NK_WELCOME);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].m.seq, 0);
  EXPECT_EQ(w[0].payload(), (std::vector<u8>{255, 0, 0, 0, 0, 0, 8, 2, 32, 0, 0}));
  std::vector<Dgram> p = a.take_kind(NK_PONG);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].payload(), (std::vector<u8>{1, 2, 3, 4}));
  EXPECT_EQ(p[0].m.room, 1);

  a.send(host, NK_RENAME, {5, 'Z', '\n', 'e', 'd', '!'});
  step();
  std::vector<Dgram> r = a.take_kind(NK_ROSTER);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].payload(), (std::vector<u8>{0, 0, 0, 0, 0, 1, 0, 0, 4, 'Z', 'e', 'd', '!'}));
}

TEST_F(Host, AnswersTowardStrangersAreNoLongerThanTheirRequests) {
  Peer victim;
  // An INFO (31 bytes here) and a refusal (27 bytes) are longer than an
  // empty INFO_REQ (16) or a bare PING (20): neither is answered.
  for (int i = 0; i < 4; ++i) victim.send(host, NK_PING, {0, 0, 0, 0});
  for (int i = 0; i < 4; ++i) victim.send(host, NK_INFO_REQ, {});
  step();
  EXPECT_TRUE(victim.take().empty());
  // Requests padded as the client pads them are answered, each with fewer
  // bytes than it had; one byte short of the answer's length is not. (The
  // address's share: 8 at once, then one each 250 ms.)
  tick(g_now + 2000);
  for (int i = 0; i < 5; ++i) victim.send(host, NK_PING, ping());
  for (int i = 0; i < 3; ++i) victim.send(host, NK_INFO_REQ, std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0));
  step();
  tick(g_now + 500);
  victim.send(host, NK_INFO_REQ, std::vector<u8>(10, 0));  // 26 bytes for an INFO of 27
  victim.send(host, NK_INFO_REQ, std::vector<u8>(11, 0));  // 27 bytes
  step();
  size_t in = 5 * (16 + NET_PING_PAYLOAD) + 3 * (16 + NET_INFO_REQ_PAYLOAD) + 27 + 26, out = 0;
  const std::vector<Dgram> got = victim.take();
  for (const Dgram& d : got) out += d.bytes.size();
  EXPECT_EQ(got.size(), 9u);
  EXPECT_LE(out, in);
}

TEST_F(Host, AnAddressThatNeverAnswersGetsNoMoreBytesThanItSent) {
  // A HELLO, a READY and a PING a second in another's name: the host then
  // believes a member lives there, which never acknowledges its GO (and is
  // dropped 5 s into the session).
  Peer victim, a;
  size_t sent = 0, received = 0;
  auto forge = [&](int kind, const std::vector<u8>& payload, u16 seq) {
    victim.send(host, kind, payload, seq);
    sent += 16 + payload.size();
  };
  forge(NK_HELLO, nettest::hello("V", 32), 1);
  step();
  hello(a, "ANNA");
  forge(NK_READY, {1}, 2);
  // The other member toggles its ready flag and renames itself as fast as
  // it likes: the lists it causes are not paid by the victim.
  for (int i = 0; i < 200; ++i) {
    a.send(host, NK_RENAME, {1, u8('a' + i % 26)});
    a.send(host, NK_READY, {u8(i & 1)}, u16(i));
    if (i % 40 == 0) tick(g_now + 100);
    step();
  }
  forge(NK_PING, {0, 0, 0, 0}, 0);  // a second after its READY: it seems to be there
  a.send(host, NK_PING, ping());
  tick(g_now + 500);
  a.send(host, NK_READY, {1}, 300);
  step();
  a.send(host, NK_START, {}, 301);
  step();
  std::vector<Dgram> go = a.take_kind(NK_GO);
  ASSERT_EQ(go.size(), 1u);
  std::vector<u8> ack;
  put16(ack, go[0].m.seq);
  a.send(host, NK_GO_ACK, ack);
  const u32 sid = le32_load(go[0].payload().data());
  int gos = 0;
  for (int t = 0; t < 30000; t += 100) {
    if (t % 1000 == 0) forge(NK_PING, {0, 0, 0, 0}, 0);
    if (t % 1000 == 0) a.send(host, NK_PING, ping());
    a.send(host, NK_FRAME, frame(sid, u32(t / 100), 0, 32));
    tick(g_now + 100);
    for (const Dgram& d : victim.take()) {
      received += d.bytes.size();
      gos += d.kind() == NK_GO;
    }
    a.take();
  }
  EXPECT_LE(received, sent);
  EXPECT_LE(gos, 3);
  EXPECT_GT(received, 0u);
}

// Once a member has acknowledged its GO, what it is sent (here the FRAMEs of
// the other member, relayed on credit while it sends none of its own) draws
// on a credit that opens with 4,096 bytes, grows by 512 bytes a second and
// by each datagram it sends times the other slots (1 of 2 slots, 2 of 3),
// and stops at 128 KB. A FRAME of frame size 32 is 16 + 41 = 57 bytes, a
// PONG 20. The member is offered more FRAMEs than its credit pays, so what
// it receives is its credit to within one FRAME.
TEST_F(Host, AnAcknowledgedMembersCreditOpensAtFourKilobytesAndGrows) {
  constexpr int kFrame = 57;
  for (const int slots : {2, 3}) {
    SCOPED_TRACE(slots);
    game = test_game(32, u8(slots));
    start(game);
    Peer a, b;
    relay_pair(a, b);
    u32 number = 0;
    auto offer = [&](int n) {
      for (int i = 0; i < n; ++i) a.send(host, NK_FRAME, frame(session_id, number++, 0, 32));
    };
    auto received = [&]() {
      size_t bytes = 0;
      for (const Dgram& d : b.take()) bytes += d.bytes.size();
      return bytes;
    };
    // The open credit, plus what is left of the bytes it sent before (its
    // HELLO, READY and GO_ACK: 1,040 + 17 + 18 less what it was sent).
    offer(200);
    step();
    const size_t opening = received();
    EXPECT_GE(opening, size_t(4096 - kFrame));
    EXPECT_LE(opening, size_t(4096 + 1075));
    // Ten seconds with a PING of 400 bytes (416 in all) each second, offered
    // 30 FRAMEs a second, then 60 more at once.
    const u32 t0 = g_now;
    size_t got = 0;
    for (int t = 1; t <= 100; ++t) {
      g_now = t0 + u32(t) * 100;
      if (t % 10 == 0) b.send(host, NK_PING, std::vector<u8>(400, 0));
      offer(3);
      step();
      got += received();
    }
    offer(60);
    step();
    got += received();
    const long want = 512 * 10 + 10 * 416 * (slots - 1);
    EXPECT_GT(long(got), want - kFrame);
    EXPECT_LT(long(got), want + kFrame);
  }

  // The cap, reached by time alone (300 s, the member heard every 2 s by
  // an empty PING of 20 bytes whose PONG it pays, the last 2 s before the
  // FRAMEs silent, so that the time's growth meets the cap with nothing
  // earned after it) and by bytes alone (150 PINGs of 1,016 bytes at once,
  // earning 2,032 each with 3 slots): either way 131,072 bytes when the
  // first FRAME is relayed, 100 ms after; then 29.9 s more of FRAMEs
  // offered at 120 a second, the most the other member may have relayed,
  // with a PING every 2 s.
  struct Cap {
    const char* how;
    int idle_s;
    int pings;
  } caps[] = {{"by time", 300, 0}, {"by bytes", 0, 150}};
  for (const Cap& c : caps) {
    SCOPED_TRACE(c.how);
    game = test_game(32, 3);
    start(game);
    Peer a, b;
    relay_pair(a, b);
    u32 number = 0;
    for (int s = 1; s <= c.idle_s; ++s) {
      if (s % 2 == 0 && s < c.idle_s) b.send(host, NK_PING, {0, 0, 0, 0});
      a.send(host, NK_PING, {0, 0, 0, 0});
      // A FRAME every 10 s keeps the session from ending for want of traffic.
      if (s % 10 == 5) a.send(host, NK_FRAME, frame(session_id, number++, 0, 32));
      tick(g_now + 1000);
      a.take();
      b.take();
    }
    for (int i = 0; i < c.pings; ++i) b.send(host, NK_PING, std::vector<u8>(1000, 0));
    step();
    b.take();
    size_t got = 0;
    for (int t = 1; t <= 300; ++t) {
      if (t % 20 == 0) b.send(host, NK_PING, {0, 0, 0, 0});
      for (int i = 0; i < 12; ++i) a.send(host, NK_FRAME, frame(session_id, number++, 0, 32));
      tick(g_now + 100);
      for (const Dgram& d : b.take()) got += d.bytes.size();
    }
    // 131,072 + 29.9 x 512 + 15 PINGs x 40 = 146,980 bytes, where an
    // uncapped credit would take every one of the 3,600 FRAMEs offered
    // (205,200 bytes).
    const long want = 131072 + 29900 * 512 / 1000 + 15 * 40;
    EXPECT_GT(long(got), want - kFrame);
    EXPECT_LT(long(got), want + kFrame);
  }
}

TEST_F(Host, LegacyMembersGetFramesInTheirOwnHeader) {
  net_game_info g = test_game(32, 2, 1);
  start(g);
  Peer old, now;
  std::vector<u8> old_hello = {3, 'O', 'L', 'D'};
  old_hello.resize(1024, 0);  // pays for what it receives, like the other members' HELLOs
  old.send(host, NK_HELLO, old_hello, 1, 0, 1);
  step();
  std::vector<Dgram> w = old.take_kind(NK_WELCOME);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].m.version, 1);
  EXPECT_EQ(w[0].payload(), (std::vector<u8>{0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 'O', 'L', 'D'}));
  hello(now, "NEW");
  // The legacy member's address in the other header: dropped, not even refused.
  old.send(host, NK_PING, {0, 0, 0, 0}, 0, 0, 2);
  step();
  EXPECT_TRUE(old.take_kind(NK_PONG).empty());
  EXPECT_TRUE(old.take_kind(NK_WELCOME).empty());

  old.send(host, NK_READY, {1}, 1, 0, 1);
  now.send(host, NK_READY, {1}, 1);
  step();
  old.send(host, NK_PING, {0, 0, 0, 0}, 0, 0, 1);  // both show they are there
  now.send(host, NK_PING, ping());
  tick(g_now + 500);
  old.take();
  now.take();
  now.send(host, NK_START, {}, 2);
  step();
  std::vector<Dgram> go_new = now.take_kind(NK_GO);
  ASSERT_EQ(go_new.size(), 1u);
  const u32 sid = le32_load(go_new[0].payload().data());
  std::vector<Dgram> go_old = old.take_kind(NK_GO);
  ASSERT_EQ(go_old.size(), 1u);
  EXPECT_EQ(go_old[0].m.version, 1);
  std::vector<u8> ack;
  put16(ack, go_old[0].m.seq);
  old.send(host, NK_GO_ACK, ack, 0, 0, 1);
  const std::vector<u8> f = frame(sid, 0, 1, 32, 0x33);
  now.send(host, NK_FRAME, f);
  step();
  std::vector<Dgram> got = old.take_kind(NK_FRAME);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].m.version, 1);
  EXPECT_EQ(got[0].payload(), f);
}

TEST_F(Host, StopLogsAndForgetsTheMembers) {
  Peer a;
  hello(a, "ANNA");
  testing::internal::CaptureStderr();
  eng_nethost_stop();
  eng_nethost_stop();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[NETD] stopped\n");
  EXPECT_FALSE(eng_nethost_running());
  start(game);
  a.send(host, NK_PING, ping());
  step();
  EXPECT_EQ(a.take_kind(NK_WELCOME).size(), 1u);  // no longer a member
}

}  // namespace
