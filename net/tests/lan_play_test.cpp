// Whole-system play over loopback: one process hosts with the in-process LAN
// host and plays, a second process (forked) joins it as a real client; they
// exchange rosters, ready states, chat and per-frame payloads and pace each
// other with the frame gate. Also: a host that goes away and comes back
// makes its client rejoin, and LAN discovery finds a running host.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "net/client.h"
#include "net/nethost.h"
#include "net/tests/net_fixture.h"

using namespace nettest;

namespace {

double wall_s() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// Polls (sending frames in a session) until the condition holds; false when
// it does not within a minute, a bound that only ends a run whose event
// never comes.
template <class F>
bool poll_until(F cond) {
  const double end = wall_s() + 60;
  while (!cond()) {
    if (wall_s() > end) return false;
    eng_net_poll_paused();
    usleep(1000);
  }
  return true;
}

// The host's word to the guest that it has all it checks (the guest's
// frames and chat line): the guest answers until then, so that the host's
// last frames find it.
int g_host_done[2] = {-1, -1};

bool host_said_done() {
  pollfd p = {g_host_done[0], POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

bool chat_has(const std::string& text) {
  char b[200];
  for (int i = 0; i < eng_net_chat_count(); ++i)
    if (eng_net_chat_line(i, b, sizeof b) && std::string(b).find(text) != std::string::npos) return true;
  return false;
}

// Every frame that came in carries the fill its sender wrote for that number.
bool frames_consistent() {
  for (size_t i = 0; i < calls.frames_in.size(); ++i) {
    const u8 want = u8(0xA0 + (calls.frames_in[i].second & 0x0F));
    for (u8 b : calls.frame_data[i])
      if (b != want) return false;
  }
  return true;
}

struct Pace {
  int max_lead_run = -1000;  // the largest lead at which a frame was let through
  int refused = 0;
  u32 frames = 0;
};

// One step of a player: run a frame when the gate lets it, else service.
void play_step(Pace& p, int limit) {
  if (eng_net_may_advance(limit, 5000)) {
    const int lead = eng_net_lead();
    if (lead > p.max_lead_run) p.max_lead_run = lead;
    eng_net_poll();
    ++p.frames;
  } else {
    ++p.refused;
    eng_net_poll_paused();
  }
}

enum { FRAMES = 300, LIMIT = 4 };

// The joining player, in the child process. Its exit code says what failed.
int guest(int port) {
  eng_nethost_stop();
  eng_net_reset();
  net_set_clock(nullptr);
  calls = Calls();
  static net_game_info g = test_game();
  eng_net_init(&g);
  eng_net_set_name("GUEST");
  const std::string server = "127.0.0.1:" + std::to_string(port);
  if (!eng_net_set_server(server.c_str()) || !eng_net_connect()) return 10;
  if (!poll_until([] { return eng_net_connected() != 0; })) return 11;
  if (!poll_until([] { return eng_net_roster_count() == 2; })) return 12;
  eng_net_set_ready(1);
  if (!poll_until([] { return eng_net_session_active() != 0; })) return 13;
  if (!eng_net_chat_send("hello from guest")) return 14;
  Pace pace;
  // A bound that only ends a run whose frames never come.
  const double end = wall_s() + 120;
  while (calls.frames_in.size() < FRAMES || pace.frames < FRAMES) {
    if (wall_s() > end) return 15;
    play_step(pace, LIMIT);
    usleep(2000);  // the slower player
  }
  if (!poll_until([] { return chat_has("HOSTER: hello from host") || chat_has("HOSTER [P2]: hello from host"); }))
    return 16;
  if (!frames_consistent()) return 17;
  if (calls.events.empty() || calls.events[0] != "begin " + std::to_string(eng_net_slot()) + " 2") return 18;
  // Keep answering until the host has what it checks.
  if (!poll_until(host_said_done)) return 19;
  eng_net_disconnect();
  return 0;
}

class LanPlay : public ::testing::Test {
 protected:
  net_game_info game = test_game();
  int port = 0;
  void SetUp() override {
    unset_switches();
    eng_nethost_stop();
    eng_net_reset();
    calls = Calls();
    port = free_port();
    // The players here run as fast as the gate lets them, not at 60 frames
    // a second: the host's share for each member is raised to match.
    *eng_net_settings() = net_settings{port, "127.0.0.1", {"127.0.0.1", "", "", ""}, 5000};
    eng_net_init(&game);
    eng_net_set_name("HOSTER");
  }
  void TearDown() override {
    eng_net_host_stop();
    eng_net_reset();
    net_set_clock(nullptr);
  }
};

TEST_F(LanPlay, TwoProcessesJoinChatAndPlayInStep) {
  std::fflush(nullptr);
  ASSERT_EQ(pipe(g_host_done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(guest(port));

  ASSERT_TRUE(eng_net_host_start());
  EXPECT_TRUE(eng_net_hosting());
  // The guest may reach the host before its own client does: slots follow arrival.
  int other = -1;
  const bool joined = poll_until([&other] {
    for (int i = 0; i < eng_net_roster_count(); ++i) {
      int ready = 0, self = 1;
      if (eng_net_roster(i, nullptr, 0, &ready, &self) && !self && ready) other = i;
    }
    return eng_net_roster_count() == 2 && other >= 0;
  });
  ASSERT_TRUE(joined);
  char st[200];
  eng_net_status(st, sizeof st);
  const std::string lobby = "Hosting: Lobby slot " + std::to_string(eng_net_slot()) + ", 2 player(s), ping ";
  EXPECT_EQ(std::string(st).rfind(lobby, 0), 0u) << st;
  char name[32];
  ASSERT_TRUE(eng_net_roster(other, name, sizeof name, nullptr, nullptr));
  EXPECT_STREQ(name, "GUEST");
  const int guest_slot = eng_net_roster_slot(other);

  eng_net_set_ready(1);
  EXPECT_TRUE(poll_until([] { return eng_net_all_ready() != 0; }));
  eng_net_request_start();
  EXPECT_TRUE(poll_until([] { return eng_net_session_active() != 0; }));

  Pace pace;
  int status = -1;
  bool chatted = false;
  bool told = false;
  const std::string guest_line = guest_slot == 1 ? "GUEST [P2]: hello from guest" : "GUEST: hello from guest";
  // A bound that only ends a run whose guest never ends.
  const double end = wall_s() + 180;
  while (wall_s() < end) {
    // Once the guest's frames come, it has acknowledged its GO: until then
    // the host sends it no more bytes than it sent, and a chat line could
    // find no room.
    if (!chatted && !calls.frames_in.empty()) chatted = eng_net_chat_send("hello from host");
    if (!told && calls.frames_in.size() >= size_t(FRAMES) && chat_has(guest_line))
      told = write(g_host_done[1], "d", 1) == 1;
    play_step(pace, LIMIT);  // the faster player: the gate holds it back
    usleep(200);
    if (waitpid(child, &status, WNOHANG) == child) break;
  }
  if (status == -1) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  EXPECT_GE(calls.frames_in.size(), size_t(FRAMES));
  EXPECT_TRUE(frames_consistent());
  EXPECT_GT(pace.refused, 0);
  EXPECT_LE(pace.max_lead_run, int(LIMIT));
  close(g_host_done[0]);
  close(g_host_done[1]);
  EXPECT_TRUE(chat_has(guest_line));
  EXPECT_TRUE(chat_has(guest_slot == 1 ? "HOSTER: hello from host" : "HOSTER [P2]: hello from host"));
  EXPECT_EQ(calls.events.at(0), "begin " + std::to_string(eng_net_slot()) + " 2");
}

TEST_F(LanPlay, AHostThatComesBackMakesItsClientRejoin) {
  use_fake_clock(50000);
  ASSERT_TRUE(eng_net_host_start());
  eng_net_poll();
  ASSERT_TRUE(eng_net_connected());
  Peer b;  // a second member by hand
  const net_addr host = loopback(port);
  b.send(host, NK_HELLO, hello("B", 32), 1);
  b.send(host, NK_READY, {1}, 2);
  eng_net_set_ready(1);
  for (int i = 0; i < 3; ++i) eng_net_poll();
  g_now += 500;
  b.send(host, NK_PING, {0, 0, 0, 0});  // its next answer: it is there
  eng_net_poll();
  eng_net_request_start();
  for (int i = 0; i < 3; ++i) eng_net_poll();
  ASSERT_TRUE(eng_net_session_active());

  eng_nethost_stop();  // the host goes away ...
  for (int i = 0; i < 10; ++i) {
    g_now += 100;
    eng_net_poll();
  }
  EXPECT_TRUE(eng_net_session_active());        // silence alone never ends a session
  ASSERT_TRUE(eng_nethost_start(port, &game));  // ... and comes back knowing no one

  testing::internal::CaptureStderr();
  for (int i = 0; i < 20 && !calls.events.empty() && calls.events.back().rfind("hint", 0) != 0; ++i) {
    g_now += 100;
    eng_net_poll();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[NET] the server dropped us (mid race): rejoining\n"), std::string::npos) << log;
  EXPECT_EQ(calls.events,
            (std::vector<std::string>{"begin 0 2", "end",
                                      "hint Online: connection to the server was lost mid match - rejoining 240"}));
  for (int i = 0; i < 5 && !eng_net_connected(); ++i) eng_net_poll();
  EXPECT_TRUE(eng_net_connected());
  EXPECT_EQ(eng_net_slot(), 0);
  EXPECT_EQ(eng_net_roster_count(), 1);
}

TEST_F(LanPlay, DiscoveryFindsARunningHost) {
  use_fake_clock(50000);
  ASSERT_TRUE(eng_net_host_start());
  eng_net_poll();
  eng_net_discover();
  for (int i = 0; i < 3; ++i) eng_net_poll();
  ASSERT_EQ(eng_net_found_count(), 1);
  char label[120];
  ASSERT_TRUE(eng_net_found(0, label, sizeof label, nullptr, 0));
  EXPECT_EQ(std::string(label), "HOSTER  127.0.0.1:" + std::to_string(port) + "  1 player(s)");
}

}  // namespace
