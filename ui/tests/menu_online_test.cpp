// The ONLINE tab against a stand-in online layer: which items show for each
// session state, the room browser's pages and entries, the voice card, and
// the keyboards, which accept only their own characters and never overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/tests/menu_fixture.h"

namespace {

using namespace menu_test;
using Calls = std::vector<std::string>;

class MenuOnline : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    qmenu_open(4);
    frame();
  }
  // Types a key's character by its caption index on the open keyboard.
  void type_key(int index) { click(ID_KEY + index); }
  void type(const char* keys, const char* text) {
    for (const char* p = text; *p; ++p) type_key(int(std::strchr(keys, *p) - keys));
  }
  static int del_key(const char* keys) { return int(std::strlen(keys)); }
};

// The menu keeps the texts of each drawing for its log (read once, at the
// first drawing): the tests read what the page says there.
const bool menu_log_on = (setenv("VDL_MENU_LOG", "1", 1), true);

const char kCode[] = "ACDEFGHJKLMNPQRTUVWXY34679";
const char kName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
const char kPad[] = "123456789.0";

TEST_F(MenuOnline, MainScreenItemsAndTheirActions) {
  EXPECT_NE(find(ID_ON + 4), nullptr);  // LOCAL NETWORK...
  EXPECT_EQ(find(ID_ON + 5), nullptr);
  EXPECT_EQ(find(ID_ON + 0)->y, 151);
  click(ID_ON + 0);
  click(ID_ON + 3);
  EXPECT_EQ(take_calls(), (Calls{"host_room", "quick"}));

  // A rejoin offer puts REJOIN on top and drops LOCAL NETWORK...
  view.rejoin_offered = 1;
  std::strcpy(view.rejoin_room, "QW3R");
  frame();
  EXPECT_EQ(find(ID_ON + 5)->y, 151);
  EXPECT_EQ(find(ID_ON + 0)->y, 151 + 76);
  EXPECT_EQ(find(ID_ON + 4), nullptr);
  click(ID_ON + 5);
  EXPECT_EQ(take_calls(), Calls{"rejoin"});

  // Join with a credit: only a change is passed on.
  click(KIND_CREDIT * 256 + 1);
  EXPECT_EQ(take_calls(), Calls{});
  click(KIND_CREDIT * 256 + 0);
  EXPECT_EQ(take_calls(), Calls{"set_join_credit 1"});
}

TEST_F(MenuOnline, SessionStatesShowTheirPagesAndLeaveItem) {
  struct Case {
    int state;
    const char* help;
  };
  const Case cases[] = {
      {ONLINE_VIEW_JOINING, "Stops joining."},
      {ONLINE_VIEW_ROOM, "Closes your room. Nobody can join until you host again."},
      {ONLINE_VIEW_HOSTING, "Closes your room. Nobody can join until you host again."},
      {ONLINE_VIEW_LINKED, "Ends your part of the session. REJOIN brings you back while the room is open."},
      {ONLINE_VIEW_DROPPED, "Ends your part of the session. REJOIN brings you back while the room is open."},
      {ONLINE_VIEW_LEFT, "Closes your room. Nobody can join until you host again."}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    view.state = k.state;
    frame();
    EXPECT_EQ(find(ID_ON + 0), nullptr);
    ASSERT_NE(find(ID_ON + 8), nullptr);
    for (int i = 0; i < 3; ++i) point(float(find(ID_ON + 8)->x + 100), float(find(ID_ON + 8)->y + 30));
    EXPECT_STREQ(M.help, k.help);
    click(ID_ON + 8);
    EXPECT_EQ(take_calls(), Calls{"leave"});
  }
  // With voice off the voice card is 113 high: the item sits 8 below it.
  view.state = ONLINE_VIEW_JOINING;
  frame();
  EXPECT_EQ(find(ID_ON + 8)->y, 151 + 113 + 8);
  view.voice_on = 1;
  frame();
  EXPECT_EQ(find(ID_ON + 8)->y, 151 + 166 + 8);
  view.state = ONLINE_VIEW_LINKED;
  frame();
  EXPECT_EQ(find(ID_ON + 8)->y, 151 + 204 + 8);
  view.no_mic = 1;
  frame();
  EXPECT_EQ(find(ID_ON + 8)->y, 151 + 227 + 8);
}

