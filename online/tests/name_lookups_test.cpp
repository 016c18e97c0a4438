// Joins by name as the player makes them, with the test's own name service
// (held_names.h: it answers when the test lets it, late as the test likes,
// finds the "found" names on 127.0.0.1, fails for the "servfail" ones as a
// name server answering SERVFAIL, and knows no other): ten names joined one
// after another each reach their host, past the resolver's places; and
// every join that cannot be made says its cause in its toast and in the
// log, for an address, QUICK MATCH, a new room, JOIN WITH CODE and the room
// list. The clocks stand still while a lookup's thread answers: the frames
// go on without time passing, so no bound runs out on a busy machine.
#include <sched.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "net/resolver.h"
#include "net/tests/held_names.h"
#include "online/rooms.h"
#include "online/tests/session_fixture.h"

using namespace sessiontest;

namespace {

class NameLookups : public SessionTest {
 protected:
  FakeLobby lobby;
  int answered = 0;

  void SetUp() override {
    SessionTest::SetUp();
    vdl_rooms_reset();
    nettest::use_fake_clock(now);
    heldnames::begin();
    heldnames::g_found_at = "127.0.0.1";
    start_online("ME", 1);
    vdl_online_menu_shown(1);
  }
  void TearDown() override {
    vdl_rooms_reset();
    heldnames::end();
    SessionTest::TearDown();
  }
  void lobby_server(const std::string& text) {
    std::snprintf(online_cfg.server, sizeof online_cfg.server, "%s", text.c_str());
    eng_net_preset_server(online_cfg.server);
  }
  // Frames, the clocks standing still, until `done` holds; every lookup the
  // name service is asked for is answered. False when it never holds.
  bool frames_until(const std::function<bool()>& done) {
    return heldnames::ask_until([&] {
      if (heldnames::g_calls.load() > answered) {
        heldnames::answer_one();
        answered += 1;
      }
      guest.frame();
      vdl_online_frame();
      vdl_online_service();
      return done();
    });
  }
  online_view view() {
    online_view v;
    vdl_online_get_view(&v);
    return v;
  }
};

// Ten host names joined one after another, as the player joins them (each
// left before the next): every one is looked up and its HELLO reaches the
// host, the ninth and tenth too, past the resolver's eight places.
TEST_F(NameLookups, TenNamesJoinedOneAfterAnotherEachReachTheirHost) {
  static_assert(RESOLVER_LOOKUPS < 10, "the names outnumber the resolver's places");
  int reached = 0;
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const std::string address = "found" + std::to_string(i) + ".example:" + std::to_string(lobby.peer.port());
    join_address(address.c_str());
    // The toast is in capitals.
    const std::string connecting =
        "CONNECTING TO FOUND" + std::to_string(i) + ".EXAMPLE:" + std::to_string(lobby.peer.port());
    EXPECT_EQ(toast(), connecting);
    EXPECT_EQ(std::string(view().looking_up), "found" + std::to_string(i) + ".example");
    ASSERT_TRUE(frames_until([] { return eng_net_looking_up() == nullptr; }));
    EXPECT_EQ(ses.mode, 2);
    EXPECT_EQ(toast(), connecting);
    const std::vector<nettest::Dgram> hello = lobby.peer.take_kind(NK_HELLO, 2000);
    ASSERT_FALSE(hello.empty());
    EXPECT_TRUE(sock_is_loopback(&hello[0].from));
    reached += 1;
    leave();
    EXPECT_EQ(ses.mode, 0);
  }
  EXPECT_EQ(reached, 10);
  EXPECT_EQ(heldnames::g_calls.load(), 10);
}

// What a join sent: a HELLO to the test's own UDP socket (its ephemeral
// port on 127.0.0.1), the client's socket to another port, or nothing.
enum { SENT_NOTHING = 0, SENT_TO_PEER = -1 };

struct Typed {
  std::string text;   // the address as typed
  std::string toast;  // the words the player reads
  int sent;           // SENT_NOTHING, SENT_TO_PEER, or the port the client's socket sends to
  std::string asked;  // the name the name service was asked for, empty when none
};

