// The online client's connection states against a scripted lobby server on
// 127.0.0.1: joining, refusals, timers, sessions, frames, being dropped and
// rejoining, and the status line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include "net/tests/client_fixture.h"

using namespace nettest;

namespace {

class Client : public ClientTest {};

TEST_F(Client, ConnectNeedsAServerAndAUsableFrameSize) {
  EXPECT_FALSE(eng_net_connect());
  EXPECT_EQ(status(), "Offline (no server set)");

  for (u16 size : {u16(0), u16(1025)}) {
    net_game_info g = test_game(size);
    testing::internal::CaptureStderr();
    eng_net_init(&g);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, size > 1024 ? "[NET] frame_size 1025 > 1024: online play disabled\n" : "");
    EXPECT_TRUE(eng_net_set_server(server_text().c_str()));
    EXPECT_FALSE(eng_net_connect());
    EXPECT_EQ(status(), "Offline (online play not available)");
  }
  eng_net_init(&game);

  // A port that names no service fails to resolve without asking any name server.
  EXPECT_FALSE(eng_net_set_server("127.0.0.1:notaport"));
  EXPECT_EQ(status(), "Offline (bad server address '127.0.0.1:notaport')");
  EXPECT_EQ(eng_net_server(), server_text());  // the previous server stays
  EXPECT_TRUE(server.take().empty());
}

TEST_F(Client, PresetServerIsResolvedByTheNextConnect) {
  EXPECT_FALSE(eng_net_preset_server(nullptr));
  EXPECT_STREQ(eng_net_server(), "");
  EXPECT_TRUE(eng_net_preset_server(server_text().c_str()));
  EXPECT_TRUE(eng_net_connect());
  EXPECT_EQ(server.take_kind(NK_HELLO).size(), 1u);
  EXPECT_EQ(status(), "Connecting to " + server_text() + " ...");
}

TEST_F(Client, HelloIsResentEvery500msWithOneSequenceUntilTheServerIsGivenUp) {
  const Dgram first = connect_hello();
  const u32 t0 = g_now;
  poll_at(t0 + 499);
  EXPECT_TRUE(server.take_kind(NK_HELLO).empty());
  for (u32 t = t0 + 500; t <= t0 + 10000; t += 500) {
    poll_at(t);
    std::vector<Dgram> h = server.take_kind(NK_HELLO);
    ASSERT_EQ(h.size(), 1u) << t - t0;
    EXPECT_EQ(h[0].m.seq, first.m.seq);
  }
  EXPECT_EQ(status(), "Connecting to " + server_text() + " ...");
  poll_at(t0 + 10001);
  EXPECT_EQ(status(), "Offline (no response from server)");
}

// A WELCOME is taken for the client's HELLO by its number alone, so the
// number of its first HELLO is drawn, not 1: started at 64 moments 1 to 64
// ms apart, the client numbers its first HELLO 64 ways, none of them one
// of the first numbers (1-16) that a sender forging its address could try.
TEST_F(Client, TheFirstHellosNumberIsDrawnNotOne) {
  std::vector<u16> firsts;
  u32 t = 50000;
  for (int k = 0; k < 64; ++k) {
    t += u32(1 + k);
    g_now = t;
    eng_net_reset();
    eng_net_init(&game);
    firsts.push_back(connect_hello().m.seq);
    eng_net_disconnect();
    server.take();
  }
  ASSERT_EQ(firsts.size(), 64u);
  std::vector<u16> sorted = firsts;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()) - sorted.begin(), 64);
  for (const u16 s : firsts) EXPECT_GT(s, 16) << s;
}

