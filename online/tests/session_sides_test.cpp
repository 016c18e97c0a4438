// The side agreement and the session ticks against a lobby played by hand on
// 127.0.0.1: who becomes player 1 from the wishes, the staying flags and the
// slots; partners that are silent, send no side block, send side data that
// does not fit, or take the same side; the start put off while SELECT GAME
// MODE shows; player 2's start held while player 1 starts; join time-outs.
#include <string>
#include <vector>

#include "online/tests/session_fixture.h"

using namespace sessiontest;
using nettest::Member;

namespace {

constexpr u32 kSid = 0x1234;

// How many times the text stands in the log.
int lines_in(const std::string& log, const std::string& what) {
  int n = 0;
  for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++n;
  return n;
}

class SessionSides : public SessionTest {
 protected:
  FakeLobby lobby;
  int partner_slot = 1;
  // The time-out's toast of a join of the lobby's address: its port.
  std::string no_answer() const { return "NO ANSWER - CHECK ADDRESS / PORT " + std::to_string(lobby.peer.port()); }

  std::vector<Member> members(int mine) {
    partner_slot = mine == 0 ? 1 : 0;
    std::vector<Member> m = {{mine, 1, "ME"}, {partner_slot, 1, "PAL"}};
    if (mine > partner_slot) std::swap(m[0], m[1]);
    return m;
  }
  // Connects through the hand-played lobby and starts a session in `slot`.
  void begin(int slot) {
    join_address(lobby.address().c_str());
    const std::vector<Member> m = members(slot);
    ASSERT_TRUE(lobby.welcome(slot, m));
    ASSERT_TRUE(lobby.go(kSid, m));
    ASSERT_TRUE(vdl_side.side_pending);
  }
  // Frames until the sides are agreed (partner frames sent by `send`).
  template <class F>
  void agree(F send, int limit = 200) {
    for (int i = 0; i < limit && vdl_side.side_pending; ++i) {
      send();
      frame();
    }
  }
};

TEST_F(SessionSides, WhoBecomesPlayerOne) {
  struct Case {
    const char* what;
    int slot;
    bool staying;  // this machine was in an episode (keeps its side)
    int pref;      // side asked for: the side kept, or a rejoin's wish
    int partner_pref;
    bool partner_staying;
    bool frames;      // the partner sends frames at all
    bool side_block;  // ... with a side block
    int side;
    const char* log;
  };
  const Case cases[] = {
      {"both ask P1, slot 1 gives way", 1, false, 1, 1, false, true, true, 2, "(slot 1; partner VR, asks P1)"},
      {"both ask P1, slot 0 keeps it", 0, false, 1, 1, false, true, true, 1, "(slot 0; partner VR, asks P1)"},
      {"staying slot 1 keeps P1", 1, true, 1, 1, false, true, true, 1, "(slot 1; partner VR, asks P1)"},
      {"slot 0 gives way to a staying partner", 0, false, 1, 1, true, true, true, 2, "asks P1, stayed)"},
      {"both staying: slot 1 gives way", 1, true, 1, 1, true, true, true, 2, "asks P1, stayed)"},
      {"both staying: slot 0 keeps P1", 0, true, 1, 1, true, true, true, 1, "asks P1, stayed)"},
      {"different wishes: slot 1 keeps P2", 1, false, 2, 1, false, true, true, 2, "(slot 1; partner VR, asks P1)"},
      {"different wishes: slot 0 keeps P1", 0, false, 1, 2, false, true, true, 1, "(slot 0; partner VR, asks P2)"},
      {"rejoin asking P2, partner asks nothing", 0, false, 2, 0, false, true, true, 2, "asks nothing)"},
      {"no wish: opposite of the partner's", 0, false, 0, 1, false, true, true, 2, "asks P1)"},
      {"a wish of 3 counts as none", 0, false, 0, 3, false, true, true, 1, "asks nothing)"},
      {"trailer only: the slot decides", 1, false, 0, 0, false, true, false, 2, "partner upstream, asks nothing"},
      {"silent: the slot decides", 0, false, 2, 0, false, false, false, 1, "(slot 0; partner silent, asks nothing)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_online(port);
    start_online("ME", k.staying ? k.pref : 1);
    if (k.staying) {
      ses.episode = true;
      vdl_link_set_enabled(true);
    } else {
      ses.rejoin_pref = k.pref;
    }
    testing::internal::CaptureStderr();
    begin(k.slot);
    agree([&] {
      if (k.frames) lobby.partner_frame(kSid, partner_slot, k.partner_pref, k.partner_staying, 0, k.side_block);
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(vdl_side.side_pending);
    EXPECT_EQ(qvdl_cabinet_side, k.side) << log;
    EXPECT_NE(log.find(k.log), std::string::npos) << log;
    EXPECT_TRUE(online_episode());
    EXPECT_TRUE(vdl_link_enabled());
    EXPECT_FALSE(vdl_link_ghost());
    eng_net_disconnect();
    lobby.peer.take();
  }
}

TEST_F(SessionSides, APartnerOnTheSameSideMakesTheHigherSlotGiveWayOnce) {
  for (int slot : {1, 0}) {
    SCOPED_TRACE(slot);
    reset_online(port);
    start_online("ME", 1);
    begin(slot);
    agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
    const int agreed = qvdl_cabinet_side;
    ASSERT_EQ(agreed, slot + 1);
    testing::internal::CaptureStderr();
    // The partner says it took the same side, then flips around.
    for (int i = 0; i < 20; ++i) {
      lobby.partner_frame(kSid, partner_slot, 0, false, i < 10 ? agreed : 3 - agreed);
      frame();
    }
    // ... and once more the side this machine has now.
    for (int i = 0; i < 10; ++i) {
      lobby.partner_frame(kSid, partner_slot, 0, false, qvdl_cabinet_side);
      frame();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    if (slot == 1) {
      EXPECT_EQ(qvdl_cabinet_side, 1) << log;
      EXPECT_NE(log.find("the partner also took P2: this cabinet gives way and becomes P1"), std::string::npos) << log;
    } else {
      EXPECT_EQ(qvdl_cabinet_side, 1) << log;
      EXPECT_NE(log.find("the partner also took P1: it gives way (slot 0 before 1)"), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("also took", log.find("also took") + 1), std::string::npos) << log;
    eng_net_disconnect();
    lobby.peer.take();
  }
}

TEST_F(SessionSides, PartnerDuringSelectGameModeWaitsForTheChoice) {
  start_online("ME", 1);
  frames(2);
  ASSERT_TRUE(vdl_link_ghost());
  ram_byte(prog::kSequenceModeLow) = 1;
  ram_byte(prog::kModeChoiceShown) = 1;
  testing::internal::CaptureStderr();
  join_address(lobby.address().c_str());
  const std::vector<Member> m = members(0);
  ASSERT_TRUE(lobby.welcome(0, m));
  ASSERT_TRUE(lobby.go(kSid, m));
  EXPECT_TRUE(ses.pending_slot);
  EXPECT_FALSE(vdl_side.side_pending);
  for (int i = 0; i < 30; ++i) {
    lobby.partner_frame(kSid, 1, 0, false, 0);
    frame();
  }
  EXPECT_TRUE(vdl_link_ghost());  // the stand-in answers until the choice
  ram_byte(prog::kModeChoiceShown) = 0;
  frame();
  EXPECT_TRUE(vdl_side.side_pending);
  agree([&] { lobby.partner_frame(kSid, 1, 0, false, 0); });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(qvdl_cabinet_side, 1);
  EXPECT_FALSE(vdl_link_ghost());
  const size_t first = log.find("PARTNER CONNECTED - CHOOSE YOUR MODE");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("PARTNER CONNECTED - CHOOSE YOUR MODE", first + 1), std::string::npos);
  EXPECT_LT(first, log.find("sides agreed: P1"));
}

TEST_F(SessionSides, PlayerTwoWaitsWhileItsPartnerStartsAndGetsItsCoinsAfter) {
  start_online("ME", 1);
  guest.drive_partner_state = false;
  begin(1);
  agree([&] { lobby.partner_frame(kSid, 0, 0, false, 0); });
  ASSERT_EQ(qvdl_cabinet_side, 2);
  // The partner (player 1) starts a game: its link state reads 4 here.
  ram_byte(prog::kPeerFrameType) = 4;
  for (int i = 0; i < 5; ++i) {
    lobby.partner_frame(kSid, 0, 0, false, 1, true, 2, 'V');
    frame();
  }
  ASSERT_TRUE(vdl_link_hold_start());
  EXPECT_EQ(toast(), "P1 IS STARTING - YOU JOIN IN A MOMENT");
  // Two coins while held: the I/O board swallows them.
  for (int c = 0; c < 2; ++c) {
    vdl_inputs |= IN_COIN;
    frames(2);
    vdl_inputs &= u16(~IN_COIN);
    frames(2);
  }
  EXPECT_EQ(ram_byte(prog::kPendingCoinsLow), 0);
  EXPECT_EQ(ses.coin_pending, 2);
  // The partner's game is under way ('J'): the start is free, the coins go in.
  for (int i = 0; i < 5; ++i) {
    lobby.partner_frame(kSid, 0, 0, false, 1, true, 2, 'J');
    frame();
  }
  EXPECT_FALSE(vdl_link_hold_start());
  EXPECT_EQ(toast(), "PULL THE TRIGGER TO JOIN YOUR PARTNER");
  frames(100);
  EXPECT_EQ(ram_byte(prog::kPendingCoinsLow), 2);
}

// Player 2 of a session is given one credit to join with, once in the
// episode: the game's cost (4 until learned) less its credits and the coins
// already on their way, when that is above 0, from 1,060 frames after
// start-up on, while player 1 starts (its link state 4), this machine's own
// link state is 1 and player 1's game is not under way ('L').
TEST_F(SessionSides, PlayerTwoGetsACreditToJoinWithOnceAfter1060Frames) {
  struct Case {
    const char* what;
    const char* cfg;
    u8 credits;
    int pending;
    u8 self_state, partner_state, mark;
    int coins_in;  // -1: no credit given
  } cases[] = {
      {"nothing yet: the whole cost", "", 0, 0, 1, 4, 'V', 4},
      {"a credit and a coin on its way", "", 1, 1, 1, 4, 'V', 2},
      {"one coin short", "", 3, 0, 1, 4, 'V', 1},
      {"enough already: given, no coins", "", 2, 2, 1, 4, 'V', 0},
      {"own link state 2", "", 0, 0, 2, 4, 'V', -1},
      {"partner not starting", "", 0, 0, 1, 2, 'V', -1},
      {"partner's game under way", "", 0, 0, 1, 4, 'L', -1},
      {"switched off", "join_credit=0\n", 0, 0, 1, 4, 'V', -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_online(port);
    start_online("ME", 1, k.cfg);
    guest.drive_partner_state = false;
    begin(1);
    agree([&] { lobby.partner_frame(kSid, 0, 0, false, 0); });
    ASSERT_EQ(qvdl_cabinet_side, 2);
    ram_byte(prog::kPeerFrameType) = k.partner_state;
    ram_byte(prog::kPendingCoinsLow) = k.credits;
    ses.coin_pending = k.pending;
    testing::internal::CaptureStderr();
    auto partner_frame = [&] {
      lobby.partner_frame(kSid, 0, 0, false, 1, true, k.self_state, k.mark);
      frame();
    };
    while (ses.sim_frames < 1059 && !ses.credit_given) partner_frame();
    EXPECT_EQ(ses.sim_frames, 1059u);
    EXPECT_FALSE(ses.credit_given);
    partner_frame();
    EXPECT_EQ(ses.sim_frames, 1060u);
    const bool given = k.coins_in >= 0;
    EXPECT_EQ(ses.credit_given, given);
    const int in = given ? k.coins_in : 0;
    EXPECT_EQ(ses.coin_pending, k.pending + in);
    // Not again in the same episode, even once the credits are spent.
    for (int i = 0; i < 5; ++i) partner_frame();
    EXPECT_EQ(ses.coin_pending, k.pending + in);
    ram_byte(prog::kPendingCoinsLow) = 0;
    ses.coin_pending = 0;
    for (int i = 0; i < 5; ++i) partner_frame();
    EXPECT_EQ(ses.coin_pending, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string line = "[ONLINE] frame 1060: a credit to join with: " + std::to_string(in) + " coins in\n";
    EXPECT_EQ(log.find(line) != std::string::npos, in > 0) << log;
    EXPECT_EQ(log.find("a credit to join with", log.find("a credit to join with") + 1), std::string::npos);
    if (in > 0) {
      EXPECT_EQ(toast(), "A CREDIT TO JOIN WITH - PULL THE TRIGGER");
    }
    eng_net_disconnect();
    lobby.peer.take();
  }
}

// The game's own road from power-on as far as its side for the link goes,
// after the demonstration set's: the main loop from frame 220 (top-level
// mode 1), whose switch handling copies the cabinet's side switch into the
// settings byte each frame, two frames after the cabinet's side changed;
// mode 2 at 520 and the set-up mode (11) from 521, whose entry takes the
// side word from the settings byte. The TEST switch, as late, holds the
// test mode (0x40); let go, the game is in mode 2 and enters the set-up
// mode the frame after, taking its side again. `frozen` keeps the settings byte as it is
// (a game that does not read the side switch anew).
struct SideRoad {
  static constexpr u32 kMainLoop = 220, kSetUp = 521, kLag = 2;
  u32 frame = 0;
  u32 set_up_at = kSetUp;
  bool testing = false;
  bool frozen = false;
  int sides[kLag + 1] = {0, 0, 0};               // the side switch of the last frames, newest last
  bool tests[kLag + 1] = {false, false, false};  // the TEST switch, as late
  static void mode(u32 m) {
    for (int i = 0; i < 4; ++i) ram_byte(prog::kTopMode + u32(i)) = u8(m >> (24 - 8 * i));
  }
  void step() {
    frame += 1;
    for (u32 i = 0; i < kLag; ++i) {
      sides[i] = sides[i + 1];
      tests[i] = tests[i + 1];
    }
    sides[kLag] = qvdl_cabinet_side == 2 ? 1 : 0;
    tests[kLag] = (vdl_inputs & IN_TEST) != 0;
    if (tests[0]) {
      testing = true;
      mode(0x40);
      return;
    }
    if (frame >= kMainLoop && !frozen) ram_byte(prog::kSideSetting) = u8(sides[0]);
    if (testing) {
      testing = false;
      mode(2);
      set_up_at = frame + 1;
      return;
    }
    if (frame == kMainLoop) mode(1);
    if (frame == set_up_at - 1 && set_up_at == kSetUp) mode(2);
    if (frame == set_up_at) {
      mode(11);
      ram_byte(prog::kSide + 3) = ram_byte(prog::kSideSetting);
    }
  }
};

class SessionSideRoad : public SessionSides {
 protected:
  SideRoad road;
  void SetUp() override {
    SessionSides::SetUp();
    for (u32 a : {u32(prog::kTopMode), u32(prog::kTopMode + 1), u32(prog::kTopMode + 2), u32(prog::kTopMode + 3),
                  u32(prog::kSide + 3), u32(prog::kSideSetting)})
      ram_byte(a) = 0;
  }
  // One frame of the road; the partner sends its frame while the session
  // runs.
  void road_frame() {
    if (eng_net_session_active()) lobby.partner_frame(kSid, 0, 0, false, 0);
    road.step();
    frame();
  }
  // Runs to the session frame before `at`, then starts the session in slot
  // 1 and agrees on the sides (P2) with the partner's first frame.
  void link_at(u32 at) {
    while (ses.sim_frames + 1 < at) road_frame();
    begin(1);
    for (int i = 0; i < 20 && vdl_side.side_pending; ++i) {
      lobby.partner_frame(kSid, 0, 0, false, 0);
      road.step();
      frame();
    }
  }
};

// A right cabinet links with its partner at any frame from power-on on. It
// needs nothing more while its game has still to take its side for the
// link (the power-on screens, the start-up countdown, up to the frame where
// the switch reaches the game before its set-up mode begins); linked after
// that, its game took the left side, and the cabinet restarts through the
// TEST switch, once, and takes the P2 side. Either way the game ends on the
// P2 side, in its set-up mode.
TEST_F(SessionSideRoad, ARightCabinetLinkedAtAnyFrameTakesTheRightSide) {
  struct Case {
    u32 agreed_at;  // the session frame of the agreement
    bool restarts;
  } cases[] = {{30, false}, {60, false}, {300, false}, {518, false}, {519, true}, {520, true}, {521, true},
               {522, true}, {524, true}, {700, true},  {724, true},  {880, true}, {881, true}, {1200, true}};
  int compared = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.agreed_at);
    reset_online(port);
    lobby.peer.take();
    road = SideRoad{};
    SetUp();
    start_online("ME", 1);
    guest.drive_partner_state = false;
    testing::internal::CaptureStderr();
    link_at(k.agreed_at);
    ASSERT_EQ(qvdl_cabinet_side, 2);
    EXPECT_EQ(ses.sim_frames, k.agreed_at);
    const u32 restarts_before = guest.restarts;
    bool told = false;
    for (int i = 0; i < 1400; ++i) {
      road_frame();
      told = told || toast() == "JOINING P1 - THE ARCADE RESTARTS, THEN COIN IN";
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const bool restarted =
        log.find("P2 linked after its power-on handshake: the cabinet restarts (TEST)\n") != std::string::npos;
    EXPECT_EQ(restarted, k.restarts) << log;
    EXPECT_EQ(told, k.restarts);
    EXPECT_EQ(lines_in(log, "the cabinet restarts (TEST)"), k.restarts ? 1 : 0);
    EXPECT_EQ(lines_in(log, "no linked play"), 0) << log;
    EXPECT_EQ(guest.restarts, restarts_before);  // nothing of a game was lost
    EXPECT_EQ(ram_byte(prog::kTopMode + 3), 11);
    EXPECT_EQ(ram_byte(prog::kSide + 3), 1) << "the game's side for the link";
    EXPECT_FALSE(ses.p2_init_pending);
    ++compared;
    eng_net_disconnect();
    lobby.peer.take();
  }
  EXPECT_EQ(compared, int(sizeof cases / sizeof cases[0]));
}

// Linked while its own game runs, the right cabinet is told to finish it
// (at once, then every 1801 frames); once no game runs it restarts. A game
// that ended and took the side again by itself (a new set-up phase) links
// with no restart. A game that takes the left side again after the
// restart cannot take the link up: the player is told, and the cabinet
// does not restart again.
TEST_F(SessionSideRoad, LinkedInItsOwnGameItFinishesItThenRestartsOrTakesTheSideItself) {
  enum class end { restart, own_set_up, stays_left };
  for (const end e : {end::restart, end::own_set_up, end::stays_left}) {
    SCOPED_TRACE(int(e));
    reset_online(port);
    lobby.peer.take();
    road = SideRoad{};
    road.frozen = e == end::stays_left;
    SetUp();
    start_online("ME", 1);
    guest.drive_partner_state = false;
    while (ses.sim_frames < 900) road_frame();
    ram_byte(prog::kLinkModeLow) = 1;  // a game alone
    link_at(1000);
    ASSERT_EQ(qvdl_cabinet_side, 2);
    EXPECT_TRUE(ses.p2_init_pending);
    road_frame();
    EXPECT_EQ(toast(), "FINISH YOUR GAME - THEN YOU JOIN P1");
    const u32 first = ses.contact_toast_frame;
    while (ses.sim_frames < first + 1800) road_frame();
    EXPECT_EQ(ses.contact_toast_frame, first);
    road_frame();
    EXPECT_EQ(ses.contact_toast_frame, first + 1801);
    ram_byte(prog::kLinkModeLow) = 0;
    if (e == end::own_set_up) ram_byte(prog::kSide + 3) = ram_byte(prog::kSideSetting);
    testing::internal::CaptureStderr();
    road_frame();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ses.p2_init_pending);
    EXPECT_EQ((vdl_inputs & IN_TEST) != 0, e != end::own_set_up);
    if (e == end::own_set_up) {
      EXPECT_NE(log.find("P2's game took the P2 side for its link: no restart\n"), std::string::npos) << log;
      continue;
    }
    EXPECT_NE(log.find("P2 linked after its power-on handshake: the cabinet restarts (TEST)\n"), std::string::npos)
        << log;
    EXPECT_EQ(toast(), "JOINING P1 - THE ARCADE RESTARTS, THEN COIN IN");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 40; ++i) road_frame();
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ram_byte(prog::kTopMode + 3), 11);
    EXPECT_EQ(ram_byte(prog::kSide + 3), e == end::stays_left ? 0 : 1);
    EXPECT_EQ(lines_in(log, "the cabinet restarts (TEST)"), 0);
    EXPECT_EQ(lines_in(log, "its game took the P1 side again: no linked play"), e == end::stays_left ? 1 : 0) << log;
    if (e == end::stays_left) {
      EXPECT_EQ(toast(), "CANNOT JOIN P1 - THIS CABINET PLAYS ALONE");
    }
    eng_net_disconnect();
    lobby.peer.take();
  }
}

// In the lobby with everyone ready, the member of the lowest slot asks for
// the start, again once more than 1500 ms passed since it last did; the
// other member never does.
TEST_F(SessionSides, TheLowestSlotAsksForTheStartEvery1500Ms) {
  for (const int slot : {0, 1}) {
    SCOPED_TRACE(slot);
    reset_online(port);
    start_online("ME", 1);
    join_address(lobby.address().c_str());
    ASSERT_TRUE(lobby.welcome(slot, members(slot)));
    const u32 t0 = now;
    vdl_online_frame();
    if (slot == 1) {
      EXPECT_EQ(ses.start_sent_ms, 0u);
      now = t0 + 5000;
      vdl_online_frame();
      EXPECT_EQ(ses.start_sent_ms, 0u);
    } else {
      EXPECT_EQ(ses.start_sent_ms, t0);
      now = t0 + 1500;
      vdl_online_frame();
      EXPECT_EQ(ses.start_sent_ms, t0);
      now = t0 + 1501;
      vdl_online_frame();
      EXPECT_EQ(ses.start_sent_ms, t0 + 1501);
    }
    eng_net_disconnect();
    lobby.peer.take();
  }
}

// The end of a session clears the lobby's start request: back in the lobby
// with everyone ready, the lowest slot asks for the next start at once, not
// 1500 ms after it asked for the last one.
TEST_F(SessionSides, BackInTheLobbyTheStartIsAskedForAtOnce) {
  start_online("ME", 1);
  join_address(lobby.address().c_str());
  const std::vector<Member> m = members(0);
  ASSERT_TRUE(lobby.welcome(0, m));
  const u32 t0 = now;
  vdl_online_frame();
  ASSERT_EQ(ses.start_sent_ms, t0);
  now += 100;
  ASSERT_TRUE(lobby.go(kSid, m));
  vdl_online_frame();
  now += 100;
  lobby.roster(0, m);
  ASSERT_TRUE(FakeLobby::poll_until([] { return eng_net_session_active() == 0; }));
  ASSERT_TRUE(eng_net_connected());
  vdl_online_frame();
  EXPECT_EQ(ses.start_sent_ms, t0 + 200);
  eng_net_disconnect();
  lobby.peer.take();
}

// A partner that sends nothing: the sides wait 1500 ms for it, then the slot
// rule decides.
TEST_F(SessionSides, ASilentPartnerIsWaitedFor1500Ms) {
  start_online("ME", 1);
  const u32 t0 = now;
  begin(1);
  now = t0 + 1499;
  vdl_online_frame();
  EXPECT_TRUE(vdl_side.side_pending);
  now = t0 + 1500;
  vdl_online_frame();
  EXPECT_FALSE(vdl_side.side_pending);
  EXPECT_EQ(qvdl_cabinet_side, 2);
}

// Player 2's start is held while player 1 starts (its link state 4): for
// fewer than 1500 frames and fewer than 1500 x 1000 / 60 = 25,000 ms after
// that state came, while this machine's own link state is 0 or more and not
// 4. Once player 1 has played in the episode, a state other than 4 holds
// only when it is 2.
TEST_F(SessionSides, TheStartIsHeldWithinItsWindowWhilePlayerOneStarts) {
  start_online("ME", 1);
  guest.drive_partner_state = false;
  begin(1);
  agree([&] { lobby.partner_frame(kSid, 0, 0, false, 0); });
  ASSERT_EQ(qvdl_cabinet_side, 2);
  // The partner's frames keep coming (its newest one is this frame's) over
  // the time steps below.
  auto tick = [&] {
    ses.partner_frame_ms = now;
    vdl_online_frame();
  };
  auto own_state = [&](u8 state) {
    lobby.partner_frame(kSid, 0, 0, false, 1, true, state, 'V');
    tick();
    ASSERT_EQ(vdl_link_self_state(), state);
  };
  auto partner_state = [&](u8 state) {
    ram_byte(prog::kPeerFrameType) = state;
    tick();
  };
  own_state(1);
  partner_state(4);
  const u32 t0 = now;
  EXPECT_TRUE(vdl_link_hold_start());
  // Every 120th frame says the seconds left, rounded up: 25000 - 1999 =
  // 23001 ms is 24 s; a frame between them says nothing new.
  const u32 k0 = kq_frame;
  kq_frame = (k0 / 120 + 1) * 120;
  now = t0 + 1999;
  tick();
  EXPECT_EQ(toast(), "P1 IS STARTING - YOU JOIN IN 24 S");
  kq_frame += 60;
  now = t0 + 2100;
  tick();
  EXPECT_EQ(toast(), "P1 IS STARTING - YOU JOIN IN 24 S");
  kq_frame = k0 + 1;
  now = t0 + 24999;
  tick();
  EXPECT_TRUE(vdl_link_hold_start());
  now = t0 + 25000;
  tick();
  EXPECT_FALSE(vdl_link_hold_start());
  // Player 1 played: 3 frees the start, 2 holds it.
  partner_state(3);
  EXPECT_FALSE(vdl_link_hold_start());
  partner_state(2);
  EXPECT_TRUE(vdl_link_hold_start());
  // A new start of player 1, on the frame count's side of the window.
  partner_state(4);
  const u32 k1 = kq_frame;
  kq_frame = k1 + 1499;
  tick();
  EXPECT_TRUE(vdl_link_hold_start());
  kq_frame = k1 + 1500;
  tick();
  EXPECT_FALSE(vdl_link_hold_start());
  // The own link state: 0 holds, 4 does not.
  partner_state(2);
  for (const u8 state : {0, 4}) {
    own_state(state);
    EXPECT_EQ(vdl_link_hold_start(), state == 0) << int(state);
  }
}

// A linked game whose connection is lost tries again each 3000 ms (the
// first try at once) and after 60000 ms goes back to playing alone on its
// own side.
TEST_F(SessionSides, ALostConnectionIsRetriedThenGivenUpAfterAMinute) {
  start_online("ME", 1);
  begin(1);
  agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
  ASSERT_TRUE(ses.episode);
  ASSERT_EQ(qvdl_cabinet_side, 2);
  eng_net_disconnect();
  lobby.peer.take();
  const u32 t0 = now;
  vdl_online_frame();
  EXPECT_EQ(toast(), "CONNECTION LOST - RECONNECTING");
  EXPECT_EQ(ses.lost_ms, t0);
  EXPECT_EQ(ses.retry_ms, t0);
  EXPECT_FALSE(lobby.peer.take_kind(NK_HELLO, nettest::kAwait).empty()) << "the first try at once";
  now = t0 + 3000;
  vdl_online_frame();
  EXPECT_EQ(ses.retry_ms, t0);
  now = t0 + 3001;
  vdl_online_frame();
  EXPECT_EQ(ses.retry_ms, t0 + 3001);
  now = t0 + 60000;
  vdl_online_frame();
  EXPECT_TRUE(ses.episode);
  EXPECT_EQ(qvdl_cabinet_side, 2);
  now = t0 + 60001;
  vdl_online_frame();
  EXPECT_FALSE(ses.episode);
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
  EXPECT_EQ(qvdl_cabinet_side, 1);
  EXPECT_EQ(ses.lost_ms, 0u);
  EXPECT_EQ(toast(), "COULD NOT RECONNECT - SINGLE PLAYER");
  EXPECT_FALSE(eng_net_connected());
}

// A session whose member list shows this machine alone for more than
// 1200 ms: the partner left, and the client joins its server again.
TEST_F(SessionSides, APartnerMissingFromTheListForMoreThan1200MsHasLeft) {
  start_online("ME", 1);
  begin(1);
  agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
  ASSERT_TRUE(ses.episode);
  lobby.roster(kSid, {{1, 1, "ME"}});
  ASSERT_TRUE(FakeLobby::poll_until([] { return eng_net_roster_count() == 1; }));
  ASSERT_TRUE(eng_net_session_active());
  lobby.peer.take();
  const u32 t0 = now;
  vdl_online_frame();
  EXPECT_EQ(ses.partner_gone_ms, t0);
  testing::internal::CaptureStderr();
  now = t0 + 1200;
  vdl_online_frame();
  EXPECT_EQ(ses.partner_gone_ms, t0);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("PARTNER LEFT"), std::string::npos);
  testing::internal::CaptureStderr();
  now = t0 + 1201;
  vdl_online_frame();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ses.partner_gone_ms, 0u);
  // Said, then (not connected while it joins again) the connection counts as lost.
  EXPECT_NE(log.find("[ONLINE] PARTNER LEFT - WAITING FOR REJOIN\n"), std::string::npos) << log;
  EXPECT_EQ(toast(), "CONNECTION LOST - RECONNECTING");
  EXPECT_FALSE(lobby.peer.take_kind(NK_HELLO, nettest::kAwait).empty()) << "joins again";
  EXPECT_TRUE(ses.episode);
}

// A partner (here the LAN host itself) that stops in linked play without a
// word keeps the session and the roster as they were: once its frames have
// stopped for longer than a client waits on a silent link (10 s), and not
// before, it is gone, the player is told, and the cabinet goes on alone:
// its frames are no longer held for the partner's, it joins again as a
// lost link does, and after a minute of that it is a single cabinet again.
TEST_F(SessionSides, APartnerWhoseFramesStopIsGoneAfterTheLinksTimeOut) {
  start_online("ME", 1);
  begin(1);
  agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
  ASSERT_TRUE(ses.episode);
  ASSERT_EQ(qvdl_cabinet_side, 2);
  for (int i = 0; i < 100; ++i) {
    lobby.partner_frame(kSid, partner_slot, 0, false, 2);
    frame();
  }
  const u32 last = ses.partner_frame_ms;
  ASSERT_NE(last, 0u);
  testing::internal::CaptureStderr();
  u32 told_at = 0;  // the time of the frame at which the session ended
  while (!told_at && now - last <= 10100) {
    const u32 t = now;
    frame();
    if (!eng_net_session_active()) told_at = t;
  }
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(told_at, 0u) << "still in the session " << now - last << " ms after its last frame";
  EXPECT_GT(told_at - last, 10000u);
  EXPECT_LE(told_at - last, 10017u);
  EXPECT_EQ(eng_net_roster_count(), 0);
  EXPECT_NE(log.find("[ONLINE] PARTNER LEFT - WAITING FOR REJOIN\n"), std::string::npos) << log;
  EXPECT_EQ(toast(), "CONNECTION LOST - RECONNECTING");
  EXPECT_TRUE(vdl_online_may_advance());
  EXPECT_TRUE(ses.episode);
  testing::internal::CaptureStderr();
  const u32 gone = now;
  while (now - gone <= 60100 && ses.episode) frame();
  log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ses.episode);
  EXPECT_NE(log.find("[ONLINE] COULD NOT RECONNECT - SINGLE PLAYER\n"), std::string::npos);
  EXPECT_EQ(qvdl_cabinet_side, 1);
  EXPECT_TRUE(!vdl_link_enabled() || vdl_link_ghost()) << "the link is the partner's no more";
}

