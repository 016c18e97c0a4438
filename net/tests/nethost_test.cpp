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

class Host : public ::testing::Test {
 protected:
  net_game_info game = test_game();
  net_addr host{};

  void SetUp() override {
    eng_nethost_stop();
    use_fake_clock(50000);
    *eng_net_settings() = net_settings{NET_PORT, "127.0.0.1", {"", "", "", ""}};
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

  static void tick(u32 t) {
    g_now = t;
    eng_nethost_poll();
  }
  static void step() { eng_nethost_poll(); }
  // Joins and returns the WELCOME's payload.
  std::vector<u8> hello(Peer& p, const std::string& name, u16 seq = 1, int frame_size = 32) {
    p.send(host, NK_HELLO, nettest::hello(name, frame_size), seq);
    step();
    std::vector<Dgram> w = p.take_kind(NK_WELCOME);
    EXPECT_EQ(w.size(), 1u) << name;
    return w.empty() ? std::vector<u8>() : w[0].payload();
  }
  void ready(Peer& p, int v = 1) {
    p.send(host, NK_READY, {u8(v)}, 1);
    step();
  }
  // Both members ready and started; returns the GO sequence numbers.
  std::pair<u16, u16> session(Peer& a, Peer& b) {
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
    return {ga[0].m.seq, gb[0].m.seq};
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
  EXPECT_EQ(refusal(c, {2, 'C', 'Y'})[6], 7);
  EXPECT_EQ(refusal(c, {2, 'C', 'Y', 0, 2, 32})[6], 7);  // the frame size's high byte is missing
  d.game_version = 4;
  EXPECT_EQ(refusal(d, nettest::hello("DI", 32))[6], 4);

  // A HELLO with exactly the four bytes after the name is enough.
  Peer e;
  eng_nethost_stop();
  start(game);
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
  ASSERT_EQ(all_a.size(), 2u);
  ASSERT_EQ(all_a[0].kind(), NK_GO);
  ASSERT_EQ(all_a[1].kind(), NK_ROSTER);
  ASSERT_EQ(gb.size(), 1u);
  const std::vector<u8> go_a = all_a[0].payload(), ros = all_a[1].payload();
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
  EXPECT_TRUE(a.take_kind(NK_GO).empty());
  tick(t0 + 500);
  std::vector<Dgram> ra = a.take_kind(NK_GO), rb = b.take_kind(NK_GO);
  ASSERT_EQ(ra.size(), 1u);
  ASSERT_EQ(rb.size(), 1u);
  EXPECT_EQ(ra[0].m.seq, sa);
  EXPECT_EQ(rb[0].m.seq, sb);
  std::vector<u8> ack_a, ack_wrong, ack_b;
  put16(ack_a, sa);
  put16(ack_wrong, u16(sb + 1));
  put16(ack_b, sb);
  a.send(host, NK_GO_ACK, ack_a);
  b.send(host, NK_GO_ACK, ack_wrong);
  tick(t0 + 1000);
  EXPECT_TRUE(a.take_kind(NK_GO).empty());
  EXPECT_EQ(b.take_kind(NK_GO).size(), 1u);
  b.send(host, NK_GO_ACK, ack_b);
  tick(t0 + 1500);
  EXPECT_TRUE(b.take_kind(NK_GO).empty());
}

TEST_F(Host, FramesAreRelayedUnchangedToTheOthersOnly) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  session(a, b);
  a.take();
  b.take();
  // The session id as the members learned it.
  ready(a);  // ignored during a session
  EXPECT_TRUE(a.take().empty());
  tick(g_now + 500);
  const std::vector<Dgram> g = a.take_kind(NK_GO);
  ASSERT_EQ(g.size(), 1u);
  const u32 sid = le32_load(g[0].payload().data());
  b.take();

  const std::vector<u8> good = a.build(NK_FRAME, frame(sid, 0, 0, 32, 0x5A));
  a.send_raw(host, good);
  a.send(host, NK_FRAME, frame(sid, 1, 1, 32));        // another member's slot
  a.send(host, NK_FRAME, frame(sid + 1, 2, 0, 32));    // another session
  std::vector<u8> short_frame = frame(sid, 3, 0, 32);
  short_frame.pop_back();
  a.send(host, NK_FRAME, short_frame);
  step();
  std::vector<Dgram> got = b.take_kind(NK_FRAME);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, good);
  EXPECT_TRUE(a.take_kind(NK_FRAME).empty());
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

TEST_F(Host, ReceivedNamesReachTheLogWithControlsEscaped) {
  Peer a, b;
  hello(a, "ANNA");
  // A right-to-left override and a C1 control (raw and UTF-8 encoded) in a name.
  hello(b, "B\xE2\x80\xAE" "x\x9B" "y\xC2\x9B");
  const u32 t0 = g_now;
  a.send(host, NK_PING, {1, 2, 3, 4});
  tick(t0 + 4000);
  testing::internal::CaptureStderr();
  tick(t0 + 5001);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[NETD] timeout slot 1 'B\\xE2\\x80\\xAEx\\x9By\\xC2\\x9B'\n");
  // The wire keeps the name as it came.
  b.take();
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

TEST_F(Host, AStepActsOnAtMost64DatagramsAndLeavesTheRestWaiting) {
  Peer a, b;
  hello(a, "ANNA");
  hello(b, "BOB");
  a.take();
  for (int i = 0; i < 70; ++i) a.send(host, NK_PING, {u8(i), 0, 0, 0});
  step();
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 64u);
  step();
  std::vector<Dgram> rest = a.take_kind(NK_PONG);
  ASSERT_EQ(rest.size(), 6u);
  EXPECT_EQ(rest[0].payload()[0], 64);
  EXPECT_EQ(rest[5].payload()[0], 69);
}

TEST_F(Host, AStepActsOnAtMost16RequestsOfStrangers) {
  Peer a, stranger;
  hello(a, "ANNA");
  a.take();
  for (int i = 0; i < 17; ++i) stranger.send(host, NK_HELLO, nettest::hello("X", 99), u16(i + 1));
  for (int i = 0; i < 3; ++i) a.send(host, NK_PING, {1, 2, 3, 4});
  step();
  std::vector<Dgram> refused = stranger.take_kind(NK_WELCOME);
  ASSERT_EQ(refused.size(), 16u);
  EXPECT_EQ(refused[15].m.seq, 16);
  EXPECT_EQ(a.take_kind(NK_PONG).size(), 3u);
  // The seventeenth was read and dropped: its sender asks again.
  step();
  EXPECT_TRUE(stranger.take().empty());
}

TEST_F(Host, SessionsEndByTimeLimitSilenceOrWhenEveryoneLeft) {
  struct Case {
    const char* why;
    bool frames;
    bool leave;
    u32 end_after;
  } cases[] = {{"time limit", true, false, 900001}, {"no traffic", false, false, 90001}, {"everyone left", false, true, 0}};
  for (const Case& c : cases) {
    start(game);
    Peer a, b;
    hello(a, "ANNA");
    hello(b, "BOB");
    session(a, b);
    const u32 t0 = g_now;  // the session's start
    tick(t0 + 500);
    const u32 sid = le32_load(a.take_kind(NK_GO)[0].payload().data());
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
      a.send(host, NK_PING, {0, 0, 0, 0});
      b.send(host, NK_PING, {0, 0, 0, 0});
      if (c.frames && (t - t0) % 60000 < 4000) a.send(host, NK_FRAME, frame(sid, t, 0, 32));
      tick(t);
      a.take();
      b.take();
    }
    a.send(host, NK_PING, {0, 0, 0, 0});
    b.send(host, NK_PING, {0, 0, 0, 0});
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
  asker.send(host, NK_INFO_REQ, {});
  step();
  std::vector<Dgram> i = asker.take_kind(NK_INFO);
  ASSERT_EQ(i.size(), 1u);
  EXPECT_EQ(i[0].payload(), (std::vector<u8>{7, 'D', 'e', 'n', 'H', 'a', 'l', 'l', 0, 0, 1, 0, 1, 0}));
  hello(a, "ANNA");
  hello(b, "BOB");
  eng_nethost_set_name("");
  asker.send(host, NK_INFO_REQ, {});
  step();
  i = asker.take_kind(NK_INFO);
  ASSERT_EQ(i.size(), 1u);
  EXPECT_EQ(i[0].payload(), (std::vector<u8>{4, 'H', 'O', 'S', 'T', 2, 0, 1, 0, 0, 0}));
}

TEST_F(Host, StrangersThatPingAreToldToJoinAgainAndMembersGetPong) {
  Peer a, stranger;
  hello(a, "ANNA");
  a.take();
  stranger.send(host, NK_PING, {9, 9, 9, 9});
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

TEST_F(Host, AnswersTowardStrangersAreBounded) {
  Peer victim;
  for (int i = 0; i < 100; ++i) victim.send(host, NK_PING, {0, 0, 0, 0});
  for (int i = 0; i < 100; ++i) victim.send(host, NK_INFO_REQ, {});
  step();
  step();
  step();
  step();
  EXPECT_EQ(victim.take().size(), 16u);
  tick(g_now + 1000);
  for (int i = 0; i < 100; ++i) victim.send(host, NK_INFO_REQ, {});
  step();
  step();
  EXPECT_EQ(victim.take().size(), 8u);
  // Answers no longer than their request are not limited (a step acts on at
  // most 16 requests of strangers, so they come 10 to a step).
  for (int k = 0; k < 4; ++k) {
    for (int i = 0; i < 10; ++i) victim.send(host, NK_HELLO, nettest::hello("X", 99));
    step();
  }
  EXPECT_EQ(victim.take().size(), 40u);
}

TEST_F(Host, AMemberThatNeverSpeaksReceivesLittle) {
  // One HELLO in another's name: the host then believes a member lives there.
  Peer victim, a;
  hello(victim, "V");
  hello(a, "ANNA");
  size_t received = 0;
  const u32 t0 = g_now;
  for (int i = 0; i < 400; ++i) {
    a.send(host, NK_RENAME, {1, u8('a' + i % 26)});
    a.send(host, NK_READY, {u8(i & 1)}, u16(i));
    if (i % 40 == 0) tick(t0 + u32(i) * 10);
    step();
    for (const Dgram& d : victim.take()) received += d.bytes.size();
  }
  EXPECT_LT(received, 4096u + 144u + 4u * 512u + 512u);
  EXPECT_GT(a.take().size(), 0u);
}

TEST_F(Host, LegacyMembersGetFramesInTheirOwnHeader) {
  net_game_info g = test_game(32, 2, 1);
  start(g);
  Peer old, now;
  old.send(host, NK_HELLO, {3, 'O', 'L', 'D'}, 1, 0, 1);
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
  a.send(host, NK_PING, {0, 0, 0, 0});
  step();
  EXPECT_EQ(a.take_kind(NK_WELCOME).size(), 1u);  // no longer a member
}

}  // namespace
