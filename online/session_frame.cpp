// The per-frame glue that lets two independently started arcade programs
// play as a linked pair: once per emulated frame it runs the session's
// ticks, holds player 2's start while player 1 starts, feeds coins into the
// I/O board, learns what a game costs, gives player 2 a credit to join with,
// restarts the arcade program through its TEST switch and pays the credits
// back afterwards, and watches the link's health. Between frames it keeps
// the network alive and bounds how far this machine runs ahead.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/inputs.h"
#include "core/log.h"
#include "core/runtime.h"
#include "net/net.h"
#include "online/link.h"
#include "online/link_chip.h"
#include "online/link_status.h"
#include "online/link_frame.h"
#include "online/online_settings.h"
#include "online/rooms.h"
#include "online/session.h"
#include "online/session_state.h"
#include "online/voice_chat.h"
#include "vr/front_end.h"

namespace {

// A decimal setting from the environment, read by the caller once. False
// (with a log line) when it is set but no whole number in lo..hi.
bool env_number(const char* name, long lo, long hi, long* out) {
  const char* v = vdl_env(name);
  if (!v) return false;
  char* end = nullptr;
  // strtol sets errno but never clears it. With limits of LONG_MIN to LONG_MAX, an overflowing
  // number is told apart only by ERANGE.
  errno = 0;
  const long x = std::strtol(v, &end, 10);
  // Refuses text without digits and text with anything after the number, such as "12x". On each
  // refusal *out keeps the caller's value.
  if (end == v || *end || errno == ERANGE || x < lo || x > hi) {
    char shown[40];
    online_text_filter(shown, sizeof shown, v);
    vdl_log("[ONLINE] %s '%s' is no number from %ld to %ld: ignored\n", name, shown, lo, hi);
    return false;
  }
  *out = x;
  return true;
}

// Read once, on the first call; a later change of the environment has no effect. The upper limit
// lets the value fit an int.
int join_wait() {
  static const int wait = [] {
    long v = JOIN_WAIT_FRAMES;
    return env_number("VDL_JOIN_WAIT", 0, 10000000, &v) ? int(v) : JOIN_WAIT_FRAMES;
  }();
  return wait;
}

// True for the host only; a guest in a lobby room has the room mode but not room_owner.
bool hosts_own_room() {
  return (eng_net_hosting() && ses.mode == SESSION_MODE_LAN_HOST) || (ses.mode == SESSION_MODE_ROOM && ses.room_owner);
}

// Decides in each frame whether player 2's start is held, saves the coins dropped meanwhile, and
// plays saved coins into the machine once the hold ends. vdl_link_hold_start and
// vdl_link_coin_inject hand the results on.
void start_hold_tick() {
  const int P = guest_byte(prog::kPeerFrameType);
  const s32 S = vdl_link_self_state();
  const u32 now = now_ms();
  // The time of the partner's last state change is kept in frames and in milliseconds, since the
  // wait is bounded by both.
  if (P != ses.p_prev) {
    ses.p_prev = P;
    ses.p_since = kq_frame;
    ses.p_since_ms = now;
  }
  const u32 wait = u32(join_wait());
  // Frames at 60 a second turned into milliseconds: 600 give 10000. The product needs 64 bits, as
  // the largest setting times 1000 exceeds 32.
  const u32 wait_ms = u32(u64(wait) * 1000 / 60);
  // The window closes at whichever limit comes first, so a slowly running game does not stretch
  // the wait.
  const bool window = kq_frame - ses.p_since < wait && now - ses.p_since_ms < wait_ms;
  // With the partner in state 4, the hold lasts until the window closes or the partner's mark is
  // 'J'. In other states it lasts until the partner has once reached 4 in this episode; after that
  // only state 2 holds.
  bool Q;
  if (P == 4) {
    ses.left_played = ses.episode;
    Q = window && vdl_link_partner_mark() != 'J';
  } else {
    if (!ses.episode) ses.left_played = false;
    Q = ses.left_played ? P == 2 : true;
  }
  const bool held = eng_net_session_active() && ses.sides_agreed && qvdl_cabinet_side == 2 && S >= 0 && S != 4 && Q;

  const bool coin = (vdl_inputs & IN_COIN) != 0;
  // Counts the press and not its length, so one coin held for several frames is saved once.
  if (held && coin && !ses.prev_coin) ses.coin_pending += 1;
  ses.prev_coin = coin;

  // The sign tells the phase: above zero the coin is shown to the machine, below zero is the pause
  // before the next one. A normal coin is shown for 4 frames and then counts up from -36; a fast
  // one uses 6 and -6. A coin already begun runs to its end even if a hold starts.
  if (ses.coin_pulse > 0) {
    ses.coin_pulse -= 1;
    if (ses.coin_pulse == 0) ses.coin_pulse = ses.gap;
  } else if (ses.coin_pulse < 0) {
    ses.coin_pulse += 1;
  } else if (!held && ses.coin_pending > 0) {
    ses.coin_pending -= 1;
    if (ses.coin_fast > 0) {
      ses.coin_fast -= 1;
      ses.coin_pulse = 6;
      ses.gap = -6;
    } else {
      ses.coin_pulse = 4;
      ses.gap = -36;
    }
  }

  if (held != ses.holding) {
    ses.holding = held;
    vdl_log("[ONLINE] start %s (we are %d, partner %d)\n", held ? "HELD" : "free", int(S), P);
    // A hold that ends because this machine has reached state 4 itself needs no call to pull the
    // trigger.
    if (S != 4 || held) {
      if (held)
        say(P == 4 ? "P1 IS STARTING - YOU JOIN IN A MOMENT" : "P1 STARTS FIRST, THEN YOU JOIN", 6000);
      else
        say("PULL THE TRIGGER TO JOIN YOUR PARTNER", 4000);
    }
  }
  if (P == 4 && held && kq_frame % 120 == 0) {
    const u32 passed = now - ses.p_since_ms;
    const u32 left = passed < wait_ms ? wait_ms - passed : 0;
    char text[64];
    // Rounded up, so 1 ms left still reads 1 S and 2000 ms read 2 S.
    std::snprintf(text, sizeof text, "P1 IS STARTING - YOU JOIN IN %u S", unsigned((u64(left) + 999) / 1000));
    say(text, 2500);
  }
}

// Learns the price of a game from the coin counters, and gives player 2 the coins missing for a
// game, once in each episode.
void coins_tick() {
  const int c = guest_byte(prog::kPendingCoinsLow);
  const u8 n = guest_byte(prog::kBookCoinsLow);
  if (ses.prev_held >= 0) {
    // Coins held before, plus coins booked since, minus coins held now, is what was spent: 3 held,
    // 1 booked, none left gives 4. The booked counter is one byte, and the cast keeps the
    // difference right when it wraps, as from 254 to 1, which is 3.
    const int used = ses.prev_held + int(u8(n - ses.prev_total)) - c;
    // Soon after a restart a drop in the held coins need not be a purchase, so the first 301
    // frames teach no price.
    const bool after_restart = ses.init_frame != 0 && ses.sim_frames - ses.init_frame < 301;
    if (used >= 1 && used <= 16 && !after_restart) ses.coin_cost = used;
  }
  ses.prev_held = c;
  ses.prev_total = n;

  if (!ses.episode) {
    ses.credit_given = false;
    return;
  }
  const int P = guest_byte(prog::kPeerFrameType);
  // Waits until no restart or repayment is under way, so that its coins do not mix with those, and
  // until the partner is in state 4 while this machine is in state 1.
  if (online_cfg.cfg_join_credit && !ses.credit_given && eng_net_session_active() && qvdl_cabinet_side == 2 &&
      ses.sides_agreed && !ses.p2_init_pending && ses.mode_restart == 0 && ses.repay == 0 &&
      ses.sim_frames - ses.init_frame >= 1060 && P == 4 && vdl_link_self_state() == 1 &&
      vdl_link_partner_mark() != 'L') {
    ses.credit_given = true;
    // Coins on their way count as well: a cost of 4 with 1 in and 1 pending leaves 2 to give. The
    // flag is set even when none are missing, so a later purchase does not bring a gift.
    const int missing = ses.coin_cost - (c + ses.coin_pending);
    if (missing > 0) {
      ses.coin_pending += missing;
      // Counted in both fields: coin_pending is the number still to play in, coin_fast how many of
      // them use the short rhythm.
      ses.coin_fast += missing;
      vdl_log("[ONLINE] frame %u: a credit to join with: %d coins in\n", ses.sim_frames, missing);
      say("A CREDIT TO JOIN WITH - PULL THE TRIGGER", 5000);
    }
  }
}

void menu_timeout_tick() {
  static const bool off = vdl_env_set("VDL_MENU_TIMEOUT") != 0;
  const int G = guest_half(prog::kModeChoiceCountdown);
  const int before = ses.prev_countdown;
  // Sampled in each frame before the early returns, because the test below needs the value of the
  // frame just before.
  ses.prev_countdown = G;
  if (off) return;
  // Only a step down by exactly one counts as the countdown running; a jump or a stale value in
  // memory does not.
  const bool ticks = guest_byte(prog::kSequenceModeLow) == 1 && guest_byte(prog::kModeChoiceShown) <= 1 &&
                     before >= 1 && G == before - 1;
  if (!ticks || G > 30 || ses.mode_restart != 0 || ses.repay != 0) return;
  // The game's price is added to the coins still in, because that credit was spent to reach this
  // screen: 2 in and a cost of 4 keep 6. A repay above zero also stops this tick from firing
  // again.
  ses.repay = guest_byte(prog::kPendingCoinsLow) + ses.coin_cost;
  // Makes payback_tick wait for the trigger instead of returning the coins after a fixed time.
  ses.await_trigger = true;
  request_restart();
  vdl_log("[ONLINE] frame %u: SELECT GAME MODE ran out: back to the intro (TEST), %d coins kept for the trigger\n",
          ses.sim_frames, ses.repay);
  say("COINS KEPT - PULL THE TRIGGER TO PLAY", 8000);
}

// A right cabinet whose game took the left side for its link (it began its
// set-up phase before the sides were agreed, or before the game read the
// side switch anew) cannot link until it takes the side again: it restarts
// once its own game is over. A game that took the side again by itself
// (its next set-up phase) needs no restart; one that took the left side
// again after the restart cannot take this link up, and the player is told.
void link_contact_tick() {
  if (!eng_net_session_active() || qvdl_cabinet_side != 2 || !ses.sides_agreed) {
    ses.p2_init_pending = false;
    ses.contact_toasted = false;
    return;
  }
  // The side is not judged while the TEST switch is still being held for a restart.
  if (ses.mode_restart > 0) return;
  const bool wrong = game_side_wrong();
  if (!ses.p2_init_pending) {
    if (!wrong) return;
    // One restart is tried. If the game is on the wrong side again, another would loop, so the
    // player is told once and nothing more is done.
    if (ses.link_restarted) {
      if (!ses.link_refused_told) {
        ses.link_refused_told = true;
        vdl_log("[ONLINE] frame %u: P2 restarted to link, and its game took the P1 side again: no linked play\n",
                ses.sim_frames);
        say("CANNOT JOIN P1 - THIS CABINET PLAYS ALONE", 8000);
      }
      return;
    }
    ses.p2_init_pending = true;
  }
  // A running game is not cut off. The reminder comes at once and then every 1801 frames, about 30
  // seconds.
  if (guest_byte(prog::kLinkModeLow) != 0) {
    if (!ses.contact_toasted || ses.sim_frames - ses.contact_toast_frame >= 1801) {
      ses.contact_toasted = true;
      ses.contact_toast_frame = ses.sim_frames;
      say("FINISH YOUR GAME - THEN YOU JOIN P1", 6000);
    }
    return;
  }
  ses.p2_init_pending = false;
  ses.contact_toasted = false;
  // Looked at again after the wait, since the game may have taken the right side by itself in the
  // meantime.
  if (!wrong) {
    vdl_log("[ONLINE] frame %u: P2's game took the P2 side for its link: no restart\n", ses.sim_frames);
    return;
  }
  ses.link_restarted = true;
  request_restart();
  vdl_log("[ONLINE] frame %u: P2 linked after its power-on handshake: the cabinet restarts (TEST)\n", ses.sim_frames);
  say("JOINING P1 - THE ARCADE RESTARTS, THEN COIN IN", 8000);
}

// Holds TEST down for mode_restart frames and lets go one frame later. The pressing flag limits
// the release to a press made here, so a TEST input from elsewhere is not cleared.
void mode_restart_tick() {
  if (ses.mode_restart > 0) {
    vdl_inputs |= IN_TEST;
    ses.pressing = true;
    ses.mode_restart -= 1;
  } else if (ses.pressing) {
    vdl_inputs &= u16(~IN_TEST);
    ses.pressing = false;
  }
}

// Returns the coins noted before a restart, in one of two ways: on the player's trigger, or after
// a fixed number of frames since init_frame.
void payback_tick(bool trigger_edge) {
  if (ses.repay <= 0) return;
  const u32 since = ses.sim_frames - ses.init_frame;
  if (ses.await_trigger) {
    // Noted before the return below, so a pull during the first 40 frames is kept and acted on
    // when they are over.
    if (trigger_edge && ses.mode_restart == 0) ses.trigger_pulled = true;
    if (ses.mode_restart > 0 || since < 40) return;
    if (ses.trigger_pulled) {
      vdl_log("[ONLINE] frame %u: trigger: %d coins paid back, SELECT GAME MODE again\n", ses.sim_frames, ses.repay);
      ses.coin_pending += ses.repay;
      ses.coin_fast += ses.repay;
      ses.repay = 0;
      ses.await_trigger = false;
      ses.trigger_pulled = false;
    } else if (ses.keep_toast_frame == 0 || ses.sim_frames - ses.keep_toast_frame >= 1800) {
      ses.keep_toast_frame = ses.sim_frames;
      say("COINS KEPT - PULL THE TRIGGER TO PLAY", 6000);
    }
    return;
  }
  if (ses.mode_restart != 0) return;
  // At 60 frames a second this is about 18 seconds for a menu restart and 12 for the others.
  if (since < (ses.repay_restart ? 1060u : 720u)) return;
  const bool open =
      eng_net_my_room() > 0 || eng_net_session_active() || (eng_net_hosting() && ses.mode == SESSION_MODE_LAN_HOST);
  // A room of our own that is still opening gets up to frame 1620 before the coins come back, so
  // the message below can tell whether it opened.
  if (!open && ses.mode == SESSION_MODE_ROOM && ses.room_owner && since < 1620) return;
  vdl_log("[ONLINE] frame %u: %d coins paid back (%s)\n", ses.sim_frames, ses.repay,
          ses.repay_restart ? "menu restart"
          : open            ? "room open"
                            : "no room");
  // Unlike the trigger case, coin_fast is left alone, so these coins go in at the normal rhythm.
  ses.coin_pending += ses.repay;
  ses.repay = 0;
  if (ses.repay_restart) {
    ses.repay_restart = false;
    say("YOUR COINS ARE BACK", 3000);
    return;
  }
  char text[80];
  if (open && ses.room_code[0])
    std::snprintf(text, sizeof text, "ROOM %s: SHOOT SOLO/LINKED - FRIENDS JOIN ANY TIME", ses.room_code);
  else if (open)
    std::snprintf(text, sizeof text, "SHOOT SOLO/LINKED - YOUR PARTNER JOINS ANY TIME");
  else
    std::snprintf(text, sizeof text, "COULD NOT OPEN A ROOM - SOLO ONLY THIS TIME");
  say(text, 8000);
}

// Answers a shot at SOLO/LINKED while no partner is there: a guest gets the online menu, anyone
// else becomes a host and the arcade restarts.
void mode_shot_tick(bool trigger_edge) {
  if (ses.menu_from_mode && !qhost_online_menu_open()) ses.menu_from_mode = false;
  static const bool off = vdl_env_set("VDL_NO_MODE_MENU") != 0;
  if (off) return;
  if (!mode_select_shows() || !trigger_edge || guest_byte(prog::kPeerFrameType) != 0 || eng_net_session_active() ||
      ses.mode_restart != 0 || ses.repay != 0)
    return;
  // Scales the raw gun position to a 640 by 480 screen: with an origin of 100 and a span of 320, a
  // reading of 260 gives 320. A span of 0 is replaced by 1 to avoid dividing by zero.
  const int x = (int(g_pz31_gun_x) - int(vdl_game.gun_x0)) * 640 / int(vdl_game.gun_x_span ? vdl_game.gun_x_span : 1);
  const int y = (int(g_pz31_gun_y) - int(vdl_game.gun_y0)) * 480 / int(vdl_game.gun_y_span ? vdl_game.gun_y_span : 1);
  if (x < 20 || x > 632 || y < 95 || y > 258) return;
  const bool online = connected_any();
  if (online && !hosts_own_room()) {
    vdl_log("[ONLINE] frame %u: SOLO/LINKED shot without a partner (%d,%d): the ONLINE page opens\n", ses.sim_frames, x,
            y);
    ses.menu_from_mode = true;
    qhost_online_menu(true);
    say("WAITING FOR YOUR PARTNER", 5000);
    return;
  }
  vdl_log("[ONLINE] frame %u: SOLO/LINKED shot without a partner (%d,%d): %s\n", ses.sim_frames, x, y,
          online ? "hosting already" : "hosting a room");
  if (!online) host_room();
  // Asked again because host_room can fail. Without a room the arcade is not restarted and no
  // coins are put aside.
  if (hosts_own_room()) restart_for_dropin();
}

void link_health_tick() {
  link_status st;
  vdl_link_get_status(&st);
  const u32 now = now_ms();
  // Serves only to notice that one of the error counters moved. A change is logged soon, but no
  // sooner than HEALTH_CHANGE_MS after the last line; without one a line comes every
  // HEALTH_LINE_MS.
  const u32 sum = st.bad + st.unframeable + st.game_errors + st.skipped;
  const u32 since = now - ses.health_line_ms;
  if ((sum != ses.health_sum && since >= HEALTH_CHANGE_MS) || since >= HEALTH_LINE_MS) {
    vdl_log(
        "[LINKHEALTH] frame %u P%d lag %u state %u tx %u rx %u skipped %u dropped %u bad %u/%u game-errors %u "
        "ping %d partner-state %d self %d | holds %u held %u ms longest %u ms\n",
        ses.sim_frames, qvdl_cabinet_side, unsigned(st.lag), unsigned(st.state), unsigned(st.tx), unsigned(st.rx),
        unsigned(st.skipped), unsigned(st.dropped), unsigned(st.unframeable), unsigned(st.bad),
        unsigned(st.game_errors), eng_net_ping_ms(), int(guest_byte(prog::kPeerFrameType)), int(vdl_link_self_state()),
        unsigned(ses.holds), unsigned(ses.held_ms), unsigned(ses.held_max_ms));
    // The hold figures cover the time since the last line, so they start again here.
    ses.holds = ses.held_ms = ses.held_max_ms = 0;
    ses.health_line_ms = now;
    ses.health_sum = sum;
  }
  if (st.lag >= 7 && st.guest_link) {
    if (ses.lag_spell_ms == 0) ses.lag_spell_ms = stamp_ms();
    if (now - ses.lag_spell_ms > LAG_SPELL_MS && (ses.lag_warn_ms == 0 || now - ses.lag_warn_ms > LAG_WARN_EVERY_MS)) {
      ses.lag_warn_ms = stamp_ms();
      say("PARTNER CONNECTION IS LAGGING", 3000);
    }
  } else {
    ses.lag_spell_ms = 0;
  }
  voice_status vs;
  vdl_voice_get_status(&vs);
  if (vs.no_microphone && !ses.no_mic_warned) {
    ses.no_mic_warned = true;
    say("NO MICROPHONE ACCESS - LISTEN ONLY", 5000);
  }
}

void startup_hint() {
  // Offered in this one frame only, and dropped when another toast is showing, so it never covers
  // a message.
  if (ses.sim_frames != 60 || vdl_online_startup_left() <= 0) return;
  char shown[64];
  if (vdl_online_toast(shown, sizeof shown, nullptr)) return;
  say("SHOOT TO SKIP THE START-UP", 6000);
}

}  // namespace

