// The copy that hosts on the local network, with its session and network
// client on one test clock, a frame at a time, and partners played by hand
// on 127.0.0.1: a host held up in the lobby for longer than a client waits
// on a silent link has its own player back in its room and starts a session
// with the partner that joins again; the greeting says "IS BACK" only for
// the partner the episode was linked with before.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "online/tests/session_fixture.h"

using namespace sessiontest;

namespace {

// A partner played by hand, as its client and session would: a HELLO until
// admitted, a PING at once and then each second, READY, and an
// acknowledgement of each GO. No link frames: the sides are agreed by the
// slot rule once 1500 ms have passed.
struct HandPartner {
  std::unique_ptr<nettest::Peer> peer = std::make_unique<nettest::Peer>();
  std::string name;
  net_addr host{};
  bool admitted = false;
  u32 last_ping = 0;
  int gos = 0;

  // From 127.0.0.1, or from another address of the loopback network (a
  // copy on another machine).
  HandPartner(const std::string& n, int port, const char* ip = "127.0.0.1") : name(n), host(nettest::loopback(port)) {
    if (std::string(ip) != "127.0.0.1") {
      sock_close(peer->s);
      peer->s = sock_open_udp(SOCK_IPV4);
      net_addr a;
      EXPECT_TRUE(sock_numeric_addr(ip, "0", &a));
      EXPECT_TRUE(sock_bind(peer->s, &a));
    }
    // This game's header fields.
    peer->id[0] = 'q';
    peer->id[1] = '7';
    peer->game_version = 1;
    peer->accept_v1 = 0;
  }
  void hello() { peer->send(host, NK_HELLO, nettest::hello(name, LINK_FRAME), 1); }
  // What the partner does at now with what it heard since.
  void step(u32 now) {
    const std::vector<u8> ping(NET_PING_PAYLOAD, 0);
    for (const nettest::Dgram& d : peer->take()) {
      if (d.kind() == NK_WELCOME && !admitted && d.m.seq == 1 && d.payload()[0] != 255) {
        admitted = true;
        peer->send(host, NK_PING, ping);
        peer->send(host, NK_READY, {1}, 2);
        last_ping = now;
      } else if (d.kind() == NK_GO) {
        std::vector<u8> ack;
        nettest::put16(ack, d.m.seq);
        peer->send(host, NK_GO_ACK, ack);
        ++gos;
      }
    }
    if (admitted && now - last_ping >= 1000) {
      peer->send(host, NK_PING, ping);
      peer->send(host, NK_READY, {1}, 2);
      last_ping = now;
    }
  }
  // Sends LEAVE twice, as the client does, and is gone.
  void leave() {
    peer->send(host, NK_LEAVE, {});
    peer->send(host, NK_LEAVE, {});
    admitted = false;
  }
};

class SessionHost : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    share_clock();
  }
  online_view view() {
    online_view v;
    vdl_online_get_view(&v);
    return v;
  }
  // The page's member entries show this player in slot 0 (P1).
  bool own_player_in_room() {
    const online_view v = view();
    return v.state == 3 && std::string(v.slot_name[0]) == "ME" && v.slot_is_me[0];
  }
  void host() {
    start_online("ME", 1);
    host_lan();
    ASSERT_TRUE(eng_net_hosting());
    for (int i = 0; i < 50 && !own_player_in_room(); ++i) pass(17);
    ASSERT_TRUE(own_player_in_room());
  }
  // Frames (with the partners' steps) until linked or the frame count runs
  // out; the frames it took.
  int link_with(std::vector<HandPartner*> pals, int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
      pass(17);
      for (HandPartner* p : pals) p->step(now);
      if (eng_net_session_active() && ses.sides_agreed) return i;
    }
    return -1;
  }
};

