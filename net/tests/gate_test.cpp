// The frame gate (bounded lead, stall time-out, lead from the ping, the
// blocking wait) and the loss simulator (drops, bursts, delays, stalls,
// all repeatable from the seed), against a scripted lobby server.
#include "net/tests/client_fixture.h"

using namespace nettest;

namespace {

std::vector<std::pair<u32, u32>> arrivals;  // frame number, tick of arrival
void record_in(int slot, const u8* data, u32 number) {
  cb_in(slot, data, number);
  arrivals.push_back({number, g_now});
}

class Gate : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    game.frame_in = record_in;
    arrivals.clear();
  }
  // Sends this frame of slot 1 and polls without sending one of our own.
  void peer_frame(u32 number, u32 sid = 0xABCD) {
    send(NK_FRAME, frame(sid, number, 1, 32));
    eng_net_poll_paused();
  }
  // A PING goes out, and its PONG comes back ms later.
  void set_ping(int ms) {
    g_now += 1000;
    eng_net_poll_paused();
    std::vector<Dgram> pings = server.take_kind(NK_PING);
    ASSERT_FALSE(pings.empty());
    g_now += u32(ms);
    send(NK_PONG, pings.back().payload());
    eng_net_poll_paused();
  }
};

TEST_F(Gate, OpensInTheLobbyAndWhenAloneInASession) {
  join();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(eng_net_may_advance(0, 1000));
  start_session(0xABCD, {{0, 0, "ME"}});
  for (int i = 0; i < 20; ++i) eng_net_poll();
  EXPECT_EQ(eng_net_lead(), 0);
  EXPECT_TRUE(eng_net_may_advance(0, 1000));
}

TEST_F(Gate, LeadCountsFramesBeyondTheSlowestOtherMember) {
  join(0, {{0, 0, "ME"}, {1, 0, "ANNA"}, {2, 0, "BEA"}});
  start_session(0xABCD, {{0, 0, "ME"}, {1, 0, "ANNA"}, {2, 0, "BEA"}});
  for (int i = 0; i < 8; ++i) eng_net_poll();
  EXPECT_EQ(eng_net_lead(), 8);
  EXPECT_TRUE(eng_net_may_advance(8, 1000));
  eng_net_poll();
  EXPECT_EQ(eng_net_lead(), 9);
  EXPECT_FALSE(eng_net_may_advance(8, 1000));
  EXPECT_EQ(eng_net_stall_frames(), 1u);
  peer_frame(4);  // slot 1 delivered 0..4; slot 2 still nothing
  EXPECT_EQ(eng_net_lead(), 9);
  send(NK_FRAME, frame(0xABCD, 0, 2, 32));
  eng_net_poll_paused();
  EXPECT_EQ(eng_net_lead(), 8);
  EXPECT_TRUE(eng_net_may_advance(8, 1000));
}

TEST_F(Gate, AStallEndsAfterTheMaximumAndANewOneStartsOver) {
  setenv("TNET_DEBUG", "1", 1);
  join();
  start_session();
  for (int i = 0; i < 9; ++i) eng_net_poll();
  peer_frame(0);
  for (int i = 0; i < 1; ++i) eng_net_poll();  // sent 10, peer next 1: lead 9
  const u32 t0 = g_now;
  EXPECT_FALSE(eng_net_may_advance(8, 1000));
  g_now = t0 + 999;
  EXPECT_FALSE(eng_net_may_advance(8, 1000));
  g_now = t0 + 1000;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(eng_net_may_advance(8, 1000));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[NET] stall timeout (lead 9, sent 10, from peers: 1:0): running on\n");
  g_now = t0 + 1030;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(eng_net_may_advance(8, 1000));  // still ahead: runs on without waiting
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(eng_net_stall_frames(), 2u);

  peer_frame(5);  // lead 4: within the limit, the stall is over
  EXPECT_TRUE(eng_net_may_advance(8, 1000));
  for (int i = 0; i < 5; ++i) eng_net_poll();  // lead 9 again
  const u32 t1 = g_now;
  EXPECT_FALSE(eng_net_may_advance(8, 1000));
  g_now = t1 + 999;
  EXPECT_FALSE(eng_net_may_advance(8, 1000));
  g_now = t1 + 1000;
  EXPECT_TRUE(eng_net_may_advance(8, 1000));
}

