// The session's ticks: READY and START in the lobby, the agreement on which
// machine is player 1 when a network session begins, the stand-in partner
// while none is linked, waiting for a partner who dropped out, reconnecting
// after a lost connection, and looking a room code up. Every step may run
// twice in one frame period (frame hook and front-end service) and then does
// nothing new.
#include <cstdio>
#include <cstring>

#include "core/env.h"
#include "core/log.h"
#include "net/net.h"
#include "net/nethost.h"
#include "net/resolver.h"
#include "online/link_chip.h"
#include "online/link_frame.h"
#include "online/online_settings.h"
#include "online/rooms.h"
#include "online/session.h"
#include "online/session_state.h"
#include "online/voice_chat.h"
#include "vr/front_end.h"

namespace {

int valid_side(int s) { return (s == 1 || s == 2) ? s : 0; }

// The partner's slot as the lobby lists it (the roster entry that is not
// this machine); the slot its frames name when the roster has none.
int partner_roster_slot() {
  for (int i = 0; i < eng_net_roster_count(); ++i) {
    int self = 0;
    if (eng_net_roster(i, nullptr, 0, nullptr, &self) && !self) return eng_net_roster_slot(i);
  }
  return vdl_side.partner_slot;
}

// Takes the agreed side: link on, and a right cabinet whose game has
// already taken the left side for its link restarts to link.
void take_side(int side) {
  qvdl_cabinet_side = side;
  vdl_link_set_enabled(true);
  if (side == 2 && game_side_wrong()) ses.p2_init_pending = true;
}

int decide_side() {
  const link_side& s = vdl_side;
  const int fallback = ses.side_slot == 1 ? 2 : 1;
  const int mine = valid_side(s.my_pref);
  const int theirs = valid_side(s.partner_pref);
  if (!s.partner_known || s.partner_upstream) return fallback;
  if (mine && mine == theirs) {
    bool give;
    if (s.my_staying == s.partner_staying)
      give = ses.side_slot >= s.partner_slot;
    else
      give = !s.my_staying;
    return give ? 3 - mine : mine;
  }
  if (mine) return mine;
  return theirs ? 3 - theirs : fallback;
}

// After the agreement: a partner that took the same side (it decided without
// our frames, or sent contradicting wishes) is answered once per session by
// the machine in the higher lobby slot, which takes the other side.
void check_clash() {
  if (!ses.sides_agreed || ses.side_checked || !eng_net_session_active()) return;
  const int theirs = valid_side(vdl_side.partner_side);
  if (!theirs) return;
  ses.side_checked = true;
  if (theirs != qvdl_cabinet_side) return;
  const int partner_slot = partner_roster_slot();
  const bool by_staying = vdl_side.partner_known && vdl_side.my_staying != vdl_side.partner_staying;
  if (by_staying && vdl_side.my_staying) {
    vdl_log("[ONLINE] frame %u: the partner also took P%d: it gives way (this cabinet stays)\n", ses.sim_frames,
            theirs);
    return;
  }
  if (!by_staying && (partner_slot < 0 || partner_slot == ses.side_slot)) {
    vdl_log("[ONLINE] frame %u: the partner also took P%d and names no other slot: sides left as they are\n",
            ses.sim_frames, theirs);
    return;
  }
  if (!by_staying && ses.side_slot < partner_slot) {
    vdl_log("[ONLINE] frame %u: the partner also took P%d: it gives way (slot %d before %d)\n", ses.sim_frames, theirs,
            ses.side_slot, partner_slot);
    return;
  }
  const int side = 3 - theirs;
  vdl_log("[ONLINE] frame %u: the partner also took P%d: this cabinet gives way and becomes P%d\n", ses.sim_frames,
          theirs, side);
  take_side(side);
  char partner[24];
  roster_partner(partner);
  char text[96];
  std::snprintf(text, sizeof text, "LINKED WITH %s - P%d %s", partner, side, side == 1 ? "MALDEN" : "ORVEL");
  say(text, 6000);
}

}  // namespace

void request_restart() {
  ses.mode_restart = 10;
  ses.init_frame = ses.sim_frames;
  ses.side_taken = false;
}