TEST_F(Client, HelloCarriesNameRoomRequestAndLimitsIn128Bytes) {
  eng_net_set_name("ABCDEFGHIJKLMNOPQRST");  // 20 characters: 16 go on the wire
  eng_net_room_request = -1;
  std::snprintf(eng_net_room_request_name, sizeof eng_net_room_request_name, "%s",
                "Room\x01 name that is far too long");
  const Dgram h = connect_hello();
  const std::vector<u8> p = h.payload();
  ASSERT_EQ(p.size(), 128u);
  EXPECT_EQ(h.m.room, 0);
  EXPECT_EQ(p[0], 16);
  EXPECT_EQ(str(p, 1, 16), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(p[17], 2);  // new room
  EXPECT_EQ(p[18], 2);  // maximum players
  EXPECT_EQ(le16_load(&p[19]), 32);
  EXPECT_EQ(p[21], 24);
  EXPECT_EQ(str(p, 22, 24), "Room name that is far to");
  for (size_t i = 46; i < 128; ++i) EXPECT_EQ(p[i], 0) << i;

  // A room to join goes into the header (rooms 1-65534; anything past them
  // asks for the free lobby); the switch overrides the request.
  struct Request {
    int room;
    u16 header;
    u8 code;
  } requests[] = {{65534, 65534, 1}, {65535, 0, 0}, {-2, 0, 0}, {12, 12, 1}};
  for (const Request& r : requests) {
    eng_net_disconnect();
    eng_net_room_request = r.room;
    const Dgram j = connect_hello();
    EXPECT_EQ(j.m.room, r.header) << r.room;
    EXPECT_EQ(j.payload()[17], r.code) << r.room;
  }

  struct Case {
    const char* value;
    int request;
    u16 room;
    std::string name;
    const char* log;
  } cases[] = {
      {"new:Den", 2, 0, "Den", ""},
      {"new", 2, 0, "", ""},
      {"300", 1, 300, "", ""},
      {"65534", 1, 65534, "", ""},
      {"65535", 1, 12, "", "[NET] TNET_HELLO_ROOM: '65535' is no room number, the room request stays\n"},
      {"0", 1, 12, "", "[NET] TNET_HELLO_ROOM: '0' is no room number, the room request stays\n"},
      {"abc", 1, 12, "", "[NET] TNET_HELLO_ROOM: 'abc' is no room number, the room request stays\n"},
  };
  for (const Case& c : cases) {
    eng_net_disconnect();
    setenv("TNET_HELLO_ROOM", c.value, 1);
    testing::internal::CaptureStderr();
    const Dgram d = connect_hello();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log) << c.value;
    const std::vector<u8> q = d.payload();
    const int n = q[0];
    EXPECT_EQ(q[n + 1], c.request) << c.value;
    EXPECT_EQ(d.m.room, c.room) << c.value;
    EXPECT_EQ(str(q, size_t(n + 6), q[n + 5]), c.name) << c.value;
  }
}

// A game that speaks the legacy header: while connecting, the resends from
// 1,500 ms after the connect also carry a version 1 HELLO: the name, then
// the room byte only for a room of 1-254.
TEST_F(Client, ALegacyHelloJoinsTheResendsFrom1500ms) {
  game.accept_v1 = 1;
  auto hellos = [&](u32 t) {
    poll_at(t);
    std::vector<int> versions;
    for (const Dgram& d : server.take_kind(NK_HELLO)) versions.push_back(d.m.version);
    return versions;
  };
  eng_net_set_name("ANNA");
  // Resends at 999 and 1499 ms: version 2 alone; at 1999 ms both.
  Dgram h = connect_hello();
  EXPECT_EQ(h.m.version, 2);
  const u32 t0 = g_now;
  EXPECT_EQ(hellos(t0 + 999), std::vector<int>{2});
  EXPECT_EQ(hellos(t0 + 1499), std::vector<int>{2});
  EXPECT_EQ(hellos(t0 + 1999), (std::vector<int>{2, 1}));
  struct Case {
    int room;
    std::vector<u8> payload;
  } cases[] = {
      {254, {4, 'A', 'N', 'N', 'A', 254}},
      {1, {4, 'A', 'N', 'N', 'A', 1}},
      {255, {4, 'A', 'N', 'N', 'A'}},
      {0, {4, 'A', 'N', 'N', 'A'}},
  };
  for (const Case& c : cases) {
    eng_net_disconnect();
    eng_net_room_request = c.room;
    connect_hello();
    const u32 t1 = g_now;
    EXPECT_EQ(hellos(t1 + 500), std::vector<int>{2});
    EXPECT_EQ(hellos(t1 + 1000), std::vector<int>{2});
    poll_at(t1 + 1500);
    std::vector<Dgram> got = server.take_kind(NK_HELLO);
    ASSERT_EQ(got.size(), 2u) << c.room;
    EXPECT_EQ(got[1].m.version, 1);
    EXPECT_EQ(got[1].payload(), c.payload) << c.room;
  }
  eng_net_room_request = 0;
}