// Held up in the lobby for 10,001 ms to 60,000 ms, alone or with a partner
// in the room that is not yet ready: at resume the host's own player is in
// its room again, as the page shows it, within a few frames; the partner,
// whose client gave its link up meanwhile, joins again from a new socket
// (its HELLO waiting for the host, or sent after the resume), and a session
// starts with it: the page says linked, and the toast names it.
TEST_F(SessionHost, AHostHeldUpInTheLobbyHasItsPlayerBackAndLinksWithThePartnerThatJoinsAgain) {
  struct Case {
    u32 held_up;
    bool partner_in_room;  // a partner was in the room (not ready) when the host was held up
    bool hello_waits;      // the partner's new HELLO waited for the host
  } cases[] = {{10001, false, false}, {30000, false, false}, {60000, false, false}, {30000, false, true},
               {10001, true, true},   {30000, true, false},  {60000, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.held_up << " ms, partner in the room " << c.partner_in_room);
    reset_online(port);
    host();
    HandPartner first("PAL", port);
    if (c.partner_in_room) {
      // In the room, answering, but not ready: no session starts.
      first.hello();
      for (int i = 0; i < 40; ++i) {
        pass(17);
        for (const nettest::Dgram& d : first.peer->take())
          if (d.kind() == NK_WELCOME && d.payload()[0] != 255) first.admitted = true;
        if (first.admitted && i % 30 == 0) first.peer->send(first.host, NK_PING, std::vector<u8>(NET_PING_PAYLOAD, 0));
      }
      ASSERT_TRUE(first.admitted);
      ASSERT_EQ(std::string(view().slot_name[1]), "PAL");
    }
    HandPartner again("PAL", port);  // the partner's client, joining again from a new socket
    // Held up at a frame that sent the host nothing, as 59 of 60 lobby
    // frames do: no datagram of the own client waits to be answered at the
    // resume (its PING went out and was answered at least 100 ms ago, the
    // next is due later, no list of rooms or READY is asked for).
    for (int i = 0; i < 200; ++i) {
      const u32 t = nettest::g_now;
      if (t - nc.last_ping_tx >= 100 && t - nc.last_ping_tx < 900 && t - nc.rooms_tx >= 100 && t - nc.rooms_tx < 1900 &&
          !nc.pend_ready && !nc.pend_start)
        break;
      pass(17);
    }
    if (c.hello_waits) again.hello();
    pass(c.held_up);  // held up: one frame c.held_up ms after the last
    int frames = 1;
    const u32 resumed = now - c.held_up;
    while (!own_player_in_room() && frames < 20) {
      pass(17);
      ++frames;
    }
    ASSERT_TRUE(own_player_in_room()) << "the host's own player is not in its room";
    std::printf("[held up %u ms%s] own player back in the room %u ms (net clock) after the resume, frame %d\n",
                unsigned(c.held_up), c.partner_in_room ? ", partner in the room" : "",
                unsigned(now - resumed - c.held_up), frames);
    EXPECT_LE(frames, 3);
    if (!c.hello_waits) again.hello();
    const int linked = link_with({&again});
    ASSERT_GT(linked, 0) << "no session with the partner that joined again";
    std::printf("[held up %u ms%s] linked %d frames after the own player was back\n", unsigned(c.held_up),
                c.partner_in_room ? ", partner in the room" : "", linked);
    EXPECT_EQ(view().state, 4);
    EXPECT_EQ(toast(), "LINKED WITH PAL - P1 MALDEN");
    EXPECT_GE(again.gos, 1);
    leave();
  }
}

// On the LAN host, while a game runs on, the partner this episode was
// linked with, back after it left (from a new socket, as a client joins
// again), is greeted as back; another that joins in its place is linked
// with by its name, and so is a copy named like it at another network
// address.
TEST_F(SessionHost, OnlyThePartnerLinkedBeforeIsBack) {
  struct Case {
    const char* first_ip;
    const char* second;
    const char* second_ip;
    const char* toast;
  } cases[] = {
      {"127.0.0.1", "ALPHA", "127.0.0.1", "ALPHA IS BACK - LINKED AGAIN"},
      {"127.0.0.3", "ALPHA", "127.0.0.3", "ALPHA IS BACK - LINKED AGAIN"},
      {"127.0.0.1", "BRAVO", "127.0.0.1", "LINKED WITH BRAVO - P1 MALDEN"},
      {"127.0.0.1", "ALPHA", "127.0.0.2", "LINKED WITH ALPHA - P1 MALDEN"},
      {"127.0.0.3", "ALPHA", "127.0.0.1", "LINKED WITH ALPHA - P1 MALDEN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first_ip) + ", then " + c.second + " from " + c.second_ip);
    reset_online(port);
    host();
    HandPartner alpha("ALPHA", port, c.first_ip);
    alpha.hello();
    ASSERT_GT(link_with({&alpha}), 0);
    EXPECT_EQ(toast(), "LINKED WITH ALPHA - P1 MALDEN");
    // A game runs on: the link stays on while the host waits (no stand-in).
    ram_byte(prog::kLinkModeLow) = 1;
    alpha.leave();
    for (int i = 0; i < 200 && view().state != 6; ++i) pass(17);
    ASSERT_EQ(view().state, 6);
    EXPECT_EQ(toast(), "PARTNER LEFT - WAITING FOR REJOIN");
    for (int i = 0; i < 10; ++i) pass(17);  // the host has started again
    HandPartner second(c.second, port, c.second_ip);
    second.hello();
    ASSERT_GT(link_with({&second}), 0);
    EXPECT_EQ(toast(), c.toast);
    EXPECT_EQ(std::string(view().partner), c.second);
    leave();
  }
}

}  // namespace
