// The ONLINE page as the player reads it: the menu itself, driven by its
// pointer, drawn over the online layer, and the words of each drawing (the
// menu's log, VDL_MENU_LOG) and of the toast read for every state the
// player meets: a room browse the server answered, one of a server that
// is silent and one of a server whose name is not found; a partner that
// left the LAN host and one that dropped. The lobby and the partner are
// played by hand on 127.0.0.1, the name service is the test's own, and the
// session and the network share the test's clock.
#include <string>
#include <vector>

#include "net/tests/held_names.h"
#include "online/rooms.h"
#include "online/tests/session_fixture.h"
#include "ui/menu.h"
#include "ui/menu_internal.h"

using namespace sessiontest;

namespace {

// The menu reads the setting once, at its first use: set before any test.
const bool kMenuLogOn = setenv("VDL_MENU_LOG", "1", 1) == 0;

// The room list's toast of a server it cannot ask, with its cause or none
// ("CANNOT REACH THE SERVER - LAN ONLY").
bool says_lan_only(const std::string& toast) { return toast.find("LAN ONLY") != std::string::npos; }

int no_value(int) { return 0; }
void no_change(int, int) {}
void no_action(int) {}

class OnlinePageWords : public SessionTest {
 protected:
  FakeLobby lobby;
  qmenu_host host{};
  std::vector<u32> pixels = std::vector<u32>(size_t(QMENU_W) * QMENU_H);
  double seconds = 10;

  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(kMenuLogOn);
    share_clock();
    vdl_rooms_reset();
    menu_reset();
    menu_set_online_ops(nullptr);  // the online layer itself
    host.menu_get = no_value;
    host.menu_set = no_change;
    host.menu_action = no_action;
    host.options_saved = 1;
    host.talk_key = "STICK CLICK";
    qmenu_open(4);
  }
  void TearDown() override {
    vdl_rooms_reset();
    SessionTest::TearDown();
  }
  // Starts with the hand-played lobby as the server (or `server`).
  void start(const std::string& server = "") {
    start_online("ME", 1);
    const std::string s = server.empty() ? lobby.address() : server;
    std::snprintf(online_cfg.server, sizeof online_cfg.server, "%s", s.c_str());
    eng_net_preset_server(online_cfg.server);
  }
  // One frame of the game, the online layer and the menu; the clocks move
  // on by `ms` first.
  void pass(u32 ms, qmenu_input in = {}) {
    SessionTest::pass(ms);
    seconds += ms / 1000.0;
    in.time = seconds;
    qmenu_update(&host, &in);
  }
  // The pointer rests on a widget until it is picked, then the trigger is
  // pressed and let go there.
  void click(int id) {
    const menu_hit* h = nullptr;
    for (int i = M.nhits - 1; i >= 0 && !h; --i)
      if (M.hits[i].id == id) h = &M.hits[i];
    ASSERT_NE(h, nullptr) << "no widget " << id << " on the page";
    qmenu_input in{};
    in.ptr_valid = 1;
    in.ptr_x = float(h->x) + float(h->w) / 2;
    in.ptr_y = float(h->y) + float(h->h) / 2;
    for (int i = 0; i < 4; ++i) pass(17, in);
    in.trig_pressed = in.trig_held = 1;
    pass(17, in);
    in.trig_pressed = in.trig_held = 0;
    in.trig_released = 1;
    pass(17, in);
  }
  // The words of the whole page as the menu draws it now.
  std::string page() {
    M.drawn = false;
    int rect[4];
    EXPECT_TRUE(qmenu_render(&host, pixels.data(), seconds, rect));
    return M.shown;
  }
  static bool shows(const std::string& page, const std::string& words) { return page.find(words) != std::string::npos; }
  // BROWSE GAMES on the main page.
  void browse() {
    pass(17);
    click(ID_ON + 2);
    ASSERT_EQ(M.screen, 1) << page();
  }
};