TEST_F(Client, OnlyTheAwaitedWelcomeWithTheRightFrameSizeAdmits) {
  const Dgram h = connect_hello();
  send(NK_WELCOME, welcome(1, two, 32), u16(h.m.seq + 1));
  send(NK_WELCOME, welcome(1, two, 33), h.m.seq);
  send(NK_WELCOME, welcome(20, two, 32), h.m.seq);
  eng_net_poll();
  EXPECT_FALSE(eng_net_connected());

  // A peer at another address is not the server, whatever it sends.
  Peer stranger;
  stranger.send(client, NK_WELCOME, welcome(1, two, 32), h.m.seq);
  eng_net_poll();
  EXPECT_FALSE(eng_net_connected());

  testing::internal::CaptureStderr();
  server.send(client, NK_WELCOME, welcome(1, {{0, 1, "ANNA"}, {1, 0, "ME\nX"}}, 32), h.m.seq, 7);
  eng_net_poll();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[NET] joined " + server_text() + " as slot 1 ('PLAYER') in room 7\n");
  EXPECT_EQ(eng_net_slot(), 1);
  EXPECT_EQ(eng_net_my_room(), 7);
  ASSERT_EQ(eng_net_roster_count(), 2);
  char name[32];
  int ready = -1, self = -1;
  ASSERT_TRUE(eng_net_roster(1, name, sizeof name, &ready, &self));
  EXPECT_STREQ(name, "MEX");  // control bytes of names never reach the game
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(self, 1);
  EXPECT_EQ(eng_net_roster_slot(0), 0);
  EXPECT_EQ(eng_net_roster_slot(2), -1);
  EXPECT_EQ(status(), "Lobby slot 1, 2 player(s), ping -1 ms");
}

// A WELCOME while connecting needs 10 bytes (up to the frame size; the
// member count may be missing), a dropping one outside a join 6.
TEST_F(Client, WelcomesShortOfTheirMinimumAreIgnored) {
  const Dgram h = connect_hello();
  std::vector<u8> nine = welcome(1, {}, 32);
  nine.resize(9);
  send(NK_WELCOME, nine, h.m.seq);
  eng_net_poll();
  EXPECT_FALSE(eng_net_connected());
  std::vector<u8> ten = welcome(1, {}, 32);
  ten.resize(10);
  send(NK_WELCOME, ten, h.m.seq);
  eng_net_poll();
  EXPECT_TRUE(eng_net_connected());
  EXPECT_EQ(eng_net_slot(), 1);

  std::vector<u8> drop = welcome(255, {}, 32, 8);
  drop.resize(5);
  testing::internal::CaptureStderr();
  send(NK_WELCOME, drop);
  eng_net_poll();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(eng_net_connected());
  drop = welcome(255, {}, 32, 8);
  drop.resize(6);
  testing::internal::CaptureStderr();
  send(NK_WELCOME, drop);
  eng_net_poll();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[NET] the server dropped us (in the lobby): rejoining\n");
}

TEST_F(Client, RefusalsEndOfflineWithTheirReason) {
  const char* texts[] = {"refused",
                         "room full",
                         "in progress, try later",
                         "no such room",
                         "another version of the game",
                         "too many players from your address",
                         "server full",
                         "the server refused the request",
                         "refused",
                         "refused"};
  for (int reason = 0; reason <= 9; ++reason) {
    eng_net_disconnect();
    const Dgram h = connect_hello();
    EXPECT_EQ(eng_net_end_cause(), NET_END_NONE) << reason;  // connecting
    std::vector<u8> p = welcome(255, {}, 32, reason);
    send(NK_WELCOME, p, h.m.seq);
    eng_net_poll();
    EXPECT_EQ(status(), std::string("Offline (") + texts[reason] + ")") << reason;
    // The code comes as the server sent it, whatever the text says of it.
    EXPECT_EQ(eng_net_end_cause(), NET_END_REFUSED) << reason;
    EXPECT_EQ(eng_net_end_reason(), reason);
  }
  eng_net_disconnect();
  EXPECT_EQ(eng_net_end_cause(), NET_END_NONE);
  EXPECT_EQ(eng_net_end_reason(), 0);
}

