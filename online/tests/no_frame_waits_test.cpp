// No frame waits on the name service. With a name service that never
// answers (held_names.h: its lookups wait until the test ends), each way the
// ONLINE page reaches a name runs 600 frames as the program runs them (the
// online frame, the service between frames, the page's view and game list),
// none of them longer than a frame of the game (1000 / 60 ms) by more than
// kSlackMs; the page says which name it is looking up until the wait's bound
// and then the failure with its cause, the name service that does not
// answer. A numeric
// address connects without any lookup, and hosting looks nothing up.
#include <chrono>
#include <functional>

#include "net/resolver.h"
#include "net/tests/held_names.h"
#include "online/rooms.h"
#include "online/tests/session_fixture.h"

using namespace sessiontest;

namespace {

// A frame may take this much longer than the game's 1000 / 60 ms. Measured
// idle: 0.01 to 0.3 ms a frame, 5.6 ms for the first frame that hosts; the
// bound leaves a busy machine's scheduler room (a thread may wait several
// of its slices) and stays far below one lookup of a name service that does
// not answer (seconds; here it never does).
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kSlackMs = 250;

void lobby_server(const char* text) {
  std::snprintf(online_cfg.server, sizeof online_cfg.server, "%s", text);
  eng_net_preset_server(online_cfg.server);
}

class NoFrameWaits : public SessionTest {
 protected:
  FakeLobby lobby;

  void SetUp() override {
    SessionTest::SetUp();
    vdl_rooms_reset();
    nettest::use_fake_clock(now);
    heldnames::begin();
    start_online("ME", 1);
    vdl_online_menu_shown(1);
  }
  void TearDown() override {
    vdl_rooms_reset();
    online_address_source(no_addresses);
    heldnames::end();
    SessionTest::TearDown();
  }

  // What 600 frames showed, the first of them taking the page's action as
  // a click does: the longest frame, the frames whose view named the name
  // being looked up, and the first frame whose toast was the failure.
  struct Run {
    double longest_ms = 0;
    int frames = 0;
    int last_shown = -1;
    int shown = 0;
    int failed_at = -1;
    int last_state = -1;
  };
  Run run(const std::function<void()>& action, const char* name, const char* failure) {
    Run r;
    online_game games[40];
    for (int i = 0; i < 600; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      if (i == 0) action();
      guest.frame();
      vdl_online_frame();
      vdl_online_service();
      online_view v;
      vdl_online_get_view(&v);
      vdl_online_games(games, 40);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (ms > r.longest_ms) r.longest_ms = ms;
      r.frames += 1;
      r.last_state = v.state;
      if (failure && r.failed_at < 0 && toast() == failure) r.failed_at = i;
      if (name && std::strcmp(v.looking_up, name) == 0 && r.failed_at < 0) {
        r.shown += 1;
        r.last_shown = i;
      }
      now += 17;
      nettest::g_now += 17;
    }
    return r;
  }
};

struct Case {
  const char* what;
  std::function<void()> begin;
  const char* name;     // said on the page while it is looked up
  int fail_frame;       // the frame whose toast says the failure (17 ms a frame)
  const char* failure;  //
};

TEST_F(NoFrameWaits, EveryWayToANameRuns600FramesWhileTheNameServiceNeverAnswers) {
  // 295 x 17 = 5015 ms is the first frame at or past the lookup's bound of
  // 5000 ms (the room-code search's own 3,500 ms count from the address
  // found, so its lookup too is given up at the lookup's bound).
  const Case cases[] = {
      {"LOCAL NETWORK page",
       [] {
         lobby_server("lobby.held:27750");
         vdl_online_browse(1);
       },
       "lobby.held", 295, "SERVER: NAME SERVICE DOES NOT ANSWER - LAN ONLY"},
      {"JOIN BY IP, a host name", [] { join_address("partner.held:27750"); }, "partner.held", 295,
       "CANNOT REACH THAT ADDRESS - NAME SERVICE DOES NOT ANSWER"},
      {"QUICK MATCH on a lobby server by name",
       [] {
         lobby_server("lobby.held:27750");
         vdl_online_quick();
       },
       "lobby.held", 295, "CANNOT REACH THE SERVER - NAME SERVICE DOES NOT ANSWER"},
      {"JOIN WITH CODE: the lobby's room query",
       [] {
         lobby_server("lobby.held:27750");
         vdl_online_join_code("ACDF");
       },
       "lobby.held", 295, "CANNOT REACH THE SERVER - NAME SERVICE DOES NOT ANSWER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    leave();
    vdl_online_browse(0);
    vdl_rooms_reset();
    lobby_server("127.0.0.1:9");
    const Run r = run(c.begin, c.name, c.failure);
    EXPECT_EQ(r.frames, 600);
    EXPECT_LT(r.longest_ms, kFrameMs + kSlackMs);
    std::printf("[ TIMING   ] %s: longest frame %.2f ms\n", c.what, r.longest_ms);
    // Said on every frame before the bound, the failure on the frame at it.
    EXPECT_EQ(r.shown, c.fail_frame);
    EXPECT_EQ(r.last_shown, c.fail_frame - 1);
    EXPECT_EQ(r.failed_at, c.fail_frame);
    EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
    // The lookup never answered: its thread still waits.
    EXPECT_TRUE(heldnames::calls_reach(1));
    EXPECT_EQ(heldnames::g_calls.load(), 1);
    EXPECT_EQ(resolver_running(), 1);
    heldnames::end();
    heldnames::begin();
  }
}

// JOIN BY IP with four numbers, and hosting on the local network with the
// addresses of the machine's interfaces, look nothing up: the join's HELLO
// reaches the lobby, and the host's page stays up.
TEST_F(NoFrameWaits, ANumericJoinAndHostingLookNothingUp) {
  ASSERT_TRUE(vdl_online_set_join_ip(("127.0.0.1:" + std::to_string(lobby.peer.port())).c_str()));
  Run r = run(vdl_online_join_ip, nullptr, nullptr);
  EXPECT_EQ(r.frames, 600);
  EXPECT_LT(r.longest_ms, kFrameMs + kSlackMs);
  std::printf("[ TIMING   ] JOIN BY IP, numeric: longest frame %.2f ms\n", r.longest_ms);
  EXPECT_FALSE(lobby.peer.take_kind(NK_HELLO, nettest::kAwait).empty());

  leave();
  online_address_source(nullptr);
  r = run(vdl_online_host_lan, nullptr, nullptr);
  EXPECT_EQ(r.frames, 600);
  EXPECT_LT(r.longest_ms, kFrameMs + kSlackMs);
  std::printf("[ TIMING   ] hosting: longest frame %.2f ms\n", r.longest_ms);
  EXPECT_EQ(r.last_state, 3);
  EXPECT_EQ(heldnames::g_calls.load(), 0);
}

}  // namespace
