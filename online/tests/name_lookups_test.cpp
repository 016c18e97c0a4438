// Joins by name as the player makes them, with the test's own name service
// (held_names.h: it answers when the test lets it, late as the test likes,
// finds the "found" names on 127.0.0.1, fails for the "servfail" ones as a
// name server answering SERVFAIL, and knows no other): ten names joined one
// after another each reach their host, past the resolver's places; and
// every join that cannot be made says its cause in its toast and in the
// log, for an address, QUICK MATCH, a new room, JOIN WITH CODE and the room
// list. The clocks stand still while a lookup's thread answers: the frames
// go on without time passing, so no bound runs out on a busy machine.
#include <functional>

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
// of range, says so (the page's status line reads the view's cause), and
// not that the lobby does not answer: it was never asked. A lobby that
// answers nothing leaves no cause.
TEST_F(NameLookups, TheRoomListSaysWhyTheLobbyWasNeverAsked) {
  struct Row {
    std::string server;
    const char* problem;
  } rows[] = {
      {"lobby.example.org", "name not found"},
      {"servfail.example.org:27750", "name service does not answer"},
      {"127.0.0.1:65536", "port not 1-65535"},
      {"::1", "IPv6 not supported"},
      {"127.0.0.1:" + std::to_string(lobby.peer.port()), ""},
  };
  int compared = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.server);
    vdl_online_browse(0);
    vdl_rooms_reset();
    lobby_server(r.server);
    vdl_online_browse(1);
    ASSERT_TRUE(frames_until([] { return !vdl_rooms_looking_up(); }));
    const online_view v = view();
    EXPECT_EQ(std::string(v.server_problem), r.problem);
    EXPECT_FALSE(v.server_answered);
    if (r.problem[0]) {
      EXPECT_EQ(toast(), "CANNOT REACH THE SERVER - LAN ONLY");
    }
    compared += 1;
  }
  EXPECT_EQ(compared, 5);
}

}  // namespace