// The game takes its side for the link when it enters its set-up mode or
// its screen-sequence mode (both reset the link block, the side word from
// the cabinet's side switch as the game reads it then), and each of its
// link decisions compares that side with the partner's. Until it first
// enters one of them after a start (the power-on screens, the start-up
// countdown) its side is still to be taken, and a cabinet that links then
// needs nothing more.
// A restart request is seen by the game a few frames later: the mode it
// is in until then was entered before the request, and counts only once
// the game has entered it (or the other) again.
void side_taken_tick() {
  enum : u32 { MODE_SET_UP = 11, MODE_SCREEN_SEQUENCE = 13 };
  const u32 mode = (u32(guest_half(prog::kTopMode)) << 16) | guest_half(prog::kTopMode + 2);
  if ((mode == MODE_SET_UP || mode == MODE_SCREEN_SEQUENCE) && mode != ses.prev_top_mode) ses.side_taken = true;
  ses.prev_top_mode = mode;
}

bool game_side_wrong() {
  const int taken = guest_byte(prog::kSide + 3) & 1;
  return ses.side_taken && taken != (qvdl_cabinet_side == 2 ? 1 : 0);
}

void lobby_tick() {
  if (!eng_net_connected() || eng_net_session_active()) return;
  if (ses.mode == SESSION_MODE_ROOM && eng_net_room_request <= 0 && eng_net_my_room() > 0) {
    ses.room_id = eng_net_my_room();
    eng_net_room_request = ses.room_id;
    eng_net_room_request_name[0] = 0;
    vdl_log("[ONLINE] in room %d (code %s)\n", ses.room_id, ses.room_code);
  }
  if (!ses.ready_sent || !eng_net_self_ready()) {
    eng_net_set_ready(1);
    ses.ready_sent = true;
  }
  if (eng_net_roster_count() >= 2 && eng_net_all_ready()) {
    int lowest = 99;
    for (int i = 0; i < eng_net_roster_count(); ++i) {
      const int slot = eng_net_roster_slot(i);
      if (slot >= 0 && slot < lowest) lowest = slot;
    }
    const u32 now = now_ms();
    if (lowest == eng_net_slot() && (ses.start_sent_ms == 0 || now - ses.start_sent_ms > START_RESEND_MS)) {
      eng_net_request_start();
      ses.start_sent_ms = stamp_at(now);
    }
  }
}

void session_begin(int slot, int /*members*/) {
  if (slot == 0 && vdl_link_ghost() && mode_select_shows()) {
    if (!ses.pending_slot) {
      vdl_log("[ONLINE] frame %u: partner arrived during SELECT GAME MODE: the stand-in stays until the choice\n",
              ses.sim_frames);
      say("PARTNER CONNECTED - CHOOSE YOUR MODE", 4000);
    }
    ses.pending_slot = true;
    ses.sides_agreed = false;
    return;
  }
  ses.pending_slot = false;
  vdl_link_session_reset();
  ses.link_restarted = ses.link_refused_told = false;
  ses.side_slot = slot;
  ses.sides_agreed = false;
  ses.side_checked = false;
  link_side& s = vdl_side;
  s.my_staying = ses.episode;
  s.my_pref = s.my_staying ? qvdl_cabinet_side : ses.rejoin_pref;
  s.partner_upstream = s.partner_staying = s.partner_known = false;
  s.partner_pref = 0;
  s.partner_side = 0;
  s.partner_slot = -1;
  ses.partner_frame_ms = 0;
  s.side_pending = true;
  ses.side_wait_ms = stamp_ms();
  const char* how = s.my_staying ? "keeping" : s.my_pref ? "asking for" : "no preference,";
  vdl_log("[ONLINE] frame %u: session in slot %d: %s P%d, agreeing on the sides\n", ses.sim_frames, slot, how,
          s.my_pref ? s.my_pref : slot + 1);
}

