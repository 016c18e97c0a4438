// The client's lobby side against a scripted lobby server on 127.0.0.1:
// renaming, READY and START with their resends, automatic start, chat and
// chat history, room lists and switches, the test switches, LAN discovery
// toward 127.0.0.1 and hosting on a busy port.
#include <ctime>

#include "net/tests/client_fixture.h"

using namespace nettest;

namespace {

class Lobby : public ClientTest {
 protected:
  static std::string line(int index) {
    char b[200];
    if (!eng_net_chat_line(index, b, sizeof b)) return "<none>";
    return b;
  }
  static std::string last_line() { return line(eng_net_chat_count() - 1); }
  static std::string stamp(s64 t, bool date) {
    const time_t tt = time_t(t);
    tm lt;
    localtime_r(&tt, &lt);
    char b[40];
    if (date) {
      char d[32];
      std::strftime(d, sizeof d, "%b %d", &lt);
      std::snprintf(b, sizeof b, "[%s] ", d);
    } else {
      std::snprintf(b, sizeof b, "[%02d:%02d] ", lt.tm_hour, lt.tm_min);
    }
    return b;
  }
};

TEST_F(Lobby, NameChangesAreSentOnceAndCleaned) {
  eng_net_set_name("");
  EXPECT_STREQ(eng_net_name(), "PLAYER");
  eng_net_set_name(
      "A\nB\x7F"
      "C");
  EXPECT_STREQ(eng_net_name(), "ABC");
  join();
  eng_net_set_name("Bob");
  eng_net_set_name("Bob");
  std::vector<Dgram> r = server.take_kind(NK_RENAME);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].payload(), (std::vector<u8>{3, 'B', 'o', 'b'}));
  eng_net_set_name("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  r = server.take_kind(NK_RENAME);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].m.len, 17);
  EXPECT_STREQ(eng_net_name(), "ABCDEFGHIJKLMNOPQRSTUVW");  // 23 characters kept locally
}

TEST_F(Lobby, ReadyIsResentUntilAMemberListShowsIt) {
  join(0, {{0, 1, "ME"}, {1, 0, "ANNA"}});
  eng_net_set_ready(1);  // the list already shows it: still sent once
  std::vector<Dgram> r = server.take_kind(NK_READY);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].payload(), std::vector<u8>{1});
  const u16 seq = r[0].m.seq;
  const u32 t0 = g_now;
  poll_at(t0 + 499);
  EXPECT_TRUE(server.take_kind(NK_READY).empty());
  poll_at(t0 + 500);
  r = server.take_kind(NK_READY);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].m.seq, seq);
  send(NK_ROSTER, roster(0, 0, {{0, 1, "ME"}, {1, 0, "ANNA"}}));
  poll_at(t0 + 1200);
  EXPECT_TRUE(server.take_kind(NK_READY).empty());
}

TEST_F(Lobby, StartWaitsForEveryoneReadyAndRepeatsUntilGo) {
  join(0, {{0, 1, "ME"}});
  eng_net_request_start();
  EXPECT_EQ(status(), "Lobby slot 0, 1 player(s), ping -1 ms - waiting: everyone must be Ready");
  EXPECT_TRUE(server.take_kind(NK_START).empty());

  send(NK_ROSTER, roster(0, 0, {{0, 1, "ME"}, {1, 1, "ANNA"}}));
  eng_net_poll();
  eng_net_request_start();
  EXPECT_EQ(status(), "Lobby slot 0, 2 player(s), ping -1 ms");
  std::vector<Dgram> s = server.take_kind(NK_START);
  ASSERT_EQ(s.size(), 1u);
  const u32 t0 = g_now;
  for (u32 k = 1; k <= 3; ++k) {
    poll_at(t0 + 500 * k);
    std::vector<Dgram> again = server.take_kind(NK_START);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].m.seq, s[0].m.seq);
  }
  send(NK_GO, go(1, {{0, 1, "ME"}, {1, 1, "ANNA"}}), 3);
  poll_at(t0 + 2000);
  poll_at(t0 + 3000);
  EXPECT_TRUE(server.take_kind(NK_START).empty());
}