void browse_refresh() {
  if (!ses.browsing) return;
  const int polled = vdl_rooms_poll();
  // The first query is settled by a failure, an answer or the end of the wait. Clearing the flag
  // keeps later refreshes from repeating the LAN message.
  if (ses.browse_first && (polled < 0 || vdl_rooms_answered() || !vdl_rooms_busy())) {
    ses.browse_first = false;
    if (polled < 0) say_lan_only(vdl_rooms_problem());
  }
  const u32 now = now_ms();
  if (now - ses.browse_ms > BROWSE_REFRESH_MS) {
    vdl_rooms_query(online_cfg.server, 1);
    // A discovery still running is left to finish and is not started afresh.
    if (!eng_net_discovering()) eng_net_discover();
    ses.browse_ms = stamp_ms();
  }
}

// Puts aside the coins in the machine and the price already spent, to be returned by time and not
// by trigger. Its caller checks that repay is 0, so the assignment loses no older debt.
void restart_for_dropin() {
  ses.repay = guest_byte(prog::kPendingCoinsLow) + ses.coin_cost;
  ses.await_trigger = false;
  request_restart();
  vdl_log(
      "[ONLINE] frame %u: SELECT GAME MODE came up without a partner: P1 restarts so SOLO/LINKED opens (TEST), "
      "%d coins paid back after\n",
      ses.sim_frames, ses.repay);
  char text[64];
  if (ses.room_code[0])
    std::snprintf(text, sizeof text, "ROOM %s OPEN - THE ARCADE RESTARTS, COINS KEPT", ses.room_code);
  else
    std::snprintf(text, sizeof text, "THE ARCADE RESTARTS - YOUR COINS ARE KEPT");
  say(text, 9000);
}