// The pacing holds this copy at its lead limit. A partner that sends nothing
// is waited for 1000 ms, then run away from; a partner whose frames come in,
// however slowly, is slow and not gone: it holds this copy for as long as its
// newest frame is less than 1000 ms old, also after a stall has run out.
TEST_F(SessionSides, ASlowPartnerHoldsThisCopyASilentOneForASecond) {
  start_online("ME", 1);
  begin(0);
  agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
  ASSERT_TRUE(ses.sides_agreed);
  // The session clock and the network client's move together from here.
  nettest::use_fake_clock(now);
  const auto pass = [&](u32 ms) {
    now += ms;
    nettest::g_now += ms;
    return vdl_online_may_advance();
  };
  const auto run = [&] {
    guest.frame();
    vdl_online_frame();
  };
  const auto partner_sends = [&] {
    lobby.partner_frame(kSid, partner_slot, 0, false, 2);
    const u32 at = now;
    ASSERT_TRUE(FakeLobby::poll_until([&] { return ses.partner_frame_ms == at; }));
  };
  int ran = 0;
  while (pass(17) && ran < 100) {
    run();
    ++ran;
  }
  ASSERT_LT(ran, 100) << "never held";
  EXPECT_GT(eng_net_lead(), vdl_online_lead_limit());

  // Silent: held for 1000 ms after the hold began (its last frame is older).
  const u32 held_at = now;
  while (now - held_at < 999) ASSERT_FALSE(pass(1)) << now - held_at;
  EXPECT_TRUE(pass(1));
  for (int i = 0; i < 30; ++i) {
    run();
    ASSERT_TRUE(pass(17)) << i;
  }

  // Back, one frame every 600 ms: held all the while, stall run out or not.
  for (int k = 0; k < 5; ++k) {
    partner_sends();
    for (int t = 0; t < 600; t += 10) ASSERT_FALSE(pass(10)) << "partner frame " << k << ", " << t << " ms after";
  }
  // Silent again: 1000 ms after its last frame this copy runs on.
  partner_sends();
  const u32 last = now;
  while (now - last < 999) ASSERT_FALSE(pass(1)) << now - last;
  EXPECT_TRUE(pass(1));
  nettest::g_now = 1000;
  net_set_clock(nullptr);
}