// Each session's stall is its own: a stall of the last session that timed
// out (and so lets every frame run) does not let the next session's first
// stall run on at once. With a limit of 0 the poll that takes the GO sends
// the new session's first frame, so its first gate already finds the lead
// beyond the limit; the new session begins inside the old one (a GO of
// another id) or after it ended (back in the lobby).
TEST_F(Gate, ANewSessionsFirstStallLastsItsFullMaximum) {
  join();
  start_session(0xABCD);
  eng_net_poll();  // sent 1, nothing from the peer: lead 1
  const u32 t0 = g_now;
  EXPECT_FALSE(eng_net_may_advance(0, 1000));
  g_now = t0 + 1000;
  EXPECT_TRUE(eng_net_may_advance(0, 1000));  // timed out: runs on
  const struct {
    const char* road;
    bool ended_first;
  } roads[] = {{"a GO of another id within the session", false}, {"a GO back in the lobby", true}};
  u32 sid = 0xABCD;
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    g_now += 10;
    if (r.ended_first) {
      send(NK_ROSTER, roster(0, sid, two));
      eng_net_poll_paused();
      ASSERT_FALSE(eng_net_session_active());
      EXPECT_TRUE(eng_net_may_advance(0, 1000));  // the lobby never waits
    } else {
      EXPECT_TRUE(eng_net_may_advance(0, 1000));  // the old stall still runs on
    }
    send(NK_GO, go(++sid, two), 9);
    eng_net_poll();
    ASSERT_TRUE(eng_net_session_active());
    ASSERT_EQ(eng_net_lead(), 1);
    const u32 t1 = g_now;
    EXPECT_FALSE(eng_net_may_advance(0, 1000)) << "the new session's stall begins";
    g_now = t1 + 999;
    EXPECT_FALSE(eng_net_may_advance(0, 1000));
    g_now = t1 + 1000;
    EXPECT_TRUE(eng_net_may_advance(0, 1000));
    server.take();
  }
}

// The time-out line is written only when the stall is seen to end less than
// 20 ms after its maximum.
TEST_F(Gate, TheStallLineComesOnlyWithin20MsOfTheMaximum) {
  setenv("TNET_DEBUG", "1", 1);
  join();
  start_session();
  for (int i = 0; i < 10; ++i) eng_net_poll();  // lead 10 with nothing from the peer
  for (const u32 late : {19u, 20u}) {
    const u32 t0 = g_now;
    EXPECT_FALSE(eng_net_may_advance(8, 1000));
    g_now = t0 + 1000 + late;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(eng_net_may_advance(8, 1000));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("[NET] stall timeout (lead 10, sent 10, from peers: 1:-1): running on\n") != std::string::npos,
              late == 19)
        << late << ": " << log;
    EXPECT_TRUE(eng_net_may_advance(10, 1000));  // within the limit: the stall is over
  }
}

TEST_F(Gate, AutoLeadCoversOnePingOfFramesPlusTwo) {
  EXPECT_EQ(eng_net_auto_lead(), 2);  // no ping yet
  join();
  struct Case {
    int ping, lead;
  } cases[] = {{0, 2},   {16, 3},    {17, 4},    {50, 5},
               {100, 8}, {1000, 62}, {5000, 302}};  // 60 x 16 = 960 rounds up to 1; 60 x 50 = 3000 stays 3
  for (const Case& c : cases) {
    set_ping(c.ping);
    EXPECT_EQ(eng_net_ping_ms(), c.ping);
    EXPECT_EQ(eng_net_auto_lead(), c.lead) << c.ping;
  }
}