void vdl_online_restart_game() {
  if (!online_cfg.inited) return;
  if (eng_net_hosting() || eng_net_connected() || ses.mode != SESSION_MODE_NONE || ses.episode) {
    // Has to come before leave, which clears the room and the side that are saved.
    remember_room();
    leave();
  }
  // Added to what an earlier restart still owes. Only coins in the machine count here; the price
  // of a game in progress is not returned.
  ses.repay += guest_byte(prog::kPendingCoinsLow);
  if (ses.repay > 0) ses.repay_restart = true;
  ses.await_trigger = false;
  request_restart();
  vdl_log("[ONLINE] frame %u: RESTART GAME from the menu (TEST), %d coins paid back after\n", ses.sim_frames,
          ses.repay);
  say(ses.repay > 0 ? "THE ARCADE RESTARTS - YOUR COINS ARE KEPT" : "THE ARCADE RESTARTS", 5000);
}

// One pass for each emulated frame. The network is polled before the game ticks, so they see the
// newest partner state, and coins_tick runs before menu_timeout_tick, which uses the price it
// learned.
void vdl_online_frame() {
  if (!online_cfg.inited) return;
  ses.sim_frames += 1;
  side_taken_tick();
  test_switches_at(false);
  test_switches_at(true);
  lobby_tick();
  vdl_voice_set_active(eng_net_session_active() != 0);
  vdl_voice_tick();
  eng_net_poll();
  lookup_tick();

  const bool trigger = (vdl_inputs & IN_TRIGGER) != 0;
  // Worked out once and passed on, so both ticks that use the trigger see the same single pull.
  const bool trigger_edge = trigger && !ses.prev_trigger;
  ses.prev_trigger = trigger;

  start_hold_tick();
  coins_tick();
  menu_timeout_tick();
  standin_tick();
  link_contact_tick();
  mode_restart_tick();
  payback_tick(trigger_edge);
  mode_shot_tick(trigger_edge);
  episode_tick();
  code_join_tick();
  browse_refresh();
  if (eng_net_session_active()) link_health_tick();
  side_tick();
  startup_hint();
  // Keeps vdl_online_service quiet for the next 30 ms while frames are running.
  ses.last_poll_ms = now_ms();
}