TEST_F(Lobby, AutostartReadiesAfterTwoSecondsWithTwoMembersThenStarts) {
  setenv("TNET_AUTOSTART", "1", 1);
  join(0, {{0, 0, "ME"}});
  const u32 t0 = g_now;
  poll_at(t0 + 5000);
  send(NK_PONG, {0, 0, 0, 0});  // keeps the connection alive
  EXPECT_TRUE(server.take_kind(NK_READY).empty());
  send(NK_ROSTER, roster(0, 0, two));
  poll_at(t0 + 6000);  // two members seen from here
  poll_at(t0 + 7999);
  EXPECT_TRUE(server.take_kind(NK_READY).empty());
  poll_at(t0 + 8000);
  EXPECT_EQ(server.take_kind(NK_READY).size(), 1u);
  send(NK_ROSTER, roster(0, 0, {{0, 1, "ME"}, {1, 1, "ANNA"}}));
  poll_at(t0 + 8100);
  EXPECT_EQ(server.take_kind(NK_START).size(), 1u);
}

// An AUTOSTART of 3 or more waits for that many members.
TEST_F(Lobby, AutostartOfThreeWaitsForThreeMembers) {
  setenv("TNET_AUTOSTART", "3", 1);
  join();
  const u32 t0 = g_now;
  send(NK_ROSTER, roster(0, 0, two));
  poll_at(t0 + 100);
  poll_at(t0 + 3000);
  EXPECT_TRUE(server.take_kind(NK_READY).empty());
  send(NK_ROSTER, roster(0, 0, {{0, 0, "ME"}, {1, 0, "ANNA"}, {2, 0, "BO"}}));
  poll_at(t0 + 3100);  // three members seen from here
  poll_at(t0 + 5099);
  EXPECT_TRUE(server.take_kind(NK_READY).empty());
  poll_at(t0 + 5100);
  EXPECT_EQ(server.take_kind(NK_READY).size(), 1u);
}

TEST_F(Lobby, BadAutostartValueIsReportedAndIgnored) {
  setenv("TNET_AUTOSTART", "two", 1);
  testing::internal::CaptureStderr();
  eng_net_poll();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[NET] TNET_AUTOSTART: 'two' is no member count of 0-16, automatic start stays off\n");
}

TEST_F(Lobby, ChatLinesAreCutCleanedAndNeverBlank) {
  EXPECT_FALSE(eng_net_chat_send("hello"));  // not in a room
  join();
  struct Case {
    std::string in;
    bool sent;
    std::string wire;
  } cases[] = {
      {std::string(100, 'x'), true, std::string(96, 'x')},
      {"     ", false, ""},
      {"", false, ""},
      {"hi \xE2\x82", true, "hi"},           // an unfinished 3-byte character goes
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},  // a finished one stays
      {"a\tb\r\nc   ", true, "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng_net_chat_send(c.in.c_str()) != 0, c.sent) << c.in;
    std::vector<Dgram> got = server.take_kind(NK_CHAT);
    if (!c.sent) {
      EXPECT_TRUE(got.empty()) << c.in;
      continue;
    }
    ASSERT_EQ(got.size(), 1u) << c.in;
    const std::vector<u8> p = got[0].payload();
    EXPECT_EQ(std::string(p.begin(), p.end()), c.wire);
  }
  EXPECT_FALSE(eng_net_chat_send(nullptr));
}

TEST_F(Lobby, ReceivedChatIsNamedLabelledStampedAndRingBuffered) {
  join(0, {{0, 0, "ME"}, {1, 0, "ANNA"}});
  std::vector<u8> p = {1};
  const std::string t = "hi\nthere";
  append(p, t);
  send(NK_CHAT, p);
  send(NK_CHAT, {5, 'y', 'o'});
  send(NK_CHAT, {5});  // too short
  eng_net_poll();
  ASSERT_EQ(eng_net_chat_count(), 2);
  EXPECT_EQ(line(0), stamp(g_wall, false) + "ANNA [P2]: hithere");
  EXPECT_EQ(line(1), stamp(g_wall, false) + "P5: yo");

  eng_net_chat_clear();
  for (int i = 0; i < 65; ++i) {
    const std::string s = "line " + std::to_string(i);
    std::vector<u8> q = {0};
    append(q, s);
    send(NK_CHAT, q);
    if (i % 30 == 29) eng_net_poll();
  }
  eng_net_poll();
  EXPECT_EQ(eng_net_chat_count(), 64);
  EXPECT_EQ(eng_net_chat_serial(), 67u);
  EXPECT_EQ(line(0), stamp(g_wall, false) + "ME: line 1");
  EXPECT_EQ(last_line(), stamp(g_wall, false) + "ME: line 64");
}