// Without microphone access the voice card says where to allow it: on a PC,
// the system's sound settings; in a headset, its own settings menu (another
// line). The line's band is drawn again by hand (the card's colour, then the
// PC's text): on a PC it comes out as the menu drew it, in a headset not.
TEST_F(MenuOnline, TheNoMicrophoneLineNamesTheWayOfItsPlatform) {
  view.state = ONLINE_VIEW_LINKED;
  view.voice_on = 1;
  view.no_mic = 1;
  const char* const pc_text = "Allow the microphone in your system's sound settings";
  std::vector<u32> px(size_t(QMENU_W) * QMENU_H);
  for (const u8 desktop : {1, 0}) {
    SCOPED_TRACE(int(desktop));
    host.desktop = desktop;
    frame();
    ASSERT_NE(find(ID_VOL_ROW), nullptr);
    const float base = float(find(ID_VOL_ROW)->y + 38 + 20);
    M.drawn = false;
    int rect[4];
    ASSERT_TRUE(qmenu_render(&host, px.data(), now, rect));
    std::vector<u32> want = px;
    qcanvas cv;
    qc_init(&cv, want.data(), QMENU_W, QMENU_H);
    const int x0 = 581, x1 = 1081, y0 = int(base) - qc_font_ascent(1) - 2, y1 = int(base) + 8;
    qc_clip(&cv, x0, y0, x1 - x0, y1 - y0);
    qc_fill(&cv, C_CARD);
    qc_text_fit(&cv, 1, 591, base, 480, pc_text, C_RED, 0);
    int differ = 0, inked = 0, drawn = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const size_t i = size_t(y) * QMENU_W + size_t(x);
        differ += px[i] != want[i];
        inked += want[i] != C_CARD;
        drawn += px[i] != C_CARD;
      }
    EXPECT_GT(inked, 200);
    EXPECT_GT(drawn, 200);  // a line is drawn in both
    if (desktop)
      EXPECT_EQ(differ, 0);
    else
      EXPECT_GT(differ, 200);
  }
}

TEST_F(MenuOnline, VoiceChoicesAndPartnerVolume) {
  click(KIND_VOICE * 256 + 1);  // PUSH TO TALK while voice is off
  EXPECT_EQ(take_calls(), (Calls{"set_push_to_talk 1", "set_voice 1"}));
  view.voice_on = 1;
  view.push_to_talk = 1;
  frame();
  click(KIND_VOICE * 256 + 0);
  EXPECT_EQ(take_calls(), Calls{"set_push_to_talk 0"});
  click(KIND_VOICE * 256 + 2);
  EXPECT_EQ(take_calls(), Calls{"set_voice 0"});
  view.push_to_talk = 0;
  frame();
  click(ID_MUTE);
  EXPECT_EQ(take_calls(), Calls{"toggle_mute"});
  view.partner_volume = 120;
  frame();
  for (int i = 0; i < 3; ++i) point(float(find(ID_VOL_PLUS)->x + 20), float(find(ID_VOL_PLUS)->y + 18));
  point(float(find(ID_VOL_PLUS)->x + 20), float(find(ID_VOL_PLUS)->y + 18), true);
  EXPECT_EQ(take_calls(), Calls{"set_volume 130"});
  // Left/right on the focused volume row steps it too.
  M.focus = ID_VOL_ROW;
  M.stick_mode = true;
  frame(key(-1, 0));
  EXPECT_EQ(take_calls(), Calls{"set_volume 110"});
  EXPECT_STREQ(M.help, "How loud your partner is.");
  // The talk key named in the help.
  host.talk_key = "V";
  M.focus = KIND_VOICE * 256 + 9;
  frame();
  EXPECT_NE(std::string(M.help).find("while you hold V. Echo"), std::string::npos);
}

