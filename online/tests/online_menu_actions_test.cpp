// The online menu's actions and read-outs, and the connection primitives
// behind them: the lobby-server and join-address settings, the ONLINE page's
// view, the game list of lobby rooms and LAN hosts, joining a row, the
// remembered room and its check, leaving. The lobby is played by hand on
// 127.0.0.1.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/file_replace.h"
#include "online/rooms.h"
#include "online/voice_chat.h"
#include "online/tests/session_fixture.h"

using namespace sessiontest;
using nettest::Member;

namespace {

// The voice chat reads its echo-cancellation setting once, at its start-up:
// off in this program, so that the microphone level is that of the samples
// fed in.
const bool kVoiceWithoutDsp = setenv("VDL_VOICE_DSP", "0", 1) == 0;

class OnlineMenu : public SessionTest {
 protected:
  FakeLobby lobby;
  net_addr browser{};

  void SetUp() override {
    SessionTest::SetUp();
    vdl_rooms_reset();
  }
  void TearDown() override {
    vdl_rooms_reset();
    unsetenv("VDL_NET_ROOM_CODE");
    SessionTest::TearDown();
  }
  // Starts with the hand-played lobby as the server.
  void start(int side = 1, const std::string& extra = "") {
    start_online("ME", side, extra);
    std::snprintf(online_cfg.server, sizeof online_cfg.server, "%s", lobby.address().c_str());
    eng_net_preset_server(online_cfg.server);
  }
  static void room(std::vector<u8>& p, u16 number, const std::string& name, u16 version = 1, u8 started = 0,
                   u8 players = 1, u8 max = 2) {
    nettest::put16(p, number);
    nettest::put16(p, version);
    p.insert(p.end(), {started, players, max, 0, u8(name.size())});
    nettest::append(p, name);
  }
  // Answers the browser's pending query with this room list.
  void answer(const std::vector<u8>& rooms) {
    std::vector<nettest::Dgram> got = lobby.peer.take_kind(NK_ROOMS_REQ, nettest::kAwait);
    ASSERT_FALSE(got.empty());
    browser = got.back().from;
    lobby.peer.take();
    lobby.peer.send(browser, NK_ROOMS, rooms);
    ASSERT_TRUE(nettest::step_until([] { vdl_rooms_poll(); }, [] { return vdl_rooms_answered() != 0; }));
  }
  // A LAN host as discovery hears it.
  static void lan_host(int port, const std::string& name) {
    std::vector<u8> p = {u8(name.size())};
    nettest::append(p, name);
    nettest::put16(p, 1);
    nettest::put16(p, 1);
    nettest::put16(p, 1);
    nettest::Peer builder;
    builder.id[0] = 'q';
    builder.id[1] = '7';
    builder.game_version = 1;
    const std::vector<u8> d = builder.build(NK_INFO, p);
    const net_addr from = nettest::loopback(port);
    eng_net_discovery_rx(d.data(), int(d.size()), &from, 0);
  }
};

TEST_F(OnlineMenu, LobbyServerSettingChecks) {
  start();
  struct Case {
    const char* text;
    const char* problem;  // null: taken
    const char* stored;
  };
  const std::string too_long(64, 'a');
  const std::string longest(63, 'b');
  const Case cases[] = {
      {"Lobby.Example.NET:2000", nullptr, "lobby.example.net:2000"},
      {"010.1.2.03", nullptr, "10.1.2.3"},
      {"1.2.3", "Enter a complete IPv4 address, such as 192.168.1.20.", nullptr},
      {"1.2.3.4.", "Enter a complete IPv4 address, such as 192.168.1.20.", nullptr},
      {"1.2.3.4.5", "Enter a complete IPv4 address, such as 192.168.1.20.", nullptr},
      {"1.2.3.256", "IPv4 addresses need four numbers from 0 to 255.", nullptr},
      {"1.2.3.0001", "IPv4 addresses need four numbers from 0 to 255.", nullptr},
      {"-lobby.net", "Use letters, digits, dots and hyphens for the host.", nullptr},
      {"lobby.-net", "Use letters, digits, dots and hyphens for the host.", nullptr},
      {"lob_by.net", "Use letters, digits, dots and hyphens for the host.", nullptr},
      {"lobby-.net", "Use a valid hostname or IPv4 address.", nullptr},
      {".lobby.net", "Use a valid hostname or IPv4 address.", nullptr},
      {"lobby-", "A hostname cannot end with a hyphen.", nullptr},
      {"lobby:", "Enter a port from 1 to 65535 after the colon.", nullptr},
      {"lobby:0", "The port must be from 1 to 65535.", nullptr},
      {"lobby:70000", "The port must be from 1 to 65535.", nullptr},
      {"lobby:99999999999999999999", "The port must be from 1 to 65535.", nullptr},
      {"https://lobby.net", "Use host:port, without https:// or a path.", nullptr},
      {"lobby:80/x", "Use host:port, without https:// or a path.", nullptr},
      {"", "Enter a hostname or IPv4 address.", nullptr},
      {":27750", "Enter a hostname or IPv4 address.", nullptr},
      {too_long.c_str(), "The server address must be at most 63 characters.", nullptr},
      // Each bound on both sides: 63 characters, ports 1 and 65535, parts of
      // 255 and of three digits.
      {longest.c_str(), nullptr, longest.c_str()},
      {"lobby:1", nullptr, "lobby:1"},
      {"lobby:65535", nullptr, "lobby:65535"},
      {"lobby:65536", "The port must be from 1 to 65535.", nullptr},
      {"255.1.2.255", nullptr, "255.1.2.255"},
      {"001.2.3.4:80", nullptr, "1.2.3.4:80"},
  };
  for (const Case& k : cases) {
    const std::string before = online_cfg.server;
    const char* problem = vdl_online_set_server(k.text);
    if (k.problem) {
      ASSERT_NE(problem, nullptr) << k.text;
      EXPECT_STREQ(problem, k.problem) << k.text;
      EXPECT_EQ(online_cfg.server, before) << k.text;
    } else {
      EXPECT_EQ(problem, nullptr) << k.text << ": " << problem;
      EXPECT_STREQ(online_cfg.server, k.stored);
      EXPECT_EQ(toast(), "SERVER SAVED");
      EXPECT_NE(slurp("online.cfg").find(std::string("server=") + k.stored + "\n"), std::string::npos);
    }
  }
  EXPECT_STREQ(vdl_online_set_server(nullptr), "Enter a hostname or IPv4 address.");
}

TEST_F(OnlineMenu, TheSameServerKeepsTheRejoinOfferAndANewOneForgetsIt) {
  start();
  ASSERT_EQ(vdl_online_set_server("lobby.test"), nullptr);
  online_cfg.last_room_id = 7;
  std::strcpy(online_cfg.last_code, "ACDE");
  online_cfg.last_side = 2;
  online_cfg.toast[0] = 0;
  EXPECT_EQ(vdl_online_set_server("LOBBY.test"), nullptr);
  EXPECT_EQ(online_cfg.last_room_id, 7);
  EXPECT_EQ(toast(), "");
  EXPECT_EQ(vdl_online_set_server("other.test"), nullptr);
  EXPECT_EQ(online_cfg.last_room_id, 0);
  EXPECT_STREQ(online_cfg.last_code, "");
  EXPECT_STREQ(eng_net_server(), "other.test");
  EXPECT_EQ(slurp("online.cfg").find("rejoin="), std::string::npos);
}

TEST_F(OnlineMenu, AServerThatCannotBeSavedChangesNothing) {
  EXPECT_STREQ(vdl_online_set_server("lobby.test"), "Online settings are not ready yet.");
  start();
  online_cfg.last_room_id = 7;
  std::strcpy(online_cfg.last_code, "ACDE");
  vdl_replace_fault = {.at = REPLACE_FAULT_TEMP, .err = EACCES};  // the save's temporary file cannot be made
  const std::string before = online_cfg.server;
  EXPECT_STREQ(vdl_online_set_server("lobby.test"), "Could not save online.cfg. Check that it is writable.");
  EXPECT_EQ(online_cfg.server, before);
  EXPECT_EQ(online_cfg.last_room_id, 7);
  vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
  join_address(lobby.address().c_str());
  EXPECT_STREQ(vdl_online_set_server("lobby.test"), "Leave the online game or cancel joining first.");
}

TEST_F(OnlineMenu, JoinAddressSetting) {
  EXPECT_TRUE(vdl_online_set_join_ip("10.0.0.5"));  // also before start-up
  EXPECT_EQ(online_cfg.join_ip[3], 5);
  EXPECT_EQ(online_cfg.join_port, 27750);
  start();
  // Read as "%u.%u.%u.%u:%d%c" reads it: white space before a number and a
  // sign are taken, a ":" without a number keeps the default port, text after
  // the fourth number without a ":" is not read, nothing may follow a port;
  // parts over 255 and ports outside 1-65535 are refused as written.
  struct Case {
    const char* text;
    bool ok;
    int port;
    int first;  // the first part taken
  };
  const Case cases[] = {
      {"192.168.1.20:4000", true, 4000, 192},
      {"192.168.1.21", true, 27750, 192},
      {"192.168.1.22:4000x", false, 0, 0},
      {"192.168.1.22:4000 ", false, 0, 0},
      {"192.168.1.256", false, 0, 0},
      {"192.168.1.255", true, 27750, 192},
      {"192.168.1.23:0", false, 0, 0},
      {"192.168.1.23:1", true, 1, 192},
      {"192.168.1.24:70000", false, 0, 0},
      {"192.168.1.24:65535", true, 65535, 192},
      {"192.168.1.24:65536", false, 0, 0},
      {"192.168.1", false, 0, 0},
      {"4294967297.1.1.1", false, 0, 0},
      {"1.2.3.4:4294967376", false, 0, 0},
      // Past 64 bits too a number stays too large: 2^64 + 1 and 2^64 + 80.
      {"18446744073709551617.1.1.1", false, 0, 0},
      {"1.2.3.4:18446744073709551696", false, 0, 0},
      {"192.168.1.25:", true, 27750, 192},
      {" 10.0.0.5", true, 27750, 10},
      {"1.2.3.4: 80", true, 80, 1},
      {"1.2.3.4:+80", true, 80, 1},
      {"1.2.3.4:-80", false, 0, 0},
      {"1.2.3.-1", false, 0, 0},
      {"-0.2.3.4", true, 27750, 0},
      {"0255.2.3.4", true, 27750, 255},
      {"1. 2.3.4", true, 27750, 1},
      {"1.2.3.4 (lan)", true, 27750, 1},
      {"1.2.3.4:x", true, 27750, 1},
      {"1..2.3.4", false, 0, 0},
      {"", false, 0, 0},
      {"1.2.3.4.", true, 27750, 1},
  };
  for (const Case& k : cases) {
    online_cfg.toast[0] = 0;
    online_cfg.join_port = 1;
    EXPECT_EQ(vdl_online_set_join_ip(k.text), k.ok) << k.text;
    if (k.ok) {
      EXPECT_EQ(online_cfg.join_port, k.port) << k.text;
      EXPECT_EQ(online_cfg.join_ip[0], k.first) << k.text;
      EXPECT_EQ(toast(), "") << k.text;
    } else {
      EXPECT_EQ(online_cfg.join_port, 1) << k.text;
      EXPECT_EQ(toast(), "THAT ADDRESS IS NOT VALID") << k.text;
    }
  }
  EXPECT_NE(slurp("online.cfg").find("join=1.2.3.4:27750\n"), std::string::npos);
  // A valid address that cannot be saved is taken for this session, and says so.
  vdl_replace_fault = {.at = REPLACE_FAULT_TEMP, .err = EACCES};
  online_cfg.toast[0] = 0;
  EXPECT_FALSE(vdl_online_set_join_ip("192.168.1.30:5000"));
  EXPECT_EQ(online_cfg.join_port, 5000);
  EXPECT_EQ(toast(), "");
  vdl_replace_fault = {.at = REPLACE_FAULT_NONE, .err = 0};
  EXPECT_NE(slurp("online.cfg").find("join=1.2.3.4:27750\n"), std::string::npos);
}

TEST_F(OnlineMenu, ViewBeforeStartUpAndOfTheVoiceSettings) {
  online_view v;
  vdl_online_get_view(&v);
  EXPECT_EQ(v.state, ONLINE_VIEW_NONE);
  EXPECT_EQ(v.ping, -1);
  EXPECT_STREQ(v.name, "PLAYER");
  EXPECT_EQ(v.partner_volume, 100);
  EXPECT_STREQ(v.join_addr, "192.168.1.2");
  start(1, "mic_muted=1\npush_to_talk=1\n");
  vdl_online_get_view(&v);
  EXPECT_EQ(v.mic_muted, 0);  // push-to-talk: muting does not apply
  EXPECT_EQ(v.push_to_talk, 1);
  EXPECT_STREQ(v.partner, "PARTNER");
  EXPECT_STREQ(v.server, lobby.address().c_str());
  EXPECT_STREQ(vdl_online_default_server(), ONLINE_DEFAULT_SERVER);
}

// While the partner is gone the view counts whole seconds since it first
// saw them gone: 1,999 ms are 1 s, 2,000 ms 2 s; back to 0 once they return
// and counted afresh when they go again.
TEST_F(OnlineMenu, ViewCountsWholeSecondsSinceThePartnerDropped) {
  start();
  ses.episode = true;  // an online game without a running session: dropped
  online_view v;
  vdl_online_get_view(&v);
  ASSERT_EQ(v.state, ONLINE_VIEW_DROPPED);
  EXPECT_EQ(v.drop_seconds, 0);
  const u32 t0 = now;
  for (const u32 later : {999u, 1000u, 1999u, 2000u, 61000u}) {
    now = t0 + later;
    vdl_online_get_view(&v);
    EXPECT_EQ(v.drop_seconds, s32(later / 1000)) << later;
  }
  ses.episode = false;
  vdl_online_get_view(&v);
  EXPECT_EQ(v.drop_seconds, 0);
  ses.episode = true;
  now += 5000;
  vdl_online_get_view(&v);
  EXPECT_EQ(v.drop_seconds, 0);
  now += 1500;
  vdl_online_get_view(&v);
  EXPECT_EQ(v.drop_seconds, 1);
  ses.episode = false;
}

// The partner volume is kept within 0-200 %.
TEST_F(OnlineMenu, ViewOfThePartnerVolumeWithinItsRange) {
  start();
  struct Case {
    int set, shown;
  } cases[] = {{250, 200}, {200, 200}, {199, 199}, {0, 0}, {-3, 0}};
  for (const Case& c : cases) {
    vdl_online_set_volume(c.set);
    online_view v;
    vdl_online_get_view(&v);
    EXPECT_EQ(v.partner_volume, c.shown) << c.set;
  }
}

// Hosting on the local network shows up to three own addresses, each
// flagged when it lies in 100.64.0.0/10 (100.64.x.x to 100.127.x.x).
const char* g_addresses[3];
int test_addresses(char out[3][20]) {
  int n = 0;
  for (const char* a : g_addresses) std::snprintf(out[n++], 20, "%s", a);
  return n;
}

TEST_F(OnlineMenu, ViewOfTheOwnAddressesWhileHosting) {
  start();
  online_address_source(test_addresses);
  struct Case {
    const char* addresses[3];
    u8 vpn[3];
  } cases[] = {
      {{"100.63.255.1", "100.64.0.1", "100.127.255.9"}, {0, 1, 1}},
      {{"100.128.0.1", "101.64.0.1", "99.100.0.1"}, {0, 0, 0}},
  };
  vdl_online_host_lan();
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) g_addresses[i] = c.addresses[i];
    ses.address_count = 0;  // looked up again
    online_view v;
    vdl_online_get_view(&v);
    ASSERT_EQ(v.state, ONLINE_VIEW_HOSTING);
    ASSERT_EQ(v.addr_count, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_STREQ(v.addr[i], c.addresses[i]);
      EXPECT_EQ(v.addr_vpn[i], c.vpn[i]) << c.addresses[i];
    }
  }
  online_address_source(no_addresses);
}