TEST_F(Gate, WaitResendsTheLastFrameWhileItStalls) {
  join();
  start_session();
  for (int i = 0; i < 3; ++i) eng_net_poll();
  std::vector<Dgram> sent = server.take_kind(NK_FRAME);
  ASSERT_EQ(sent.size(), 3u);
  const u32 t0 = g_now;
  EXPECT_EQ(eng_net_wait(1, 100), 100u);  // the test clock moves by the wait's own sleeps
  EXPECT_EQ(g_now, t0 + 100);
  std::vector<Dgram> again = server.take_kind(NK_FRAME);
  ASSERT_EQ(again.size(), 4u);  // at 20, 40, 60 and 80 ms; at 100 ms the gate opened
  for (const Dgram& d : again) EXPECT_EQ(d.payload(), sent.back().payload());
  // The same stall, now 100 ms old, allowed 161 ms: a wait of 61 ms resends
  // at 20, 40 and 60 ms, each 20 ms after the last.
  EXPECT_EQ(eng_net_wait(1, 161), 61u);
  EXPECT_EQ(server.take_kind(NK_FRAME).size(), 3u);
}

// ---- Loss simulator ----

class Sim : public Gate {
 protected:
  // Joins and starts a session, repeating the server's answers as a lossy
  // network needs them, with the clock moving 10 ms per poll.
  bool join_lossy(int tries = 40) {
    EXPECT_TRUE(eng_net_set_server(server_text().c_str()));
    EXPECT_TRUE(eng_net_connect());
    for (int i = 0; i < tries && !eng_net_connected(); ++i) {
      std::vector<Dgram> h = server.take_kind(NK_HELLO);
      if (!h.empty()) client = h.back().from;
      send(NK_WELCOME, welcome(0, two, 32), h.empty() ? 1 : h.back().m.seq, 7);
      poll_at(g_now + 10);
    }
    for (int i = 0; i < tries && eng_net_connected() && !eng_net_session_active(); ++i) {
      send(NK_GO, go(0xABCD, two), 3);
      g_now += 10;
      eng_net_poll_paused();
    }
    server.take();
    return eng_net_session_active();
  }
  // Frames 1..count from slot 1, one per poll every step ms.
  void stream(u32 count, u32 step) {
    for (u32 n = 1; n <= count; ++n) {
      send(NK_FRAME, frame(0xABCD, n, 1, 32));
      g_now += step;
      eng_net_poll_paused();
    }
  }
  std::vector<u32> numbers() const {
    std::vector<u32> v;
    for (const auto& a : arrivals) v.push_back(a.first);
    return v;
  }
};

TEST_F(Sim, DelayHoldsEveryDatagramAndKeepsTheirOrder) {
  setenv("TNET_SIM", "0,0,1,50,0", 1);
  EXPECT_TRUE(eng_net_set_server(server_text().c_str()));
  EXPECT_TRUE(eng_net_connect());
  const Dgram h = server.take_kind(NK_HELLO)[0];
  client = h.from;
  testing::internal::CaptureStderr();
  send(NK_WELCOME, welcome(0, two, 32), h.m.seq, 7);
  const u32 t0 = g_now;
  eng_net_poll();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[NET] TNET_SIM: loss 0%, stalls of 0 ms (~1 per 2 s), burst 1, delay 50+0..0 ms\n");
  poll_at(t0 + 49);
  EXPECT_FALSE(eng_net_connected());
  poll_at(t0 + 50);
  EXPECT_TRUE(eng_net_connected());

  send(NK_GO, go(0xABCD, two), 3);
  g_now += 1;
  eng_net_poll_paused();
  g_now += 50;
  eng_net_poll_paused();
  ASSERT_TRUE(eng_net_session_active());
  const u32 t1 = g_now;
  for (u32 n = 1; n <= 5; ++n) send(NK_FRAME, frame(0xABCD, n, 1, 32));
  eng_net_poll_paused();
  g_now = t1 + 20;
  for (u32 n = 6; n <= 7; ++n) send(NK_FRAME, frame(0xABCD, n, 1, 32));
  eng_net_poll_paused();
  g_now = t1 + 49;
  eng_net_poll_paused();
  EXPECT_TRUE(arrivals.empty());
  g_now = t1 + 50;
  eng_net_poll_paused();
  EXPECT_EQ(numbers(), (std::vector<u32>{1, 2, 3, 4, 5}));
  g_now = t1 + 70;
  eng_net_poll_paused();
  EXPECT_EQ(numbers(), (std::vector<u32>{1, 2, 3, 4, 5, 6, 7}));
}