// The focused voice row steps both ways through its three choices, wrapping
// at both ends: left from the first choice takes the last.
TEST_F(MenuOnline, VoiceRowStepsLeftAndRight) {
  struct Case {
    bool voice_on, push_to_talk;  // the current choice: OPEN MIC, PUSH TO TALK or OFF
    int step;                     // 0: select, which takes the next choice
    Calls want;
  };
  const Case cases[] = {
      {true, false, -1, {"set_voice 0"}},                         // OPEN MIC, left: OFF
      {true, false, 1, {"set_push_to_talk 1"}},                   // OPEN MIC, right: PUSH TO TALK
      {true, true, -1, {"set_push_to_talk 0"}},                   // PUSH TO TALK, left: OPEN MIC
      {true, true, 1, {"set_voice 0"}},                           // PUSH TO TALK, right: OFF
      {false, false, 1, {"set_push_to_talk 0", "set_voice 1"}},   // OFF, right: OPEN MIC
      {false, false, -1, {"set_push_to_talk 1", "set_voice 1"}},  // OFF, left: PUSH TO TALK
      {true, false, 0, {"set_push_to_talk 1"}},                   // OPEN MIC, select: PUSH TO TALK
      {true, true, 0, {"set_voice 0"}},                           // PUSH TO TALK, select: OFF
      {false, false, 0, {"set_push_to_talk 0", "set_voice 1"}},   // OFF, select: OPEN MIC
  };
  for (const Case& c : cases) {
    view.voice_on = c.voice_on;
    view.push_to_talk = c.push_to_talk;
    frame();
    take_calls();
    M.focus = KIND_VOICE * 256 + 9;
    M.stick_mode = true;
    frame(key(c.step, 0, c.step == 0));
    EXPECT_EQ(take_calls(), c.want) << c.voice_on << c.push_to_talk << " step " << c.step;
  }
}

// Box choices: each segment its font-4 text width + 28 from 45 pixels on,
// else 72 ("ON" 27, "OFF" 36, "OPEN MIC" 89, "PUSH TO TALK" 131), 3 apart
// and 3 inside a control that ends at 1071, 3 below the row's top.
TEST_F(MenuOnline, BoxChoiceSegmentsSitWhereTheirWidthsPlaceThem) {
  ASSERT_EQ(qc_text_width(4, "ON", 0), 27);
  ASSERT_EQ(qc_text_width(4, "OFF", 0), 36);
  ASSERT_EQ(qc_text_width(4, "OPEN MIC", 0), 89);
  ASSERT_EQ(qc_text_width(4, "PUSH TO TALK", 0), 131);
  qmenu_open(4);
  frame();
  auto rect = [](int id) {
    const menu_hit* h = find(id);
    EXPECT_NE(h, nullptr) << id;
    return h ? std::vector<int>{h->x, h->y, h->w, h->h} : std::vector<int>{};
  };
  // Join with a credit at 265: 72 + 72 + 3 + 6 = 153 wide, from 918.
  EXPECT_EQ(rect(KIND_CREDIT * 256 + 9), (std::vector<int>{571, 265, 520, 38}));
  EXPECT_EQ(rect(KIND_CREDIT * 256 + 0), (std::vector<int>{921, 271, 72, 26}));
  EXPECT_EQ(rect(KIND_CREDIT * 256 + 1), (std::vector<int>{996, 271, 72, 26}));
  // Voice chat: 117 + 159 + 72 + 6 + 6 = 360 wide, from 711.
  const menu_hit* row = find(KIND_VOICE * 256 + 9);
  ASSERT_NE(row, nullptr);
  const int y = row->y + 6;
  EXPECT_EQ(rect(KIND_VOICE * 256 + 0), (std::vector<int>{714, y, 117, 26}));
  EXPECT_EQ(rect(KIND_VOICE * 256 + 1), (std::vector<int>{834, y, 159, 26}));
  EXPECT_EQ(rect(KIND_VOICE * 256 + 2), (std::vector<int>{996, y, 72, 26}));
  EXPECT_EQ(find(KIND_VOICE * 256 + 3), nullptr);
}

// The menu keeps at most 32 rows of the game list: of 40 offered, the first
// 32 in their order.
TEST_F(MenuOnline, GameListKeepsThirtyTwoRows) {
  for (int i = 0; i < 40; ++i) games.push_back(game(("R" + std::to_string(i)).c_str(), "AB3C", 1, 2, 0));
  click(ID_ON + 2);
  frame();
  ASSERT_EQ(M.screen, 1);
  EXPECT_EQ(M.ngames, 32);
  EXPECT_STREQ(M.games[31].name, "R31");
}