// The microphone meter of the view: the chunk level / 350 in whole steps,
// 8 from 2800 on (3149 is still 8, 3150 would be 9 and is held at 8), 0 while
// muted. Each case sends one chunk of a constant sample value, whose level
// is that value.
TEST_F(OnlineMenu, ViewOfTheMicrophoneLevelInStepsOf350) {
  // No capture device: its thread would add its own silence between the
  // test's chunks.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  start(1, "voice=1\n");
  vdl_voice_set_enabled(true);
  vdl_voice_set_muted(false);
  vdl_voice_set_active(true);
  const struct {
    s16 sample;
    int meter;
  } cases[] = {{349, 0},  {350, 1},  {699, 1},  {700, 2},   {1751, 5}, {2799, 7},
               {2800, 8}, {3149, 8}, {3150, 8}, {-1400, 4}, {9000, 8}};
  for (const auto& c : cases) {
    const std::vector<s16> chunk(VOICE_CHUNK, c.sample);
    vdl_voice_capture(chunk.data(), VOICE_CHUNK);
    vdl_voice_tick();
    voice_status vs;
    vdl_voice_get_status(&vs);
    ASSERT_EQ(vs.level, c.sample < 0 ? -c.sample : c.sample) << "a constant chunk's level is its value";
    online_view v;
    vdl_online_get_view(&v);
    EXPECT_EQ(v.mic_level, c.meter) << c.sample;
  }
  online_cfg.cfg_muted = 1;
  online_view v;
  vdl_online_get_view(&v);
  EXPECT_EQ(v.mic_muted, 1);
  EXPECT_EQ(v.mic_level, 0) << "muted";
}

