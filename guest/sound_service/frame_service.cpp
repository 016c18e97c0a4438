// The per-frame sound service: once a frame it plays the requested music
// track on channel 0 (kept in step with the other cabinet's music), keeps the
// sound setting bytes up, starts, steps and frees the sound requests, and
// silences effect channels that no request claims.
#include "guest/sound_service/sound_service.h"

using namespace sound_service;

namespace {

constexpr u32 kChannels = 32;
constexpr u32 kSweepFirst = 16, kSweepLast = 29;

// The layout of the service from its entry on, in the order of its range.
// Only the range is given, so each step's words are an estimate, and the
// places (step addresses, call sites) are where the steps' words put them.
// A call's words are its argument moves and the jal pair (2 for none, 3 for
// one, 4 for two). The music part's steps and the routine's own outside its
// loops (`.words`) hold besides their estimate their share of the range's
// words that no estimate names, in proportion to their estimates; the calls
// and the loops' passes keep their words (`.fixed`).
// The loops' words: the channels' idle test (a pass's test and count, and
// the channel's answer, a call of one argument); the marks' clear; a
// request's pass (below) and its step on to the next; a channel of the
// sweep (its test, its busy test and stop, a call of one argument each, its
// step on).
constexpr int kIdlePass = 3, kIdleLoop = 3 + kIdlePass, kMarksLoop = 3, kServeNext = 4, kServeLoop = 118 + kServeNext;
constexpr int kSweepTest = 3, kSweepNext = 3, kSweepLoop = kSweepTest + 3 + 3 + kSweepNext;
// The steps in their order. The music: the frame with the music state's
// clear, channel 0's answer, its test and the fading track's, the requested
// track's clear, the music stop flag's test, the wanted track and the
// peer's word, the channels' idle test.
constexpr gx::step kMusicSteps[] = {{.name = "frame", .words = 6},       {.name = "busy0", .fixed = 3},
                                    {.name = "fade_test", .words = 4},   {.name = "fade_clear", .words = 2},
                                    {.name = "stop_test", .words = 3},   {.name = "wanted", .words = 8},
                                    {.name = "idle", .fixed = kIdleLoop}};
// No track wanted: the position cleared when the channels are idle; else
// the music released while the coin sound plays, or cut (channel 0 stopped,
// the position cleared 1, its measure reset 3: its two stores).
constexpr gx::step kNoTrackSteps[] = {
    {.name = "clear_idle", .fixed = 4},     {.name = "active", .fixed = 3},        {.name = "release", .fixed = 2},
    {.name = "release_clear", .fixed = 4},  {.name = "cut_a_stop", .fixed = 3},    {.name = "cut_a_param", .fixed = 4},
    {.name = "cut_a_position", .words = 1}, {.name = "cut_a_measure", .words = 3}, {.name = "cut_a_clear", .fixed = 4}};
// A track wanted, a channel busy: the current track's test, another track
// cut; the peer word's test, the position read back and its test against
// the peer's.
constexpr gx::step kTrackBusySteps[] = {{.name = "current_test", .words = 3},  {.name = "cut_b_stop", .fixed = 3},
                                        {.name = "cut_b_param", .fixed = 4},   {.name = "cut_b_position", .words = 1},
                                        {.name = "cut_b_measure", .words = 3}, {.name = "peer_test", .words = 4},
                                        {.name = "read", .fixed = 3},          {.name = "read_test", .words = 3}};
// The same track restarted in step with the peer: the peer's tests 6 (its
// frames, window and limit), the restart (the command that starts a track 5:
// the sound number and the fading track's test).
constexpr gx::step kInStepSteps[] = {{.name = "peer_ok_b", .words = 6},       {.name = "restart_b_start", .fixed = 4},
                                     {.name = "restart_b_value", .fixed = 4}, {.name = "track_b", .words = 5},
                                     {.name = "track_b_fading", .fixed = 4},  {.name = "track_b_usual", .fixed = 4},
                                     {.name = "measure_b", .words = 3}};
// No channel busy: the peer word's track, a restart in step with the peer,
// or a fresh start.
constexpr gx::step kNoneBusySteps[] = {
    {.name = "idle_test", .words = 4},        {.name = "peer_ok_d", .words = 6},
    {.name = "restart_d_start", .fixed = 4},  {.name = "restart_d_value", .fixed = 4},
    {.name = "track_d", .words = 5},          {.name = "track_d_fading", .fixed = 4},
    {.name = "track_d_usual", .fixed = 4},    {.name = "measure_d", .words = 3},
    {.name = "fresh_start", .fixed = 4},      {.name = "fresh_value", .fixed = 4},
    {.name = "track_fresh", .words = 5},      {.name = "track_fresh_fading", .fixed = 4},
    {.name = "track_fresh_usual", .fixed = 4}};
// The position tracking (a new position's interval and count restarted,
// the same position's count), the state word (the current track's and the
// state word's tests, the word, its stores), the settings (the sound mode's
// test among them), the loops' passes and the return's pair.
constexpr gx::step kTrackingSteps[] = {{.name = "position_read", .fixed = 3},  {.name = "change_test", .words = 4},
                                       {.name = "new_position", .words = 5},   {.name = "same_position", .words = 3},
                                       {.name = "state_test", .words = 6},     {.name = "state_word", .words = 12},
                                       {.name = "state_stores", .words = 3},   {.name = "nearest", .fixed = 2},
                                       {.name = "enable_test", .words = 4},    {.name = "scaled", .fixed = 2},
                                       {.name = "saved", .fixed = 2},          {.name = "marks", .fixed = kMarksLoop},
                                       {.name = "serve", .fixed = kServeLoop}, {.name = "sweep", .fixed = kSweepLoop},
                                       {.name = "return_pair", .fixed = 2}};
constexpr gx::step kServiceSteps[] = {{.part = kMusicSteps},  {.part = kNoTrackSteps},  {.part = kTrackBusySteps},
                                      {.part = kInStepSteps}, {.part = kNoneBusySteps}, {.part = kTrackingSteps}};
constexpr gx::layout kService = gx::lay_out({.first = 0x8009F268u, .last = 0x8009FB18u}, kServiceSteps);
constexpr gx::laid<kService> lay;
using step = gx::laid<kService>::id;

// A request's pass, laid once: the state's read; a requested entry (its
// delay's test and count, code 3's two searches and its free, the kind's
// start routine: the code's record, its kind, the kind's word and a0, then
// the call; the code and channel the start left; channel 30 or 31: the busy
// test's call, its answer's test and the free that only a busy channel
// runs; the channel's test; the slot's test and write, the stop and the
// evictions; the store of the starting state); a starting entry (its
// channel's mark, the kind's step routine, the code and channel read and
// the command's test, the start, the store); a playing one (the mark, the
// step routine, the busy test, the free); the step on to the next. The
// pass's 122 words are all its steps' own (`.fixed`).
constexpr int kFindLoop = 7, kEvictTest = 7, kFree = 1, kEvictLoop = kEvictTest + kFree;
constexpr gx::step kPassSteps[] = {{.name = "state_read", .fixed = 4},     {.name = "delay_test", .fixed = 2},
                                   {.name = "count_down", .fixed = 2},     {.name = "find_a", .fixed = kFindLoop},
                                   {.name = "find_b", .fixed = kFindLoop}, {.name = "gate_free", .fixed = 2},
                                   {.name = "start_kind", .fixed = 10},    {.name = "start_call", .fixed = 2},
                                   {.name = "started", .fixed = 8},        {.name = "busy_30", .fixed = 3},
                                   {.name = "busy_test", .fixed = 1},      {.name = "busy_free", .fixed = 1},
                                   {.name = "channel_test", .fixed = 3},   {.name = "slot_test", .fixed = 2},
                                   {.name = "slot_write", .fixed = 4},     {.name = "stop", .fixed = 3},
                                   {.name = "evict", .fixed = kEvictLoop}, {.name = "to_starting", .fixed = 2},
                                   {.name = "starting_mark", .fixed = 3},  {.name = "step_kind", .fixed = 10},
                                   {.name = "step_call", .fixed = 2},      {.name = "start_words", .fixed = 6},
                                   {.name = "start", .fixed = 4},          {.name = "to_playing", .fixed = 2},
                                   {.name = "playing_mark", .fixed = 3},   {.name = "playing_kind", .fixed = 10},
                                   {.name = "playing_call", .fixed = 2},   {.name = "playing_busy", .fixed = 3},
                                   {.name = "playing_free", .fixed = 2},   {.name = "next", .fixed = kServeNext}};
constexpr gx::layout kPass = gx::lay_out({.first = lay.at("serve"), .last = lay.end("serve") - 4}, kPassSteps);
constexpr gx::laid<kPass> pass;
// A channel of the sweep.
constexpr gx::step kSweepSteps[] = {{.name = "test", .fixed = kSweepTest},
                                    {.name = "busy", .fixed = 3},
                                    {.name = "stop", .fixed = 3},
                                    {.name = "next", .fixed = kSweepNext}};
constexpr gx::layout kSweep = gx::lay_out({.first = lay.at("sweep"), .last = lay.end("sweep") - 4}, kSweepSteps);
constexpr gx::laid<kSweep> sweep;

bool busy(u32 ch, bool& out, u32 site, const g::place& at = g::place()) {
  if (!call1(kChannelBusy, site, ch, at)) return false;
  out = g::r(g::V0) != 0;
  return true;
}
bool param(u32 slot, u32 value, u32 site, const g::place& at = g::place()) {
  return call2(kParamWrite, site, slot, value, at);
}

// The position measure reset: its two stores.
void reset_measure(step s, const g::place& at = g::place()) {
  g::wr32(kPositionInterval, 0);
  g::wr32(kPositionFrames, 0xFFFFFFFFu);
  lay.run(s, at);
}

// Channels 0, 1 and 2 idle, asked in that order up to the first busy one.
bool music_idle(bool& idle) {
  idle = true;
  for (u32 ch = 0; ch < 3; ++ch) {
    bool b = false;
    if (!busy(ch, b, lay.site("idle", 1))) return false;
    gx::pass_end(!b && ch < 2, kIdlePass, kIdleLoop);
    if (b) {
      idle = false;
      break;
    }
  }
  return true;
}

// Channel 0 stopped, the position cleared and its measure reset.
struct cut_steps {
  step stop, param, position, measure;
};
constexpr cut_steps kCutA = {"cut_a_stop", "cut_a_param", "cut_a_position", "cut_a_measure"};
constexpr cut_steps kCutB = {"cut_b_stop", "cut_b_param", "cut_b_position", "cut_b_measure"};
bool cut(const cut_steps& s, const g::place& at = g::place()) {
  if (!call1(kChannelStop, lay.site(s.stop, 1), 0, at)) return false;
  if (!param(P_POSITION, 0, lay.site(s.param, 2), at)) return false;
  g::wr32(kMusicPosition, 0);
  lay.run(s.position, at);
  reset_measure(s.measure, at);
  return true;
}

// The command that starts track t: the fading track's form or the usual one.
struct track_steps {
  step command, fading, usual;
};
bool track_command(s32 t, const track_steps& s, const g::place& at = g::place()) {
  const u32 sound = g::rd16(sound_record(t) + SR_SOUND);
  lay.run(s.command, at);
  if (t == kFadingTrack) {
    if (!call2(kChannelStartB, lay.site(s.fading, 2), 0, sound, at)) return false;
    lay.skip(s.usual);
    return true;
  }
  lay.skip(s.fading);
  return call2(kChannelStart, lay.site(s.usual, 2), 0, sound, at);
}

// Restart of track t at peer position p + 1.
struct restart_steps {
  step start, value;
  track_steps track;
  step measure;
};
constexpr restart_steps kRestartB = {
    "restart_b_start", "restart_b_value", {"track_b", "track_b_fading", "track_b_usual"}, "measure_b"};
constexpr restart_steps kRestartD = {
    "restart_d_start", "restart_d_value", {"track_d", "track_d_fading", "track_d_usual"}, "measure_d"};
bool restart(s32 t, u32 p, const restart_steps& s, const g::place& at = g::place()) {
  if (!param(P_START_POSITION, p + 1, lay.site(s.start, 2), at)) return false;
  if (!param(P_TRACK_VALUE, g::rd16(sound_record(t) + SR_VALUE), lay.site(s.value, 2), at)) return false;
  if (!track_command(t, s.track, at)) return false;
  reset_measure(s.measure, at);
  return true;
}

// Peer tests 3, 5 and 6: two or three frames before its next change, the
// position window of track 0x10A, and not at the track's limit.
bool peer_ok(s32 t, u32 peer, step s, const g::place& at = g::place()) {
  const u32 p = (peer >> 4) & 0xFFu;
  lay.run(s, at);
  const u32 before = peer & 0xFu;
  if (before != 2 && before != 3) return false;
  if (t == kWindowTrack && !((p >= 6 && p <= 19) || (p >= 28 && p <= 37))) return false;
  return s32(p) != g::rds16(sound_record(t) + SR_LIMIT);
}

// No track wanted: the position cleared when the channels are idle; else
// the music released while the coin sound plays, or cut.
bool no_track(bool idle) {
  if (idle) {
    if (!param(P_POSITION, 0, lay.site("clear_idle", 2))) return false;
    lay.skip("active", "cut_a_clear");
    return true;
  }
  lay.skip("clear_idle");  // the idle channels' clear
  if (!call1(kSoundActive, lay.site("active", 1), CODE_COIN)) return false;
  if (g::r(g::V0) != 0) {
    if (!call0(kMusicRelease, lay.site("release"))) return false;
    if (!param(P_POSITION, 0, lay.site("release_clear", 2))) return false;
    lay.skip("cut_a_stop", "cut_a_clear");
    return true;
  }
  lay.skip("release", "release_clear");
  if (!cut(kCutA)) return false;
  return param(P_POSITION, 0, lay.site("cut_a_clear", 2));
}

// Track t wanted and a music channel busy: another track is cut; the same
// one restarts in step with the peer when the peer's word asks for it.
bool track_busy(s32 t, u32 peer) {
  lay.run("current_test");
  if (g::rds16(kCurrentTrack) != t) {
    if (!cut(kCutB)) return false;
    lay.skip("peer_test", "measure_b");
    return true;
  }
  lay.skip("cut_b_stop", "cut_b_measure");
  const u32 p = (peer >> 4) & 0xFFu;
  lay.run("peer_test");
  bool go = peer != 0 && (peer >> 12) == (u32(t) & 0xFu) && ((peer & 0xF) == 2 || (peer & 0xF) == 3);
  if (go) {
    if (!call1(kParamRead, lay.site("read", 1), P_POSITION)) return false;
    lay.run("read_test");
    if (g::r(g::V0) == p) go = g::rds32(kPositionInterval) - g::rds32(kPositionFrames) >= 6;
  } else {
    lay.skip("read", "read_test");  // the position read
  }
  if (!go) {
    lay.skip("peer_ok_b", "measure_b");
    return true;
  }
  if (!peer_ok(t, peer, "peer_ok_b")) {
    lay.skip("restart_b_start", "measure_b");
    return true;
  }
  return restart(t, p, kRestartB);
}

// Track t wanted and the channels idle: a restart in step with the peer, or
// a fresh start.
bool track_idle(s32 t, u32 peer) {
  lay.run("idle_test");
  if (peer != 0 && (peer >> 12) == (u32(t) & 0xFu)) {
    if (!peer_ok(t, peer, "peer_ok_d")) {
      lay.skip("restart_d_start", "track_fresh_usual");
      return true;
    }
    if (!restart(t, (peer >> 4) & 0xFFu, kRestartD)) return false;
    lay.skip("fresh_start", "track_fresh_usual");
    return true;
  }
  lay.skip("peer_ok_d", "measure_d");
  if (!param(P_START_POSITION, t == kFirstTrack ? 0 : 1, lay.site("fresh_start", 2))) return false;
  if (!param(P_TRACK_VALUE, g::rd16(sound_record(t) + SR_VALUE), lay.site("fresh_value", 2))) return false;
  return track_command(t, {"track_fresh", "track_fresh_fading", "track_fresh_usual"});
}

// The music step: the track wanted, its case, then the position tracking
// and the state word.
bool music_step() {
  const s32 t = g::rds16(kSoundEnable) == 0 ? -1 : g::rds16(kRequestedTrack);
  const u32 peer = g::rd16(kPeerMusicState);
  lay.run("wanted");
  bool idle = true;
  if (!music_idle(idle)) return false;
  if (t <= 0) {
    if (!no_track(idle)) return false;
    lay.skip("current_test", "track_fresh_usual");
  } else if (!idle) {
    lay.skip("clear_idle", "cut_a_clear");
    if (!track_busy(t, peer)) return false;
    lay.skip("idle_test", "track_fresh_usual");
  } else {
    lay.skip("clear_idle", "measure_b");
    if (!track_idle(t, peer)) return false;
  }
  // Position tracking.
  if (!call1(kParamRead, lay.site("position_read", 1), P_POSITION)) return false;
  const u32 q = g::r(g::V0);
  lay.run("change_test");
  if (q != g::rd32(kMusicPosition)) {
    const s32 n = g::rds32(kPositionFrames);
    if (n >= 21) g::wr32(kPositionInterval, u32(n));
    g::wr32(kPositionFrames, 0);
    g::wr32(kMusicPosition, q);
    lay.run("new_position");
    lay.skip("same_position");
  } else {
    lay.skip("new_position");
    if (g::rds32(kPositionFrames) >= 0) {
      g::wr32(kPositionFrames, g::rd32(kPositionFrames) + 1);
      lay.run("same_position");
    } else {
      lay.skip("same_position");
    }
  }
  g::wr16(kCurrentTrack, u16(t));
  u32 state = 0;
  const u32 last = g::rd32(kMusicPosition);
  lay.run("state_test");
  if (last != 0 && t > 0 && g::rds16(sound_record(t) + SR_LIMIT) < 257 && g::rds32(kPositionInterval) >= 5) {
    s32 r = g::rds32(kPositionInterval) - g::rds32(kPositionFrames);
    if (r < 2 || r > 15) r = 15;
    state = u32(t) * 4096u + ((last * 16u) & 0xFF0u) + u32(r);
    lay.run("state_word");
  } else {
    lay.skip("state_word");
  }
  g::wr16(kMusicState, u16(state));
  g::wr16(kPeerMusicState, 0);
  lay.run("state_stores");
  return true;
}

// Calls the start (word 0) or step (word 4) routine of the entry's kind:
// the code's record, its kind, the kind's word and a0 (`lookup`), then the
// call at `call`.
bool kind_call(u32 e, u32 word, gx::laid<kPass>::id lookup, gx::laid<kPass>::id call, const g::place& at = g::place()) {
  const s32 code = g::rds16(e + RQ_CODE);
  const s32 kind = g::rds16(sound_record(code) + SR_KIND);
  const u32 fn = g::rd32(kind_entry(kind) + word);
  g::r(g::A0, e);
  pass.run(lookup, at);
  g::pc(pass.at(call));
  return g::call_ptr(fn);
}

// Frees every entry in state 3 or above on channel `ch` (16-bit compare).
void evict(s32 ch) {
  for (u32 j = 0; j < kRequestCount; ++j) {
    const u32 o = request(j);
    const bool free = g::rds16(o + RQ_STATE) >= RS_PLAYING && g::rds16(o + RQ_CHANNEL) == s16(ch);
    if (free) g::wr16(o + RQ_STATE, 0);
    gx::step_if(free, kFree);
    gx::pass_end(j + 1 < kRequestCount, kEvictTest, kEvictLoop);
  }
}

// An entry of `code` active: a pass of the search for it.
bool any_active(s32 code, const g::place& at = g::place()) {
  bool hit = false;
  for (u32 j = 0; j < kRequestCount && !hit; ++j) {
    const u32 o = request(j);
    hit = g::rds16(o + RQ_STATE) > 0 && g::rds16(o + RQ_CODE) == code;
    gx::pass_end(!hit && j + 1 < kRequestCount, kFindLoop, kFindLoop, at);
  }
  return hit;
}

// The channel's test and its mark.
void mark(u32* marks, s32 ch, gx::laid<kPass>::id s, const g::place& at = g::place()) {
  // Channels outside 0-31 have no mark (the program's array has 32 words).
  if (ch >= 0 && ch < s32(kChannels)) marks[ch] = 1;
  pass.run(s, at);
}

// A requested entry: its delay counted down, then started.
bool requested(u32 e) {
  const s32 delay = g::rds32(e + RQ_DELAY);
  pass.run("delay_test");
  if (delay != 0) {
    g::wr32(e + RQ_DELAY, u32(delay - 1));
    pass.run("count_down");
    pass.skip("find_a", "playing_free");
    return true;
  }
  pass.skip("count_down");
  if (g::rds16(e + RQ_CODE) == CODE_GATED) {
    bool gated = any_active(CODE_ONCE_A);
    if (gated) {
      pass.skip("find_b");  // the second code's search
    } else {
      gated = any_active(CODE_ONCE_B);
    }
    if (gated) {
      g::wr16(e + RQ_STATE, 0);
      pass.run("gate_free");
      pass.skip("start_kind", "playing_free");
      return true;
    }
    pass.skip("gate_free");
  } else {
    pass.skip("find_a", "gate_free");
  }
  if (!kind_call(e, 0, "start_kind", "start_call")) return false;
  const s32 code = g::rds16(e + RQ_CODE);
  const s32 ch = g::rds16(e + RQ_CHANNEL);
  pass.run("started");
  if ((ch == 31 && code != CODE_LOOP_31 && code != CODE_END_31) ||
      (ch == 30 && code != CODE_LOOP_30 && code != CODE_END_30)) {
    bool b = false;
    if (!busy(u32(ch), b, pass.site("busy_30", 1))) return false;
    pass.run("busy_test");
    if (b) {
      g::wr16(e + RQ_STATE, 0);
      pass.run("busy_free");
      pass.skip("channel_test", "playing_free");
      return true;
    }
    pass.skip("busy_free");
  } else {
    pass.skip("busy_30", "busy_free");
  }
  const s32 ch2 = g::rds16(e + RQ_CHANNEL);
  pass.run("channel_test");
  if (ch2 >= 3) {
    const s32 slot = g::rds16(e + RQ_SLOT);
    pass.run("slot_test");
    if (slot > 0) {
      if (!param(u32(slot), 0xF0, pass.site("slot_write", 2))) return false;
    } else {
      pass.skip("slot_write");
    }
    const s32 ch3 = g::rds16(e + RQ_CHANNEL);
    if (!call1(kChannelStop, pass.site("stop", 1), u32(ch3))) return false;
    evict(ch3);
  } else {
    pass.skip("slot_test", "evict");
  }
  g::wr16(e + RQ_STATE, u16(RS_STARTING));
  pass.run("to_starting");
  pass.skip("starting_mark", "playing_free");
  return true;
}

// One entry of the request pass; false while an unwind passes.
bool serve(u32 e, u32* marks) {
  g::pc(pass.at("state_read"));
  const s32 state = g::rds16(e + RQ_STATE);
  pass.run("state_read");
  if (state == RS_REQUESTED) return requested(e);
  pass.skip("delay_test", "to_starting");
  if (state == RS_STARTING) {
    mark(marks, g::rds16(e + RQ_CHANNEL), "starting_mark");
    if (!kind_call(e, 4, "step_kind", "step_call")) return false;
    const s32 code = g::rds16(e + RQ_CODE);
    const s32 ch = g::rds16(e + RQ_CHANNEL);
    pass.run("start_words");
    if (!(g::rds16(kSoundEnable) == 0 && code != CODE_COIN) && ch >= 3) {
      if (!call2(kChannelStart, pass.site("start", 2), u32(ch), g::rd16(e + RQ_SOUND))) return false;
    } else {
      pass.skip("start");
    }
    g::wr16(e + RQ_STATE, u16(RS_PLAYING));
    pass.run("to_playing");
    pass.skip("playing_mark", "playing_free");
    return true;
  }
  pass.skip("starting_mark", "to_playing");
  if (state == RS_PLAYING) {
    mark(marks, g::rds16(e + RQ_CHANNEL), "playing_mark");
    if (!kind_call(e, 4, "playing_kind", "playing_call")) return false;
    bool b = false;
    if (!busy(u32(g::rds16(e + RQ_CHANNEL)), b, pass.site("playing_busy", 1))) return false;
    pass.run("playing_free");
    if (!b) g::wr16(e + RQ_STATE, 0);
  } else {
    pass.skip("playing_mark", "playing_free");
  }
  return true;
}

}  // namespace