// The partner's frames of one session say nothing of the next session's
// partner: a session that begins at once after another, whose partner has
// sent nothing yet, is held only for the gate's own stall, also when the last
// session's partner sent a frame a moment before. The gate's clock is moved
// here past its stall while the session's clock stands, so that only the
// session's own record of the partner's frames could hold this copy longer;
// a frame of the new partner then does hold it.
TEST_F(SessionSides, TheLastSessionsPartnerFramesHoldNoNewSession) {
  start_online("ME", 1);
  begin(0);
  agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
  ASSERT_TRUE(ses.sides_agreed);
  nettest::use_fake_clock(now);
  const auto run = [&] {
    guest.frame();
    vdl_online_frame();
  };
  const auto partner_sends = [&](u32 sid) {
    lobby.partner_frame(sid, partner_slot, 0, false, 2);
    const u32 at = now;
    ASSERT_TRUE(FakeLobby::poll_until([&] { return ses.partner_frame_ms == at; }));
  };
  now += 17;
  nettest::g_now += 17;
  partner_sends(kSid);

  // The session ends and the next begins in the same millisecond.
  const std::vector<Member> m = members(0);
  lobby.roster(0, m);
  ASSERT_TRUE(FakeLobby::poll_until([] { return eng_net_session_active() == 0; }));
  ASSERT_TRUE(lobby.go(kSid + 1, m));
  int ran = 0;
  while (vdl_online_may_advance() && ran < 100) {
    run();
    ++ran;
  }
  ASSERT_LT(ran, 100) << "never held";
  EXPECT_GT(eng_net_lead(), vdl_online_lead_limit());
  nettest::g_now += 999;
  EXPECT_FALSE(vdl_online_may_advance()) << "the gate's stall";
  nettest::g_now += 1;
  EXPECT_TRUE(vdl_online_may_advance()) << "held for the last session's partner";
  for (int i = 0; i < 3; ++i) run();

  // The new partner's first frame (its number 0) holds this copy past the
  // gate's stall.
  lobby.frame_number = 0;
  partner_sends(kSid + 1);
  EXPECT_GT(eng_net_lead(), vdl_online_lead_limit());
  EXPECT_FALSE(vdl_online_may_advance());
  now += 999;
  EXPECT_FALSE(vdl_online_may_advance());
  now += 1;
  EXPECT_TRUE(vdl_online_may_advance());
  nettest::g_now = 1000;
  net_set_clock(nullptr);
}