TEST_F(Lobby, HistoryLinesAreDatedWhenOldAndNeverDoubled) {
  join();
  auto history = [](u32 age, const std::string& name, const std::string& text) {
    std::vector<u8> p;
    put32(p, age);
    p.push_back(u8(name.size()));
    append(p, name);
    append(p, text);
    return p;
  };
  send(NK_CHAT_HISTORY, history(72001, "OLD\r\nJOE", "long ago"));
  send(NK_CHAT_HISTORY, history(72001, "OLD\r\nJOE", "long ago"));
  send(NK_CHAT_HISTORY, history(60, "", "recent"));
  send(NK_CHAT_HISTORY, history(60, "NAME", ""));  // no text after the name
  eng_net_poll();
  ASSERT_EQ(eng_net_chat_count(), 2);
  EXPECT_EQ(line(0), stamp(g_wall - 72001, true) + "OLDJOE: long ago");
  EXPECT_EQ(line(1), stamp(g_wall - 60, false) + "?: recent");
  // One text byte after the name is enough; an age of exactly 72000 seconds
  // is not yet dated.
  send(NK_CHAT_HISTORY, history(72000, "NAME", "x"));
  eng_net_poll();
  ASSERT_EQ(eng_net_chat_count(), 3);
  EXPECT_EQ(line(2), stamp(g_wall - 72000, false) + "NAME: x");
}

TEST_F(Lobby, RoomListsAreReadUpToTheirFirstBadEntry) {
  join();
  auto room = [](std::vector<u8>& p, u16 number, u16 version, const std::string& name) {
    put16(p, number);
    put16(p, version);
    p.insert(p.end(), {1, 2, 4, 1, u8(name.size())});
    append(p, name);
  };
  std::vector<u8> p = {40};
  for (int i = 0; i < 40; ++i) room(p, u16(100 + i), i == 1 ? 2 : 3, i == 0 ? "Den\nof \x01thieves" : "r");
  send(NK_ROOMS, p);
  eng_net_poll();
  ASSERT_EQ(eng_net_room_count(), 32);
  int number = 0, started = 0, players = 0, mine = 0;
  char name[40];
  ASSERT_TRUE(eng_net_room(0, &number, &started, &players, &mine, name, sizeof name));
  EXPECT_EQ(number, 100);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(players, 2);
  EXPECT_EQ(mine, 1);
  EXPECT_STREQ(name, "Denof thieves");
  EXPECT_EQ(eng_net_room_max(0), 4);
  EXPECT_TRUE(eng_net_room_compatible(0));
  EXPECT_FALSE(eng_net_room_compatible(1));
  EXPECT_FALSE(eng_net_room(32, nullptr, nullptr, nullptr, nullptr, nullptr, 0));

  // A name keeps its first 31 bytes.
  std::vector<u8> long_name = {1};
  room(long_name, 5, 3, std::string(31, 'n') + "XYZ");
  send(NK_ROOMS, long_name);
  eng_net_poll();
  ASSERT_TRUE(eng_net_room(0, nullptr, nullptr, nullptr, nullptr, name, sizeof name));
  EXPECT_EQ(std::string(name), std::string(31, 'n'));

  std::vector<u8> cut = {3};
  room(cut, 1, 3, "a");
  room(cut, 2, 3, "bb");
  cut.pop_back();
  send(NK_ROOMS, cut);
  eng_net_poll();
  EXPECT_EQ(eng_net_room_count(), 1);
  send(NK_ROOMS, {0});
  eng_net_poll();
  EXPECT_EQ(eng_net_room_count(), 0);
}

