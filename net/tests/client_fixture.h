// A client test fixture: the online client with a test clock, talking to a
// scripted lobby server (a raw peer on 127.0.0.1) that the test drives.
#pragma once
#include "net/client.h"
#include "net/nethost.h"
#include "net/tests/net_fixture.h"

namespace nettest {

class ClientTest : public ::testing::Test {
 protected:
  net_game_info game = test_game();
  Peer server;
  net_addr client{};
  const std::vector<Member> two = {{0, 0, "ME"}, {1, 0, "ANNA"}};

  void SetUp() override {
    unset_switches();
    eng_nethost_stop();
    eng_net_reset();
    use_fake_clock(50000);
    calls = Calls();
    cb_frame_size = 32;
    *eng_net_settings() = net_settings{NET_PORT, "127.0.0.1", {"127.0.0.1", "", "", ""}, 0};
    eng_net_init(&game);
    ASSERT_TRUE(server.bound);
  }
  void TearDown() override {
    eng_net_disconnect();
    eng_nethost_stop();
    eng_net_reset();
    net_set_clock(nullptr);
    unset_switches();
  }

  std::string server_text() const { return "127.0.0.1:" + std::to_string(server.port()); }
  static std::string status() {
    char b[256];
    eng_net_status(b, sizeof b);
    return b;
  }
  static void poll_at(u32 t) {
    g_now = t;
    eng_net_poll();
  }
  // Connects; returns the HELLO the server received.
  Dgram connect_hello() {
    EXPECT_TRUE(eng_net_set_server(server_text().c_str()));
    EXPECT_TRUE(eng_net_connect());
    std::vector<Dgram> h = server.take_kind(NK_HELLO);
    EXPECT_EQ(h.size(), 1u);
    if (h.empty()) return Dgram();
    client = h[0].from;
    return h[0];
  }
  // Joins as the slot with the given member list; the server's queue is
  // emptied afterwards.
  void join(int slot = 0, std::vector<Member> ms = {}, u16 room = 7) {
    if (ms.empty()) ms = two;
    const Dgram h = connect_hello();
    server.send(client, NK_WELCOME, welcome(slot, ms, game.frame_size), h.m.seq, room);
    eng_net_poll();
    ASSERT_TRUE(eng_net_connected()) << status();
    server.take();
  }
  void start_session(u32 sid = 0xABCD, std::vector<Member> ms = {}, u16 seq = 9) {
    if (ms.empty()) ms = two;
    server.send(client, NK_GO, go(sid, ms), seq);
    eng_net_poll_paused();
    ASSERT_TRUE(eng_net_session_active()) << status();
    server.take();
  }
  void send(int kind, const std::vector<u8>& payload, u16 seq = 0, u16 room = 0) {
    server.send(client, kind, payload, seq, room);
  }
};

}  // namespace nettest