// A hold lasts from its first refusal to the next frame allowed; holds of
// 20 ms or more are counted, and the health line says how many, how long in
// all and the longest. The gate's own clock stands here, so that its stall
// never runs out and each hold ends when the partner's frames catch up.
TEST_F(SessionSides, HoldsOf20MsOrMoreAreCountedFromTheirFirstRefusal) {
  start_online("ME", 1);
  begin(0);
  agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
  ASSERT_TRUE(ses.sides_agreed);
  nettest::use_fake_clock(now);
  const auto run = [&] {
    guest.frame();
    vdl_online_frame();
  };
  const auto hold = [&](u32 ms) {
    int ran = 0;
    while (vdl_online_may_advance()) {
      run();
      ASSERT_LT(++ran, 100) << "never held";
    }
    // The hold's start is its first refusal (an odd time: it is kept with
    // its lowest bit set); every later refusal leaves it.
    const u32 start = now;
    for (u32 step = 1; now + step < start + ms; step = 7) {
      now += step;
      ASSERT_FALSE(vdl_online_may_advance());
    }
    // The partner's frames catch up with this copy's.
    lobby.frame_number += u32(eng_net_lead());
    lobby.partner_frame(kSid, partner_slot, 0, false, 2);
    ASSERT_TRUE(FakeLobby::poll_until([] { return eng_net_lead() <= 0; }));
    now = start + ms;
    ASSERT_TRUE(vdl_online_may_advance());
    // Frames allowed after it add nothing.
    for (int i = 0; i < 3; ++i) {
      run();
      now += 1;
      ASSERT_TRUE(vdl_online_may_advance());
    }
    now |= 1;
  };
  now |= 1;
  hold(19);
  hold(20);
  hold(50);
  hold(30);
  now += 30000;
  ses.partner_frame_ms = now;  // the partner's frames kept coming meanwhile
  testing::internal::CaptureStderr();
  run();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("| holds 3 held 100 ms longest 50 ms\n"), std::string::npos) << log;
  nettest::g_now = 1000;
  net_set_clock(nullptr);
}