// The server answers the browse: its name, its players and its rooms show,
// and nothing says it cannot be reached, neither when the answer comes nor
// once the browse's time has run out.
TEST_F(OnlinePageWords, ABrowseTheServerAnsweredListsItsRooms) {
  start();
  browse();
  const std::vector<nettest::Dgram> asked = lobby.peer.take_kind(NK_ROOMS_REQ, 500);
  ASSERT_FALSE(asked.empty());
  std::vector<u8> info = {10};
  nettest::append(info, "TEST LOBBY");
  nettest::put16(info, 7);
  lobby.peer.send(asked.back().from, NK_INFO, info);
  std::vector<u8> rooms = {2};
  for (const auto& [number, name] : {std::pair<u16, std::string>{7, "ANNA ACDF"}, {9, "BERT ACDG"}}) {
    nettest::put16(rooms, number);
    nettest::put16(rooms, 1);
    rooms.insert(rooms.end(), {0, 1, 2, 0, u8(name.size())});
    nettest::append(rooms, name);
  }
  lobby.peer.send(asked.back().from, NK_ROOMS, rooms);
  ASSERT_TRUE(FakeLobby::poll_until([&] {
    pass(0);
    return vdl_rooms_answered() != 0 && vdl_rooms_count() == 2;
  }));
  pass(17);
  const std::string answered = page();
  EXPECT_TRUE(shows(answered, "TEST LOBBY \xC2\xB7 2 rooms \xC2\xB7 7 online \xC2\xB7 0 on your network")) << answered;
  EXPECT_TRUE(shows(answered, "ANNA") && shows(answered, "BERT")) << answered;
  EXPECT_FALSE(says_lan_only(toast())) << toast();
  for (int i = 0; i < 200; ++i) pass(17);  // past the browse's 3000 ms
  EXPECT_FALSE(says_lan_only(toast())) << toast();
  EXPECT_TRUE(shows(page(), "TEST LOBBY \xC2\xB7 2 rooms")) << page();
}

// A server that never answers: "Asking" for 3000 ms of the network's clock,
// then it does not answer; it was reached, so nothing says it cannot be.
TEST_F(OnlinePageWords, ABrowseOfASilentServerSaysItDoesNotAnswer) {
  start();
  browse();
  const std::string server = lobby.address();
  const u32 asked_at = nettest::g_now;
  ASSERT_FALSE(lobby.peer.take_kind(NK_ROOMS_REQ, 500).empty());
  while (nettest::g_now - asked_at < 2983) pass(17);
  pass(2999 - (nettest::g_now - asked_at));
  EXPECT_TRUE(shows(page(), "Asking " + server)) << page();
  pass(1);
  const std::string silent = page();
  EXPECT_TRUE(shows(silent, server + " does not answer \xC2\xB7 0 on your network")) << silent;
  EXPECT_FALSE(says_lan_only(toast())) << toast();
  pass(17);
  EXPECT_FALSE(says_lan_only(toast())) << toast();
}

// A server whose name the name service does not find: "Looking up" while it
// is asked, then the toast says the server cannot be reached and the page
// lists no rooms.
TEST_F(OnlinePageWords, ABrowseOfAServerWhoseNameIsNotFoundSaysItCannotBeReached) {
  heldnames::begin();
  start("lost.example.org:27750");
  browse();
  ASSERT_TRUE(heldnames::calls_reach(1));
  pass(17);
  EXPECT_TRUE(shows(page(), "Looking up lost.example.org")) << page();
  EXPECT_FALSE(says_lan_only(toast())) << toast();
  heldnames::answer_one();
  ASSERT_TRUE(heldnames::wait_until([] { return heldnames::g_returned.load() >= 1; }));
  ASSERT_TRUE(heldnames::ask_until([] { return resolver_running() == 0; }));
  pass(17);
  EXPECT_EQ(toast(), "SERVER: NAME NOT FOUND - LAN ONLY");
  const std::string failed = page();
  EXPECT_FALSE(shows(failed, "Looking up")) << failed;
  EXPECT_FALSE(shows(failed, " rooms \xC2\xB7 ")) << failed;
  // The page's own line says why.
  EXPECT_TRUE(shows(failed, "lost.example.org:27750: name not found \xC2\xB7 0 on your network")) << failed;
  heldnames::end();
}