// Runs the ticks that need no emulated frame. Those that count frames, coins or inputs are left
// out, and sim_frames stands still, so their timings do not advance in a pause.
void vdl_online_service() {
  if (!online_cfg.inited) return;
  if (now_ms() - ses.last_poll_ms < 30) return;
  test_switches_at(true);
  lobby_tick();
  eng_net_poll_paused();
  lookup_tick();
  standin_tick();
  episode_tick();
  code_join_tick();
  browse_refresh();
  rejoin_check();
  side_tick();
  ses.last_poll_ms = now_ms();
}

int vdl_online_lead_limit() {
  static const long fixed = [] {
    long v = -1;
    return env_number("VDL_NET_LEAD", LONG_MIN, LONG_MAX, &v) ? v : -1;
  }();
  // Capped before the cast, so a huge setting fits an int. A negative one counts as unset.
  if (fixed >= 1000) return 1000;
  if (fixed >= 0) return int(fixed);
  const int a = eng_net_auto_lead();
  // Six frames are added to the measured lead, up to a total of 12: 3 gives 9, and 7 to 12 all
  // give 12. From 13 on the measured value is used as it is.
  if (a + 6 < 13) return a + 6;
  return a < 13 ? 12 : a;
}

namespace {

// The frame gate gives up a stall after PACE_STALL_MS and then lets every
// frame run until the lead is back within the limit. That is right for a
// partner that sends nothing any more, but a partner whose frames still come
// in is slow, not gone: running on from it lets the lead grow without bound
// (on a starved machine, hundreds of frames), and the two games part. So the
// hold goes on past the gate's stall for as long as the partner's newest
// frame is less than PACE_STALL_MS old.
enum : u32 { PACE_STALL_MS = 1000 };

bool partner_still_sending() { return ses.partner_frame_ms != 0 && now_ms() - ses.partner_frame_ms < PACE_STALL_MS; }

}  // namespace