// A delay jitter of 2 holds each datagram 0, 1 or 2 ms, each of them seen,
// never 3.
TEST_F(Sim, DelayJitterAddsFromZeroToItsMaximum) {
  setenv("TNET_SIM", "0,0,1,0,2", 1);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(join_lossy());
  testing::internal::GetCapturedStderr();
  int held[4] = {};
  for (u32 n = 1; n <= 60; ++n) {
    g_now += 10;
    arrivals.clear();
    send(NK_FRAME, frame(0xABCD, n, 1, 32));
    int ms = 0;
    for (; ms < 3; ++ms) {
      eng_net_poll_paused();
      if (!arrivals.empty()) break;
      g_now += 1;
    }
    held[ms] += 1;
  }
  EXPECT_GT(held[0], 0);
  EXPECT_GT(held[1], 0);
  EXPECT_GT(held[2], 0);
  EXPECT_EQ(held[3], 0);
}

TEST_F(Sim, FullLossDropsEverything) {
  setenv("TNET_SIM", "100", 1);
  EXPECT_FALSE(join_lossy(20));
  EXPECT_FALSE(eng_net_connected());
  poll_at(g_now + 10001);
  EXPECT_EQ(status(), "Offline (no response from server)");
}

TEST_F(Sim, LossesComeInBurstsAndRepeatFromTheSeed) {
  setenv("TNET_SIM", "10,0,3", 1);
  setenv("TNET_SIM_SEED", "0x2A", 1);
  ASSERT_TRUE(join_lossy());
  stream(600, 16);
  const std::vector<u32> first = numbers();
  ASSERT_GT(first.size(), 600u * 5 / 10);
  ASSERT_LT(first.size(), 600u * 9 / 10);
  // Every gap between two frames that arrived is a whole number of bursts.
  for (size_t i = 1; i < first.size(); ++i) {
    const u32 missing = first[i] - first[i - 1] - 1;
    EXPECT_EQ(missing % 3, 0u) << "after frame " << first[i - 1];
  }

  // The same switches and the same arrivals drop the same datagrams.
  eng_net_disconnect();
  eng_net_reset();
  eng_net_init(&game);
  arrivals.clear();
  ASSERT_TRUE(join_lossy());
  stream(600, 16);
  EXPECT_EQ(numbers(), first);

  eng_net_disconnect();
  eng_net_reset();
  eng_net_init(&game);
  setenv("TNET_SIM_SEED", "43", 1);
  arrivals.clear();
  ASSERT_TRUE(join_lossy());
  stream(600, 16);
  EXPECT_NE(numbers(), first);
}