// The link lamp: alive while the game's link-state byte is not 0, lagging
// while alive with a lag (a 16-bit guest word) of 7 or more.
TEST_F(OnlineMenu, ViewOfTheLinkIsAliveAndLaggingFromSevenOn) {
  start();
  struct Case {
    u8 state;
    u8 lag_hi, lag_lo;
    int up, lagging;
  } cases[] = {
      {2, 0, 6, 1, 0}, {2, 0, 7, 1, 1}, {4, 0, 8, 1, 1}, {2, 1, 0, 1, 1},  // 256
      {0, 0, 7, 0, 0},                                                     // not alive: never lagging
  };
  for (const Case& k : cases) {
    ram_byte(0x2F3502) = k.state;
    ram_byte(0x2F3504) = k.lag_hi;
    ram_byte(0x2F3505) = k.lag_lo;
    online_view v;
    vdl_online_get_view(&v);
    EXPECT_EQ(v.link_up, k.up) << int(k.state) << " " << int(k.lag_hi) << " " << int(k.lag_lo);
    EXPECT_EQ(v.link_lagging, k.lagging) << int(k.state) << " " << int(k.lag_hi) << " " << int(k.lag_lo);
  }
  ram_byte(0x2F3502) = ram_byte(0x2F3504) = ram_byte(0x2F3505) = 0;
}

