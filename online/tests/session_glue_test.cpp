// The per-frame glue without a network: coins kept across a restart of the
// arcade program and paid back after it, the TEST press, the coin pulses fed
// into the I/O board, learning what a game costs, and pacing outside a
// session.
#include <string>
#include <vector>

#include "online/tests/session_fixture.h"

using namespace sessiontest;

namespace {

class SessionGlue : public SessionTest {
 protected:
  // Inserts a coin as the player does: the switch held for two frames.
  void insert_coin() {
    vdl_inputs |= IN_COIN;
    frames(2);
    vdl_inputs &= u16(~IN_COIN);
    frames(3);
  }
};

// Without VDL_NET_LEAD the lead limit follows the client's automatic lead a
// (one ping of frames, rounded up, plus 2): a + 6 below 13, else 12 while a
// is below 13, else a.
TEST_F(SessionGlue, LeadLimitFromTheAutomaticLead) {
  ASSERT_EQ(std::getenv("VDL_NET_LEAD"), nullptr);
  struct Case {
    int ping, lead, limit;
  } cases[] = {
      {0, 2, 8},     {50, 5, 11},    // 3000 / 1000 = 3
      {66, 6, 12},   {67, 7, 12},    // 3960 rounds up to 4; 4020 to 5
      {166, 12, 12}, {167, 13, 13},  // 9960 to 10; 10020 to 11
      {250, 17, 17},
  };
  for (const Case& c : cases) {
    nc.ping_ms = c.ping;
    EXPECT_EQ(eng_net_auto_lead(), c.lead) << c.ping;
    EXPECT_EQ(vdl_online_lead_limit(), c.limit) << c.ping;
  }
  nc.ping_ms = 0;
}

TEST_F(SessionGlue, CoinsInsertedBeforeARestartComeBackAfterIt) {
  spit("online-test.txt", "script=200:restart\n");
  start_online("SOLO", 1);
  testing::internal::CaptureStderr();
  frames(20);
  insert_coin();
  insert_coin();
  ASSERT_EQ(ram_byte(prog::kPendingCoinsLow), 2);
  frames(200 - int(ses.sim_frames) - 1);
  std::vector<int> test_frames;
  frame();  // session frame 200: the script restarts the game
  EXPECT_EQ(toast(), "THE ARCADE RESTARTS - YOUR COINS ARE KEPT");
  for (int i = 0; i < 1200; ++i) {
    if (vdl_inputs & IN_TEST) test_frames.push_back(int(ses.sim_frames));
    frame();
    if (ses.sim_frames == 1259) {
      EXPECT_EQ(ram_byte(prog::kPendingCoinsLow), 0);  // paid back only after 1060 frames
    }
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ram_byte(prog::kPendingCoinsLow), 2) << log;
  EXPECT_EQ(guest.restarts, 1u);
  // TEST held on ten frames in a row.
  ASSERT_EQ(test_frames.size(), 10u);
  EXPECT_EQ(test_frames.front(), 200);
  EXPECT_EQ(test_frames.back(), 209);
  EXPECT_NE(log.find("[ONLINE] test frame 200: restart\n"), std::string::npos);
  EXPECT_NE(log.find("[ONLINE] frame 200: RESTART GAME from the menu (TEST), 2 coins paid back after\n"),
            std::string::npos);
  EXPECT_NE(log.find("[ONLINE] frame 1260: 2 coins paid back (menu restart)\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[ONLINE] YOUR COINS ARE BACK\n"), std::string::npos);
  EXPECT_EQ(ses.coin_cost, 4);  // the restart's credit drop taught nothing
}

TEST_F(SessionGlue, RestartWithoutCreditsPaysNothingBack) {
  start_online("SOLO", 1);
  frames(5);
  vdl_online_restart_game();
  EXPECT_EQ(toast(), "THE ARCADE RESTARTS");
  EXPECT_FALSE(ses.repay_restart);
  EXPECT_EQ(ses.repay, 0);
  frames(1500);
  EXPECT_EQ(ram_byte(prog::kPendingCoinsLow), 0);
}

TEST_F(SessionGlue, CoinPulsesAreSpacedForTheIoBoard) {
  start_online("SOLO", 1);
  frames(2);
  struct Case {
    int coins, fast, length, spacing;
  };
  for (const Case k : {Case{2, 0, 4, 41}, Case{2, 2, 6, 13}}) {
    ses.coin_pending = k.coins;
    ses.coin_fast = k.fast;
    std::vector<int> on;
    for (int i = 0; i < 120; ++i) {
      frame();
      if (vdl_link_coin_inject()) on.push_back(i);
    }
    ASSERT_EQ(on.size(), size_t(2 * k.length)) << k.fast;
    EXPECT_EQ(on[size_t(k.length) - 1] - on[0], k.length - 1);
    EXPECT_EQ(on[size_t(k.length)] - on[0], k.spacing);
    EXPECT_EQ(ram_byte(prog::kPendingCoinsLow), 0 + (k.fast ? 4 : 2));
  }
}

TEST_F(SessionGlue, GameCostIsLearnedFromCreditsAndCoins) {
  start_online("SOLO", 1);
  // With no restart asked for, the first 300 frames learn too.
  ram_byte(prog::kPendingCoinsLow) = 20;
  frames(3);
  ram_byte(prog::kPendingCoinsLow) = 17;
  frame();
  EXPECT_EQ(ses.coin_cost, 3);
  ram_byte(prog::kPendingCoinsLow) = 20;
  frames(400);
  struct Case {
    int credits_after;
    int coins_in;
    int cost;
  };
  // Starts taking 1 and 2 credits; no change is no start; one taking 3
  // while a coin came in; 16, the most a start takes, also with a coin in;
  // a rise, and a drop of 17, are no game start.
  for (const Case k : {Case{19, 0, 1}, Case{17, 0, 2}, Case{17, 0, 2}, Case{15, 1, 3}, Case{0, 1, 16}, Case{20, 0, 16},
                       Case{3, 0, 16}}) {
    ram_byte(prog::kPendingCoinsLow) = u8(k.credits_after);
    ram_byte(prog::kBookCoinsLow) = u8(ram_byte(prog::kBookCoinsLow) + k.coins_in);
    frame();
    EXPECT_EQ(ses.coin_cost, k.cost) << k.credits_after;
  }
  // The coin counter wraps at 256.
  ram_byte(prog::kPendingCoinsLow) = 5;
  frame();
  ram_byte(prog::kBookCoinsLow) = 255;
  frame();
  ram_byte(prog::kBookCoinsLow) = 1;
  ram_byte(prog::kPendingCoinsLow) = 5;
  frame();
  EXPECT_EQ(ses.coin_cost, 2);

  // For 300 frames after a restart request a drop teaches nothing (the
  // restart's own of 5 credits, one of 7 at the 300th); 301 frames after
  // it, it does.
  vdl_online_restart_game();
  const u32 asked = ses.sim_frames;
  frames(100);
  ram_byte(prog::kPendingCoinsLow) = 10;
  while (ses.sim_frames < asked + 299) frame();
  ram_byte(prog::kPendingCoinsLow) = 3;
  frame();
  ASSERT_EQ(ses.sim_frames, asked + 300);
  EXPECT_EQ(ses.coin_cost, 2);
  ram_byte(prog::kPendingCoinsLow) = 0;
  frame();
  EXPECT_EQ(ses.coin_cost, 3);
}

// SELECT GAME MODE's countdown (big-endian at an odd address) ticks when
// the first select byte is 1, the second 0 or 1, and it fell by exactly 1;
// a tick to 30 or less restarts the arcade program with the credits and a
// game's cost kept for the trigger.
TEST_F(SessionGlue, SelectGameModeRunningOutKeepsTheCoinsForTheTrigger) {
  auto countdown = [](int v) {
    ram_byte(prog::kModeChoiceCountdown) = u8(v >> 8);
    ram_byte(prog::kModeChoiceCountdown + 1) = u8(v);
  };
  struct Case {
    const char* what;
    u8 a, b;
    int from, to;
    bool restarts;
  } cases[] = {
      {"ticks to 30, second byte 0", 1, 0, 31, 30, true},
      {"second byte 2", 1, 2, 31, 30, false},
      {"first byte 0", 0, 1, 31, 30, false},
      {"first byte 2", 2, 1, 31, 30, false},
      {"ticks to 31", 1, 1, 32, 31, false},
      {"high byte counts: 0x0110 to 0x010F", 1, 1, 0x110, 0x10F, false},
      {"falls by 2", 1, 1, 31, 29, false},
      {"stands", 1, 1, 30, 30, false},
      {"ticks from 1 to 0", 1, 1, 1, 0, true},
      {"ticks to 30, second byte 1", 1, 1, 31, 30, true},  // its trigger follows
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_online(port);
    start_online("SOLO", 1);
    frames(5);
    ram_byte(prog::kPendingCoinsLow) = 2;
    ram_byte(prog::kSequenceModeLow) = k.a;
    ram_byte(prog::kModeChoiceShown) = k.b;
    countdown(k.from);
    frame();
    countdown(k.to);
    testing::internal::CaptureStderr();
    frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ses.repay, k.restarts ? 2 + 4 : 0);
    EXPECT_EQ(ses.await_trigger, k.restarts);
    EXPECT_EQ((vdl_inputs & IN_TEST) != 0, k.restarts);
    EXPECT_EQ(log.find("[ONLINE] frame 7: SELECT GAME MODE ran out: back to the intro (TEST), 6 coins kept for the "
                       "trigger\n") != std::string::npos,
              k.restarts)
        << log;
    if (k.restarts) {
      EXPECT_EQ(toast(), "COINS KEPT - PULL THE TRIGGER TO PLAY");
    }
  }