// The service acts once 30 ms or more have passed since the last poll, by
// a frame or by the service itself, and not before.
TEST_F(SessionSides, TheServiceActsOnce30MsHavePassedSinceTheLastPoll) {
  start_online("ME", 1);
  vdl_online_frame();
  const u32 polled = now;
  ASSERT_EQ(ses.last_poll_ms, polled);
  now += 29;
  vdl_online_service();
  EXPECT_EQ(ses.last_poll_ms, polled);
  now += 1;
  vdl_online_service();
  EXPECT_EQ(ses.last_poll_ms, now);
  now += 29;
  vdl_online_service();
  EXPECT_EQ(ses.last_poll_ms, polled + 30);
  now += 1;
  vdl_online_service();
  EXPECT_EQ(ses.last_poll_ms, polled + 60);
}

// A partner on this cabinet's side is answered once per session: a second
// session checks the sides anew, however the first one's check went.
TEST_F(SessionSides, EachSessionChecksTheSidesAnew) {
  start_online("ME", 1);
  begin(0);
  agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
  ASSERT_TRUE(ses.sides_agreed);
  testing::internal::CaptureStderr();
  // The first session's partner takes the other side: checked, no clash.
  for (int i = 0; i < 10; ++i) {
    lobby.partner_frame(kSid, partner_slot, 0, false, 3 - qvdl_cabinet_side);
    frame();
  }
  const std::vector<Member> m = members(0);
  lobby.roster(0, m);
  ASSERT_TRUE(FakeLobby::poll_until([] { return eng_net_session_active() == 0; }));
  ASSERT_TRUE(lobby.go(kSid + 1, m));
  lobby.frame_number = 0;
  agree([&] { lobby.partner_frame(kSid + 1, partner_slot, 0, false, 0); });
  ASSERT_TRUE(ses.sides_agreed);
  // The second session's partner takes this cabinet's side.
  for (int i = 0; i < 10; ++i) {
    lobby.partner_frame(kSid + 1, partner_slot, 0, false, qvdl_cabinet_side);
    frame();
  }
  const std::string log = testing::internal::GetCapturedStderr();
  const size_t clash = log.find("the partner also took P");
  EXPECT_NE(clash, std::string::npos) << log;
  EXPECT_EQ(log.find("the partner also took P", clash + 1), std::string::npos) << log;
}