// A join by code asks for the room list and, when it comes, says what it
// found for the code: another version (any but 1), a room already playing, a
// full one (players not below the maximum), or none with the code; a room
// with a free place is joined. Without an answer it gives up after 3500 ms.
TEST_F(OnlineMenu, AJoinByCodeSaysWhatTheRoomListHoldsForTheCode) {
  start();
  struct Case {
    u16 version;
    u8 started, players, max;
    const char* code;  // of the room in the list
    const char* said;  // null: joined
  } cases[] = {
      {2, 0, 1, 2, "ACDF", "THAT ROOM RUNS ANOTHER VERSION"},
      {0, 0, 1, 2, "ACDF", "THAT ROOM RUNS ANOTHER VERSION"},
      {1, 1, 1, 2, "ACDF", "THAT ROOM IS ALREADY PLAYING"},
      {1, 0, 2, 2, "ACDF", "THAT ROOM IS FULL"},
      {1, 0, 4, 3, "ACDF", "THAT ROOM IS FULL"},
      {1, 0, 1, 2, "ACDG", "NO ROOM WITH THAT CODE"},
      {1, 0, 2, 3, "ACDF", nullptr},
  };
  for (const Case& k : cases) {
    join_code("ACDF");
    EXPECT_EQ(toast(), "LOOKING FOR THE ROOM");
    std::vector<u8> p = {2};
    room(p, 7, std::string("X ") + (std::strcmp(k.code, "ACDF") ? "ACDH" : "ACDJ"));
    room(p, 9, std::string("Y ") + k.code, k.version, k.started, k.players, k.max);
    answer(p);
    now += 40;
    vdl_online_service();
    if (k.said) {
      EXPECT_EQ(toast(), k.said) << k.said;
      EXPECT_EQ(ses.mode, SESSION_MODE_NONE) << k.said;
    } else {
      EXPECT_EQ(ses.mode, SESSION_MODE_ROOM);
      EXPECT_EQ(ses.room_id, 9);
      EXPECT_STREQ(ses.room_code, "ACDF");
    }
    EXPECT_STREQ(ses.pending_code, "");
  }
  leave();
  lobby.peer.take();
  join_code("ACDE");
  const u32 t0 = now;
  now = t0 + 3500;
  vdl_online_frame();
  EXPECT_STREQ(ses.pending_code, "ACDE");
  now = t0 + 3501;
  vdl_online_frame();
  EXPECT_STREQ(ses.pending_code, "");
  EXPECT_EQ(toast(), "NO ANSWER FROM THE SERVER");
}