TEST_F(MenuOnline, BrowserPagesOfFiveWrap) {
  for (int i = 0; i < 12; ++i) games.push_back(game("ROOM", "AB3C", 1, 2, 0));
  click(ID_ON + 2);
  EXPECT_EQ(take_calls(), Calls{"browse 1"});
  EXPECT_EQ(M.screen, 1);
  frame();
  EXPECT_NE(find(ID_GAME + 4), nullptr);
  EXPECT_EQ(find(ID_GAME + 5), nullptr);
  click(ID_PAGE_BACK);  // back from the first page: the third
  EXPECT_EQ(M.page, 2);
  frame();
  EXPECT_NE(find(ID_GAME + 10), nullptr);
  EXPECT_NE(find(ID_GAME + 11), nullptr);
  EXPECT_EQ(find(ID_GAME + 12), nullptr);
  click(ID_PAGE_FWD);
  EXPECT_EQ(M.page, 0);
  // The pager's focus entry turns pages with left/right.
  M.focus = ID_PAGE_FWD;
  M.stick_mode = true;
  frame(key(1, 0));
  EXPECT_EQ(M.page, 1);
  click(ID_GAME + 6);
  EXPECT_EQ(take_calls(), (Calls{"join_game 6", "browse 0"}));
  EXPECT_EQ(M.screen, 0);
  // Ten entries make two pages, eleven three: back from the first page
  // shows the last.
  click(ID_ON + 2);
  take_calls();
  for (const int count : {10, 11}) {
    games.assign(size_t(count), game("ROOM", "AB3C", 1, 2, 0));
    M.page = 0;
    frame();
    click(ID_PAGE_BACK);
    EXPECT_EQ(M.page, count == 10 ? 1 : 2) << count;
  }
}

// The room list's status line as the player reads it: the server's rooms
// when it answered, the name being looked up, the server being asked, the
// cause when the server could never be asked (its address could not be
// had), and that it does not answer when it was asked and said nothing.
TEST_F(MenuOnline, TheRoomListStatusLineSaysWhatBecameOfTheServer) {
  ASSERT_TRUE(menu_log_on);
  click(ID_ON + 2);
  ASSERT_EQ(M.screen, 1);
  struct Case {
    const char* what;
    void (*set)(online_view* v);
    const char* line;
  } cases[] = {
      {"answered",
       [](online_view* v) {
         v->server_answered = 1;
         std::strcpy(v->server_name, "EAST LOBBY");
         v->room_count = 3;
         v->players_online = 7;
       },
       "EAST LOBBY \xC2\xB7 3 rooms \xC2\xB7 7 online \xC2\xB7 0 on your network"},
      {"looked up", [](online_view* v) { std::strcpy(v->looking_up, "lobby.example.org"); },
       "Looking up lobby.example.org\xE2\x80\xA6"},
      {"asked", [](online_view* v) { v->query_busy = 1; }, "Asking lobby.example.org\xE2\x80\xA6"},
      {"name not found", [](online_view* v) { std::strcpy(v->server_problem, "name not found"); },
       "lobby.example.org: name not found \xC2\xB7 0 on your network"},
      {"port out of range", [](online_view* v) { std::strcpy(v->server_problem, "port not 1-65535"); },
       "lobby.example.org: port not 1-65535 \xC2\xB7 0 on your network"},
      {"silent", [](online_view*) {}, "lobby.example.org does not answer \xC2\xB7 0 on your network"},
  };
  std::vector<u32> px(size_t(QMENU_W) * QMENU_H);
  int compared = 0, not_silent = 0;
  for (const Case& c : cases) {
    default_view();
    c.set(&view);
    frame();
    M.drawn = false;
    int rect[4];
    ASSERT_TRUE(qmenu_render(&host, px.data(), now, rect));
    const std::string shown = M.shown;
    EXPECT_NE(shown.find(c.line), std::string::npos) << c.what << ": " << shown;
    compared += 1;
    if (std::strcmp(c.what, "silent") != 0) {
      EXPECT_EQ(shown.find("does not answer"), std::string::npos) << c.what;
      not_silent += 1;
    }
  }
  EXPECT_EQ(compared, 6);
  // Every case but the silent server's says nothing of its not answering.
  EXPECT_EQ(not_silent, 5);
}