// Addresses as the player types them, each with the toast that says what
// became of it and what was sent: a port is read whole (leading zeros of
// any length, past the 7 characters it was once cut to) or refused with its
// cause, and nothing is sent; a host is taken whole or refused, never cut.
TEST_F(NameLookups, AnAddressIsTakenAsTyped) {
  const std::string port = std::to_string(lobby.peer.port());
  const std::string not_in_range = "CANNOT REACH THAT ADDRESS - PORT NOT 1-65535";
  const std::string no_number = "CANNOT REACH THAT ADDRESS - PORT IS NO NUMBER";
  const std::string no_host = "CANNOT REACH THAT ADDRESS - NO HOST NAME";
  const std::string ipv6 = "CANNOT REACH THAT ADDRESS - IPV6 NOT SUPPORTED";
  auto connecting = [](const std::string& text) {
    std::string t = "CONNECTING TO " + text;
    for (char& ch : t) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    for (char& ch : t) ch = static_cast<unsigned char>(ch) >= 0x80 ? '?' : ch;
    return t.substr(0, 63);  // the toast's line
  };
  std::vector<Typed> typed;
  for (int zeros = 0; zeros <= 8; ++zeros) {
    const std::string text = "127.0.0.1:" + std::string(size_t(zeros), '0') + port;
    typed.push_back({text, connecting(text), SENT_TO_PEER, ""});
  }
  // A name of the longest address a join keeps (63 characters), and one more.
  const std::string name_tail = ".example:" + port;
  const std::string longest = "found" + std::string(63 - 5 - name_tail.size(), 'a') + name_tail;
  const std::string too_long = "found" + std::string(64 - 5 - name_tail.size(), 'a') + name_tail;
  ASSERT_EQ(longest.size(), 63u);
  const std::vector<Typed> rest = {
      {"127.0.0.1:0", not_in_range, SENT_NOTHING, ""},
      {"127.0.0.1:000000000", not_in_range, SENT_NOTHING, ""},
      {"127.0.0.1:65535", connecting("127.0.0.1:65535"), 65535, ""},
      {"127.0.0.1:000065535", connecting("127.0.0.1:000065535"), 65535, ""},
      {"127.0.0.1:65536", not_in_range, SENT_NOTHING, ""},
      {"127.0.0.1:0000065536", not_in_range, SENT_NOTHING, ""},
      {"127.0.0.1:", no_number, SENT_NOTHING, ""},
      {"127.0.0.1:" + port + "junk", no_number, SENT_NOTHING, ""},
      {":" + port, no_host, SENT_NOTHING, ""},
      {":27750", no_host, SENT_NOTHING, ""},
      {"", no_host, SENT_NOTHING, ""},
      {"fe80::1%lo", ipv6, SENT_NOTHING, ""},
      {"[fe80::1%lo]:" + port, ipv6, SENT_NOTHING, ""},
      {"found.example:0000000" + port, connecting("found.example:0000000" + port), SENT_TO_PEER, "found.example"},
      {longest, connecting(longest), SENT_TO_PEER, longest.substr(0, longest.size() - 1 - port.size())},
      {too_long, "CANNOT REACH THAT ADDRESS - NAME TOO LONG", SENT_NOTHING, ""},
      {"found.t\xc3\xabst:" + port, connecting("found.t\xc3\xabst:" + port), SENT_TO_PEER, "found.t\xc3\xabst"},
      {"missing.t\xc3\xabst:" + port, "CANNOT REACH THAT ADDRESS - NAME NOT FOUND", SENT_NOTHING,
       "missing.t\xc3\xabst"},
  };
  typed.insert(typed.end(), rest.begin(), rest.end());
  int names_asked = 0, to_peer = 0, to_port = 0, nothing = 0;
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    leave();
    lobby.peer.take();
    online_cfg.toast[0] = 0;
    const int calls = heldnames::g_calls.load();
    join_address(t.text.c_str());
    ASSERT_TRUE(frames_until([] { return eng_net_looking_up() == nullptr && !ses.lookup_pending; }));
    EXPECT_EQ(toast(), t.toast);
    EXPECT_EQ(heldnames::g_calls.load(), calls + (t.asked.empty() ? 0 : 1));
    if (!t.asked.empty()) {
      EXPECT_EQ(heldnames::last_host(), t.asked);
      names_asked += 1;
    }
    if (t.sent == SENT_TO_PEER) {
      EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
      const std::vector<nettest::Dgram> hello = lobby.peer.take_kind(NK_HELLO, nettest::kAwait);
      EXPECT_EQ(hello.size(), 1u);
      to_peer += 1;
    } else if (t.sent > 0) {
      EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
      ASSERT_NE(nc.sock, SOCK_NONE);
      EXPECT_EQ(sock_port(&nc.srv), t.sent);
      EXPECT_TRUE(lobby.peer.take_kind(NK_HELLO).empty());
      to_port += 1;
    } else {
      EXPECT_EQ(ses.mode, 0);
      EXPECT_EQ(nc.sock, SOCK_NONE);
      EXPECT_TRUE(lobby.peer.take_kind(NK_HELLO).empty());
      nothing += 1;
    }
  }
  // The nine addresses with leading zeros and the three names found reach
  // the peer, the two of port 65535 the client's socket; the thirteen others
  // send nothing; four names are asked.
  EXPECT_EQ(to_peer, 12);
  EXPECT_EQ(to_port, 2);
  EXPECT_EQ(nothing, 13);
  EXPECT_EQ(names_asked, 4);
}