void side_tick() {
  link_side& s = vdl_side;
  if (!s.side_pending) {
    check_clash();
    return;
  }
  if (!eng_net_session_active()) {
    s.side_pending = false;
    return;
  }
  if (!s.partner_known && now_ms() - ses.side_wait_ms < SIDE_WAIT_MS) return;
  s.side_pending = false;
  const int side = decide_side();
  ses.sides_agreed = true;
  const int asks = valid_side(s.partner_pref);
  vdl_log("[ONLINE] frame %u: sides agreed: P%d (slot %d; partner %s, asks %s%s)\n", ses.sim_frames, side,
          ses.side_slot,
          !s.partner_known     ? "silent"
          : s.partner_upstream ? "upstream"
                               : "VR",
          asks == 1   ? "P1"
          : asks == 2 ? "P2"
                      : "nothing",
          s.partner_staying ? ", stayed" : "");

  char partner[24];
  roster_partner(partner);
  // Back is only the partner this episode was linked with before: by the
  // name the lobby lists, and where this copy hosts, by the network address
  // the partner acknowledged its GO from (it hears the host there; its port
  // is new with each join): a copy named alike elsewhere is another partner,
  // and another that takes its place is linked with.
  char heard_at[sizeof ses.episode_partner_host] = "";
  net_addr at;
  const bool hosting = eng_net_hosting() != 0;
  if (hosting && eng_nethost_member_heard_at(partner_roster_slot(), &at))
    sock_numeric_host(&at, heard_at, sizeof heard_at);
  const bool same_partner = std::strcmp(partner, "PARTNER") != 0 && std::strcmp(partner, ses.episode_partner) == 0 &&
                            (!hosting || (heard_at[0] && std::strcmp(heard_at, ses.episode_partner_host) == 0));
  if (std::strcmp(partner, "PARTNER") != 0) copy_field(ses.episode_partner, sizeof ses.episode_partner, partner);
  copy_field(ses.episode_partner_host, sizeof ses.episode_partner_host, heard_at);
  if (vdl_link_ghost()) {
    vdl_log("[ONLINE] frame %u: the partner replaces the stand-in\n", ses.sim_frames);
    vdl_link_set_ghost(false);
  }
  char text[96];
  if (ses.episode && same_partner && vdl_link_enabled() && side == qvdl_cabinet_side) {
    std::snprintf(text, sizeof text, "%s IS BACK - LINKED AGAIN", partner);
    say(text, 4000);
  } else {
    if (ses.episode && side != qvdl_cabinet_side)
      vdl_log("[ONLINE] the lobby moved this cabinet from P%d to P%d\n", qvdl_cabinet_side, side);
    take_side(side);
    if (side == 1 && valid_side(s.my_pref) && !s.my_staying && s.partner_staying)
      std::snprintf(text, sizeof text, "BACK AS P1 - START A GAME, %s JOINS AFTER THEIRS", partner);
    else
      std::snprintf(text, sizeof text, "LINKED WITH %s - P%d %s", partner, side, side == 1 ? "MALDEN" : "ORVEL");
    say(text, 6000);
  }
  if (ses.menu_from_mode) {
    ses.menu_from_mode = false;
    qhost_online_menu(false);
  }
  if (!eng_net_hosting()) copy_field(ses.target, sizeof ses.target, eng_net_server());
  ses.episode = true;
  ses.partner_left = false;
  ses.lost_ms = ses.partner_gone_ms = 0;
  ses.rejoin_pref = 0;
}