TEST_F(Lobby, RefusedRoomSwitchEndsInTheFreeLobbyWithANotice) {
  join();
  eng_net_switch_room(70000);  // out of range: nothing happens
  EXPECT_TRUE(server.take().empty());
  eng_net_switch_room(5);
  std::vector<Dgram> got = server.take();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].kind(), NK_LEAVE);
  EXPECT_EQ(got[1].kind(), NK_LEAVE);
  ASSERT_EQ(got[2].kind(), NK_HELLO);
  EXPECT_EQ(got[2].m.room, 5);
  EXPECT_TRUE(eng_net_switching());
  const u16 seq = got[2].m.seq;

  struct Case {
    int reason;
    const char* why;
  } cases[] = {{2, "is busy"}, {4, "runs another version"}, {1, "is full or gone"}};
  u16 pending = seq;
  for (const Case& c : cases) {
    send(NK_WELCOME, welcome(255, {}, 32, c.reason), pending);
    eng_net_poll();
    EXPECT_EQ(last_line(), stamp(g_wall, false) + "* that room " + c.why + ": you are in a free lobby instead");
    std::vector<Dgram> h = server.take_kind(NK_HELLO);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_NE(h[0].m.seq, pending);
    EXPECT_EQ(h[0].m.room, 0);
    EXPECT_EQ(h[0].payload()[h[0].payload()[0] + 1], 0);  // the free lobby
    pending = h[0].m.seq;
    // While no longer switching, a further refusal would fail; go back to switching for the next case.
    send(NK_WELCOME, welcome(0, two, 32), pending, 0);
    eng_net_poll();
    ASSERT_TRUE(eng_net_connected());
    eng_net_switch_room(5);
    h = server.take_kind(NK_HELLO);
    ASSERT_EQ(h.size(), 1u);
    pending = h[0].m.seq;
  }
}

TEST_F(Lobby, NewRoomAndDeleteRoom) {
  join();
  eng_net_new_room("Hall of fame and more and more!!");
  std::vector<Dgram> h = server.take_kind(NK_HELLO);
  ASSERT_EQ(h.size(), 1u);
  const std::vector<u8> p = h[0].payload();
  EXPECT_EQ(p[p[0] + 1], 2);
  EXPECT_EQ(str(p, size_t(p[0] + 6), p[p[0] + 5]), "Hall of fame and more an");
  send(NK_WELCOME, welcome(0, two, 32), h[0].m.seq, 9);
  eng_net_poll();
  EXPECT_EQ(eng_net_my_room(), 9);
  server.take();
  eng_net_delete_room(4);
  eng_net_delete_room(0);
  eng_net_poll();
  std::vector<Dgram> d = server.take();
  ASSERT_EQ(d.size(), 2u);  // the delete, and at the next poll the room list request
  EXPECT_EQ(d[0].kind(), NK_DELETE_ROOM);
  EXPECT_EQ(d[0].m.room, 4);
  EXPECT_EQ(d[0].m.len, 0);
  EXPECT_EQ(d[1].kind(), NK_ROOMS_REQ);
}

// Rooms 1-65534 may be switched to and deleted; a version 1 connection
// switches to rooms up to 255 and deletes rooms up to 254, in a one-byte
// payload.
TEST_F(Lobby, RoomSwitchesAndDeletesKeepToTheirRanges) {
  join();
  eng_net_delete_room(65535);
  eng_net_delete_room(65534);
  std::vector<Dgram> d = server.take_kind(NK_DELETE_ROOM);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].m.room, 65534);
  for (const int refused : {65535, 0, -2}) {
    eng_net_switch_room(refused);
    EXPECT_TRUE(server.take_kind(NK_HELLO).empty()) << refused;
  }
  eng_net_switch_room(65534);
  std::vector<Dgram> h = server.take_kind(NK_HELLO);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].m.room, 65534);

  eng_net_disconnect();
  game.accept_v1 = 1;
  const Dgram hello = connect_hello();
  std::vector<u8> w = {0, 0, 0, 0, 0, 0};  // slot 0, not started, no session
  put_members(w, two);
  server.send(client, NK_WELCOME, w, hello.m.seq, 0, 1);
  eng_net_poll();
  ASSERT_TRUE(eng_net_connected());
  server.take();
  eng_net_delete_room(255);
  eng_net_delete_room(254);
  d = server.take_kind(NK_DELETE_ROOM);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].m.version, 1);
  EXPECT_EQ(d[0].payload(), std::vector<u8>{254});
  eng_net_switch_room(256);
  EXPECT_TRUE(server.take_kind(NK_HELLO).empty());
  eng_net_switch_room(255);
  h = server.take_kind(NK_HELLO);
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].m.version, 1);
  game.accept_v1 = 0;

  // The ROOM switch takes 1-65534.
  struct Case {
    const char* value;
    int switched_to;  // -1: no switch
  } cases[] = {{"65534", 65534}, {"65535", -1}, {"0", -1}};
  for (const Case& c : cases) {
    eng_net_reset();
    eng_net_init(&game);
    setenv("TNET_ROOM", c.value, 1);
    join();
    testing::internal::CaptureStderr();
    poll_at(g_now + 1501);
    const std::string log = testing::internal::GetCapturedStderr();
    h = server.take_kind(NK_HELLO);
    ASSERT_EQ(h.size(), c.switched_to < 0 ? 0u : 1u) << c.value;
    if (c.switched_to >= 0) {
      EXPECT_EQ(h[0].m.room, c.switched_to);
    } else {
      EXPECT_NE(log.find("[NET] TNET_ROOM: '" + std::string(c.value) + "' is no room number of 1-65534, no switch\n"),
                std::string::npos)
          << log;
    }
  }
}

