// Hostile senders beside a LAN session on loopback: this process hosts with
// the in-process LAN host and plays with its own client; the partner and a
// stranger are raw peers on 127.0.0.1 speaking the protocol by hand, each on
// its own port (so its own address); the test clock moves 16 ms a frame.
#include <cstdio>

#include "net/client.h"
#include "net/nethost.h"
#include "net/tests/net_fixture.h"

using namespace nettest;

namespace {

std::vector<u8> ping_payload(u32 tick) {
  std::vector<u8> p;
  put32(p, tick);
  p.resize(NET_PING_PAYLOAD, 0);
  return p;
}

class Flood : public ::testing::Test {
 protected:
  net_game_info game = test_game();
  int port = 0;
  net_addr host{};

  void start(u8 slots) {
    game = test_game(32, slots);
    unset_switches();
    eng_nethost_stop();
    eng_net_reset();
    use_fake_clock(50000);
    calls = Calls();
    port = free_port();
    *eng_net_settings() = net_settings{port, "127.0.0.1", {"", "", "", ""}, 0};
    eng_net_init(&game);
    eng_net_set_name("HOSTER");
    ASSERT_TRUE(eng_net_host_start());
    host = loopback(port);
    eng_net_poll();
    ASSERT_TRUE(eng_net_connected());
  }
  void TearDown() override {
    eng_net_host_stop();
    eng_net_reset();
    net_set_clock(nullptr);
  }
  // One frame of the hosting copy: 16 ms on, a poll that sends its frame.
  static void frame_step() {
    g_now += 16;
    eng_net_poll();
  }
  // A hand-driven member joins; returns its slot.
  int join(Peer& p, const std::string& name) {
    sock_set_recv_buffer(p.s, 4 << 20);
    p.send(host, NK_HELLO, hello(name, 32), 1);
    eng_net_poll_paused();
    std::vector<Dgram> w = p.take_kind(NK_WELCOME);
    EXPECT_EQ(w.size(), 1u) << name;
    // As a client does on its first poll in the lobby: a (padded) PING.
    p.send(host, NK_PING, ping_payload(g_now));
    return w.empty() ? -1 : w[0].payload()[0];
  }
  // The hosting client and the given members ready; the session starts and
  // each member acknowledges its GO. A member sends a padded PING each
  // second as a client does: until it acknowledged a GO, what the host may
  // send it is paid by what it sent. Returns the session id.
  u32 start_session(std::vector<Peer*> members) {
    for (Peer* p : members) p->send(host, NK_READY, {1}, 2);
    eng_net_set_ready(1);
    for (int i = 0; i < 3; ++i) frame_step();
    EXPECT_TRUE(eng_net_all_ready());
    eng_net_request_start();
    u32 sid = 0;
    std::vector<bool> acked(members.size(), false);
    for (int f = 0; f < 240; ++f) {
      frame_step();
      bool all = true;
      for (size_t k = 0; k < members.size(); ++k) {
        Peer* p = members[k];
        if (f % 60 == 59) p->send(host, NK_PING, ping_payload(g_now));
        std::vector<Dgram> go = p->take_kind(NK_GO);
        if (!acked[k] && !go.empty()) {
          sid = le32_load(go[0].payload().data());
          std::vector<u8> ack;
          put16(ack, go[0].m.seq);
          p->send(host, NK_GO_ACK, ack);
          acked[k] = true;
        }
        all = all && acked[k];
      }
      if (all) break;
    }
    frame_step();
    for (size_t k = 0; k < members.size(); ++k) EXPECT_TRUE(acked[k]) << k;
    EXPECT_TRUE(eng_net_session_active());
    return sid;
  }
};

// Valid datagrams of a joined member, n of them, of every kind it may send.
void member_flood(Peer& p, const net_addr& host, int n, u32 sid, int slot) {
  for (int i = 0; i < n; ++i) {
    switch (i % 5) {
      case 0: p.send(host, NK_READY, {u8(i & 1)}, u16(i)); break;
      case 1: p.send(host, NK_PING, ping_payload(u32(i))); break;
      case 2: p.send(host, NK_RENAME, {1, u8('a' + i % 26)}); break;
      case 3: p.send(host, NK_CHAT, text("spam")); break;
      default: p.send(host, NK_FRAME, frame(sid, u32(i), slot, 32)); break;
    }
  }
}

TEST_F(Flood, AJoinedStrangerFloodingAt20kASecondLeavesTheHostingClientAlone) {
  start(2);
  Peer stranger;
  ASSERT_EQ(join(stranger, "STRANGER"), 1);
  const u32 t0 = g_now;
  testing::internal::CaptureStderr();
  // 20,000 datagrams a second: 320 a frame, for five seconds.
  for (int f = 0; f < 5000 / 16; ++f) {
    member_flood(stranger, host, 320, 0, 1);
    frame_step();
    stranger.take();
    // The hosting client hears its host every second all the while.
    ASSERT_TRUE(eng_net_connected()) << f;
    ASSERT_LE(g_now - nc.last_rx, 1100u) << f;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // Dropped after three seconds beyond its share, with a line that says so.
  const size_t at = log.find("[NETD] slot 1 '");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("' dropped: it kept sending beyond any use of the protocol (", at), std::string::npos) << log;
  EXPECT_GE(eng_net_ping_ms(), 0);
  EXPECT_EQ(eng_net_roster_count(), 1);
  EXPECT_LT(g_now - t0, 10000u);  // long before the client would call the connection lost
  // The real partner joins the room the stranger left.
  Peer partner;
  EXPECT_EQ(join(partner, "PARTNER"), 1);
}

TEST_F(Flood, AJoinedStrangerFloodingAt20kASecondCostsTheLinkedPairNoFrame) {
  start(3);
  Peer partner, stranger;
  const int ps = join(partner, "PARTNER");
  ASSERT_EQ(ps, 1);
  ASSERT_EQ(join(stranger, "STRANGER"), 2);
  const u32 sid = start_session({&partner, &stranger});
  partner.take();
  calls.frames_in.clear();
  const u32 own_before = calls.out_count;
  u32 partner_frames_in = 0;
  // Three seconds: the partner sends a frame and a PING a second as the
  // client does; the stranger 320 valid datagrams a frame.
  const int frames = 3000 / 16;
  for (int f = 0; f < frames; ++f) {
    partner.send(host, NK_FRAME, frame(sid, u32(f), ps, 32, 0x11));
    if (f % 60 == 0) partner.send(host, NK_PING, ping_payload(g_now));
    member_flood(stranger, host, 320, sid, 2);
    frame_step();
    for (const Dgram& d : partner.take_kind(NK_FRAME))
      if (d.payload()[8] == 0) ++partner_frames_in;
    stranger.take();
  }
  frame_step();
  for (const Dgram& d : partner.take_kind(NK_FRAME))
    if (d.payload()[8] == 0) ++partner_frames_in;
  // Every frame of the partner reached the hosting client, in order, and
  // every frame of the hosting client reached the partner.
  std::vector<u32> from_partner;
  for (const auto& f : calls.frames_in)
    if (f.first == ps) from_partner.push_back(f.second);
  ASSERT_EQ(from_partner.size(), size_t(frames));
  for (int f = 0; f < frames; ++f) EXPECT_EQ(from_partner[size_t(f)], u32(f));
  EXPECT_EQ(partner_frames_in, calls.out_count - own_before);
}

TEST_F(Flood, ForgedFramesFarAheadOrBehindNeverFreezeThePair) {
  start(2);
  Peer partner;
  const int ps = join(partner, "PARTNER");
  ASSERT_EQ(ps, 1);
  const u32 sid = start_session({&partner});
  calls.frames_in.clear();
  // The partner plays along; between its frames 100 and 101 come eight
  // frames with its slot and the session id, far behind, and at 200 eight
  // far ahead. The hosting client's gate (lead limit 4, as tight as it
  // gets) lets every frame run, and no real frame is lost.
  int refused = 0;
  for (u32 f = 0; f < 300; ++f) {
    partner.send(host, NK_FRAME, frame(sid, f, ps, 32, 0x22));
    if (f == 100)
      for (u32 k = 0; k < 8; ++k) partner.send(host, NK_FRAME, frame(sid, 5 + k, ps, 32, 0x66));
    if (f == 200)
      for (u32 k = 0; k < 8; ++k) partner.send(host, NK_FRAME, frame(sid, 100000 + k, ps, 32, 0x66));
    if (f % 60 == 0) partner.send(host, NK_PING, ping_payload(g_now));
    g_now += 16;
    eng_net_poll_paused();  // the partner's frame arrives before this copy decides
    if (!eng_net_may_advance(4, 1000)) ++refused;
    eng_net_poll();
    partner.take();
  }
  EXPECT_EQ(refused, 0);
  std::vector<u32> numbers;
  for (const auto& f : calls.frames_in) numbers.push_back(f.second);
  ASSERT_EQ(numbers.size(), 300u);
  for (u32 f = 0; f < 300; ++f) EXPECT_EQ(numbers[f], f);
}

TEST_F(Flood, AHelloFloodDoesNotKeepTheRealPartnerOut) {
  start(2);
  Peer flood, partner;
  // 50,000 HELLOs a second from one address: 800 a frame.
  for (int f = 0; f < 60; ++f) {
    for (int i = 0; i < 800; ++i) flood.send(host, NK_HELLO, hello("X", 32), u16(i));
    if (f == 30) partner.send(host, NK_HELLO, hello("PARTNER", 32), 1);
    frame_step();
    flood.take();
  }
  std::vector<Dgram> w = partner.take_kind(NK_WELCOME);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].payload()[0], 1);  // admitted, in slot 1
  ASSERT_EQ(eng_net_roster_count(), 2);
  char name[32];
  ASSERT_TRUE(eng_net_roster(1, name, sizeof name, nullptr, nullptr));
  EXPECT_STREQ(name, "PARTNER");
  EXPECT_TRUE(eng_net_connected());
}

}  // namespace