// How a connection ended is told by its code while the client is offline
// for it: a lobby link silent for more than 10,000 ms is lost, HELLOs
// without an answer for as long are unanswered; at 10,000 ms the client
// still waits. A new connect clears it.
TEST_F(Client, EachEndOfAConnectionIsToldByItsCode) {
  struct Case {
    bool joined;
    u32 silent;
    int cause;
    const char* status;
  } cases[] = {{true, 10000, NET_END_NONE, ""},
               {true, 10001, NET_END_LOST, "Offline (connection lost)"},
               {false, 10000, NET_END_NONE, ""},
               {false, 10001, NET_END_UNANSWERED, "Offline (no response from server)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.joined << " " << c.silent);
    eng_net_disconnect();
    const u32 t0 = g_now;
    if (c.joined)
      join();
    else
      connect_hello();
    poll_at(t0 + c.silent);
    EXPECT_EQ(eng_net_end_cause(), c.cause);
    EXPECT_EQ(eng_net_end_reason(), 0);
    if (c.cause != NET_END_NONE) {
      EXPECT_EQ(status(), c.status);
      EXPECT_TRUE(eng_net_connect());
      EXPECT_EQ(eng_net_end_cause(), NET_END_NONE);  // connecting again
    }
    server.take();
  }
}

TEST_F(Client, ShortAndMalformedMemberListsLeaveTheListAlone) {
  join();
  ASSERT_EQ(eng_net_roster_count(), 2);
  std::vector<u8> too_many = roster(0, 0, {});
  too_many[5] = 17;
  std::vector<u8> past_end = roster(0, 0, {{0, 0, "ME"}, {1, 0, "ANNA"}});
  past_end.pop_back();
  std::vector<u8> no_count = roster(0, 0, {});
  no_count.pop_back();  // the count byte would sit one past the payload
  for (const auto& p : {too_many, past_end, no_count}) {
    send(NK_ROSTER, p);
    eng_net_poll();
    EXPECT_EQ(eng_net_roster_count(), 2);
  }
  // Entries with slots above 15 are stepped over.
  send(NK_ROSTER, roster(0, 0, {{0, 1, "ME"}, {200, 1, "GHOST"}, {3, 1, "BEA"}}));
  eng_net_poll();
  ASSERT_EQ(eng_net_roster_count(), 2);
  EXPECT_EQ(eng_net_roster_slot(1), 3);
  EXPECT_TRUE(eng_net_all_ready());
  EXPECT_TRUE(eng_net_self_ready());
}

TEST_F(Client, LobbyPingsAsksForRoomsAndNoticesSilence) {
  join();
  const u32 t0 = g_now;
  poll_at(t0 + 999);
  EXPECT_TRUE(server.take().empty());
  poll_at(t0 + 1000);
  std::vector<Dgram> pings = server.take_kind(NK_PING);
  ASSERT_EQ(pings.size(), 1u);
  EXPECT_EQ(le32_load(pings[0].payload().data()), t0 + 1000);
  EXPECT_EQ(pings[0].m.room, 7);
  poll_at(t0 + 2000);
  std::vector<Dgram> got = server.take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].kind(), NK_ROOMS_REQ);
  EXPECT_EQ(got[1].m.len, 0);

  g_now = t0 + 2040;
  send(NK_PONG, pings[0].payload());
  eng_net_poll();
  EXPECT_EQ(eng_net_ping_ms(), 1040);

  // A datagram of another game version is still a sign of life.
  server.game_version = 99;
  g_now = t0 + 9000;
  send(NK_ROOMS, {0});
  eng_net_poll();
  server.game_version = 3;
  poll_at(t0 + 9000 + 10000);
  EXPECT_TRUE(eng_net_connected());
  poll_at(t0 + 9000 + 10001);
  EXPECT_EQ(status(), "Offline (connection lost)");
}