// The per-frame sound service; no arguments, no result.
GUEST_ROUTINE(8009F268, 8009FB18) {
  gx::frame fr(176, 168);
  g::wr16(kMusicState, 0);
  lay.run("frame");
  if (g::rds16(kSoundInit) != 0) {
    bool b = false;
    if (!busy(0, b, lay.site("busy0", 1))) return;
    lay.run("fade_test");
    if (!b && g::rds16(kRequestedTrack) == kFadingTrack) {
      g::wr16(kRequestedTrack, 0xFFFFu);
      lay.run("fade_clear");
    } else {
      lay.skip("fade_clear");
    }
    lay.run("stop_test");
    if (g::rd32(kMusicStop) == 0) {
      if (!music_step()) return;
    } else {
      lay.skip("wanted", "state_stores");  // the music, when stopped
    }
  } else {
    lay.skip("busy0", "state_stores");  // the music, when the sound is not set up
  }
  if (!call0(kNearest, lay.site("nearest"))) return;
  g::pc(lay.at("enable_test"));
  const s32 enable = g::rds16(kSoundEnable);
  lay.run("enable_test");
  if (enable == 2) {
    if (!call0(kScaledSettings, lay.site("scaled"))) return;
    lay.skip("saved");
  } else if (enable == 1) {
    lay.skip("scaled");
    if (!call0(kSavedSettingsSend, lay.site("saved"))) return;
  } else {
    lay.skip("scaled", "saved");
  }
  u32 marks[kChannels] = {};
  for (u32 ch = 0; ch < kChannels; ++ch) gx::counted_pass(ch, kChannels, kMarksLoop);
  for (u32 i = 0; i < kRequestCount; ++i) {
    if (!serve(request(i), marks)) return;
    gx::pass_end(i + 1 < kRequestCount, kServeNext, kServeLoop);
  }
  for (u32 ch = kSweepFirst; ch <= kSweepLast; ++ch) {
    g::pc(sweep.at("test"));
    sweep.run("test");
    if (marks[ch] == 0) {
      bool b = false;
      if (!busy(ch, b, sweep.site("busy", 1))) return;
      if (b) {
        if (!call1(kChannelStop, sweep.site("stop", 1), ch)) return;
      } else {
        sweep.skip("stop");
      }
    } else {
      sweep.skip("busy", "stop");  // the channel's test and stop
    }
    gx::pass_end(ch < kSweepLast, kSweepNext, kSweepLoop);
  }
  fr.pop();
  g::ret();
}