// While every place of the resolver holds a lookup that runs, a join of a
// new name is refused at once, saying so: the name service was never asked,
// so it is not said not to answer; nothing is sent.
TEST_F(NameLookups, AJoinWhileEveryLookupRunsSaysSo) {
  for (int i = 0; i < RESOLVER_LOOKUPS; ++i) {
    net_addr a;
    ASSERT_EQ(resolver_lookup(("held" + std::to_string(i) + ".example").c_str(), "27750", &a), RESOLVER_WAITING);
  }
  ASSERT_TRUE(heldnames::calls_reach(RESOLVER_LOOKUPS));
  lobby.peer.take();
  join_address(("found.extra.example:" + std::to_string(lobby.peer.port())).c_str());
  EXPECT_EQ(toast(), "CANNOT REACH THAT ADDRESS - TOO MANY NAME LOOKUPS");
  EXPECT_EQ(ses.mode, 0);
  EXPECT_EQ(nc.sock, SOCK_NONE);
  EXPECT_EQ(heldnames::g_calls.load(), RESOLVER_LOOKUPS);
  EXPECT_NE(heldnames::last_host(), "found.extra.example");
  EXPECT_TRUE(lobby.peer.take_kind(NK_HELLO).empty());
}

// A name joined again within the resolver's keep of its address is joined
// there without asking the name service; asked again once the keep has run
// out (not a millisecond before), it is joined where the name now is.
TEST_F(NameLookups, ANameJoinedAgainAfterItsKeepIsLookedUpAfresh) {
  const int port = lobby.peer.port();
  // The name's new place: the same port on another loopback address.
  const int moved = sock_open_udp(SOCK_IPV4);
  net_addr there;
  ASSERT_TRUE(sock_numeric_addr("127.0.0.2", std::to_string(port).c_str(), &there));
  ASSERT_TRUE(sock_bind(moved, &there));
  const std::string address = "found.moving.example:" + std::to_string(port);
  auto hello_at = [&](int s) {
    u8 buf[2048];
    net_addr from;
    for (int i = 0; i < 1000; ++i) {
      nettest::delivered();
      const int n = sock_recv(s, buf, sizeof buf, &from);
      if (n > 0) return true;
      sched_yield();
    }
    return false;
  };
  struct Step {
    u32 after_ms;  // since the address was found
    bool asked;    // the name service asked again
    bool moved;    // the HELLO reaches the name's new place
  } steps[] = {{0, true, false}, {RESOLVER_KEEP_MS - 1, false, false}, {RESOLVER_KEEP_MS, true, true}};
  u32 found_at = 0;
  int moved_compared = 0, kept_compared = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(st.after_ms);
    leave();
    lobby.peer.take();
    nettest::g_now = found_at + st.after_ms;
    if (st.moved) heldnames::g_found_at = "127.0.0.2";
    const int calls = heldnames::g_calls.load();
    join_address(address.c_str());
    ASSERT_TRUE(frames_until([] { return eng_net_looking_up() == nullptr && !ses.lookup_pending; }));
    if (st.after_ms == 0) found_at = nettest::g_now;
    EXPECT_EQ(heldnames::g_calls.load(), calls + (st.asked ? 1 : 0));
    EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
    if (st.moved) {
      EXPECT_TRUE(hello_at(moved));
      EXPECT_TRUE(lobby.peer.take_kind(NK_HELLO).empty());
      moved_compared += 1;
    } else {
      EXPECT_EQ(lobby.peer.take_kind(NK_HELLO, nettest::kAwait).size(), 1u);
      kept_compared += 1;
    }
  }
  // The HELLO at the name's first place twice, at its new one once the
  // keep ran out.
  EXPECT_EQ(kept_compared, 2);
  EXPECT_EQ(moved_compared, 1);
  leave();
  sock_close(moved);
}