  // The last case's trigger: a pull while TEST is held does not count; one
  // after it does, and the coins come back 40 frames after the restart
  // request.
  const u32 asked = ses.init_frame;
  ASSERT_EQ(asked, ses.sim_frames);
  ram_byte(prog::kSequenceModeLow) = ram_byte(prog::kModeChoiceShown) = 0;
  auto pull = [&] {
    vdl_inputs |= IN_TRIGGER;
    frame();
    vdl_inputs &= u16(~IN_TRIGGER);
    frame();
  };
  frames(3);
  pull();
  while (ses.mode_restart > 0) frame();
  EXPECT_FALSE(ses.trigger_pulled);
  frames(5);
  pull();
  EXPECT_TRUE(ses.trigger_pulled);
  while (ses.sim_frames < asked + 39) frame();
  EXPECT_EQ(ses.repay, 6);
  EXPECT_EQ(ses.coin_pending, 0);
  testing::internal::CaptureStderr();
  frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ses.repay, 0);
  EXPECT_EQ(ses.coin_pending, 6);
  EXPECT_EQ(ses.coin_fast, 6);
  EXPECT_FALSE(ses.await_trigger);
  EXPECT_NE(log.find("[ONLINE] frame " + std::to_string(asked + 40) +
                     ": trigger: 6 coins paid back, SELECT GAME MODE "
                     "again\n"),
            std::string::npos)
      << log;
}