TEST_F(MenuOnline, UnjoinableEntriesExplainThemselves) {
  games.push_back(game("OPEN", "AB3C", 1, 2, 0));
  games.push_back(game("BUSY", "CD4E", 2, 2, 1));
  games.push_back(game("FULL", "EF6G", 2, 2, 2));
  games.push_back(game("OLD", "another version", 1, 2, 3));
  click(ID_ON + 2);
  frame();
  take_calls();
  EXPECT_TRUE(focusable(ID_GAME + 0));
  const char* why[] = {"They are mid-game. Try again after it.", "That room is full.",
                       "That room runs another version of the game."};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FALSE(focusable(ID_GAME + i));
    const menu_hit* h = find(ID_GAME + i);
    for (int k = 0; k < 3; ++k) point(float(h->x + 300), float(h->y + 27));
    EXPECT_STREQ(M.help, why[i - 1]);
    click(ID_GAME + i);
  }
  EXPECT_EQ(take_calls(), Calls{});
  EXPECT_EQ(M.screen, 1);
  // REFRESH and BACK.
  click(ID_REFRESH);
  click(ID_BACK);
  EXPECT_EQ(take_calls(), (Calls{"refresh", "browse 0"}));
  EXPECT_EQ(M.screen, 0);
  // No games: a word instead of a list, and B goes back to the main screen.
  games.clear();
  click(ID_ON + 2);
  frame(key(0, 0, false, true));
  EXPECT_EQ(M.screen, 0);
  EXPECT_EQ(M.focus, ID_STRIP);
}

TEST_F(MenuOnline, AnOnlineSessionClosesTheSubScreens) {
  click(ID_ON + 4);
  EXPECT_EQ(M.screen, 2);
  take_calls();
  view.state = ONLINE_VIEW_ROOM;
  frame();
  EXPECT_EQ(M.screen, 0);
  EXPECT_EQ(take_calls(), Calls{"browse 0"});
}

TEST_F(MenuOnline, LocalNetworkScreen) {
  games.push_back(game("LOBBY ROOM", "AB3C", 1, 2, 0));
  games.push_back(game("DESK", "192.168.1.7", 1, 2, 0, true));
  click(ID_ON + 4);
  EXPECT_EQ(take_calls(), Calls{"browse 1"});
  frame();
  EXPECT_EQ(find(ID_GAME + 0), nullptr);  // only local games are listed
  click(ID_GAME + 1);
  EXPECT_EQ(take_calls(), (Calls{"join_game 1", "browse 0"}));
  click(ID_ON + 4);
  click(ID_JOIN_ADDR);
  EXPECT_EQ(take_calls(), (Calls{"browse 1", "join_ip", "browse 0"}));
  click(ID_ON + 4);
  click(ID_ON + 11);
  EXPECT_EQ(take_calls(), (Calls{"browse 1", "host_lan", "browse 0"}));
  // Up to three local games, in order, among the others.
  games.clear();
  for (int i = 0; i < 5; ++i) games.push_back(game("DESK", "192.168.1.7", 1, 2, 0, i != 1));
  click(ID_ON + 4);
  take_calls();
  frame();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(find(ID_GAME + i) != nullptr, i == 0 || i == 2 || i == 3) << i;
}

TEST_F(MenuOnline, CodeKeyboardTakesFourCharactersAndJoinsOnlyWithFour) {
  click(ID_ON + 1);
  ASSERT_EQ(M.modal, 4);
  EXPECT_EQ(M.focus, ID_KEY);
  EXPECT_STREQ(M.kbuf, "");
  type(kCode, "KX7");
  EXPECT_STREQ(M.kbuf, "KX7");
  click(ID_CONFIRM);  // three characters: closes without joining
  EXPECT_EQ(M.modal, 0);
  EXPECT_EQ(M.focus, ID_RESUME);
  EXPECT_EQ(take_calls(), Calls{});

  click(ID_ON + 1);
  EXPECT_STREQ(M.kbuf, "");
  type(kCode, "KX7PA");  // a fifth does nothing
  EXPECT_STREQ(M.kbuf, "KX7P");
  type_key(del_key(kCode));
  EXPECT_STREQ(M.kbuf, "KX7");
  type(kCode, "Q");
  click(ID_CONFIRM);
  EXPECT_EQ(take_calls(), Calls{"join_code KX7Q"});
  EXPECT_EQ(M.modal, 0);
}