// The join's time-out names the port joined, as the client read it: the
// lobby's own, written with leading zeros, for an address and for a name.
TEST_F(NameLookups, AJoinThatTimesOutNamesThePortJoined) {
  const std::string port = std::to_string(lobby.peer.port());
  int compared = 0;
  for (const std::string& text : {"127.0.0.1:00000" + port, "found.example:0" + port}) {
    SCOPED_TRACE(text);
    leave();
    join_address(text.c_str());
    ASSERT_TRUE(frames_until([] { return eng_net_looking_up() == nullptr && !ses.lookup_pending; }));
    ASSERT_EQ(ses.mode, SESSION_MODE_ADDRESS);
    for (int i = 0; i < 8100 / 17 && ses.mode == SESSION_MODE_ADDRESS; ++i) frame();
    EXPECT_EQ(ses.mode, 0);
    EXPECT_EQ(toast(), "NO ANSWER - CHECK ADDRESS / PORT " + port);
    EXPECT_FALSE(lobby.peer.take_kind(NK_HELLO).empty());
    compared += 1;
  }
  EXPECT_EQ(compared, 2);
}

struct Case {
  const char* what;
  std::string server;               // the lobby server of online.cfg
  std::function<void(int)> action;  // given the fake lobby's port
  const char* toast;                // the toast that ends it
  const char* cause;                // the log's cause of the lookup
};

// Each join that cannot be made says its cause: in its toast (the text of
// the join's failure and the cause after it) and in the log (the lookup's
// line with host, port and cause, and the toast's own line).
TEST_F(NameLookups, EveryJoinThatCannotBeMadeSaysItsCause) {
  auto join = [](const std::string& host) {
    return [host](int port) { join_address((host + ":" + std::to_string(port)).c_str()); };
  };
  auto join_text = [](const char* text) { return [text](int) { join_address(text); }; };
  const Case cases[] = {
      {"an address whose name is not found", "127.0.0.1:9", join("missing.example"),
       "CANNOT REACH THAT ADDRESS - NAME NOT FOUND", "name not found"},
      {"an address whose name server fails", "127.0.0.1:9", join("servfail.example"),
       "CANNOT REACH THAT ADDRESS - NAME SERVICE DOES NOT ANSWER", "name service does not answer"},
      {"an address with port 65536", "127.0.0.1:9", join_text("found.example:65536"),
       "CANNOT REACH THAT ADDRESS - PORT NOT 1-65535", "port not 1-65535"},
      {"an address with port 0", "127.0.0.1:9", join_text("127.0.0.1:0"),
       "CANNOT REACH THAT ADDRESS - PORT NOT 1-65535", "port not 1-65535"},
      {"an address with an 11-digit port", "127.0.0.1:9", join_text("found.example:12345678901"),
       "CANNOT REACH THAT ADDRESS - PORT NOT 1-65535", "port not 1-65535"},
      {"an address whose port is no number", "127.0.0.1:9", join_text("found.example:http"),
       "CANNOT REACH THAT ADDRESS - PORT IS NO NUMBER", "port is no number"},
      {"an address with an empty port", "127.0.0.1:9", join_text("found.example:"),
       "CANNOT REACH THAT ADDRESS - PORT IS NO NUMBER", "port is no number"},
      {"an IPv6 address", "127.0.0.1:9", join_text("::1"), "CANNOT REACH THAT ADDRESS - IPV6 NOT SUPPORTED",
       "IPv6 not supported"},
      {"QUICK MATCH, the lobby's name not found", "lobby.example.org", [](int) { vdl_online_quick(); },
       "CANNOT REACH THE SERVER - NAME NOT FOUND", "name not found"},
      {"QUICK MATCH, the lobby's port 65536", "127.0.0.1:65536", [](int) { vdl_online_quick(); },
       "CANNOT REACH THE SERVER - PORT NOT 1-65535", "port not 1-65535"},
      {"a new room, the lobby an IPv6 address", "[::1]:27750", [](int) { vdl_online_host_room(); },
       "CANNOT REACH THE SERVER - IPV6 NOT SUPPORTED", "IPv6 not supported"},
      {"JOIN WITH CODE, the lobby's name not found", "lobby.example.org", [](int) { vdl_online_join_code("ACDF"); },
       "CANNOT REACH THE SERVER - NAME NOT FOUND", "name not found"},
      {"JOIN WITH CODE, the lobby's name server fails", "servfail.example.org",
       [](int) { vdl_online_join_code("ACDF"); }, "CANNOT REACH THE SERVER - NAME SERVICE DOES NOT ANSWER",
       "name service does not answer"},
      {"JOIN WITH CODE, the lobby's port 65536", "127.0.0.1:65536", [](int) { vdl_online_join_code("ACDF"); },
       "CANNOT REACH THE SERVER - PORT NOT 1-65535", "port not 1-65535"},
      {"JOIN WITH CODE, the lobby's port no number", "127.0.0.1:x1", [](int) { vdl_online_join_code("ACDF"); },
       "CANNOT REACH THE SERVER - PORT IS NO NUMBER", "port is no number"},
  };
  int compared = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    leave();
    vdl_rooms_reset();
    lobby_server(c.server);
    testing::internal::CaptureStderr();
    c.action(lobby.peer.port());
    const bool ended = frames_until([&] { return toast() == c.toast; });
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended) << toast();
    EXPECT_EQ(ses.mode, 0);
    EXPECT_NE(log.find(std::string("': ") + c.cause + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("[ONLINE] ") + c.toast + "\n"), std::string::npos) << log;
    compared += 1;
  }
  EXPECT_EQ(compared, int(sizeof cases / sizeof cases[0]));
}

