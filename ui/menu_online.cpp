// The ONLINE tab: the session's pages (main, joining, room waiting, hosting
// on the local network, linked), the room browser, the local-network screen
// and the four on-screen keyboards. Everything shown comes from the online
// view and game list copied in each frame; every action is an online call.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "net/wire.h"
#include "ui/menu_internal.h"

namespace {

// ":27750", the port a join by address goes to, shown after the address.
const char* port_suffix() {
  // The static buffer starts zeroed, so an empty first character means it is not formatted yet.
  // Later calls return the same pointer. Eight bytes hold the colon, up to five digits and the
  // terminator.
  static char text[8];
  if (!text[0]) std::snprintf(text, sizeof text, ":%d", int(NET_PORT));
  return text;
}

// B, I, O, S, Z and the digits 0, 1, 2, 5 and 8 have no key, so a code containing one of them
// cannot be typed here.
const char kCodeKeys[] = "ACDEFGHJKLMNPQRTUVWXY34679";
const char kNameKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
const char kPadKeys[] = "123456789.0";
// The two server tables must keep the same length and order. The case key swaps one for the other
// while key ids and grid positions are counted from the table index, so a mismatch would move keys
// about.
const char kServerKeys[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.:";
const char kServerLower[] = "abcdefghijklmnopqrstuvwxyz0123456789-.:";

// Describes one on-screen keyboard: its character table, the grid's columns and key width, the
// most characters it accepts, and the panel and text field sizes from which online_dialog() works
// out the rest of the layout.
struct Keyboard {
  const char* title;
  const char* keys;
  int cols;
  float key_w;
  int most;
  float panel_w;
  float field_h;
};

// Picks the layout for a modal number. The nine-column key widths fill the panel exactly: 720 less
// 32 of padding on each side is 656, less eight gaps of 8 leaves 592 to share among nine keys. The
// server layout depends on M.klower, so the result goes stale when the case changes.
Keyboard keyboard(int modal) {
  switch (modal) {
    case 4:
      return {"JOIN WITH CODE", kCodeKeys, 9, 592.0f / 9, 4, 720, 86};
    case 5:
      return {"YOUR NAME", kNameKeys, 9, (860.0f - 128) / 9, 12, 860, 62};
    case 6:
      return {"JOIN BY IP", kPadKeys, 3, 132, 15, 560, 72};
    default:
      return {"LOBBY SERVER", M.klower ? kServerLower : kServerKeys, 9, (860.0f - 128) / 9, 63, 860, 72};
  }
}

// Fills the keyboard's text from a prefill, keeping only characters that
// its keys can type (either case on the server keyboard) and at most `most`.
void prefill(const char* text, const char* allowed, int most, bool lower) {
  // n counts the characters kept, not those read, so a rejected character leaves no gap and does
  // not use up the limit. On the server keyboard "LOBBY_1" becomes "lobby1". A null text gives an
  // empty buffer.
  size_t n = 0;
  for (const char* p = text; p && *p && n < size_t(most); ++p) {
    char ch = *p;
    if (lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const char up = char(std::toupper(static_cast<unsigned char>(ch)));
    // The server keyboard passes the uppercase table along with lower set, so a lowered letter is
    // found through its uppercase form, while digits and punctuation match directly.
    if (std::strchr(allowed, ch) || (lower && std::strchr(allowed, up) && std::isalpha(static_cast<unsigned char>(ch))))
      M.kbuf[n++] = ch;
  }
  // Nothing here checks the size of M.kbuf, so it must have room for `most` characters and this
  // terminator, 64 bytes for the server keyboard.
  M.kbuf[n] = 0;
}

// Resets the text and error left by the last dialog, loads the prefill and puts the focus on the
// first key. online_dialog() then runs from M.modal and M.kbuf.
void open_keyboard(int modal, const char* text) {
  std::memset(M.kbuf, 0, sizeof M.kbuf);
  M.kerror[0] = 0;
  M.modal = modal;
  // This has to come before keyboard(), which reads M.klower to choose the server key table.
  if (modal == 7) M.klower = true;
  const Keyboard kb = keyboard(modal);
  // The server text is always filtered against the uppercase table, because prefill() accepts both
  // cases of a letter only when given that one.
  prefill(text, modal == 7 ? kServerKeys : kb.keys, kb.most, modal == 7);
  M.focus = ID_KEY;
}

// Returns to the main page and ends the browsing that was switched on when the sub-screen opened.
// Setting M.screen alone would leave browsing on.
void close_sub_screen() {
  M.screen = 0;
  menu_online->browse(0);
}

// Any value other than 2 counts as P1.
const char* side_name(int side) { return side == 2 ? "P2 ORVEL" : "P1 MALDEN"; }

// One wide menu button, returning whether it was clicked. It takes a focus row of its own and
// moves *y down by 76, its height of 68 plus a gap of 8, so calls in sequence stack up. Hit area,
// focus and *y are handled even when nothing is drawn, which keeps the layout the same either way.
// Style 1 is the amber accent, 2 the red one, anything else plain.
bool on_item(int n, float x, float* y, int ic, const char* label, const char* sub, const char* help, int style) {
  const int id = ID_ON + n;
  add_hit(id, x, *y, 520, 68);
  add_focus(id, M.frow++, x + 260, 0);
  const bool hi = hot(id);
  if (hi) set_help(help);
  if (drawing()) {
    u32 bg = style == 1 ? 0xFF0F1D24 : 0xFF24180E;
    u32 border = style == 1 ? 0xFF26546B : style == 2 ? 0xFF222B5A : C_LINE;
    if (hi) {
      bg = C_HI;
      border = C_AMBER;
    }
    qc_rrect(&M.cv, x, *y, 520, 68, 14, bg);
    qc_rrect_line(&M.cv, x, *y, 520, 68, 14, 2, border);
    icon(ic, x + 33, *y + 34, 24, style == 1 ? C_AMBER : style == 2 ? C_RED : C_CYAN);
    qc_text_fit(&M.cv, 6, x + 64, *y + 31, 440, label, style == 1 ? C_AMBER : C_WHITE, 0);
    qc_text_fit(&M.cv, 0, x + 64, *y + 52, 440, sub, C_GREY, 0);
  }
  *y += 76;
  return clicked(id);
}

// The way out of a session, worded by state; the first set of texts serves the linked and dropped
// states. All of them end in the same leave() call. y is a copy, so the advance made by on_item()
// is lost to the caller.
void leave_item(float y) {
  const int s = M.view.state;
  const char* label = "LEAVE ONLINE GAME";
  const char* sub = "Your partner plays on. You can rejoin.";
  const char* help = "Ends your part of the session. REJOIN brings you back while the room is open.";
  int ic = 14;
  if (s == ONLINE_VIEW_JOINING) {
    label = "CANCEL";
    sub = "Stop joining";
    help = "Stops joining.";
    ic = 15;
  } else if (s == ONLINE_VIEW_ROOM || s == ONLINE_VIEW_HOSTING || s == ONLINE_VIEW_LEFT) {
    label = s == ONLINE_VIEW_ROOM ? "CLOSE ROOM" : "STOP HOSTING";
    sub = "Back to playing alone";
    help = "Closes your room. Nobody can join until you host again.";
  }
  if (on_item(8, 571, &y, ic, label, sub, help, 2)) menu_online->leave();
}

void row_label(float y, const char* name) {
  if (drawing()) qc_text(&M.cv, 2, 591, mid_line(y, 38, 2), name, C_GREY, 0);
}

// Draws the voice settings and returns the y where the next box can start, 8 below this one. The
// height is settled before the rows are laid out, so adding a row means changing both.
float voice_box(float y, const char* title) {
  const online_view& v = M.view;
  const bool linkish = v.state == ONLINE_VIEW_LINKED || v.state == ONLINE_VIEW_DROPPED;
  // A 38 title strip, the 38 choice row and 14 of margin make 90. Voice on adds the "You" and
  // volume rows for 166, and a linked or dropped session adds the partner row for 204.
  float h = !v.voice_on ? 90.0f : linkish ? 204.0f : 166.0f;
  // Room for the one-line note at the bottom, under the same two conditions that draw it.
  if (!v.voice_on || v.no_mic) h += 23;
  card(571, y, 520, h, title, C_GREY, C_LINE);

  // Falls back to the stick when there is no host, no key name or an empty one.
  const char* key = M.host && M.host->talk_key && *M.host->talk_key ? M.host->talk_key : "STICK CLICK";
  char help[240];
  std::snprintf(help, sizeof help,
                "OPEN MIC sends when you speak. PUSH TO TALK sends while you hold %s%s. Echo and noise are filtered.",
                key, std::strcmp(key, "V") == 0 ? "" : " (V on a PC)");
  static const char* const kVoice[3] = {"OPEN MIC", "PUSH TO TALK", "OFF"};
  // Off takes precedence over the stored push-to-talk setting, which survives while voice is off.
  const int cur = !v.voice_on ? 2 : v.push_to_talk ? 1 : 0;
  const int r = box_choice(KIND_VOICE, y + 38, "Voice chat", kVoice, 3, cur, help);
  if (r == 2 && cur != 2) {
    menu_online->set_voice(0);
  } else if (r == 0 || r == 1) {
    // The mode is set before voice is turned on, so going from OFF to PUSH TO TALK does not start
    // out in the previous mode.
    menu_online->set_push_to_talk(r == 1);
    if (!v.voice_on) menu_online->set_voice(1);
  }

  float ry = y + 76;
  if (v.voice_on) {
    row_label(ry, "You");
    const float base = mid_line(ry, 38, 5);
    if (v.no_mic) {
      if (drawing()) qc_text_fit(&M.cv, 5, 771, base, 300, "NO MIC", C_RED, 2);
    } else if (v.push_to_talk) {
      if (drawing()) {
        char hold[64];
        std::snprintf(hold, sizeof hold, "hold %s", key);
        if (v.talking) {
          qc_text_fit(&M.cv, 5, 671, base, 300, "TALKING", C_GREEN, 2);
        } else {
          qc_text_fit(&M.cv, 1, 671, base, 300, hold, C_GREY, 2);
        }
      }
      // The level is shown as zero until the player is talking, so the meter does not move for
      // sound picked up while the key is up.
      meter(1071, ry, v.talking ? v.mic_level : 0);
    } else {
      // The row number is taken before the button and used for its focus stop afterwards. The
      // meter's right edge moves from 1071 to 963 to leave room for the MUTE button at 975.
      const int row = M.frow++;
      if (button(ID_MUTE, 975, ry + 4, 96, 30, v.mic_muted ? "UNMUTE" : "MUTE", 4, v.mic_muted ? 1 : 2,
                 M.host && M.host->desktop ? "Mute or unmute your microphone. In game: M."
                                           : "Mute or unmute your microphone. In game: left stick click."))
        menu_online->toggle_mute();
      add_focus(ID_MUTE, row, 975 + 48, 0);
      if (v.mic_muted) {
        if (drawing()) qc_text_fit(&M.cv, 5, 655, base, 300, "MUTED", C_RED, 2);
      } else {
        meter(963, ry, v.mic_level);
      }
    }
    ry += 38;
    if (linkish) {
      row_label(ry, "Partner");
      // The text replaces the meter only while linked; for a dropped partner the meter stays.
      if (v.state == ONLINE_VIEW_LINKED && !v.partner_heard) {
        if (drawing()) qc_text_fit(&M.cv, 1, 671, mid_line(ry, 38, 1), 400, "their game has no voice chat", C_GREY, 2);
      } else {
        meter(1071, ry, v.partner_level);
      }
      ry += 38;
    }
    add_hit(ID_VOL_ROW, 571, ry, 350, 38);
    // The volume row is a single focus stop that answers to left and right through adjusted(),
    // while the minus and plus buttons are for clicking. All three work from the volume in this
    // frame's view in steps of 10, so two steps right at 50 ask for 70.
    add_focus(ID_VOL_ROW, M.frow++, 575, 2);
    if (hot(ID_VOL_ROW)) set_help("How loud your partner is.");
    row_label(ry, "Partner volume");
    if (step_button(ID_VOL_MINUS, 919, ry + 1, 40, 36, 1)) menu_online->set_volume(v.partner_volume - 10);
    if (step_button(ID_VOL_PLUS, 1031, ry + 1, 40, 36, 0)) menu_online->set_volume(v.partner_volume + 10);
    if (const int d = adjusted(ID_VOL_ROW)) menu_online->set_volume(v.partner_volume + 10 * d);
    if (drawing()) {
      char pct[16];
      std::snprintf(pct, sizeof pct, "%d%%", v.partner_volume);
      qc_text_fit(&M.cv, 5, 959, mid_line(ry, 38, 5), 72, pct, C_WHITE, 1);
      if (focused(ID_VOL_ROW)) qc_rrect_line(&M.cv, 579, ry, 504, 38, 10, 2, C_AMBER);
    }
    ry += 38;
  }
  if (drawing()) {
    if (v.no_mic) {
      qc_text_fit(&M.cv, 1, 591, ry + 20, 480,
                  M.host && M.host->desktop ? "Allow the microphone in your system's sound settings"
                                            : "Allow the microphone: Quest Settings > Apps > Permissions",
                  C_RED, 0);
    } else if (!v.voice_on) {
      qc_text_fit(&M.cv, 1, 591, ry + 20, 480, "Voice is off. Your partner can't hear you.", C_GREY, 0);
    }
  }
  return y + h + 8;
}

// Shows who holds P1 and P2; an empty slot name means the seat is free. It has nothing to click or
// focus, so it can return early when not drawing.
void players_box(float y) {
  card(29, y, 520, 128, "PLAYERS", C_GREY, C_LINE);
  if (!drawing()) return;
  for (int i = 0; i < 2; ++i) {
    const float ry = y + 38 + 38 * float(i);
    qc_text(&M.cv, 2, 49, mid_line(ry, 38, 2), i == 0 ? "P1 \xC2\xB7 MALDEN" : "P2 \xC2\xB7 ORVEL", C_GREY, 0);
    const char* name = M.view.slot_name[i];
    if (name[0]) {
      char t[48];
      std::snprintf(t, sizeof t, "%.24s%s", name, M.view.slot_is_me[i] ? " (you)" : "");
      qc_text_fit(&M.cv, 5, 229, mid_line(ry, 38, 5), 300, t, C_WHITE, 2);
    } else {
      qc_text_fit(&M.cv, 2, 229, mid_line(ry, 38, 2), 300, "waiting for a partner\xE2\x80\xA6", C_GREY, 2);
    }
  }
}

// The page shown with no session. The left column stacks actions by way of y, and the right column
// holds the profile, server, credit and voice settings at fixed positions.
void main_screen() {
  const online_view& v = M.view;
  float y = 151;
  // The rejoin item pushes the others down by one place, and LOCAL NETWORK gives up its place in
  // return, so the column has five items either way and ends at 151 + 5 * 76 = 531.
  if (v.rejoin_offered) {
    char label[40], sub[96];
    std::snprintf(label, sizeof label, "REJOIN %.5s", v.rejoin_room);
    if (v.rejoin_partner[0]) {
      std::snprintf(sub, sizeof sub, "%.24s%s room, still open \xC2\xB7 you were P%d", v.rejoin_partner, "'s",
                    v.rejoin_side);
    } else {
      std::snprintf(sub, sizeof sub, "The room is still open \xC2\xB7 you were P%d", v.rejoin_side);
    }
    if (on_item(5, 29, &y, 13, label, sub,
                v.rejoin_side == 2 ? "Back into the room as P2: your arcade restarts once, then you join their game."
                                   : "Back into the room as P1. If they are mid-game you start a new one, and they "
                                     "join yours after theirs.",
                1))
      menu_online->rejoin();
  }
  if (on_item(0, 29, &y, 8, "HOST A ROOM", "Get a code to share \xC2\xB7 you play P1",
              "Opens a room on the lobby server with a 4-letter code for your friend. The host plays P1 Malden.", 0))
    menu_online->host_room();
  if (on_item(1, 29, &y, 9, "JOIN WITH CODE", "Your friend's 4-letter code \xC2\xB7 you play P2",
              "Opens a keyboard for the code. The joiner plays P2 Orvel.", 0))
    open_keyboard(4, "");
  if (on_item(2, 29, &y, 10, "BROWSE GAMES", "Open rooms and local-network games",
              "Lists open rooms on the server and games on your network.", 0)) {
    // The page is reset because M.page keeps its value from the last visit. browse(1) is undone by
    // close_sub_screen().
    M.screen = 1;
    M.page = 0;
    menu_online->browse(1);
  }
  if (on_item(3, 29, &y, 11, "QUICK MATCH", "Play with anyone",
              "Joins the fullest open room on the server, or opens one.", 0))
    menu_online->quick();
  if (!v.rejoin_offered && on_item(4, 29, &y, 12, "LOCAL NETWORK\xE2\x80\xA6", "Host here, or join by IP",
                                   "Host or join on your own network, without the lobby server.", 0)) {
    M.screen = 2;
    // The local screen reads the same game list as the browser, so it needs browsing switched on
    // too.
    menu_online->browse(1);
  }

  // A player set to P2 gets an extra 23-pixel line saying that hosting makes them P1. The card
  // grows from 166 to 189 and the voice box below starts at 348 instead of 325.
  const bool p2 = v.own_side == 2;
  card(571, 151, 520, p2 ? 189 : 166, p2 ? "YOU / SOLO P2 ORVEL" : "YOU / SOLO P1 MALDEN", C_GREY, C_LINE);
  row_label(189, "Name");
  if (drawing()) qc_text_fit(&M.cv, 5, 715, mid_line(189, 38, 5), 250, v.name, C_WHITE, 2);
  int row = M.frow++;
  if (button(ID_CHANGE_NAME, 975, 193, 96, 30, "CHANGE", 4, 2, "Your name in the lobby and on your partner's menu."))
    open_keyboard(5, v.name);
  add_focus(ID_CHANGE_NAME, row, 975 + 48, 0);
  row_label(227, "Server");
  if (drawing()) qc_text_fit(&M.cv, 1, 671, mid_line(227, 38, 1), 294, v.server, C_WHITE, 2);
  row = M.frow++;
  if (button(ID_CHANGE_SERVER, 975, 231, 96, 30, "CHANGE", 4, 2,
             "Choose the lobby server. Both players must use the same server. Changes apply immediately."))
    open_keyboard(7, v.server);
  add_focus(ID_CHANGE_SERVER, row, 975 + 48, 0);
  // ON is index 0, so the index is the reverse of the setting's truth value, both when passed in
  // and when read back.
  static const char* const kOnOff[2] = {"ON", "OFF"};
  const int r = box_choice(KIND_CREDIT, 265, "Join with a credit", kOnOff, 2, v.join_credit ? 0 : 1,
                           "Joining a game as P2, one credit goes in for you. Continues still take your own coins.");
  // A negative r means nothing was picked. The second test skips the call when the picked value is
  // already set.
  if (r >= 0 && (r == 0) != (v.join_credit != 0)) menu_online->set_join_credit(r == 0);
  if (p2 && drawing()) qc_text(&M.cv, 1, 591, 319, "Hosting makes you P1 for the session.", C_AMBER, 0);
  voice_box(p2 ? 348 : 325, "VOICE");
}

// Shown while a join is under way. The status line prefers an address lookup, then the search for
// a room, then a plain connection, told apart by which view strings are filled.
void joining_screen() {
  const online_view& v = M.view;
  card(29, 151, 520, 145, "JOINING", C_AMBER, C_LINE);
  if (drawing()) {
    const int font = std::strlen(v.joining) >= 7 ? 9 : 10;
    qc_text_fit(&M.cv, font, 49, 241, 480, v.joining, C_WHITE, 1);
    if (v.looking_up[0]) {
      char t[96];
      std::snprintf(t, sizeof t, "Looking up %.64s\xE2\x80\xA6", v.looking_up);
      qc_text_fit(&M.cv, 1, 49, 275, 480, t, C_AMBER, 0);
    } else {
      qc_text(&M.cv, 1, 49, 275, v.room[0] ? "Looking for the room\xE2\x80\xA6" : "Connecting\xE2\x80\xA6", C_AMBER, 0);
    }
  }
  card(29, 304, 520, 121, "WHAT HAPPENS NEXT", C_GREY, C_LINE);
  para(1, 49, 362, 480, 21,
       "You join as P2 Orvel. Your arcade restarts once to shake hands with P1's, then you put coins in.", C_GREY, 3);
  // The voice box changes height with its settings, so the cancel item takes its position from the
  // returned y.
  leave_item(voice_box(151, "VOICE"));
}

// The page for a room on the lobby server, both while it is being opened and once the code can be
// shared.
void room_screen() {
  const online_view& v = M.view;
  card(29, 151, 520, 182, v.room_opening ? "OPENING YOUR ROOM\xE2\x80\xA6" : "ROOM OPEN \xC2\xB7 YOUR CODE",
       v.room_opening ? C_AMBER : C_GREEN, C_LINE);
  if (drawing()) {
    char code[6];
    std::snprintf(code, sizeof code, "%.5s", v.room);
    // The width is measured with the same letter spacing of 22 that the drawing uses; otherwise
    // the code would sit off centre.
    const float w = float(qc_text_width(11, code, 22));
    qc_text(&M.cv, 11, 29 + (520 - w) / 2, 261, code, C_AMBER, 22);
  }
  para(1, 49, 293, 480, 22, "Your friend: ONLINE, then JOIN WITH CODE, or find it in BROWSE GAMES.", C_GREY, 2);
  players_box(341);
  leave_item(voice_box(151, "VOICE"));
}

// The page for hosting on the local network, also used after the partner has left. The left
// column's height follows the number of addresses.
void hosting_screen() {
  const online_view& v = M.view;
  // The count is held to 0..3 before it indexes the address arrays. With no address one row is
  // still reserved for "no network". Two addresses give a card of 38 * 2 + 98 = 174, which puts
  // the players box at 333.
  int n = v.addr_count < 0 ? 0 : v.addr_count > 3 ? 3 : v.addr_count;
  const int rows = n < 1 ? 1 : n;
  const float h = 38 * float(rows) + 98;
  // After the partner left the card says so: hosting goes on.
  char title[64];
  if (v.state == ONLINE_VIEW_LEFT)
    std::snprintf(title, sizeof title, "%.24s LEFT \xC2\xB7 STILL HOSTING", v.partner);
  else
    std::snprintf(title, sizeof title, "HOSTING ON THIS NETWORK \xC2\xB7 PORT %d", int(NET_PORT));
  card(29, 151, 520, h, title, v.state == ONLINE_VIEW_LEFT ? C_AMBER : C_GREEN, C_LINE);
  for (int i = 0; i < n; ++i) {
    char t[40];
    std::snprintf(t, sizeof t, "%.19s%s", v.addr[i], v.addr_vpn[i] ? "  VPN" : "");
    kv(189 + 38 * float(i), "Address", t, C_WHITE);
  }
  if (n == 0) kv(189, "Address", "no network", C_GREY);
  para(1, 49, 189 + 38 * float(rows) + 22, 480, 21,
       "Friends on your Wi-Fi find you in LOCAL NETWORK. Over a VPN they use JOIN BY IP.", C_GREY, 2);
  players_box(151 + h + 8);
  leave_item(voice_box(151, "VOICE"));
}

// The page for a linked session and for one whose partner has dropped; the same rows are filled
// differently for each.
void linked_screen() {
  const online_view& v = M.view;
  const bool dropped = v.state == ONLINE_VIEW_DROPPED;
  card(29, 151, 520, 204, dropped ? "PARTNER DROPPED \xC2\xB7 RECONNECTING" : "LINKED", dropped ? C_RED : C_GREEN,
       dropped ? 0xFF26336B : C_LINE);
  char t[96];
  kv(189, "You", v.side == 2 ? "P2 \xC2\xB7 ORVEL" : "P1 \xC2\xB7 MALDEN", C_GREEN);
  // The partner always has the other side, so only the player's own side is read.
  std::snprintf(t, sizeof t, "%.24s \xC2\xB7 %s", v.partner, side_name(v.side == 2 ? 1 : 2));
  kv(227, "Partner", t, C_WHITE);
  if (dropped) {
    // A negative time counts as zero. 75 seconds is shown as 1:15.
    const int s = v.drop_seconds < 0 ? 0 : v.drop_seconds;
    std::snprintf(t, sizeof t, "%d:%02d \xC2\xB7 retrying", s / 60, s % 60);
    kv(265, "Gone for", t, C_RED);
  } else {
    const char* link = v.link_lagging ? "lagging" : v.link_up ? "good" : "waiting";
    // A negative ping means there is no measurement, so only the link state is written.
    if (v.ping < 0) {
      std::snprintf(t, sizeof t, "link %s", v.link_up ? "good" : "waiting");
    } else {
      std::snprintf(t, sizeof t, "%d ms \xC2\xB7 link %s", v.ping, link);
    }
    kv(265, "Ping", t, v.link_up && !v.link_lagging ? C_WHITE : C_RED);
  }
  std::snprintf(t, sizeof t, "%.5s", v.room[0] ? v.room : "-");
  kv(303, "Room", t, C_AMBER);
  card(29, 363, 520, 98, "THE GAME KEEPS RUNNING", C_GREY, C_LINE);
  if (dropped) {
    std::snprintf(t, sizeof t, "You play on alone. %.24s is linked again as soon as they're back.", v.partner);
  } else {
    std::snprintf(t, sizeof t, "Your partner's cabinet needs yours, so the arcade doesn't freeze while you're linked.");
  }
  para(1, 49, 419, 480, 21, t, C_GREY, 2);
  leave_item(voice_box(151, "VOICE"));
}

// The caller passes the focus row so that other controls can share it, and has to close the screen
// itself when this returns true. The spaces in front of BACK leave room for the arrow, which is
// drawn after the button so that it lands on top.
bool back_button(int row) {
  const bool b = button(ID_BACK, 29, 159, 104, 34, "   BACK", 4, 2, "Back to the ONLINE menu. B does the same.");
  add_focus(ID_BACK, row, 29 + 52, 0);
  icon(1, 29 + 22, 159 + 17, 14, hot(ID_BACK) ? C_AMBER : C_WHITE);
  return b;
}

// The list of rooms and local games, five to a page. BACK, the pager and REFRESH share one focus
// row, and each joinable game gets a row of its own below.
void browser_screen() {
  const online_view& v = M.view;
  const int row = M.frow++;
  // Closing does not end this call: the rest of the screen still runs for this frame, and
  // online_tab() chooses the main page next time.
  if (back_button(row)) close_sub_screen();
  int local = 0;
  for (int i = 0; i < M.ngames; ++i) local += M.games[i].local != 0;
  if (drawing()) {
    char t[200];
    const char* server = v.server_name[0] ? v.server_name : v.server;
    // The order decides which message wins. An answer already received stays on show during a
    // lookup or a new query, and "does not answer" is left for when nothing else applies.
    if (v.server_answered) {
      std::snprintf(t, sizeof t, "%.64s \xC2\xB7 %d rooms \xC2\xB7 %d online \xC2\xB7 %d on your network", server,
                    v.room_count, v.players_online, local);
    } else if (v.looking_up[0]) {
      std::snprintf(t, sizeof t, "Looking up %.64s\xE2\x80\xA6", v.looking_up);
    } else if (v.query_busy) {
      std::snprintf(t, sizeof t, "Asking %.64s\xE2\x80\xA6", server);
    } else if (v.server_problem[0]) {
      // Never asked: its address could not be had.
      std::snprintf(t, sizeof t, "%.64s: %.39s \xC2\xB7 %d on your network", server, v.server_problem, local);
    } else {
      std::snprintf(t, sizeof t, "%.64s does not answer \xC2\xB7 %d on your network", server, local);
    }
    qc_text_fit(&M.cv, 1, 147, 182, 634, t, C_GREY, 0);
  }
  // Rounds up, so 11 games make 3 pages. An empty list still counts as one page, which keeps the
  // modulo operations below from dividing by zero.
  const int pages = M.ngames > 0 ? (M.ngames + 4) / 5 : 1;
  // The list can shrink between frames, so a page that no longer exists is pulled back to the last
  // one.
  if (M.page >= pages) M.page = pages - 1;
  if (M.page < 0) M.page = 0;
  if (step_button(ID_PAGE_BACK, 789, 157, 40, 36, 1)) M.page = (M.page + pages - 1) % pages;
  if (step_button(ID_PAGE_FWD, 899, 157, 40, 36, 0)) M.page = (M.page + 1) % pages;
  // The pager is one focus stop, held by the forward button's id but placed midway between the two
  // arrows.
  add_focus(ID_PAGE_FWD, row, 864, 2);
  if (focused(ID_PAGE_FWD)) set_help("Pages of five. Stick left / right turns the page.");
  // The remainder of a negative number is negative in C++, hence the second round: from page 0 of
  // 3 with d = -1, -1 becomes 2, the last page.
  if (const int d = adjusted(ID_PAGE_FWD)) M.page = ((M.page + d) % pages + pages) % pages;
  if (drawing()) {
    char t[24];
    std::snprintf(t, sizeof t, "%d / %d", M.page + 1, pages);
    qc_text_fit(&M.cv, 5, 829, mid_line(157, 36, 5), 70, t, C_WHITE, 1);
  }
  if (button(ID_REFRESH, 951, 159, 140, 34, "REFRESH", 4, 2, "Asks the server again.")) menu_online->refresh();
  add_focus(ID_REFRESH, row, 951 + 70, 0);

  if (M.ngames == 0) {
    if (drawing())
      qc_text_fit(&M.cv, 2, 49, 249, 1022,
                  v.query_busy || v.local_search ? "Looking for games\xE2\x80\xA6" : "No games yet - host one!", C_GREY,
                  1);
    return;
  }
  // i is the index in the whole list, not on the page, because the hit id and join_game() both use
  // it. Only the y position is relative to the page: game 7 is third on the second page, at 209 +
  // 60 * 2 = 329.
  for (int i = M.page * 5; i < M.ngames && i < M.page * 5 + 5; ++i) {
    const online_game& g = M.games[i];
    const int id = ID_GAME + i;
    const float y = 209 + 60 * float(i - M.page * 5);
    const bool joinable = g.status == 0;
    add_hit(id, 29, y, 1062, 54);
    // Games that cannot be joined are skipped by the focus but keep their hit area, so pointing at
    // one still explains why.
    if (joinable) add_focus(id, M.frow++, 560, 0);
    const bool hi = joinable ? hot(id) : hovered(id);
    if (hovered(id) || (joinable && focused(id))) {
      static const char* const kWhy[4] = {"Join this game. You play P2 Orvel.",
                                          "They are mid-game. Try again after it.", "That room is full.",
                                          "That room runs another version of the game."};
      // Any status outside 0..3 is treated as 3, in line with the pill below, where everything but
      // 0, 1 and 2 reads OLD.
      set_help(kWhy[g.status >= 0 && g.status <= 3 ? g.status : 3]);
    }
    if (drawing()) {
      qcanvas* c = &M.cv;
      const bool lit = hi && joinable;
      qc_rrect(c, 29, y, 1062, 54, 12, lit ? C_HI : C_LIST);
      qc_rrect_line(c, 29, y, 1062, 54, 12, 2, lit ? C_AMBER : C_LINE);
      icon(g.local ? 8 : 16, 57, y + 27, 24, joinable ? C_CYAN : C_DIM);
      char name[25], text[41];
      std::snprintf(name, sizeof name, "%.24s", g.name);
      std::snprintf(text, sizeof text, "%.40s", g.text);
      const float base = mid_line(y, 54, 6);
      const int nw = qc_text_fit(c, 6, 85, base, 500, name, joinable ? C_WHITE : C_DIM, 0);
      // The description gets what the name leaves before x 861. A name 200 wide puts it at 297
      // with 564 to fill.
      const float tx = 85 + float(nw) + 12;
      if (tx < 861) qc_text_fit(c, 0, tx, base, 861 - tx, text, C_GREY, 0);
      char count[24];
      std::snprintf(count, sizeof count, "%d/%d", g.players, g.max_players);
      qc_text_fit(c, 2, 871, mid_line(y, 54, 2), 70, count, C_GREY, 2);
      const char* pill = "JOIN";
      u32 pbg = C_GREEN, pink = 0xFF10240B;
      if (g.status == 1 || g.status == 2) {
        pill = g.status == 1 ? "PLAYING" : "FULL";
        pbg = C_TRACK;
        pink = C_GREY;
      } else if (g.status != 0) {
        pill = "OLD";
        pbg = 0xFF181E3A;
        pink = C_RED;
      }
      qc_rrect(c, 965, y + 14, 110, 26, 13, pbg);
      qc_text_fit(c, 4, 965, mid_line(y + 14, 26, 4), 110, pill, pink, 1);
    }
    if (joinable && clicked(id)) {
      // The index belongs to the list copied for this frame, so the join is requested before
      // browsing is switched off.
      menu_online->join_game(i);
      close_sub_screen();
    }
  }
}

// Hosting and joining without the lobby server: host and found games on the left, join by address
// on the right.
void local_screen() {
  const online_view& v = M.view;
  if (back_button(M.frow++)) close_sub_screen();
  if (drawing()) {
    const int w = qc_text(&M.cv, 5, 147, 183, "LOCAL NETWORK", C_WHITE, 0);
    qc_text(&M.cv, 1, 147 + float(w) + 8, 183, "\xC2\xB7 no lobby server needed", C_GREY, 0);
  }
  float y = 209;
  if (on_item(11, 29, &y, 8, "HOST ON THIS NETWORK", "Friends on your Wi-Fi or VPN join you",
              "Hosts the game on this headset. Others on your network find it here.", 0)) {
    menu_online->host_lan();
    close_sub_screen();
  }
  // Remembers where the first three local games sit in the full list, since the ids and
  // join_game() need that index and not the row number.
  int shown[3], n = 0;
  for (int i = 0; i < M.ngames && n < 3; ++i)
    if (M.games[i].local) shown[n++] = i;
  // The 44 above the rows and 25 below them make 69, plus 54 for each game: two games give 177.
  // The bottom strip holds the search message.
  const float ch = n ? 54 * float(n) + 69 : 75;
  card(29, y, 520, ch, "FOUND ON YOUR NETWORK", C_GREY, C_LINE);
  for (int k = 0; k < n; ++k) {
    const int i = shown[k];
    const int id = ID_GAME + i;
    const float ry = y + 44 + 54 * float(k);
    add_hit(id, 47, ry, 484, 48);
    add_focus(id, M.frow++, 289, 0);
    const bool hi = hot(id);
    if (hi) set_help("Join this game. You play P2 Orvel.");
    if (drawing()) {
      qcanvas* c = &M.cv;
      char name[25], text[41];
      std::snprintf(name, sizeof name, "%.24s", M.games[i].name);
      std::snprintf(text, sizeof text, "%.40s", M.games[i].text);
      const int join_x = 435;  // the JOIN button at the right end of the row
      qc_rrect(c, 47, ry, 484, 48, 12, hi ? C_HI : C_LIST);
      qc_rrect_line(c, 47, ry, 484, 48, 12, 2, hi ? C_AMBER : C_LINE);
      icon(8, 73, ry + 24, 22, C_CYAN);
      qc_text_fit(c, 6, 97, ry + 22, 330, name, C_WHITE, 0);
      qc_text_fit(c, 0, 97, ry + 40, 330, text, C_GREY, 0);
      qc_rrect(c, join_x, ry + 12, 80, 24, 12, C_GREEN);
      qc_text_fit(c, 4, join_x, mid_line(ry + 12, 24, 4), 80, "JOIN", 0xFF10240B, 1);
    }
    if (clicked(id)) {
      menu_online->join_game(i);
      close_sub_screen();
    }
  }
  if (drawing()) {
    // The search note can appear under games already found; the "nobody" note needs an empty list
    // and no search running.
    if (v.local_search) {
      qc_text(&M.cv, 1, 49, y + ch - 14, "Searching\xE2\x80\xA6", C_GREY, 0);
    } else if (n == 0) {
      qc_text_fit(&M.cv, 1, 49, y + ch - 14, 480, "Nobody found yet. Searching again every few seconds.", C_GREY, 0);
    }
  }

  card(571, 209, 520, 204, "JOIN BY IP", C_GREY, C_LINE);
  if (drawing()) {
    char addr[24];
    std::snprintf(addr, sizeof addr, "%.23s", v.join_addr);
    // Address and port use different fonts, so each is measured and the pair is centred as one
    // block with 6 between them.
    const float w1 = float(qc_text_width(10, addr, 0)), w2 = float(qc_text_width(2, port_suffix(), 0));
    const float x = 571 + (520 - (w1 + 6 + w2)) / 2;
    qc_text(&M.cv, 10, x, 289, addr, C_WHITE, 0);
    qc_text(&M.cv, 2, x + w1 + 6, 289, port_suffix(), C_GREY, 0);
  }
  para(1, 591, 322, 480, 21, "For a friend over Tailscale / ZeroTier, or one who doesn't show up on the left.", C_GREY,
       2);
  const int row = M.frow++;
  if (button(ID_EDIT_ADDR, 591, 355, 200, 44, "EDIT ADDRESS", 5, 0, "Opens a number pad for the address."))
    open_keyboard(6, v.join_addr);
  add_focus(ID_EDIT_ADDR, row, 691, 0);
  if (button(ID_JOIN_ADDR, 803, 355, 110, 44, "JOIN", 5, 1, "Connects to that address. You play P2 Orvel.")) {
    // No address is passed, so this relies on the online side already holding the one on show.
    menu_online->join_ip();
    close_sub_screen();
  }
  add_focus(ID_JOIN_ADDR, row, 858, 0);
}

}  // namespace

// Chooses the page from the session state. The browser and local screens exist only without a
// session.
void online_tab() {
  // A session may start while a sub-screen is open. Closing it first stops the browsing and makes
  // the main page the one to return to afterwards.
  if (M.view.state != ONLINE_VIEW_NONE && M.screen != 0) close_sub_screen();
  switch (M.view.state) {
    case ONLINE_VIEW_NONE:
      if (M.screen == 1) {
        browser_screen();
      } else if (M.screen == 2) {
        local_screen();
      } else {
        main_screen();
      }
      break;
    case ONLINE_VIEW_JOINING:
      joining_screen();
      break;
    case ONLINE_VIEW_ROOM:
      room_screen();
      break;
    case ONLINE_VIEW_HOSTING:
    case ONLINE_VIEW_LEFT:
      hosting_screen();
      break;
    // Linked and dropped sessions come here, as does any state not named above.
    default:
      linked_screen();
      break;
  }
}

// Lays out, draws and handles the open keyboard in one pass. It expects open_keyboard() to have
// set M.modal and M.kbuf. The layout and text length are read once at the top, so a key press
// changes M.kbuf at once but the field shows it on the next pass.
void online_dialog() {
  const int modal = M.modal;
  const Keyboard kb = keyboard(modal);
  const int nkeys = int(std::strlen(kb.keys));
  const int span = modal == 6 ? 1 : 2;  // columns the DEL key takes
  // Rounds up to whole rows with DEL included. The code keyboard has 26 keys plus 2 cells for DEL,
  // 28 in nine columns, so 4 rows. The case key is not counted: the server keyboard's 39 + 2 cells
  // already need 5 rows, and its 2 extra cells fit in the last one.
  const int rows = (nkeys + span + kb.cols - 1) / kb.cols;
  // Top to bottom: 76 of title, the field, a gap of 16, the key rows, a gap of 18, the 52 buttons
  // and 26 of margin. The server dialog adds 24 for its message line. The code keyboard comes to
  // 522.
  const float ph = (modal == 7 ? 24.0f : 0.0f) + 62 * float(rows) + 76 + kb.field_h + 16 + 18 + 52 + 26;
  const float pw = kb.panel_w, px = (QMENU_W - pw) / 2, py = (QMENU_H - ph) / 2;
  const float fx = px + 32, fy = py + 76, fw = pw - 64;
  const size_t len = std::strlen(M.kbuf);
  qcanvas* c = &M.cv;
  if (drawing()) {
    qc_unclip(c);
    qc_rrect(c, 3, 3, 1114, 722, 20, C_VEIL);
    qc_rrect(c, px, py, pw, ph, 20, C_DIALOG);
    qc_rrect_line(c, px, py, pw, ph, 20, 3, C_AMBER);
    qc_text(c, 9, px + 32, py + 56, kb.title, C_AMBER, 0);
    if (modal == 4 || modal == 5) {
      const int n = kb.most;
      const float bw = modal == 4 ? 72 : 46, gap = modal == 4 ? 10 : 8, bh = modal == 4 ? 86 : 62;
      const int font = modal == 4 ? 10 : 8;
      // Centres the row of boxes in the field. Four code boxes take 4 * 72 + 3 * 10 = 318 of 656,
      // leaving 169 on each side.
      const float bx0 = fx + (fw - (float(n) * bw + float(n - 1) * gap)) / 2;
      for (int i = 0; i < n; ++i) {
        const float bx = bx0 + float(i) * (bw + gap);
        qc_rrect(c, bx, fy, bw, bh, 14, C_CARD);
        // The box for the next character is amber; once the text is full none is.
        qc_rrect_line(c, bx, fy, bw, bh, 14, 3, size_t(i) == len ? C_AMBER : C_LINE);
        if (size_t(i) < len) {
          const char ch[2] = {M.kbuf[i], 0};
          qc_text_fit(c, font, bx, mid_line(fy, bh, font), bw, ch, C_WHITE, 1);
        }
      }
    } else {
      qc_rrect(c, fx, fy, fw, kb.field_h, 14, C_CARD);
      qc_rrect_line(c, fx, fy, fw, kb.field_h, 14, 3, C_LINE);
      if (modal == 6) {
        const float w1 = float(qc_text_width(10, M.kbuf, 0)), w2 = float(qc_text_width(2, port_suffix(), 0));
        const float x = fx + (fw - (w1 + 6 + w2)) / 2, base = mid_line(fy, kb.field_h, 10);
        qc_text(c, 10, x, base, M.kbuf, C_WHITE, 0);
        qc_text(c, 2, x + w1 + 6, base, port_suffix(), C_GREY, 0);
      } else {
        char line[33];
        std::snprintf(line, sizeof line, "%.32s", M.kbuf);
        qc_text(c, 7, fx + 16, fy + 31, line, C_WHITE, 0);
        // An address of up to 63 characters is split after 32, and the offset is only used when
        // the text reaches past it.
        if (len > 32) qc_text(c, 7, fx + 16, fy + 61, M.kbuf + 32, C_WHITE, 0);
      }
    }
  }

  // Keys, row by row; DEL after the last character key.
  const float kw = kb.key_w;
  const float grid = float(kb.cols) * kw + float(kb.cols - 1) * 8;
  // The number pad is narrower than its field, 412 against 496, so it is moved in by 42. The other
  // grids fill the width.
  const float kx0 = modal == 6 ? fx + (fw - grid) / 2 : fx;
  const float ky0 = fy + kb.field_h + 16;
  const int row0 = M.frow;
  int col = 0, row = 0;
  // k runs over the characters, then DEL at nkeys, then on the server keyboard the case key at
  // nkeys + 1, which has its own id.
  for (int k = 0; k <= nkeys + (modal == 7 ? 1 : 0); ++k) {
    const bool del = k == nkeys, flip = k == nkeys + 1;
    const int cells = del || flip ? (modal == 6 ? 1 : 2) : 1;
    // A key that does not fit whole moves to the next row. On the code keyboard the third row has
    // one cell left after 8 keys, so the two-cell DEL starts the fourth.
    if (col + cells > kb.cols) {
      col = 0;
      ++row;
    }
    const float x = kx0 + float(col) * (kw + 8), y = ky0 + 62 * float(row);
    // A wide key also covers the gap between the cells it spans.
    const float w = kw * float(cells) + 8 * float(cells - 1);
    const int id = flip ? ID_CASE : ID_KEY + k;
    char cap[8];
    if (flip) {
      std::snprintf(cap, sizeof cap, "%s", M.klower ? "ABC" : "abc");
    } else if (del) {
      std::snprintf(cap, sizeof cap, "DEL");
    } else {
      cap[0] = kb.keys[k];
      cap[1] = 0;
    }
    add_hit(id, x, y, w, 54);
    add_focus(id, row0 + row, x + w / 2, 0);
    const bool hi = hot(id);
    if (flip && hi) set_help("Switch between lowercase and uppercase letters.");
    if (drawing()) {
      qc_rrect(c, x, y, w, 54, 10, hi ? C_HI : C_CARD);
      qc_rrect_line(c, x, y, w, 54, 10, 2, hi ? C_AMBER : C_LINE);
      const int font = del || flip ? 5 : 7;
      qc_text_fit(c, font, x, mid_line(y, 54, font), w, cap, hi ? C_AMBER : C_WHITE, 1);
    }
    if (clicked(id)) {
      if (flip) {
        // Only the key table changes, from the next pass on; letters already typed keep their
        // case.
        M.klower = !M.klower;
      } else if (del) {
        if (len > 0) M.kbuf[len - 1] = 0;
        M.kerror[0] = 0;
      } else {
        // Checks both the keyboard's own limit and the buffer, keeping a byte for the terminator.
        // A press on a full field adds nothing but still clears the error.
        if (len < size_t(kb.most) && len + 1 < sizeof M.kbuf) {
          M.kbuf[len] = kb.keys[k];
          M.kbuf[len + 1] = 0;
        }
        M.kerror[0] = 0;
      }
    }
    col += cells;
  }
  // The keys were given explicit row numbers from row0, so the counter has to be moved past them
  // before the buttons below register theirs.
  M.frow = row0 + row + 1;

  const float by = py + ph - 78;
  if (modal == 7) {
    if (drawing()) {
      if (M.kerror[0]) {
        qc_text_fit(c, 1, fx, by - 10, fw, M.kerror, C_RED, 0);
      } else {
        qc_text_fit(c, 1, fx, by - 10, fw, "Hostname or IPv4, optional :port. Both players use the same server.",
                    C_GREY, 0);
      }
    }
    // M.frow is read but not advanced, so the buttons added by modal_buttons() can join this row.
    const int brow = M.frow;
    if (button(ID_DEFAULT, fx, by, 180, 52, "DEFAULT", 5, 0,
               "Restore the community server address, then SAVE to apply it.")) {
      const char* def = menu_online->default_server();
      // Cut to the same 63 characters the keyboard allows; a null default leaves the field empty.
      // This changes only the text being edited, not the server in use.
      std::snprintf(M.kbuf, sizeof M.kbuf, "%.63s", def ? def : "");
      M.kerror[0] = 0;
    }
    add_focus(ID_DEFAULT, brow, fx + 90, 0);
    if (button(ID_CLEAR, fx + 194, by, 160, 52, "CLEAR", 5, 0, "Clear the address so you can enter a new one.")) {
      M.kbuf[0] = 0;
      M.kerror[0] = 0;
    }
    add_focus(ID_CLEAR, brow, fx + 194 + 80, 0);
  }
  modal_buttons(px, by, pw, modal == 4 ? "JOIN" : "SAVE");  // on the row of DEFAULT and CLEAR
}