// While the browser is open the frame asks the server again only once more
// than 4000 ms have passed since the last query.
TEST_F(OnlineMenu, TheOpenBrowserAsksAgainOnlyAfterMoreThan4000ms) {
  start();
  vdl_online_browse(1);
  ASSERT_TRUE(ses.browsing);
  const u32 t0 = ses.browse_ms;
  EXPECT_EQ(t0, now);
  EXPECT_FALSE(lobby.peer.take_kind(NK_ROOMS_REQ, nettest::kAwait).empty());
  now = t0 + 4000;
  vdl_online_frame();
  EXPECT_EQ(ses.browse_ms, t0);
  now = t0 + 4001;
  vdl_online_frame();
  EXPECT_EQ(ses.browse_ms, t0 + 4001);
  EXPECT_FALSE(lobby.peer.take_kind(NK_ROOMS_REQ, nettest::kAwait).empty());
}

// The game list takes the first 6 LAN hosts that discovery heard; only the
// rows of the last list can be joined.
TEST_F(OnlineMenu, TheGameListTakesSixLanHostsAndJoinsOnlyListedRows) {
  start();
  vdl_online_browse(1);
  std::vector<u8> p = {3};
  room(p, 1, "ANN ACDE");
  room(p, 2, "BOB ACDF", 1, 1);
  room(p, 3, "CY ACDG", 1, 1);
  answer(p);
  for (int i = 1; i <= 7; ++i) lan_host(30000 + i, "HOST" + std::to_string(i) + " X");
  online_game rows[ONLINE_GAME_ROWS];
  ASSERT_EQ(vdl_online_games(rows, 100), 3 + 6);
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(rows[3 + i].name, ("HOST" + std::to_string(i + 1)).c_str()) << i;
  // Two rows listed: row 2 (a room that is playing) is no row any more.
  ASSERT_EQ(vdl_online_games(rows, 2), 2);
  const std::string before = toast();
  vdl_online_join_game(2);
  EXPECT_EQ(toast(), before);
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
  vdl_online_join_game(1);
  EXPECT_EQ(toast(), "THAT ROOM IS ALREADY PLAYING");
}

