// Two copies of the online session, each with a test guest in place of the
// arcade program, link through the in-process LAN host on 127.0.0.1: the
// second copy runs in a forked child process. Their online test scripts
// host, join and, later, freeze the joining copy long enough for the host to
// drop it: the host restarts and waits, the joiner reconnects by itself, and
// both link again on the sides they had.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "online/tests/session_fixture.h"

using namespace sessiontest;

namespace {

double wall_s() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// What one copy saw while it ran.
struct Seen {
  bool linked = false;    // an episode with the link on and the stand-in off
  int side = 0;           // side when first linked
  bool dropped = false;   // the session ended during the episode
  bool relinked = false;  // linked again after that
  int side_again = 0;
  bool back_toast = false;  // "... IS BACK - LINKED AGAIN"
  u32 partner_packets = 0;  // packets of the partner's test guest
};

// Runs one copy until it has linked, lost and linked again (or time is up).
Seen run_copy(TestGuest& guest, const char* partner, double seconds, double linger) {
  Seen s;
  const double end = wall_s() + seconds;
  double done_at = 0;
  while (wall_s() < end) {
    vdl_online_service();
    if (!vdl_online_may_advance()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    guest.frame();
    vdl_online_frame();
    const bool linked =
        online_episode() && eng_net_session_active() && vdl_link_enabled() && !vdl_link_ghost() && ses.sides_agreed;
    if (linked && !s.linked) {
      s.linked = true;
      s.side = qvdl_cabinet_side;
    }
    if (s.linked && online_episode() && !eng_net_session_active()) s.dropped = true;
    if (s.dropped && linked && !s.relinked) {
      s.relinked = true;
      s.side_again = qvdl_cabinet_side;
      done_at = wall_s() + linger;
    }
    char t[64];
    if (vdl_online_toast(t, sizeof t, nullptr) && std::string(t) == std::string(partner) + " IS BACK - LINKED AGAIN")
      s.back_toast = true;
    if (s.relinked && wall_s() > done_at) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  s.partner_packets = guest.from_partner;
  return s;
}

// The joining copy, in the child; its exit code says what it saw.
int joiner(int port, const std::filesystem::path& dir) {
  std::filesystem::create_directory(dir);
  std::filesystem::current_path(dir);
  if (!std::freopen("joiner.log", "w", stderr)) return 9;
  reset_online(port);
  online_clock_override(nullptr, nullptr);
  net_set_clock(nullptr);
  // Joins after a moment; later freezes for longer than the host's member
  // time-out, so that the host drops it.
  spit("online-test.txt", "status=1\nscript=40:join=127.0.0.1:" + std::to_string(port) + ";t4000:freeze=7500\n");
  start_online("BRAVO", 1);
  TestGuest guest;
  guest.tag = 'B';
  const Seen s = run_copy(guest, "ALPHA", 40, 1.0);
  eng_net_disconnect();
  std::fflush(stderr);
  if (!s.linked) return 10;
  if (s.side != 2) return 11;
  if (!s.dropped) return 12;
  if (!s.relinked) return 13;
  if (s.side_again != 2) return 14;
  if (s.partner_packets == 0) return 15;
  if (!s.back_toast) return 16;  // its link stayed on while it waited
  return 0;
}

class SessionPair : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    port = nettest::free_port();
    reset_online(port);
  }
  void TearDown() override {
    eng_nethost_stop();
    eng_net_reset();
    TempDirTest::TearDown();
  }
  int port = 0;
};

TEST_F(SessionPair, LinkOnComplementarySidesThenReconnectAfterADrop) {
  const std::filesystem::path child_dir = dir_ / "joiner";
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(joiner(port, child_dir));

  std::filesystem::create_directory(dir_ / "host");
  std::filesystem::current_path(dir_ / "host");
  spit("online-test.txt", "script=5:host\n");
  testing::internal::CaptureStderr();
  start_online("ALPHA", 1);
  TestGuest guest;
  guest.tag = 'A';
  const Seen s = run_copy(guest, "BRAVO", 40, 3.0);
  const std::string log = testing::internal::GetCapturedStderr();

  int status = -1;
  for (int i = 0; i < 200 && waitpid(child, &status, WNOHANG) != child; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (!WIFEXITED(status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  const std::string child_log = slurp(child_dir / "joiner.log");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << child_log;

  EXPECT_TRUE(s.linked) << log;
  EXPECT_EQ(s.side, 1);
  EXPECT_TRUE(s.dropped);
  EXPECT_TRUE(s.relinked) << log;
  EXPECT_EQ(s.side_again, 1);
  EXPECT_GT(s.partner_packets, 0u);
  // The host saw the partner go, restarted the LAN host, let the stand-in
  // answer while it waited and agreed anew, keeping its side; the joiner,
  // staying too, kept P2.
  EXPECT_NE(log.find("[ONLINE] PARTNER LEFT - WAITING FOR REJOIN\n"), std::string::npos) << log;
  EXPECT_NE(log.find("sides agreed: P1 (slot 0; partner VR, asks nothing)"), std::string::npos) << log;
  EXPECT_NE(log.find("session in slot 0: keeping P1, agreeing on the sides"), std::string::npos) << log;
  const size_t standin = log.find("drop-in open: the stand-in answers until a partner links");
  ASSERT_NE(standin, std::string::npos);
  EXPECT_NE(log.find("drop-in open: the stand-in answers until a partner links", standin + 1), std::string::npos);
  EXPECT_NE(child_log.find("sides agreed: P2 (slot 1; partner VR, asks P1, stayed)"), std::string::npos) << child_log;
  EXPECT_NE(child_log.find("[ONLINE] test frame 40: join 127.0.0.1:" + std::to_string(port) + "\n"), std::string::npos);
  EXPECT_NE(child_log.find("[ONLINE] online-test.txt: script '40:join=127.0.0.1:"), std::string::npos);
  EXPECT_NE(child_log.find("[ONLINE] frame 300 side P"), std::string::npos);  // status lines
  EXPECT_NE(child_log.find("[NET] the server dropped us (mid race): rejoining\n"), std::string::npos) << child_log;
  std::filesystem::current_path(dir_);
}

}  // namespace