// Without a pull the reminder comes 40 frames after the restart request,
// then every 1800 frames.
TEST_F(SessionGlue, TheTriggerReminderComesEvery1800Frames) {
  start_online("SOLO", 1);
  frames(5);
  ram_byte(prog::kPendingCoinsLow) = 1;
  ram_byte(prog::kSequenceModeLow) = 1;
  ram_byte(prog::kModeChoiceCountdown + 1) = 11;
  frame();
  ram_byte(prog::kModeChoiceCountdown + 1) = 10;
  frame();
  ASSERT_TRUE(ses.await_trigger);
  const u32 asked = ses.init_frame;
  ram_byte(prog::kSequenceModeLow) = 0;
  while (ses.sim_frames < asked + 39) frame();
  EXPECT_EQ(ses.keep_toast_frame, 0u);
  frame();
  EXPECT_EQ(ses.keep_toast_frame, asked + 40);
  while (ses.sim_frames < asked + 40 + 1799) frame();
  EXPECT_EQ(ses.keep_toast_frame, asked + 40);
  frame();
  EXPECT_EQ(ses.keep_toast_frame, asked + 40 + 1800);
  EXPECT_EQ(ses.repay, 5);
}

// A shot at SOLO/LINKED with no partner: the aim in picture coordinates,
// x = (gun x - 91) x 640 / 733 and y = (gun y - 38) x 480 / 247 truncated,
// counts with x in 20..632 and y in 95..258. Offline it hosts a room and
// restarts the arcade program with the credits and a game's cost kept; the
// room never opens here (no lobby answers), so they come back 720 frames
// after the restart request.
TEST_F(SessionGlue, AShotAtSoloLinkedWithoutAPartnerHostsARoom) {
  struct Case {
    u16 gx, gy;
    const char* at;  // null: the shot does not count
    u8 partner_state = 0;
  } cases[] = {
      {114, 87, nullptr, 2},  // a partner's link state: no shot
      {113, 87, nullptr},     // x 22 x 640 / 733 = 19.2
      {816, 171, nullptr},    // x 725 x 640 / 733 = 633.0
      {114, 86, nullptr},     // y 48 x 480 / 247 = 93.3
      {815, 172, nullptr},    // y 134 x 480 / 247 = 260.4
      {815, 171, "632,258"},  // 724 x 640 / 733 = 632.2, 133 x 480 / 247 = 258.5
      {114, 87, "20,95"},     // 23 x 640 / 733 = 20.1, 49 x 480 / 247 = 95.2; its pay-back follows
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.gx << "," << k.gy);
    reset_online(port);
    start_online("SOLO", 1);
    guest.drive_partner_state = false;  // the stand-in's link would read 2: no partner here
    frames(3);
    ram_byte(prog::kPendingCoinsLow) = 1;
    ram_byte(prog::kSequenceModeLow) = ram_byte(prog::kModeChoiceShown) = 1;
    ram_byte(prog::kPeerFrameType) = k.partner_state;
    g_pz31_gun_x = k.gx;
    g_pz31_gun_y = k.gy;
    vdl_inputs |= IN_TRIGGER;
    testing::internal::CaptureStderr();
    frame();
    const std::string log = testing::internal::GetCapturedStderr();
    vdl_inputs &= u16(~IN_TRIGGER);
    const std::string line =
        k.at ? "[ONLINE] frame 4: SOLO/LINKED shot without a partner (" + std::string(k.at) + "): hosting a room\n"
             : "SOLO/LINKED shot";
    EXPECT_EQ(log.find(line) != std::string::npos, k.at != nullptr) << log;
    EXPECT_EQ(ses.room_owner, k.at != nullptr);
    EXPECT_EQ(ses.repay, k.at ? 1 + 4 : 0);
  }
  const u32 asked = ses.init_frame;
  ASSERT_EQ(asked, 4u);
  ram_byte(prog::kSequenceModeLow) = ram_byte(prog::kModeChoiceShown) = 0;
  while (ses.sim_frames < asked + 719) frame();
  EXPECT_EQ(ses.repay, 5);
  EXPECT_EQ(ses.coin_pending, 0);
  testing::internal::CaptureStderr();
  frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ses.repay, 0);
  EXPECT_EQ(ses.coin_pending, 5);
  EXPECT_NE(log.find("[ONLINE] frame 724: 5 coins paid back (no room)\n"), std::string::npos) << log;
  EXPECT_EQ(toast(), "COULD NOT OPEN A ROOM - SOLO ONLY THIS TIME");
}