TEST_F(OnlineMenu, GameListMergesRoomsAndLanHosts) {
  start();
  vdl_online_browse(1);
  std::vector<u8> p = {32};
  room(p, 1, "ANN ACDE");
  room(p, 2, "BOB ACDF", 2);
  room(p, 3, "CY ACDG", 1, 1);
  room(p, 4, "DEE ACDH", 1, 0, 2, 2);
  room(p, 5, "NOCODE");
  for (int i = 6; i <= 32; ++i) room(p, u16(i), "R" + std::to_string(i) + " ACDJ");
  answer(p);
  lan_host(30001, "HOST ONE");
  lan_host(30002, "TWO");
  lan_host(30003, "THREE");
  online_game rows[ONLINE_GAME_ROWS];
  ASSERT_EQ(vdl_online_games(rows, 34), 34);
  EXPECT_STREQ(rows[0].name, "ANN ACDE");
  EXPECT_STREQ(rows[0].text, "ACDE");
  EXPECT_EQ(rows[0].status, 0);
  EXPECT_EQ(rows[1].status, 3);
  EXPECT_STREQ(rows[1].text, "another version");
  EXPECT_EQ(rows[2].status, 1);
  EXPECT_EQ(rows[3].status, 2);
  EXPECT_STREQ(rows[4].text, "no code");
  EXPECT_TRUE(rows[32].local);
  EXPECT_STREQ(rows[32].name, "HOST");
  EXPECT_STREQ(rows[32].text, "127.0.0.1:30001");
  EXPECT_STREQ(rows[33].name, "TWO");
  EXPECT_EQ(vdl_online_games(rows, 100), 32 + 3);

  // Rows that cannot be joined say why; an open one is joined by id and code.
  vdl_online_join_game(3);
  EXPECT_EQ(toast(), "THAT ROOM IS FULL");
  vdl_online_join_game(2);
  EXPECT_EQ(toast(), "THAT ROOM IS ALREADY PLAYING");
  vdl_online_join_game(1);
  EXPECT_EQ(toast(), "THAT ROOM RUNS ANOTHER VERSION");
  vdl_online_join_game(99);
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
  vdl_online_join_game(0);
  EXPECT_EQ(ses.mode, SESSION_MODE_ROOM);
  EXPECT_EQ(ses.room_id, 1);
  EXPECT_STREQ(ses.room_code, "ACDE");
  EXPECT_EQ(eng_net_room_request, 1);
  EXPECT_FALSE(ses.browsing);
  online_view v;
  vdl_online_get_view(&v);
  EXPECT_EQ(v.state, ONLINE_VIEW_JOINING);
  EXPECT_STREQ(v.joining, "ACDE");
}