// On the LAN host, a partner that joined, linked and then left (its client
// sends LEAVE) is named on the page and in the header as gone while the
// host hosts on; one that fell silent, as dropped while it is waited for.
TEST_F(OnlinePageWords, APartnerThatLeftOrDroppedIsNamedAsSuch) {
  for (const bool leaves : {true, false}) {
    SCOPED_TRACE(leaves);
    reset_online(port);
    lobby.peer.take();
    menu_reset();
    menu_set_online_ops(nullptr);
    qmenu_open(4);
    start_online("ME", 1);
    pass(17);
    click(ID_ON + 4);  // LOCAL NETWORK...
    ASSERT_EQ(M.screen, 2) << page();
    click(ID_ON + 11);  // HOST ON THIS NETWORK
    ASSERT_TRUE(eng_net_hosting());
    for (int i = 0; i < 50 && !eng_net_connected(); ++i) pass(17);
    ASSERT_TRUE(eng_net_connected());
    const std::string hosting = page();
    EXPECT_TRUE(shows(hosting, "HOSTING ON THIS NETWORK \xC2\xB7 PORT 27750")) << hosting;
    EXPECT_TRUE(shows(hosting, "HOSTING \xC2\xB7 WAITING")) << hosting;
    // The partner, played by hand: joins, answers twice half a second
    // apart, is ready, acknowledges its GO and PINGs each second.
    nettest::Peer& pal = lobby.peer;
    const net_addr at = nettest::loopback(port);
    const std::vector<u8> ping(NET_PING_PAYLOAD, 0);
    pal.send(at, NK_HELLO, nettest::hello("PAL", LINK_FRAME), 1);
    pass(17);
    ASSERT_EQ(pal.take_kind(NK_WELCOME, 200).size(), 1u);
    pal.send(at, NK_PING, ping);
    pass(500);
    pal.send(at, NK_PING, ping);
    pal.send(at, NK_READY, {1}, 2);
    u32 last_ping = now;
    for (int i = 0; i < 400 && !ses.episode; ++i) {
      pass(17);
      if (now - last_ping >= 1000) {
        pal.send(at, NK_PING, ping);
        last_ping = now;
      }
      for (const nettest::Dgram& g : pal.take_kind(NK_GO)) {
        std::vector<u8> ack;
        nettest::put16(ack, g.m.seq);
        pal.send(at, NK_GO_ACK, ack);
      }
    }
    ASSERT_TRUE(ses.episode);
    pass(17);
    const std::string linked = page();
    EXPECT_TRUE(shows(linked, "LINKED WITH PAL")) << linked;
    EXPECT_TRUE(shows(linked, "LINKED | You")) << linked;
    if (leaves) pal.send(at, NK_LEAVE, {});
    online_view v;
    vdl_online_get_view(&v);
    for (int i = 0; i < 100 && v.state == ONLINE_VIEW_LINKED; ++i) {
      pass(100);
      vdl_online_get_view(&v);
    }
    pass(17);
    const std::string gone = page();
    if (leaves) {
      EXPECT_TRUE(shows(gone, "PAL LEFT \xC2\xB7 STILL HOSTING")) << gone;
      EXPECT_TRUE(shows(gone, "PAL LEFT \xC2\xB7 HOSTING")) << gone;
      EXPECT_TRUE(shows(gone, "STOP HOSTING")) << gone;
      EXPECT_FALSE(shows(gone, "DROPPED")) << gone;
    } else {
      EXPECT_TRUE(shows(gone, "PARTNER DROPPED \xC2\xB7 RECONNECTING")) << gone;
      EXPECT_TRUE(shows(gone, "PAL DROPPED \xC2\xB7 RECONNECTING")) << gone;
      EXPECT_TRUE(shows(gone, "Gone for")) << gone;
      EXPECT_TRUE(shows(gone, "LEAVE ONLINE GAME")) << gone;
      EXPECT_FALSE(shows(gone, "LEFT \xC2\xB7")) << gone;
    }
    EXPECT_FALSE(shows(gone, "OFFLINE")) << gone;
    EXPECT_FALSE(shows(gone, "LINKED WITH")) << gone;
    leave();
  }
}

}  // namespace