// In a session: a lag of 7 or more on a live link for more than 1500 ms is
// said, again only more than 8000 ms after the last time; the health line is
// written every 30000 ms, and when an error count changed, once more than
// 1999 ms passed since the last one.
TEST_F(SessionSides, LagWarningsAndHealthLinesKeepTheirSpacing) {
  start_online("ME", 1);
  begin(1);
  agree([&] { lobby.partner_frame(kSid, partner_slot, 0, false, 0); });
  ASSERT_TRUE(eng_net_session_active());
  // The partner's frames keep coming (its newest one is this frame's), so
  // that the session lasts through the spells and lines below.
  auto tick = [&] {
    ses.partner_frame_ms = now;
    vdl_online_frame();
  };
  ram_byte(0x2F3502) = 2;
  ram_byte(0x2F3504) = 0;
  ram_byte(0x2F3505) = 7;
  const u32 t0 = now;
  tick();
  EXPECT_EQ(ses.lag_spell_ms, t0);
  now = t0 + 1500;
  tick();
  EXPECT_NE(toast(), "PARTNER CONNECTION IS LAGGING");
  now = t0 + 1501;
  tick();
  EXPECT_EQ(toast(), "PARTNER CONNECTION IS LAGGING");
  EXPECT_EQ(ses.lag_warn_ms, t0 + 1501);
  now = t0 + 1501 + 8000;
  tick();
  EXPECT_EQ(ses.lag_warn_ms, t0 + 1501);
  now = t0 + 1501 + 8001;
  tick();
  EXPECT_EQ(ses.lag_warn_ms, t0 + 1501 + 8001);
  ram_byte(0x2F3505) = 6;
  tick();
  EXPECT_EQ(ses.lag_spell_ms, 0u);
  ram_byte(0x2F3505) = 7;
  ram_byte(0x2F3502) = 0;  // not live: no spell
  tick();
  EXPECT_EQ(ses.lag_spell_ms, 0u);

  const u32 h0 = ses.health_line_ms;
  auto line_at = [&](u32 t) {
    now = t;
    testing::internal::CaptureStderr();
    tick();
    return testing::internal::GetCapturedStderr().find("[LINKHEALTH] frame ") != std::string::npos;
  };
  EXPECT_FALSE(line_at(h0 + 29999));
  EXPECT_TRUE(line_at(h0 + 30000));
  const u32 h1 = ses.health_line_ms;
  EXPECT_EQ(h1, h0 + 30000);
  // A bad packet area from the partner changes the counts.
  vdl_link_chip()->st.bad += 1;
  EXPECT_FALSE(line_at(h1 + 1999));
  EXPECT_TRUE(line_at(h1 + 2000));
  EXPECT_FALSE(line_at(h1 + 4500));  // nothing changed since
  ram_byte(0x2F3502) = ram_byte(0x2F3504) = ram_byte(0x2F3505) = 0;
}

TEST_F(SessionSides, AJoinThatGetsNoAnswerOrIsRefusedEndsAfterEightSeconds) {
  start_online("ME", 1);
  join_address(lobby.address().c_str());
  EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
  const u32 t0 = now;
  frames(8000 / 17 - 1);
  now = t0 + 8000;  // 8000 ms: still joining
  frame();
  EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
  now = t0 + 8001;
  frame();  // 8001 ms: given up
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
  EXPECT_EQ(toast(), no_answer());

  lobby.peer.take();
  join_address(lobby.address().c_str());
  std::vector<nettest::Dgram> h = lobby.peer.take_kind(NK_HELLO, nettest::kAwait);
  ASSERT_FALSE(h.empty());
  lobby.peer.send(h[0].from, NK_WELCOME, nettest::welcome(255, {}, LINK_FRAME, 2), h[0].m.seq, 1);
  FakeLobby::poll_until([] {
    char st[96];
    eng_net_status(st, sizeof st);
    return std::string(st).find("in progress") != std::string::npos;
  });
  frames(8000 / 17 + 2);
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
  EXPECT_EQ(toast(), "THAT ROOM IS ALREADY PLAYING");
}

// The session and the network client on one test clock, a frame at a time.
class SessionOnOneClock : public SessionSides {
 protected:
  void SetUp() override {
    SessionSides::SetUp();
    share_clock();
  }
};