TEST_F(Client, GoStartsOneSessionAndEveryRepeatIsAcknowledged) {
  join();
  for (int i = 0; i < 3; ++i) {
    send(NK_GO, go(0xABCD, two), 5);
    eng_net_poll_paused();
    std::vector<Dgram> acks = server.take_kind(NK_GO_ACK);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(le16_load(acks[0].payload().data()), 5);
  }
  EXPECT_EQ(calls.events, std::vector<std::string>{"begin 0 2"});
  EXPECT_EQ(status(), "Match armed (session 0000ABCD), slot 0");

  // A new session id inside a session restarts it without ending it.
  send(NK_GO, go(0x1234, two), 6);
  eng_net_poll_paused();
  server.take();
  EXPECT_EQ(calls.events, (std::vector<std::string>{"begin 0 2", "begin 0 2"}));

  // A GO whose list is malformed is ignored (but acknowledged).
  std::vector<u8> bad = go(0x7777, two);
  bad[4] = 17;
  send(NK_GO, bad, 7);
  eng_net_poll_paused();
  EXPECT_EQ(server.take_kind(NK_GO_ACK).size(), 1u);
  EXPECT_EQ(status(), "Match armed (session 00001234), slot 0");

  // One that leaves this client out ends everything.
  send(NK_GO, go(0x9999, {{1, 1, "ANNA"}}), 8);
  eng_net_poll_paused();
  EXPECT_EQ(status(), "Offline (not in the GO roster)");
  EXPECT_EQ(calls.events.back(), "end");
}