void standin_tick() {
  static const bool no_standin = vdl_env_set("VDL_NO_STANDIN") != 0;
  const int g = guest_byte(prog::kLinkModeLow);
  const int was = ses.prev_game_mode;
  ses.prev_game_mode = g;
  if (g != 0 && was == 0) ses.game_start_frame = ses.sim_frames;
  if (g == 2 && ses.sim_frames - ses.game_start_frame > 1499)
    vdl_link_set_mark('J');
  else
    vdl_link_set_mark(g == 1 ? 'L' : 'V');

  const bool session = eng_net_session_active() != 0;
  if (ses.pending_slot) {
    if (!session)
      ses.pending_slot = false;
    else if (!mode_select_shows())
      session_begin(0, 0);
    return;
  }

  const bool left = qvdl_cabinet_side == 1;
  const bool hosts_dropin =
      (eng_net_hosting() && ses.mode == SESSION_MODE_LAN_HOST) || (ses.mode == SESSION_MODE_ROOM && ses.room_owner);
  const bool not_wanted =
      !left || no_standin || session || (ses.episode && eng_net_connected() && eng_net_roster_count() >= 2);
  const bool wanted = !not_wanted && (g == 0 || (!ses.episode && hosts_dropin));
  if (wanted && !vdl_link_ghost()) {
    vdl_link_set_ghost(true);
    vdl_log("[ONLINE] frame %u: drop-in open: the stand-in answers until a partner links\n", ses.sim_frames);
  } else if (vdl_link_ghost() && !session && (no_standin || !left)) {
    vdl_link_set_ghost(false);
  }

  if (was == 0 && g == 2 && vdl_link_ghost() && !eng_net_hosting() && !eng_net_connected() &&
      ses.mode == SESSION_MODE_NONE && !ses.episode) {
    vdl_log("[ONLINE] frame %u: SOLO/LINKED taken: hosting a room\n", ses.sim_frames);
    host_room();
    if (ses.room_code[0]) {
      char text[64];
      std::snprintf(text, sizeof text, "ROOM %s - FRIENDS JOIN ANY TIME", ses.room_code);
      say(text, 8000);
    }
  }

  if (ses.menu_from_mode && vdl_link_ghost() && (ses.mode == SESSION_MODE_LAN_HOST || eng_net_my_room() > 0)) {
    ses.menu_from_mode = false;
    qhost_online_menu(false);
    vdl_log("[ONLINE] frame %u: room open: back to SELECT GAME MODE\n", ses.sim_frames);
    if (mode_select_shows()) {
      request_restart();
      vdl_log(
          "[ONLINE] frame %u: SELECT GAME MODE came up without a partner: P1 restarts so SOLO/LINKED opens "
          "(TEST)\n",
          ses.sim_frames);
      say("ROOM OPEN - THE ARCADE RESTARTS, THEN COIN IN AND SHOOT SOLO/LINKED", 8000);
    } else {
      say("ROOM OPEN - SHOOT SOLO/LINKED", 6000);
    }
  }
}

namespace {

// How a join that is not in the room stands, by the code of what ended the
// client's latest connection (never by its text): refused as full or while
// the room plays (a room is so only for a while: a member leaves, a session
// ends, or the host gives the slot of one that has not shown it is there to
// a newcomer), or with its link lost or unanswered (the host may be back);
// each asked again JOIN_RETRY_MS after it until the join times out. Any
// other refusal (no such room, another version) is not asked again.
enum { JOIN_RETRY_MS = 500, JOIN_MS = 8000 };
enum join_cause { JOIN_WAITING, JOIN_FULL, JOIN_PLAYING, JOIN_LOST, JOIN_REFUSED };

join_cause join_cause_now() {
  switch (eng_net_end_cause()) {
    case NET_END_NONE:
      // Connecting, or offline with no cause told (the session disconnected).
      return JOIN_WAITING;
    case NET_END_REFUSED:
      switch (eng_net_end_reason()) {
        case NET_REFUSE_ROOM_FULL:
        case NET_REFUSE_SERVER_FULL:
          return JOIN_FULL;
        case NET_REFUSE_PLAYING:
          return JOIN_PLAYING;
        default:
          return JOIN_REFUSED;
      }
    case NET_END_LOST:
    case NET_END_UNANSWERED:
    case NET_END_SOCKET:
      return JOIN_LOST;
    default:
      return JOIN_REFUSED;
  }
}

// The session's side of the join: asks again after a refusal or a lost link
// that may pass, and remembers the latest refusal for the join's end.
void join_tick(u32 now) {
  const join_cause cause = join_cause_now();
  if (cause == JOIN_FULL || cause == JOIN_PLAYING) {
    if (ses.join_refused != cause)
      vdl_log("[ONLINE] frame %u: the room is %s: asking again until the join times out\n", ses.sim_frames,
              cause == JOIN_FULL ? "full" : "playing");
    ses.join_refused = cause;
  }
  if (cause == JOIN_WAITING || cause == JOIN_REFUSED) return;
  if (!ses.join_retry_ms) {
    ses.join_retry_ms = stamp_at(now);
  } else if (now - ses.join_retry_ms >= JOIN_RETRY_MS) {
    ses.join_retry_ms = 0;
    connect_to(ses.target);
  }
}

// How long a join is given. One that was let in before and has had no
// refusal since (its room silent: the host held up, or another sender
// contesting its address) is given as long as a linked pair waits for a
// lost link, asking again all the while: its room was there a moment ago
// and may answer again. Any other join, JOIN_MS.
u32 join_bound() {
  const join_cause cause = join_cause_now();
  const bool silent = (cause == JOIN_WAITING || cause == JOIN_LOST) && !ses.join_refused;
  return ses.join_let_in && silent ? u32(RECONNECT_GIVE_UP_MS) : u32(JOIN_MS);
}

// The toast of a join that timed out: the latest refusal names the cause
// (one asked again may still wait for its answer).
const char* join_end_text(int was_mode) {
  const join_cause cause = join_cause_now();
  static char no_answer[48];
  // The port of the address joined, as the client reads it.
  char host[64], port[64];
  int joined = eng_net_settings()->port;
  if (eng_net_split_server(ses.target, host, sizeof host, port, sizeof port)) resolver_read_port(port, &joined);
  std::snprintf(no_answer, sizeof no_answer, "NO ANSWER - CHECK ADDRESS / PORT %d", joined);
  return cause == JOIN_FULL                           ? "THAT ROOM IS FULL"
         : eng_net_end_reason() == NET_REFUSE_NO_ROOM ? "THAT ROOM IS GONE"
         : cause == JOIN_PLAYING                      ? "THAT ROOM IS ALREADY PLAYING"
         : ses.join_refused == JOIN_FULL              ? "THAT ROOM IS FULL"
         : ses.join_refused == JOIN_PLAYING           ? "THAT ROOM IS ALREADY PLAYING"
         : was_mode == SESSION_MODE_ADDRESS           ? no_answer
                                                      : "NO ANSWER FROM THE SERVER";
}

}  // namespace