void partner_frame_in(int slot, const u8* data, u32 frame) {
  // Stamped for each frame that comes in, whatever frame_in does with it; the pacing uses it to
  // tell a slow partner from a silent one.
  ses.partner_frame_ms = stamp_ms();
  frame_in(slot, data, frame);
}

bool vdl_online_may_advance() {
  if (online_cfg.inited && eng_net_session_active()) {
    const int limit = vdl_online_lead_limit();
    if (limit < 1000 &&
        (!eng_net_may_advance(limit, PACE_STALL_MS) || (eng_net_lead() > limit && partner_still_sending()))) {
      if (ses.hold_start_ms == 0) ses.hold_start_ms = now_ms() | 1u;
      // No frame runs during a hold, so the network is polled here; otherwise the partner frames
      // that end the hold would not be taken in.
      eng_net_poll_paused();
      return false;
    }
  }
  if (ses.hold_start_ms != 0) {
    const u32 held = now_ms() - ses.hold_start_ms;
    ses.hold_start_ms = 0;
    // Waits below 20 ms are ordinary pacing and stay out of the health line's figures.
    if (held >= 20) {
      ses.holds += 1;
      ses.held_ms += held;
      if (held > ses.held_max_ms) ses.held_max_ms = held;
    }
  }
  return true;
}