TEST_F(Client, FramesGoOutNumberedAndComeInRisingPerSlot) {
  join();
  start_session(0xABCD);
  for (int i = 0; i < 3; ++i) eng_net_poll();
  std::vector<Dgram> out = server.take_kind(NK_FRAME);
  ASSERT_EQ(out.size(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    const std::vector<u8> p = out[i].payload();
    ASSERT_EQ(p.size(), 32u + 9);
    EXPECT_EQ(le32_load(&p[0]), 0xABCDu);
    EXPECT_EQ(le32_load(&p[4]), i);
    EXPECT_EQ(p[8], 0);
    EXPECT_EQ(p[9], 0xA0 + i);
  }
  eng_net_poll_paused();
  EXPECT_TRUE(server.take_kind(NK_FRAME).empty());

  const std::vector<std::vector<u8>> in = {
      frame(0xABCD, 7, 1, 32),  frame(0xABCD, 7, 1, 32),  frame(0xABCD, 6, 1, 32),   frame(0xABCD, 8, 1, 32),
      frame(0xABCD, 9, 0, 32),  frame(0xABCE, 10, 1, 32), frame(0xABCD, 11, 16, 32), frame(0xABCD, 12, 1, 31),
      frame(0xABCD, 13, 1, 33), frame(0xABCD, 2, 3, 32),
  };
  for (const auto& p : in) send(NK_FRAME, p);
  eng_net_poll_paused();
  EXPECT_EQ(calls.frames_in, (std::vector<std::pair<int, u32>>{{1, 7}, {1, 8}, {3, 2}}));

  // After a new GO the first frame of a slot is taken whatever its number.
  send(NK_GO, go(0x5555, two), 10);
  eng_net_poll_paused();
  send(NK_FRAME, frame(0x5555, 0, 1, 32));
  eng_net_poll_paused();
  EXPECT_EQ(calls.frames_in.back(), (std::pair<int, u32>{1, 0}));
}

TEST_F(Client, SessionSurvivesSilenceAndEndsByTheServersRoster) {
  join();
  start_session();
  for (int i = 1; i <= 60; ++i) poll_at(g_now + 1000);
  EXPECT_TRUE(eng_net_session_active());

  send(NK_ROSTER, roster(0, 0, two));
  eng_net_poll();
  EXPECT_FALSE(eng_net_session_active());
  EXPECT_TRUE(eng_net_connected());
  EXPECT_EQ(calls.events,
            (std::vector<std::string>{"begin 0 2", "end", "hint Online: the match is over - back in the lobby 300"}));
  char line[200];
  ASSERT_TRUE(eng_net_chat_line(eng_net_chat_count() - 1, line, sizeof line));
  EXPECT_STREQ(line + 8, "* the match session ended: back in the lobby");
}

TEST_F(Client, DroppedByTheServerRejoinsWithinThePoll) {
  join();
  start_session();
  testing::internal::CaptureStderr();
  send(NK_WELCOME, welcome(255, {}, 32, 8));
  eng_net_poll_paused();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[NET] the server dropped us (mid race): rejoining\n");
  EXPECT_EQ(calls.events,
            (std::vector<std::string>{"begin 0 2", "end",
                                      "hint Online: connection to the server was lost mid match - rejoining 240"}));
  EXPECT_EQ(status(), "Connecting to " + server_text() + " ...");
  std::vector<Dgram> h = server.take_kind(NK_HELLO);
  ASSERT_EQ(h.size(), 1u);
  client = h[0].from;  // a new socket

  send(NK_WELCOME, welcome(0, two, 32), h[0].m.seq, 7);
  eng_net_poll();
  EXPECT_TRUE(eng_net_connected());
  testing::internal::CaptureStderr();
  send(NK_WELCOME, welcome(255, {}, 32, 8));
  eng_net_poll();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[NET] the server dropped us (in the lobby): rejoining\n");
  EXPECT_EQ(calls.events.back(), "hint Online: server restarted - rejoining 240");
}

// A clock that moves 1 ms each time it is read, as a real one does while
// the poll works.
u32 moving_ticks() { return g_now++; }
s64 moving_wall() { return g_wall; }
void moving_sleep(u32 ms) { g_now += ms; }

// What makes the client connect again within a poll (a drop by the server
// in the lobby or mid race, the ROOM switch) reads the clock later than the
// poll began; the poll still gives the new HELLO its full 10000 ms: it is
// connecting after that poll, and fails with "no response from server" only
// once more than 10000 ms passed since the clock read at the new HELLO.
TEST_F(Client, ARejoinWithinThePollIsGivenItsFullTimeOnAMovingClock) {
  struct Case {
    const char* name;
    int mid_race;
    int room_switch;
  } cases[] = {{"dropped in the lobby", 0, 0}, {"dropped mid race", 1, 0}, {"room switch", 0, 1}};
  static const net_clock_fns moving = {moving_ticks, moving_wall, moving_sleep};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng_net_reset();
    eng_net_init(&game);
    use_fake_clock(50000);
    server.take();  // what the last case's client sent
    if (c.room_switch) setenv("TNET_ROOM", "5", 1);
    join();
    if (c.mid_race) start_session();
    const u32 t_lobby = g_now;
    testing::internal::CaptureStderr();
    net_set_clock(&moving);
    if (c.room_switch) {
      g_now = t_lobby + 1501;
    } else {
      send(NK_WELCOME, welcome(255, {}, 32, 8));
    }
    eng_net_poll_paused();
    eng_net_poll_paused();
    const std::string log = testing::internal::GetCapturedStderr();
    use_fake_clock(g_now);
    unsetenv("TNET_ROOM");
    EXPECT_EQ(status(), "Connecting to " + server_text() + " ...") << log;
    EXPECT_EQ(log.find("no response"), std::string::npos) << log;
    std::vector<Dgram> h = server.take_kind(NK_HELLO);
    ASSERT_FALSE(h.empty());
    if (c.room_switch) {
      EXPECT_EQ(h[0].m.room, 5);
    }
    // The new HELLO's own limit, on both sides.
    const u32 reset = nc.last_rx;
    ASSERT_TRUE(net_time_reached(reset, t_lobby));
    poll_at(reset + 10000);
    EXPECT_EQ(status(), "Connecting to " + server_text() + " ...");
    poll_at(reset + 10001);
    EXPECT_EQ(status(), "Offline (no response from server)");
  }
}