void episode_tick() {
  // One reading of the clock for the whole tick: a time stamped here and
  // compared with `now` in the same tick never lies after it.
  const u32 now = now_ms();
  const bool connected = eng_net_connected() != 0;
  if (eng_net_hosting() && !connected && eng_net_end_cause() != NET_END_NONE &&
      (!ses.own_rejoin_ms || now - ses.own_rejoin_ms >= JOIN_RETRY_MS)) {
    // The hosting copy's own player is out of the room it hosts: this
    // program was held up for longer than a client waits on a silent link
    // (the host with it), or the host told it that it is no member. It
    // joins again at once, and again each JOIN_RETRY_MS while that fails:
    // the host takes it back whatever the room holds.
    char status[96];
    eng_net_status(status, sizeof status);
    vdl_log("[ONLINE] frame %u: this copy's own player is out of the room it hosts (%s): joining it again\n",
            ses.sim_frames, status);
    ses.own_rejoin_ms = stamp_at(now);
    eng_net_connect();
  }
  const bool out_of_room =
      ses.mode != SESSION_MODE_NONE && !ses.episode && !connected && !eng_net_hosting() && !eng_net_discovering();
  if (out_of_room && !ses.join_started_ms) {
    // Let in, then the link ended before an episode: refused on joining
    // again (the client joins again on its own when the host drops it), or
    // lost. That is a join like the first, asked again until it times out;
    // a lost link is told at once.
    const join_cause cause = join_cause_now();
    if (cause != JOIN_WAITING) {
      vdl_log("[ONLINE] frame %u: let in, then %s: a new join\n", ses.sim_frames,
              cause == JOIN_FULL      ? "refused as full on joining again"
              : cause == JOIN_PLAYING ? "refused on joining again: the room plays"
              : cause == JOIN_LOST    ? "the link was lost"
                                      : "refused on joining again");
      if (cause == JOIN_LOST) say("CONNECTION LOST - RECONNECTING", 5000);
      ses.join_started_ms = stamp_at(now);
      ses.join_let_in = true;
    }
  }
  if (!ses.join_started_ms) {
    ses.join_refused = 0;
    ses.join_retry_ms = 0;
    ses.join_let_in = false;
  }
  const bool joining = out_of_room && ses.join_started_ms;
  const u32 bound = join_bound();
  if (joining && now - ses.join_started_ms <= bound) join_tick(now);
  if (joining && now - ses.join_started_ms > bound) {
    const char* text = join_end_text(ses.mode);
    end_join();
    say(text, 6000);
    return;
  }
  if (connected) {
    ses.join_started_ms = 0;
    ses.join_refused = 0;
    ses.join_retry_ms = 0;
    ses.join_let_in = false;
  }
  if (!ses.episode) return;

  // The partner is gone when the roster has lost it for PARTNER_GONE_MS,
  // or at once when its frames have stopped for longer than a client waits
  // on a silent link (a LAN host that left or ended says nothing to its
  // members, and the session itself survives any silence).
  const bool partner_silent = eng_net_session_active() && ses.partner_frame_ms != 0 &&
                              s32(now - ses.partner_frame_ms) > s32(NET_LINK_SILENCE_MS);
  if (eng_net_session_active() && (eng_net_roster_count() <= 1 || partner_silent)) {
    if (ses.partner_gone_ms == 0 && !partner_silent) {
      ses.partner_gone_ms = stamp_at(now);
    } else if (partner_silent || now - ses.partner_gone_ms > PARTNER_GONE_MS) {
      ses.partner_gone_ms = 0;
      // Either way the episode waits for the partner to come back. On the
      // LAN host one that sent its LEAVE chose to go, and the page says it
      // left, hosting on, where one that fell silent has dropped (read
      // before the host starts again, which forgets it).
      ses.partner_left = eng_net_hosting() && ses.mode == SESSION_MODE_LAN_HOST && eng_nethost_last_gone_left();
      say("PARTNER LEFT - WAITING FOR REJOIN", 6000);
      if (eng_net_hosting()) {
        eng_net_host_stop();
        eng_net_host_start();
      } else {
        eng_net_disconnect();
        connect_to(ses.target);
      }
      ses.ready_sent = false;
      ses.start_sent_ms = 0;
    }
  } else {
    ses.partner_gone_ms = 0;
  }

  if (eng_net_connected() || eng_net_hosting()) {
    ses.lost_ms = 0;
    return;
  }
  if (ses.lost_ms == 0) {
    ses.lost_ms = stamp_at(now);
    ses.retry_ms = 0;
    say("CONNECTION LOST - RECONNECTING", 5000);
  }
  if (now - ses.retry_ms > RECONNECT_RETRY_MS) {
    ses.retry_ms = stamp_at(now);
    connect_to(ses.target);
  }
  if (now - ses.lost_ms > RECONNECT_GIVE_UP_MS) {
    remember_room();
    eng_net_disconnect();
    ses.mode = SESSION_MODE_NONE;
    eng_net_room_request = 0;
    ses.room_code[0] = 0;
    ses.room_owner = false;
    end_episode();
    say("COULD NOT RECONNECT - SINGLE PLAYER", 6000);
  }
}