// The room list of a lobby whose name is not found, or whose port is out
// of range, says so (the page's status line reads the view's cause, the
// toast says it too), and not that the lobby does not answer: it was never
// asked. A lobby that answers nothing leaves no cause; one whose port has
// leading zeros is asked at that port.
TEST_F(NameLookups, TheRoomListSaysWhyTheLobbyWasNeverAsked) {
  const std::string port = std::to_string(lobby.peer.port());
  struct Row {
    std::string server;
    const char* problem;
    const char* toast;  // empty: no toast of the room list
  } rows[] = {
      {"lobby.example.org", "name not found", "SERVER: NAME NOT FOUND - LAN ONLY"},
      {"servfail.example.org:27750", "name service does not answer", "SERVER: NAME SERVICE DOES NOT ANSWER - LAN ONLY"},
      {"127.0.0.1:65536", "port not 1-65535", "SERVER: PORT NOT 1-65535 - LAN ONLY"},
      {"127.0.0.1:0000065536", "port not 1-65535", "SERVER: PORT NOT 1-65535 - LAN ONLY"},
      {"127.0.0.1:" + port + "junk", "port is no number", "SERVER: PORT IS NO NUMBER - LAN ONLY"},
      {"::1", "IPv6 not supported", "SERVER: IPV6 NOT SUPPORTED - LAN ONLY"},
      {"fe80::1%lo", "IPv6 not supported", "SERVER: IPV6 NOT SUPPORTED - LAN ONLY"},
      {":" + port, "no host name", "SERVER: NO HOST NAME - LAN ONLY"},
      {"", "no host name", "SERVER: NO HOST NAME - LAN ONLY"},
      {"127.0.0.1:" + port, "", ""},
      {"127.0.0.1:000000" + port, "", ""},
  };
  int compared = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.server);
    vdl_online_browse(0);
    vdl_rooms_reset();
    lobby_server(r.server);
    lobby.peer.take();
    online_cfg.toast[0] = 0;
    vdl_online_browse(1);
    ASSERT_TRUE(frames_until([] { return !vdl_rooms_looking_up(); }));
    const online_view v = view();
    EXPECT_EQ(std::string(v.server_problem), r.problem);
    EXPECT_FALSE(v.server_answered);
    EXPECT_EQ(toast(), r.toast);
    // Asked at the port written, or not at all.
    EXPECT_EQ(lobby.peer.take_kind(NK_ROOMS_REQ).empty(), r.problem[0] != 0);
    compared += 1;
  }
  EXPECT_EQ(compared, int(sizeof rows / sizeof rows[0]));
}

}  // namespace