TEST_F(Sim, StallsHoldFramesBackThenReleaseThemInOrder) {
  setenv("TNET_SIM", "0,300", 1);
  setenv("TNET_SIM_SEED", "7", 1);
  ASSERT_TRUE(join_lossy());
  const u32 t0 = g_now;
  stream(600, 16);  // 9.6 s of frames
  g_now += 400;
  eng_net_poll_paused();
  ASSERT_EQ(arrivals.size(), 600u);  // stalls lose nothing
  int held = 0;
  u32 longest = 0;
  for (size_t i = 0; i < arrivals.size(); ++i) {
    EXPECT_EQ(arrivals[i].first, u32(i + 1));
    const u32 sent_at = t0 + 16 * u32(i + 1);  // the poll that received it
    const u32 late = arrivals[i].second - sent_at;
    held += late > 0;
    if (late > longest) longest = late;
  }
  EXPECT_GT(held, 0);
  EXPECT_LE(longest, 300u + 16);  // a stall's end, then the next poll

  const auto first = arrivals;
  eng_net_disconnect();
  eng_net_reset();
  eng_net_init(&game);
  arrivals.clear();
  g_now = 50000;
  ASSERT_TRUE(join_lossy());
  stream(600, 16);
  g_now += 400;
  eng_net_poll_paused();
  EXPECT_EQ(arrivals, first);
}

// The switch's numbers as read: a burst of 0 or less is 1, a negative delay
// or jitter is 0, a sixth number changes nothing, a number too large is the
// largest int, no number at all is no loss.
TEST_F(Sim, SwitchNumbersAreReadWithTheirFloors) {
  struct Case {
    const char* sim;
    const char* line;
  } cases[] = {
      {"0,0,0,-10,-5", "loss 0%, stalls of 0 ms (~1 per 2 s), burst 1, delay 0+0..0 ms"},
      {"7,300,-2,20,9,99", "loss 7%, stalls of 300 ms (~1 per 2 s), burst 1, delay 20+0..9 ms"},
      {"3,100,4", "loss 3%, stalls of 100 ms (~1 per 2 s), burst 4, delay 0+0..0 ms"},
      {"x", "loss 0%, stalls of 0 ms (~1 per 2 s), burst 1, delay 0+0..0 ms"},
      {"99999999999", "loss 2147483647%, stalls of 0 ms (~1 per 2 s), burst 1, delay 0+0..0 ms"},
  };
  for (const Case& c : cases) {
    eng_net_disconnect();
    eng_net_reset();
    eng_net_init(&game);
    nc.sim_jit = nc.sim_delay = nc.sim_djit = 0;  // what earlier cases left
    setenv("TNET_SIM", c.sim, 1);
    testing::internal::CaptureStderr();
    join_lossy(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("[NET] TNET_SIM: ") + c.line + "\n"), std::string::npos) << c.sim << "\n" << log;
  }
}

// A loss below 0 is configured once like any other: it drops nothing, and a
// delay then holds every datagram without losing the ones queued.
class SimNegativeLoss : public Sim, public testing::WithParamInterface<const char*> {};

// -1 is also the mark of a simulator not configured yet.
TEST_P(SimNegativeLoss, IsConfiguredOnceAndDropsNothing) {
  setenv("TNET_SIM", GetParam(), 1);
  testing::internal::CaptureStderr();
  const bool joined = join_lossy();
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(joined) << log;
  size_t lines = 0;
  for (size_t at = log.find("[NET] TNET_SIM: "); at != std::string::npos; at = log.find("[NET] TNET_SIM: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log;
  stream(20, 10);
  g_now += 60;
  eng_net_poll_paused();
  EXPECT_EQ(arrivals.size(), 20u);
}
INSTANTIATE_TEST_SUITE_P(Losses, SimNegativeLoss, testing::Values("-5,0,1,50,0", "-1,0,1,50,0"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           return std::string(i.index == 0 ? "MinusFive" : "MinusOne");
                         });

TEST_F(Sim, BadSeedIsReportedAndTheDefaultKept) {
  setenv("TNET_SIM", "5", 1);
  setenv("TNET_SIM_SEED", "lucky", 1);
  testing::internal::CaptureStderr();
  join_lossy();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[NET] TNET_SIM_SEED: 'lucky' is no number, seed 12345 kept\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[NET] TNET_SIM: loss 5%, stalls of 0 ms (~1 per 2 s), burst 1, delay 0+0..0 ms\n"),
            std::string::npos);
}

}  // namespace