void code_join_tick() {
  if (!ses.pending_code[0]) return;
  if (vdl_rooms_poll() < 0) {
    ses.pending_code[0] = 0;
    say_unreached("CANNOT REACH THE SERVER", vdl_rooms_problem());
    return;
  }
  // The search's bound counts from the lobby's address found: the lookup
  // has a bound of its own.
  if (vdl_rooms_looking_up()) ses.pending_code_ms = stamp_ms();
  if (vdl_rooms_answered()) {
    char code[5];
    copy_field(code, sizeof code, ses.pending_code);
    ses.pending_code[0] = 0;
    for (int i = 0; i < vdl_rooms_count(); ++i) {
      const vdl_room_info* r = vdl_rooms_get(i);
      if (!r || std::strcmp(r->code, code) != 0) continue;
      if (r->version != 1)
        say("THAT ROOM RUNS ANOTHER VERSION", 5000);
      else if (r->started)
        say("THAT ROOM IS ALREADY PLAYING", 5000);
      else if (r->players < r->max_players)
        join_room(r->id, r->code);
      else
        say("THAT ROOM IS FULL", 5000);
      return;
    }
    say("NO ROOM WITH THAT CODE", 5000);
    return;
  }
  if (now_ms() - ses.pending_code_ms > CODE_SEARCH_MS) {
    ses.pending_code[0] = 0;
    say("NO ANSWER FROM THE SERVER", 5000);
  }
}