// Coins kept by a restart come back 720 frames after the request, unless
// this machine's own lobby room is still opening: then at 1620 frames.
TEST_F(SessionGlue, CoinsWaitFor1620FramesWhileTheOwnRoomOpens) {
  for (const bool owner : {false, true}) {
    SCOPED_TRACE(owner);
    reset_online(port);
    start_online("SOLO", 1);
    frames(3);
    ses.mode = SESSION_MODE_ROOM;  // a lobby room asked for, not yet open
    ses.room_owner = owner;
    ses.repay = 3;
    ses.init_frame = ses.sim_frames;
    const u32 due = ses.init_frame + (owner ? 1620 : 720);
    while (ses.sim_frames < due - 1) frame();
    EXPECT_EQ(ses.repay, 3);
    testing::internal::CaptureStderr();
    frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ses.repay, 0);
    EXPECT_EQ(ses.coin_pending, 3);
    EXPECT_NE(log.find("[ONLINE] frame " + std::to_string(due) + ": 3 coins paid back (no room)\n"), std::string::npos)
        << log;
  }
}

// The cabinet mark in the link frame: 'L' while game mode 1 runs; with
// mode 2, 'J' once more than 1499 frames passed since the game started.
TEST_F(SessionGlue, CabinetMarkFollowsTheGameMode) {
  start_online("SOLO", 1);
  frames(3);
  EXPECT_EQ(vdl_link_chip()->own_mark, 'V');
  ram_byte(prog::kLinkModeLow) = 1;
  frame();
  EXPECT_EQ(vdl_link_chip()->own_mark, 'L');
  ram_byte(prog::kLinkModeLow) = 0;
  frame();
  EXPECT_EQ(vdl_link_chip()->own_mark, 'V');
  ram_byte(prog::kLinkModeLow) = 2;
  frame();
  const u32 started = ses.sim_frames;
  while (ses.sim_frames < started + 1499) {
    frame();
    ASSERT_EQ(vdl_link_chip()->own_mark, 'V') << ses.sim_frames - started;
  }
  frame();
  EXPECT_EQ(vdl_link_chip()->own_mark, 'J');
  // A change from mode 2 to 1 and back does not start the game again.
  ram_byte(prog::kLinkModeLow) = 1;
  frame();
  EXPECT_EQ(vdl_link_chip()->own_mark, 'L');
  ram_byte(prog::kLinkModeLow) = 2;
  frame();
  EXPECT_EQ(vdl_link_chip()->own_mark, 'J');
  ram_byte(prog::kLinkModeLow) = 0;
}