// A link to the room lost before an episode (the lobby fell silent for
// 10 s, as a host that was held up does) is told at once and joined again:
// asked again 500 ms after the loss, and on as long as a linked pair waits
// for a lost link (60 s), since its room was there a moment ago; in the room
// again when the lobby answers, at once or after a hold-up of 30-60 s; when
// it never does, the join ends 60 s after the loss with the join's toast.
TEST_F(SessionOnOneClock, ALobbyLinkLostBeforeAnEpisodeIsJoinedAgainWhileItsRoomMayAnswer) {
  constexpr u32 kNever = ~0u;
  for (const u32 answers_after : {1500u, 30000u, 59900u, kNever}) {
    SCOPED_TRACE(answers_after);
    reset_online(port);
    lobby.peer.take();
    start_online("ME", 1);
    join_address(lobby.address().c_str());
    ASSERT_TRUE(lobby.welcome(1, {{0, 0, "HOST"}, {1, 0, "ME"}}));
    pass(17);
    ASSERT_EQ(ses.join_started_ms, 0u);
    for (int i = 0; i < 120 && eng_net_connected(); ++i) pass(100);
    ASSERT_FALSE(eng_net_connected());
    char st[96];
    eng_net_status(st, sizeof st);
    EXPECT_STREQ(st, "Offline (connection lost)");
    const u32 lost_at = now;
    EXPECT_EQ(toast(), "CONNECTION LOST - RECONNECTING");
    EXPECT_EQ(ses.join_started_ms, lost_at);
    EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
    lobby.peer.take();
    pass(499);
    EXPECT_TRUE(lobby.peer.take_kind(NK_HELLO).empty());
    pass(1);
    EXPECT_EQ(lobby.peer.take_kind(NK_HELLO, nettest::kAwait).size(), 1u) << "asked again";
    // Silent up to the answer (or the end): the join goes on, HELLOs sent
    // all the while, past the first join's 8000 ms.
    int hellos_after_8s = 0;
    const u32 silent_to = answers_after == kNever ? lost_at + 59900 : lost_at + answers_after;
    // The last 1000 ms of HELLOs are left to the lobby's answer.
    while (now < silent_to) {
      pass(100);
      if (now + 1000 < silent_to) {
        const size_t n = lobby.peer.take_kind(NK_HELLO).size();
        if (now > lost_at + 8100) hellos_after_8s += int(n);
      }
      ASSERT_EQ(ses.mode, SESSION_MODE_ADDRESS) << now - lost_at << " ms after the loss";
    }
    if (answers_after > 8100) {
      EXPECT_GT(hellos_after_8s, 0) << "not asked again after 8 s";
    }
    if (answers_after != kNever) {
      ASSERT_TRUE(lobby.welcome(1, {{0, 0, "HOST"}, {1, 0, "ME"}}));
      pass(17);
      EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
      EXPECT_EQ(ses.join_started_ms, 0u);
      EXPECT_TRUE(eng_net_connected());
    } else {
      now = lost_at + 59999;
      pass(1);
      EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS) << "60000 ms: still joining";
      pass(1);
      EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
      EXPECT_EQ(toast(), no_answer());
      EXPECT_FALSE(eng_net_connected());
    }
    eng_net_disconnect();
  }
}

// On the LAN host, a partner that chose to leave (its client sends LEAVE)
// has left: the host's page is the hosting page again, saying the partner
// left (state 6, with STOP HOSTING). One that fell silent has dropped
// (state 5). Either may come back: the episode waits for it.
TEST_F(SessionOnOneClock, APartnerThatLeavesIsToldAsLeftOneThatFallsSilentAsDropped) {
  for (const bool leaves : {true, false}) {
    SCOPED_TRACE(leaves);
    reset_online(port);
    lobby.peer.take();
    start_online("ME", 1);
    host_lan();
    ASSERT_TRUE(eng_net_hosting());
    for (int i = 0; i < 50 && !eng_net_connected(); ++i) pass(17);
    ASSERT_TRUE(eng_net_connected());
    // The partner, played by hand: joins, answers twice half a second
    // apart, is ready, acknowledges its GO and PINGs each second.
    nettest::Peer& pal = lobby.peer;
    const net_addr host = nettest::loopback(port);
    const std::vector<u8> ping(NET_PING_PAYLOAD, 0);
    pal.send(host, NK_HELLO, nettest::hello("PAL", LINK_FRAME), 1);
    pass(17);
    ASSERT_EQ(pal.take_kind(NK_WELCOME, nettest::kAwait).size(), 1u);
    pal.send(host, NK_PING, ping);
    pass(500);
    pal.send(host, NK_PING, ping);
    pal.send(host, NK_READY, {1}, 2);
    u32 last_ping = now;
    for (int i = 0; i < 400 && !ses.episode; ++i) {
      pass(17);
      if (now - last_ping >= 1000) {
        pal.send(host, NK_PING, ping);
        last_ping = now;
      }
      for (const nettest::Dgram& g : pal.take_kind(NK_GO)) {
        std::vector<u8> ack;
        nettest::put16(ack, g.m.seq);
        pal.send(host, NK_GO_ACK, ack);
      }
    }
    ASSERT_TRUE(ses.episode);
    online_view v;
    vdl_online_get_view(&v);
    ASSERT_EQ(v.state, ONLINE_VIEW_LINKED);
    if (leaves) pal.send(host, NK_LEAVE, {});
    for (int i = 0; i < 100 && v.state == ONLINE_VIEW_LINKED; ++i) {
      pass(100);
      vdl_online_get_view(&v);
    }
    EXPECT_EQ(v.state, leaves ? ONLINE_VIEW_LEFT : ONLINE_VIEW_DROPPED);
    if (leaves) {
      EXPECT_STREQ(v.partner, "PAL");
    }
    EXPECT_TRUE(ses.episode);
    EXPECT_EQ(toast(), "PARTNER LEFT - WAITING FOR REJOIN");
    EXPECT_TRUE(eng_net_hosting());
    for (int i = 0; i < 50 && !eng_net_connected(); ++i) pass(17);
    vdl_online_get_view(&v);
    EXPECT_EQ(v.state, leaves ? ONLINE_VIEW_LEFT : ONLINE_VIEW_DROPPED);
    leave();
  }
}

// A join refused as full asks again with a new HELLO half a second after
// the refusal, for as long as the join is given: a lobby that refuses twice
// and admits the third HELLO has the machine in the room; one that refuses
// every HELLO has been asked again and again when the join ends after
// 8000 ms with "THAT ROOM IS FULL". So too for a machine let in first and
// then told it is no member (as the LAN host tells one whose slot went to
// another), whose own join again is refused as full: its join is given
// 8000 ms from that refusal. A room refused as playing is asked again in the
// same way, on a first join and after being let in.
class SessionRefusedJoin : public SessionSides {
 protected:
  u32 first_refusal = 0, ended_at = 0;
  // Plays the lobby until the join ends (after letting the machine in and
  // dropping it, when let_in_first), refusing with the reason (1 full, 2 in
  // progress); returns the refusals it sent.
  int refuse(int admit_after, bool let_in_first = false, int reason = 1) {
    const std::string said = reason == 1 ? "room full" : "in progress";
    start_online("ME", 1);
    join_address(lobby.address().c_str());
    if (let_in_first) {
      EXPECT_TRUE(lobby.welcome(1, {{0, 0, "HOST"}, {1, 0, "ME"}}));
      frame();
      lobby.peer.send(lobby.client, NK_WELCOME, nettest::welcome(255, {}, LINK_FRAME, 8), 0, 1);
      EXPECT_TRUE(FakeLobby::poll_until([] { return !eng_net_connected(); }));
      frame();
    }
    const u32 t0 = now;
    int refusals = 0;
    u16 last_seq = 0;
    u32 refused_at = 0;
    while (ses.mode == SESSION_MODE_ADDRESS && !eng_net_connected() && now - t0 <= 8100) {
      for (const nettest::Dgram& d : lobby.peer.take_kind(NK_HELLO)) {
        if (d.m.seq == last_seq) continue;  // a resend of a HELLO already answered
        if (refused_at) {
          EXPECT_GE(now - refused_at, 500u);
          EXPECT_LE(now - refused_at, 1000u);
        }
        last_seq = d.m.seq;
        if (refusals == admit_after) {
          lobby.peer.send(d.from, NK_WELCOME, nettest::welcome(1, {{0, 0, "HOST"}, {1, 0, "ME"}}, LINK_FRAME), d.m.seq,
                          1);
        } else {
          lobby.peer.send(d.from, NK_WELCOME, nettest::welcome(255, {}, LINK_FRAME, reason), d.m.seq, 1);
          if (!refusals) first_refusal = now;
          ++refusals;
        }
        EXPECT_TRUE(FakeLobby::poll_until([&] {
          char st[96];
          eng_net_status(st, sizeof st);
          return eng_net_connected() || std::string(st).find(said) != std::string::npos;
        }));
        refused_at = now;
      }
      frame();
    }
    ended_at = now;
    return refusals;
  }
};