TEST_F(Client, FrameNumbersOutsideTheWindowCostOnlyThemselves) {
  join();
  start_session(0xABCD);
  auto feed = [&](const std::vector<u32>& numbers) {
    calls.frames_in.clear();
    for (u32 n : numbers) send(NK_FRAME, frame(0xABCD, n, 1, 32));
    for (int i = 0; i < 3; ++i) eng_net_poll_paused();
    std::vector<u32> got;
    for (const auto& f : calls.frames_in) got.push_back(f.second);
    return got;
  };
  EXPECT_EQ(feed({100}), (std::vector<u32>{100}));
  // 600 ahead is inside the window, 601 is not.
  EXPECT_EQ(feed({700, 1301}), (std::vector<u32>{700}));
  // While the partner's frames keep coming, bursts of numbers far ahead or
  // behind are dropped whole, however well they rise, and the partner's
  // next frames are taken as if they had not come.
  const std::vector<u32> ahead = {5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009};
  const std::vector<u32> behind = {300, 301, 302, 303, 304, 305, 306, 307, 308, 309};
  const std::vector<u32> wrapped = {0xFFFFFFF0u, 0xFFFFFFF1u, 0xFFFFFFF2u, 0xFFFFFFF3u, 0xFFFFFFF4u,
                                    0xFFFFFFF5u, 0xFFFFFFF6u, 0xFFFFFFF7u, 0xFFFFFFF8u};
  EXPECT_EQ(feed(ahead), (std::vector<u32>{}));
  EXPECT_EQ(feed({701}), (std::vector<u32>{701}));
  g_now += 499;  // the newest frame taken is 499 ms old: still no quiet
  EXPECT_EQ(feed(behind), (std::vector<u32>{}));
  EXPECT_EQ(feed(wrapped), (std::vector<u32>{}));
  EXPECT_EQ(feed({702, 703}), (std::vector<u32>{702, 703}));
  EXPECT_EQ(eng_net_lead(), -704);  // the gate counts from the partner's real frames

  // No frame taken for 500 ms: the partner's count moved on (this copy was
  // held up); the eighth of a run rising by 1 to 8 is taken and the count
  // goes on from it.
  g_now += 500;
  EXPECT_EQ(feed({1401, 1402, 1403, 1404, 1405, 1406, 1407}), (std::vector<u32>{}));
  EXPECT_EQ(feed({1408, 1409}), (std::vector<u32>{1408, 1409}));
  g_now += 500;
  EXPECT_EQ(feed({5000, 5008, 5016, 5024, 5032, 5040, 5048, 5056}), (std::vector<u32>{5056}));
  g_now += 500;
  EXPECT_EQ(feed({9000, 9009, 9018, 9027, 9036, 9045, 9054, 9063, 9072}), (std::vector<u32>{}));
  // Old and repeated numbers stay dropped.
  EXPECT_EQ(feed({5050, 5056, 5057}), (std::vector<u32>{5057}));

  // A forged number taken as a slot's first frame after a GO: the partner's
  // real count takes over once nothing was taken for 500 ms, after eight
  // frames.
  send(NK_GO, go(0x5555, two), 10);
  eng_net_poll_paused();
  calls.frames_in.clear();
  for (u32 n : {0x7FFFFFF0u, 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) send(NK_FRAME, frame(0x5555, n, 1, 32));
  eng_net_poll_paused();
  EXPECT_EQ(calls.frames_in, (std::vector<std::pair<int, u32>>{{1, 0x7FFFFFF0u}}));
  g_now += 500;
  calls.frames_in.clear();
  for (u32 n = 9; n <= 17; ++n) send(NK_FRAME, frame(0x5555, n, 1, 32));
  eng_net_poll_paused();
  EXPECT_EQ(calls.frames_in, (std::vector<std::pair<int, u32>>{{1, 16}, {1, 17}}));
}

TEST_F(Client, APongCountsOnlyForAnOutstandingPingOfOurs) {
  join();
  const u32 t0 = g_now;
  poll_at(t0 + 1000);
  std::vector<Dgram> pings = server.take_kind(NK_PING);
  ASSERT_EQ(pings.size(), 1u);
  EXPECT_EQ(pings[0].m.len, NET_PING_PAYLOAD);  // the tick and zero padding
  EXPECT_EQ(pings[0].payload(), [&] {
    std::vector<u8> p;
    put32(p, t0 + 1000);
    p.resize(NET_PING_PAYLOAD, 0);
    return p;
  }());
  auto pong = [&](u32 tick) {
    std::vector<u8> p;
    put32(p, tick);
    send(NK_PONG, p);
    eng_net_poll_paused();
  };
  // Echoes of ticks never sent change nothing: one from the future (which
  // made the ping 967,626,131 ms), one a millisecond off.
  g_now = t0 + 1040;
  pong(u32(t0 + 1040 - 967626131u));
  pong(t0 + 1001);
  EXPECT_EQ(eng_net_ping_ms(), -1);
  pong(t0 + 1000);
  EXPECT_EQ(eng_net_ping_ms(), 40);
  // The same PONG again, or one of an older PING answered after a newer
  // one, is no answer any more.
  poll_at(t0 + 2000);
  poll_at(t0 + 3000);
  server.take();
  g_now = t0 + 3010;
  pong(t0 + 3000);
  EXPECT_EQ(eng_net_ping_ms(), 10);
  pong(t0 + 3000);
  pong(t0 + 2000);
  EXPECT_EQ(eng_net_ping_ms(), 10);
  // A ping is at most 5000 ms: a PONG that took longer does not count.
  poll_at(t0 + 4000);
  poll_at(t0 + 5000);
  g_now = t0 + 9000;
  pong(t0 + 4000);
  EXPECT_EQ(eng_net_ping_ms(), 5000);
  g_now = t0 + 10001;
  pong(t0 + 5000);
  EXPECT_EQ(eng_net_ping_ms(), 5000);
}

TEST_F(Client, TheSocketTakesDatagramsFromItsServerOnly) {
  join();
  Peer stranger;
  stranger.send(client, NK_ROSTER, roster(0, 0, {{0, 1, "ME"}}));
  u8 buf[64];
  net_addr from;
  EXPECT_EQ(sock_recv(nc.sock, buf, sizeof buf, &from), int(SOCK_AGAIN));
  send(NK_ROSTER, roster(0, 0, {{0, 1, "ME"}}));
  eng_net_poll();
  EXPECT_EQ(eng_net_roster_count(), 1);
}

TEST_F(Client, TheHostingCopyJoinsFromTheLoopbackAddress) {
  eng_net_settings()->port = free_port();
  ASSERT_TRUE(eng_net_host_start());
  sockaddr_in local;
  socklen_t len = sizeof local;
  ASSERT_EQ(getsockname(nc.sock, reinterpret_cast<sockaddr*>(&local), &len), 0);
  EXPECT_EQ(ntohl(local.sin_addr.s_addr), 0x7F000001u);
  for (int i = 0; i < 5 && !eng_net_connected(); ++i) eng_net_poll();
  EXPECT_TRUE(eng_net_connected()) << status();
  eng_net_host_stop();
}

TEST_F(Client, DebugLinesFollowTheStates) {
  setenv("TNET_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  eng_net_poll();  // the first poll reads the switch
  join();
  send(NK_ROSTER, roster(0, 0, {{0, 1, "ME"}, {1, 0, "ANNA"}}));
  eng_net_poll();
  for (int i = 0; i < 60; ++i) eng_net_poll();
  eng_net_disconnect();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[NET] OFFLINE -> CONNECTING\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[NET] CONNECTING -> LOBBY\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[NET] roster 2:  0:ME*  1:ANNA\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[NET] LOBBY slot 0  frames tx 0 rx 0  roster 2  ping -1 ms\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[NET] LOBBY -> OFFLINE\n"), std::string::npos) << log;
}

TEST_F(Client, DisconnectSaysLeaveTwiceAndForgets) {
  join();
  eng_net_disconnect();
  std::vector<Dgram> got = server.take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind(), NK_LEAVE);
  EXPECT_EQ(got[1].kind(), NK_LEAVE);
  EXPECT_EQ(status(), "Offline");
  EXPECT_EQ(eng_net_slot(), -1);
  EXPECT_EQ(eng_net_roster_count(), 0);
  EXPECT_EQ(eng_net_my_room(), 0);
}

TEST_F(Client, OversizeDatagramsAreDroppedWithoutEndingTheConnection) {
  join();
  std::vector<u8> big(1400, 0);
  server.send_raw(client, big);
  send(NK_ROSTER, roster(0, 0, {{0, 1, "ME"}}));
  eng_net_poll();
  EXPECT_TRUE(eng_net_connected());
  EXPECT_EQ(eng_net_roster_count(), 1);
}

}  // namespace