TEST_F(OnlineMenu, ARememberedRoomIsCheckedWhileThePageShows) {
  start();
  for (bool still_open : {true, false}) {
    SCOPED_TRACE(still_open);
    online_cfg.last_room_id = 7;
    std::strcpy(online_cfg.last_code, "ACDE");
    online_cfg.last_side = 2;
    online_cfg.last_seen = false;
    save_cfg();
    ses.check_asked = false;
    vdl_online_menu_shown(1);
    vdl_online_service();  // asks for the room list
    now += 40;
    std::vector<u8> p = {1};
    room(p, u16(still_open ? 7 : 8), "PAL ACDE");
    answer(p);
    vdl_online_menu_shown(1);
    testing::internal::CaptureStderr();
    vdl_online_service();
    const std::string log = testing::internal::GetCapturedStderr();
    now += 40;
    online_view v;
    vdl_online_get_view(&v);
    if (still_open) {
      EXPECT_TRUE(online_cfg.last_seen);
      EXPECT_EQ(v.rejoin_offered, 1);
      EXPECT_STREQ(v.rejoin_room, "ACDE");
      EXPECT_EQ(v.rejoin_side, 2);
    } else {
      EXPECT_NE(log.find("[ONLINE] room ACDE is gone: no REJOIN\n"), std::string::npos) << log;
      EXPECT_EQ(online_cfg.last_room_id, 0);
      EXPECT_EQ(v.rejoin_offered, 0);
      EXPECT_EQ(slurp("online.cfg").find("rejoin="), std::string::npos);
    }
  }
}

// The check runs while the ONLINE tab said it showed at most 500 ms ago, and
// asks again once its last query is more than 5000 ms old.
TEST_F(OnlineMenu, TheRememberedRoomCheckKeepsItsTimes) {
  start();
  online_cfg.last_room_id = 7;
  std::strcpy(online_cfg.last_code, "ACDE");
  ses.check_asked = false;
  vdl_online_menu_shown(1);
  now += 501;
  vdl_online_service();
  EXPECT_FALSE(ses.check_asked);
  vdl_online_menu_shown(1);
  now += 500;
  vdl_online_service();
  ASSERT_TRUE(ses.check_asked);
  const u32 asked = now;
  EXPECT_EQ(ses.last_check_ms, asked);
  now = asked + 5000;
  vdl_online_menu_shown(1);
  vdl_online_service();
  EXPECT_EQ(ses.last_check_ms, asked);
  // A fresh query, and the service next 5001 ms after it.
  ses.check_asked = false;
  now += 40;
  vdl_online_menu_shown(1);
  vdl_online_service();
  const u32 again = now;
  EXPECT_EQ(ses.last_check_ms, again);
  now = again + 5001;
  vdl_online_menu_shown(1);
  vdl_online_service();
  EXPECT_EQ(ses.last_check_ms, again + 5001);
}