int vdl_link_hold_start() { return ses.holding ? 1 : 0; }
// True only in the pressed phase of the pulse; the negative pause counts as no coin.
int vdl_link_coin_inject() { return ses.coin_pulse > 0 ? 1 : 0; }

void vdl_online_set_startup_skip(bool on) { ses.startup_skip = on; }

// Nothing is offered once a coin is in, a game runs or a partner is there, as skipping would then
// run past something that matters.
int vdl_online_startup_left() {
  if (!ses.startup_skip || !online_cfg.inited || eng_net_session_active() || ses.episode ||
      guest_byte(prog::kPendingCoinsLow) != 0 || guest_byte(prog::kLinkModeLow) != 0)
    return 0;
  // The start-up ends at frame 1380 or 460 frames after init_frame, whichever is later: an
  // init_frame of 0 gives 1380, one of 1000 gives 1460.
  const u32 end = ses.init_frame + 460 > 1380 ? ses.init_frame + 460 : 1380;
  return ses.sim_frames < end ? int(end - ses.sim_frames) : 0;
}

void vdl_online_startup_skipping() {
  char shown[64];
  // Takes down only the hint itself, so the words must match those in startup_hint. Another
  // message stays up.
  if (vdl_online_toast(shown, sizeof shown, nullptr) && std::strcmp(shown, "SHOOT TO SKIP THE START-UP") == 0)
    online_cfg.toast[0] = 0;
}