TEST_F(Lobby, TestSwitchesSayRenameAndRoomActOnce) {
  setenv("TNET_SAY", "hello there", 1);
  setenv("TNET_RENAME", "Zed", 1);
  join();
  const u32 t0 = g_now;
  poll_at(t0 + 1500);
  EXPECT_TRUE(server.take_kind(NK_CHAT).empty());
  poll_at(t0 + 1501);
  std::vector<Dgram> all = server.take();
  int chats = 0, renames = 0;
  for (const Dgram& g : all) {
    chats += g.kind() == NK_CHAT;
    renames += g.kind() == NK_RENAME;
  }
  EXPECT_EQ(chats, 1);
  EXPECT_EQ(renames, 1);
  send(NK_PONG, {0, 0, 0, 0});
  poll_at(t0 + 5000);
  EXPECT_TRUE(server.take_kind(NK_CHAT).empty());
  start_session();
  eng_net_poll_paused();
  EXPECT_EQ(server.take_kind(NK_CHAT).size(), 1u);  // once more in the session

  eng_net_reset();
  eng_net_init(&game);
  setenv("TNET_ROOM", "new:Den", 1);
  join();
  poll_at(g_now + 1501);
  std::vector<Dgram> h = server.take_kind(NK_HELLO);
  ASSERT_EQ(h.size(), 1u);
  const std::vector<u8> p = h[0].payload();
  EXPECT_EQ(str(p, size_t(p[0] + 6), p[p[0] + 5]), "Den");
}