TEST_F(MenuOnline, NameAndAddressKeyboardsKeepToTheirCharactersAndLength) {
  // A prefill is cut to what the keyboard can type and hold.
  std::strcpy(view.name, "a\xC3\xA9W\x01-LONGNAMEX");
  frame();
  click(ID_CHANGE_NAME);
  ASSERT_EQ(M.modal, 5);
  EXPECT_STREQ(M.kbuf, "W-LONGNAMEX");
  type(kName, "12");
  EXPECT_STREQ(M.kbuf, "W-LONGNAMEX1");  // twelve at most
  for (int i = 0; i < 20; ++i) type_key(del_key(kName));
  EXPECT_STREQ(M.kbuf, "");
  type(kName, "A-_9");
  click(ID_CONFIRM);
  EXPECT_EQ(take_calls(), Calls{"set_name A-_9"});

  click(ID_ON + 4);
  std::strcpy(view.join_addr, "10.0.0.255:27750x");
  frame();
  click(ID_EDIT_ADDR);
  ASSERT_EQ(M.modal, 6);
  EXPECT_STREQ(M.kbuf, "10.0.0.25527750");
  type_key(0);  // full at fifteen
  EXPECT_EQ(std::strlen(M.kbuf), 15u);
  click(ID_CANCEL);
  EXPECT_EQ(M.modal, 0);
  take_calls();
  click(ID_EDIT_ADDR);
  for (int i = 0; i < 16; ++i) type_key(del_key(kPad));
  type(kPad, "192.168.0.1");
  click(ID_CONFIRM);
  EXPECT_EQ(take_calls(), Calls{"set_join_ip 192.168.0.1"});
}

TEST_F(MenuOnline, ServerKeyboardKeepsAnErrorOpenAndCancelKeepsTheOldServer) {
  std::strcpy(view.server, "Lobby.Example.ORG:27750");
  frame();
  click(ID_CHANGE_SERVER);
  ASSERT_EQ(M.modal, 7);
  EXPECT_STREQ(M.kbuf, "lobby.example.org:27750");
  EXPECT_TRUE(M.klower);
  server_error = "The port must be 1-65535";
  click(ID_CONFIRM);
  EXPECT_EQ(M.modal, 7);
  EXPECT_STREQ(M.kerror, "The port must be 1-65535");
  EXPECT_EQ(take_calls(), Calls{"set_server lobby.example.org:27750"});
  click(ID_CLEAR);
  EXPECT_STREQ(M.kbuf, "");
  EXPECT_STREQ(M.kerror, "");
  click(ID_CASE);
  EXPECT_FALSE(M.klower);
  click(ID_KEY + 0);  // "A" now
  EXPECT_STREQ(M.kbuf, "A");
  click(ID_DEFAULT);
  EXPECT_STREQ(M.kbuf, "lobby.default.example:27750");
  click(ID_CANCEL);
  EXPECT_EQ(M.modal, 0);
  EXPECT_EQ(take_calls(), Calls{});

  // 63 characters at most, on two lines.
  click(ID_CHANGE_SERVER);
  for (int i = 0; i < 80; ++i) type_key(1);
  EXPECT_EQ(std::strlen(M.kbuf), 63u);
  server_error.clear();
  click(ID_CONFIRM);
  EXPECT_EQ(M.modal, 0);
  EXPECT_EQ(take_calls(), Calls{"set_server lobby.example.org:27750" + std::string(63 - 23, 'b')});
}