TEST_F(OnlineMenu, LeavingALinkedRoomRemembersItAndRestoresTheHomeSide) {
  start(1);
  join_room(7, "ACDE");
  ASSERT_TRUE(lobby.welcome(1, {{0, 1, "JOHN SMITH"}, {1, 1, "ME"}}));
  // A linked episode in which the lobby moved this cabinet to P2.
  ses.episode = true;
  qvdl_cabinet_side = 2;
  vdl_link_set_enabled(true);
  testing::internal::CaptureStderr();
  vdl_online_leave();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[ONLINE] left room 7 (ACDE) as P2: REJOIN offered while it is open\n"), std::string::npos);
  EXPECT_STREQ(online_cfg.last_partner, "JOHN_SMITH");
  EXPECT_NE(slurp("online.cfg").find("rejoin=7 ACDE 2 "), std::string::npos);
  EXPECT_NE(slurp("online.cfg").find(" JOHN_SMITH\n"), std::string::npos);
  EXPECT_EQ(qvdl_cabinet_side, 1);
  EXPECT_FALSE(online_episode());
  EXPECT_FALSE(vdl_link_enabled());
  EXPECT_EQ(toast(), "LEFT THE ONLINE GAME - SINGLE PLAYER");
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);

  // A rejoin asks for the side it had.
  lobby.peer.take();
  vdl_online_rejoin();
  EXPECT_EQ(ses.mode, SESSION_MODE_ROOM);
  EXPECT_EQ(ses.rejoin_pref, 2);
  EXPECT_EQ(eng_net_room_request, 7);
  EXPECT_EQ(online_cfg.last_room_id, 0);
}

// Another program holds the LAN host's port: the copy says on the console,
// as in its toast, that it cannot host, and stays offline.
TEST_F(OnlineMenu, HostingOnAPortAnotherProgramHoldsIsSaidOnTheConsole) {
  start();
  const int taken = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(taken, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(u16(port));
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(taken, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0) << port;
  testing::internal::CaptureStdout();
  vdl_online_host_lan();
  const std::string console = testing::internal::GetCapturedStdout();
  close(taken);
  EXPECT_EQ(console, "[ONLINE] CANNOT HOST: PORT 27750 IS IN USE\n");
  EXPECT_EQ(toast(), "CANNOT HOST: PORT 27750 IS IN USE");
  EXPECT_EQ(ses.mode, SESSION_MODE_NONE);
  EXPECT_FALSE(eng_net_hosting());
}

TEST_F(OnlineMenu, NoRoomIsRememberedOutsideALobbyRoom) {
  start(1);
  host_lan();
  ASSERT_EQ(ses.mode, SESSION_MODE_LAN_HOST);
  ses.episode = true;
  ses.room_id = 3;
  std::strcpy(ses.room_code, "ACDE");
  remember_room();
  EXPECT_EQ(online_cfg.last_room_id, 0);
  vdl_online_leave();
  EXPECT_FALSE(eng_net_hosting());
  EXPECT_EQ(online_cfg.last_room_id, 0);
}

TEST_F(OnlineMenu, RoomCodeFromTheEnvironmentWhenValid) {
  start(1);
  setenv("VDL_NET_ROOM_CODE", "MNPQ", 1);
  vdl_online_host_room();
  EXPECT_STREQ(ses.room_code, "MNPQ");
  EXPECT_STREQ(eng_net_room_request_name, "ME MNPQ");
  EXPECT_EQ(eng_net_room_request, -1);
  EXPECT_EQ(toast(), "ROOM CODE MNPQ - OPENING ROOM");
  vdl_online_host_room();  // refused while online
  leave();
  setenv("VDL_NET_ROOM_CODE", "MNPQR", 1);
  testing::internal::CaptureStderr();
  vdl_online_host_room();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(vdl_room_code_valid(ses.room_code));
  EXPECT_STRNE(ses.room_code, "MNPQ");
  EXPECT_NE(log.find("VDL_NET_ROOM_CODE 'MNPQR' is no room code"), std::string::npos);
}

}  // namespace