TEST_F(Lobby, DiscoveryListsEachHostOnceAndJoinsTheFirstFreeOne) {
  Peer host;
  eng_net_settings()->port = host.port();
  eng_net_discover();
  EXPECT_TRUE(eng_net_discovering());
  std::vector<Dgram> req = host.take_kind(NK_INFO_REQ);
  ASSERT_EQ(req.size(), 1u);
  // Zero bytes up to NET_INFO_REQ_PAYLOAD: a host answers no more bytes
  // than it was sent.
  EXPECT_EQ(req[0].payload(), std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0));
  EXPECT_EQ(req[0].m.game_version, 3);

  auto info = [](const std::string& name, u16 players, u16 rooms, u16 open) {
    std::vector<u8> p = {u8(name.size())};
    append(p, name);
    put16(p, players);
    put16(p, rooms);
    put16(p, open);
    return p;
  };
  host.send(req[0].from, NK_INFO, info("Den\x1b[2J", 1, 1, 1));
  host.send(req[0].from, NK_INFO, info("Den", 1, 1, 1));
  std::vector<u8> short_info = info("Den", 1, 1, 1);
  short_info.pop_back();
  host.send(req[0].from, NK_INFO, short_info);
  eng_net_poll();
  ASSERT_EQ(eng_net_found_count(), 1);
  char label[120], addr[80];
  ASSERT_TRUE(eng_net_found(0, label, sizeof label, addr, sizeof addr));
  const std::string where = "127.0.0.1:" + std::to_string(host.port());
  EXPECT_EQ(std::string(label), "Den  " + where + "  1 player(s)");
  EXPECT_EQ(std::string(addr), where);

  // An INFO one byte shorter than its name asks for is refused: alone from
  // another host, it lists nothing; taken from a buffer of exactly its size,
  // nothing is read past its end (the sanitizer run would tell).
  const std::vector<u8> whole = info("Hall", 3, 1, 1);
  for (size_t drop : {size_t(1), size_t(0)}) {
    const std::vector<u8> d = host.build(NK_INFO, std::vector<u8>(whole.begin(), whole.end() - long(drop)));
    u8* exact = new u8[d.size()];
    std::memcpy(exact, d.data(), d.size());
    const net_addr other = loopback(41000);
    eng_net_discovery_rx(exact, int(d.size()), &other, g_now);
    delete[] exact;
    EXPECT_EQ(eng_net_found_count(), drop ? 1 : 2) << drop;
  }
  // The first listing still stands for the rest of this case.
  eng_net_discover();
  req = host.take_kind(NK_INFO_REQ);
  ASSERT_EQ(req.size(), 1u);
  host.send(req[0].from, NK_INFO, info("Den", 1, 1, 1));
  eng_net_poll();
  ASSERT_EQ(eng_net_found_count(), 1);

  // Requests go out again each second for four seconds.
  const u32 t0 = g_now;
  for (u32 k = 1; k <= 3; ++k) {
    poll_at(t0 + 1000 * k);
    EXPECT_EQ(host.take_kind(NK_INFO_REQ).size(), 1u) << k;
  }
  poll_at(t0 + 4000);
  EXPECT_TRUE(host.take_kind(NK_INFO_REQ).empty());  // 4000 ms: over, none sent
  EXPECT_FALSE(eng_net_discovering());

  // Eight hosts at most; a busy one is shown so and not joined.
  eng_net_discover();
  host.take();
  for (int i = 0; i < 9; ++i) {
    net_addr from = loopback(40000 + i);
    std::vector<u8> d = host.build(NK_INFO, info("H" + std::to_string(i), 2, 1, 0));
    eng_net_discovery_rx(d.data(), int(d.size()), &from, g_now);
  }
  EXPECT_EQ(eng_net_found_count(), 8);
  ASSERT_TRUE(eng_net_found(0, label, sizeof label, nullptr, 0));
  EXPECT_EQ(std::string(label), "H0  127.0.0.1:40000  2 player(s)  [race running]");

  eng_net_discover_autojoin(1);
  eng_net_discover();
  req = host.take_kind(NK_INFO_REQ);
  ASSERT_EQ(req.size(), 1u);
  host.send(req[0].from, NK_INFO, info("Free", 0, 1, 1));
  eng_net_poll();
  EXPECT_EQ(status(), "Connecting to " + where + " ...");
  EXPECT_EQ(host.take_kind(NK_HELLO).size(), 1u);
}

// A host is busy when it names rooms and none is open; the discovery socket
// takes datagrams of up to 512 bytes (an INFO may carry bytes past its
// fields).
TEST_F(Lobby, DiscoveryBusyNeedsRoomsAndNoneOpenAndTakesUpTo512Bytes) {
  auto info = [](u16 players, u16 rooms, u16 open, size_t pad) {
    std::vector<u8> p = {2, 'H', 'x'};
    put16(p, players);
    put16(p, rooms);
    put16(p, open);
    p.resize(p.size() + pad, 0);
    return p;
  };
  struct Case {
    u16 rooms, open;
    size_t pad;
    int listed;
    bool busy;
  } cases[] = {
      {1, 0, 0, 1, true},
      {3, 0, 0, 1, true},
      {0, 0, 0, 1, false},
      {2, 1, 0, 1, false},
      {0, 2, 0, 1, false},                  // open rooms without rooms: not busy
      {1, 1, 512 - NET_HDR - 9, 1, false},  // 512 bytes in all
      {1, 1, 513 - NET_HDR - 9, 0, false},  // 513 bytes
  };
  eng_net_discover();
  int n = 0;
  for (const Case& c : cases) {
    const std::vector<u8> d = server.build(NK_INFO, info(4, c.rooms, c.open, c.pad));
    const net_addr from = loopback(40200 + n);
    eng_net_discovery_rx(d.data(), int(d.size()), &from, g_now);
    ASSERT_EQ(eng_net_found_count(), n + c.listed) << d.size();
    if (!c.listed) continue;
    char label[120];
    ASSERT_TRUE(eng_net_found(n, label, sizeof label, nullptr, 0));
    EXPECT_EQ(std::string(label),
              "Hx  127.0.0.1:" + std::to_string(40200 + n) + "  4 player(s)" + (c.busy ? "  [race running]" : ""))
        << c.rooms << " " << c.open;
    ++n;
  }
}