// The JOIN BY IP keyboard's field as the player sees it: the typed address
// in white, then the grey ":27750" after it, never over it, the two
// together in the middle of the field, for every length the pad can type.
// Read from the picture: the columns of each colour's fully inked pixels in
// the band above the keys, and the field's outline on the text's middle row.
TEST_F(MenuOnline, TheJoinByIpFieldShowsThePortAfterTheTypedAddress) {
  click(ID_ON + 4);
  click(ID_EDIT_ADDR);
  ASSERT_EQ(M.modal, 6);
  std::vector<u32> px(size_t(QMENU_W) * QMENU_H);
  for (const char* typed : {"", "1", "10.0.0.1", "255.255.255.255"}) {
    SCOPED_TRACE(std::string("typed '") + typed + "'");
    for (int i = 0; i < 16; ++i) type_key(del_key(kPad));
    type(kPad, typed);
    ASSERT_STREQ(M.kbuf, typed);
    frame();
    M.drawn = false;
    int rect[4];
    ASSERT_TRUE(qmenu_render(&host, px.data(), now, rect));
    const menu_hit* key = find(ID_KEY);
    ASSERT_NE(key, nullptr);
    // The ink of each colour in the band between the title and the keys.
    int white[2] = {QMENU_W, -1}, grey[2] = {QMENU_W, -1}, grey_rows[2] = {QMENU_H, -1};
    for (int y = key->y - 100; y < key->y; ++y)
      for (int x = 0; x < QMENU_W; ++x) {
        const u32 p = px[size_t(y) * QMENU_W + size_t(x)];
        int* range = p == C_WHITE ? white : p == C_GREY ? grey : nullptr;
        if (!range) continue;
        range[0] = std::min(range[0], x);
        range[1] = std::max(range[1], x);
        if (range == grey) {
          grey_rows[0] = std::min(grey_rows[0], y);
          grey_rows[1] = std::max(grey_rows[1], y);
        }
      }
    ASSERT_GE(grey[1], 0) << "no port drawn";
    EXPECT_GT(grey[1] - grey[0], 20) << "the whole port";
    // The field's outline on the port's middle row.
    const int mid = (grey_rows[0] + grey_rows[1]) / 2;
    int field[2] = {QMENU_W, -1};
    for (int x = 0; x < QMENU_W; ++x)
      if (px[size_t(mid) * QMENU_W + size_t(x)] == C_LINE) {
        field[0] = std::min(field[0], x);
        field[1] = std::max(field[1], x);
      }
    ASSERT_GT(field[1] - field[0], 300) << "the field's two sides";
    const int left = typed[0] ? white[0] : grey[0];
    if (typed[0]) {
      ASSERT_GE(white[1], 0) << "no address drawn";
      EXPECT_GT(grey[0], white[1]) << "the port starts after the address ends";
      EXPECT_LE(grey[0] - white[1], 16) << "and right after it";
    } else {
      EXPECT_EQ(white[1], -1) << "nothing typed, nothing white";
    }
    EXPECT_LE(std::abs((left - field[0]) - (field[1] - grey[1])), 8) << "in the middle of the field";
  }
}

TEST_F(MenuOnline, TextsWithoutTerminatorsStayInsideTheirFields) {
  // Every text field of the view filled to its end with no terminator.
  const size_t ints[] = {offsetof(online_view, state), offsetof(online_view, side), offsetof(online_view, own_side)};
  std::memset(&view, 'W', sizeof view);
  for (size_t off : ints) std::memset(reinterpret_cast<char*>(&view) + off, 0, 4);
  view.ping = 20;
  view.addr_count = 3;
  view.partner_volume = 100;
  view.room_count = view.players_online = view.rejoin_side = view.mic_level = view.partner_level = 1;
  view.drop_seconds = 5;
  games.push_back(game("X", "Y", 1, 2, 0, true));
  std::memset(games[0].name, 'N', sizeof games[0].name);
  std::memset(games[0].text, 'T', sizeof games[0].text);
  std::vector<u32> px(size_t(QMENU_W) * QMENU_H);
  int rect[4];
  for (int state = ONLINE_VIEW_NONE; state <= ONLINE_VIEW_DROPPED; ++state) {
    view.state = state;
    for (int screen = 0; screen < 3; ++screen) {
      M.screen = state ? 0 : screen;
      frame();
      M.drawn = false;
      ASSERT_TRUE(qmenu_render(&host, px.data(), now, rect));
    }
  }
  EXPECT_EQ(std::strlen(M.view.name), sizeof M.view.name - 1);
  view.state = ONLINE_VIEW_NONE;
  M.screen = 0;
  frame();
  click(ID_CHANGE_NAME);
  EXPECT_STREQ(M.kbuf, "WWWWWWWWWWWW");
  click(ID_CANCEL);
  click(ID_CHANGE_SERVER);
  EXPECT_EQ(std::strlen(M.kbuf), 63u);
}

}  // namespace