TEST_F(SessionRefusedJoin, AFullRoomIsAskedAgainUntilItAdmits) {
  EXPECT_EQ(refuse(2), 2);
  EXPECT_TRUE(eng_net_connected());
  frame();
  EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
}

TEST_F(SessionRefusedJoin, AFullRoomIsAskedAgainUntilTheJoinEnds) {
  EXPECT_GE(refuse(-1), 10);
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
  EXPECT_EQ(toast(), "THAT ROOM IS FULL");
}

TEST_F(SessionRefusedJoin, LetInThenRefusedAsFullAsksAgainUntilItAdmits) {
  EXPECT_EQ(refuse(2, true), 2);
  EXPECT_TRUE(eng_net_connected());
  frame();
  EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
}

TEST_F(SessionRefusedJoin, LetInThenRefusedAsFullAsksAgainUntilTheJoinEnds) {
  EXPECT_GE(refuse(-1, true), 10);
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
  EXPECT_EQ(toast(), "THAT ROOM IS FULL");
  EXPECT_GT(ended_at - first_refusal, 8000u);
  EXPECT_LE(ended_at - first_refusal, 8100u);
}

TEST_F(SessionRefusedJoin, ARoomThatPlaysIsAskedAgainAsAFullOne) {
  struct Case {
    bool let_in_first;
    int admit_after;  // refusals before the lobby admits; -1 never
  } cases[] = {{false, 2}, {true, 2}, {true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.let_in_first << " " << c.admit_after);
    reset_online(port);
    lobby.peer.take();
    const int refusals = refuse(c.admit_after, c.let_in_first, 2);
    if (c.admit_after >= 0) {
      EXPECT_EQ(refusals, c.admit_after);
      EXPECT_TRUE(eng_net_connected());
      frame();
      EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
    } else {
      EXPECT_GE(refusals, 10);
      EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
      EXPECT_EQ(toast(), "THAT ROOM IS ALREADY PLAYING");
      EXPECT_GT(ended_at - first_refusal, 8000u);
      EXPECT_LE(ended_at - first_refusal, 8100u);
    }
    eng_net_disconnect();
  }
}

// The episode tick reads the clock once: a new join begun in a tick (let
// in, then refused as full on joining again) is measured from that tick's
// reading, however the millisecond moves between the tick's reads. Here
// the network's clock, which the session reads too, moves on at every
// read: the join is asked again, not ended at once as "THAT ROOM IS FULL".
TEST_F(SessionRefusedJoin, ANewJoinIsMeasuredFromItsTicksOwnReadingOfTheClock) {
  static u32 ticking;
  ticking = 500000;
  online_clock_override(nullptr, nullptr);
  const net_clock_fns fns{[] { return ticking++; }, nullptr, nullptr};
  net_set_clock(&fns);
  start_online("ME", 1);
  join_address(lobby.address().c_str());
  ASSERT_TRUE(lobby.welcome(1, {{0, 0, "HOST"}, {1, 0, "ME"}}));
  vdl_online_frame();
  lobby.peer.send(lobby.client, NK_WELCOME, nettest::welcome(255, {}, LINK_FRAME, 8), 0, 1);
  ASSERT_TRUE(FakeLobby::poll_until([] { return !eng_net_connected(); }));
  std::vector<nettest::Dgram> h = lobby.peer.take_kind(NK_HELLO, nettest::kAwait);
  ASSERT_FALSE(h.empty());
  lobby.peer.send(h.back().from, NK_WELCOME, nettest::welcome(255, {}, LINK_FRAME, NET_REFUSE_ROOM_FULL),
                  h.back().m.seq, 1);
  ASSERT_TRUE(FakeLobby::poll_until([] { return eng_net_end_cause() == NET_END_REFUSED; }));
  testing::internal::CaptureStderr();
  vdl_online_frame();
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_NE(log.find("let in, then refused as full on joining again: a new join"), std::string::npos) << log;
  EXPECT_NE(ses.join_started_ms, 0u);
  EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS);
  EXPECT_NE(toast(), "THAT ROOM IS FULL");
  for (int i = 0; i < 10; ++i) vdl_online_frame();
  EXPECT_EQ(ses.mode, SESSION_MODE_ADDRESS) << "the join ended " << ticking - ses.join_started_ms << " ms on";
}

// What a join does with a refusal is decided by the refusal's reason code:
// a full room or server (1, 6) and a room that plays (2) are asked again
// until the join ends, with the toast of the latest such refusal; a room
// that is gone (3), another version (4), too many players from the address
// (5) and a request the server could not read (7) are not asked again, and
// the join ends 8000 ms after it began, saying the room is gone for 3.
TEST_F(SessionRefusedJoin, EachRefusalIsTakenByItsReasonCode) {
  struct Case {
    int reason;
    bool asked_again;
    std::string toast;
  } cases[] = {
      {NET_REFUSE_ROOM_FULL, true, "THAT ROOM IS FULL"}, {NET_REFUSE_PLAYING, true, "THAT ROOM IS ALREADY PLAYING"},
      {NET_REFUSE_NO_ROOM, false, "THAT ROOM IS GONE"},  {NET_REFUSE_VERSION, false, no_answer()},
      {NET_REFUSE_ADDRESS, false, no_answer()},          {NET_REFUSE_SERVER_FULL, true, "THAT ROOM IS FULL"},
      {NET_REFUSE_REQUEST, false, no_answer()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    reset_online(port);
    lobby.peer.take();
    start_online("ME", 1);
    join_address(lobby.address().c_str());
    const u32 t0 = now;
    int joins = 0;
    u16 last_seq = 0;
    while (ses.mode == 2 && now - t0 <= 8100) {
      for (const nettest::Dgram& d : lobby.peer.take_kind(NK_HELLO)) {
        if (d.m.seq == last_seq) continue;  // a resend of a HELLO already refused
        last_seq = d.m.seq;
        ++joins;
        lobby.peer.send(d.from, NK_WELCOME, nettest::welcome(255, {}, LINK_FRAME, c.reason), d.m.seq, 1);
        EXPECT_TRUE(FakeLobby::poll_until([] { return eng_net_end_cause() == NET_END_REFUSED; }));
        EXPECT_EQ(eng_net_end_reason(), c.reason);
      }
      frame();
    }
    EXPECT_EQ(ses.mode, 0);
    EXPECT_GT(now - t0, 8000u);
    if (c.asked_again) {
      EXPECT_GE(joins, 10);
    } else {
      EXPECT_EQ(joins, 1);
    }
    EXPECT_EQ(toast(), c.toast);
    eng_net_disconnect();
  }
}

}  // namespace