// A game that takes version 1 asks in both versions. A version 1 INFO is the
// started byte, the players, the name length and the name: it needs at least
// 3 + name length bytes, and it never overwrites a host already listed (a
// version 2 answer does). Players and rooms of version 2 are 16-bit; a name
// keeps its first 16 bytes.
TEST_F(Lobby, DiscoveryAsksInBothVersionsAndReadsVersionOneAnswers) {
  game = test_game(32, 2, 1);
  eng_net_reset();
  eng_net_init(&game);
  Peer host;
  eng_net_settings()->port = host.port();
  eng_net_discover();
  const std::vector<Dgram> req = host.take_kind(NK_INFO_REQ);
  ASSERT_EQ(req.size(), 2u);
  EXPECT_EQ(req[0].m.version, 2);
  EXPECT_EQ(req[1].m.version, 1);
  EXPECT_EQ(req[1].m.len, NET_INFO_REQ_PAYLOAD);

  auto rx = [&](const std::vector<u8>& payload, int port, int version) {
    const std::vector<u8> d = host.build(NK_INFO, payload, 0, 0, version);
    u8* exact = new u8[d.size()];  // nothing may be read past its end
    std::memcpy(exact, d.data(), d.size());
    const net_addr from = loopback(port);
    eng_net_discovery_rx(exact, int(d.size()), &from, g_now);
    delete[] exact;
  };
  auto label = [](int index) {
    char b[120];
    if (!eng_net_found(index, b, sizeof b, nullptr, 0)) return std::string("<none>");
    return std::string(b);
  };
  struct Case {
    std::vector<u8> payload;
    int port;
    const char* listed;  // the new last label, or nullptr for nothing listed
  };
  const Case cases[] = {
      {{0, 5, 3, 'O', 'l', 'd'}, 41001, "Old  127.0.0.1:41001  5 player(s)"},
      {{2, 7, 3, 'B', 's', 'y'}, 41002, "Bsy  127.0.0.1:41002  7 player(s)  [race running]"},
      {{0, 5, 3, 'O', 'l'}, 41003, nullptr},                                 // one byte short of its name
      {{0, 5}, 41004, nullptr},                                              // no name length
      {{1, 6, 0}, 41005, "  127.0.0.1:41005  6 player(s)  [race running]"},  // 3 bytes, no name
  };
  int n = 0;
  for (const Case& c : cases) {
    rx(c.payload, c.port, 1);
    if (c.listed) ++n;
    ASSERT_EQ(eng_net_found_count(), n) << c.port;
    if (c.listed) {
      EXPECT_EQ(label(n - 1), c.listed);
    }
  }
  rx({1, 9, 3, 'N', 'e', 'w'}, 41001, 1);  // version 1 from a listed host: ignored
  EXPECT_EQ(label(0), "Old  127.0.0.1:41001  5 player(s)");
  std::vector<u8> v2 = {3, 'N', 'e', 'w'};
  put16(v2, 0x0102);  // 258 players
  put16(v2, 0x0100);  // 256 rooms
  put16(v2, 0);       // none open: busy
  rx(v2, 41001, 2);
  EXPECT_EQ(label(0), "New  127.0.0.1:41001  258 player(s)  [race running]");
  v2 = {20};
  append(v2, "ABCDEFGHIJKLMNOPQRST");
  put16(v2, 1);
  put16(v2, 1);
  put16(v2, 0x0100);  // 256 open: free
  rx(v2, 41006, 2);
  ASSERT_EQ(eng_net_found_count(), n + 1);
  EXPECT_EQ(label(n), "ABCDEFGHIJKLMNOP  127.0.0.1:41006  1 player(s)");
  ASSERT_EQ(eng_net_found_count(), 4);
}

TEST_F(Lobby, HostingOnABusyPortFails) {
  eng_net_settings()->port = server.port();
  EXPECT_FALSE(eng_net_host_start());
  EXPECT_EQ(status(), "Offline (cannot host: port " + std::to_string(server.port()) + " is busy)");
  EXPECT_FALSE(eng_net_hosting());
}

}  // namespace