TEST_F(SessionGlue, OutsideASessionFramesAlwaysRunAndNothingIsHeld) {
  start_online("SOLO", 1);
  frames(3);
  EXPECT_TRUE(vdl_online_may_advance());
  EXPECT_FALSE(vdl_link_hold_start());
  EXPECT_FALSE(vdl_online_session());
  EXPECT_FALSE(vdl_online_busy());
}

TEST_F(SessionGlue, NothingRunsBeforeStartUp) {
  testing::internal::CaptureStderr();
  vdl_online_frame();
  vdl_online_service();
  vdl_online_restart_game();
  vdl_online_host_lan();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ses.sim_frames, 0u);
  EXPECT_FALSE(eng_net_hosting());
  EXPECT_FALSE(vdl_online_busy());
}

TEST_F(SessionGlue, StandInOnlyOnTheLeftCabinet) {
  start_online("LEFT", 1);
  frames(2);
  EXPECT_TRUE(vdl_link_ghost());
  // Leaving while only the stand-in runs keeps it answering.
  leave();
  EXPECT_TRUE(vdl_link_enabled());
  EXPECT_TRUE(vdl_link_ghost());

  reset_online(port);
  start_online("RIGHT", 2);
  frames(50);
  EXPECT_FALSE(vdl_link_ghost());
  EXPECT_FALSE(vdl_link_enabled());
}

TEST_F(SessionGlue, StartUpHintAndItsEnd) {
  start_online("SOLO", 1);
  vdl_online_set_startup_skip(true);
  frames(59);
  EXPECT_EQ(toast(), "");
  frame();
  EXPECT_EQ(toast(), "SHOOT TO SKIP THE START-UP");
  EXPECT_EQ(vdl_online_startup_left(), 1380 - 60);
  vdl_online_startup_skipping();
  EXPECT_EQ(toast(), "");
  ram_byte(prog::kPendingCoinsLow) = 1;
  EXPECT_EQ(vdl_online_startup_left(), 0);
}

}  // namespace
