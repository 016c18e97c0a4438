// The per-frame sound service: once a frame it plays the requested music
// track on channel 0 (kept in step with the other cabinet's music), keeps the
// sound setting bytes up, starts, steps and frees the sound requests, and
// silences effect channels that no request claims.
#include "guest/flow_steps/flow_steps.h"
#include "guest/sound_service/sound_service.h"

using namespace sound_service;

namespace {

constexpr u32 kChannels = 32;
constexpr u32 kSweepFirst = 16, kSweepLast = 29;

// The layout of the service from its entry on. Only the range is given, so
// each step's words are an estimate, stated beside the code that charges
// them and laid out in the order the steps run; the places (step addresses,
// call sites) are where the cursor puts them. The steps below, the music
// part's and the routine's own outside its loops, hold besides their own
// estimate their share of the range's words that no estimate names (in
// proportion to their estimates, the largest remainders taking the odd
// words; the split stands before the routine); the calls and the loops'
// passes keep their words.
enum step : int {
  S_FRAME,           // the frame and the music state's clear
  S_FADE_TEST,       // channel 0's answer and the fading track's test
  S_FADE_CLEAR,      // the requested track cleared
  S_STOP_TEST,       // the music stop flag
  S_WANTED,          // the wanted track and the peer's word
  S_CUT_A_POSITION,  // no track wanted, the music cut: the position cleared
  S_CUT_A_MEASURE,   // and its measure reset
  S_CURRENT_TEST,    // a track wanted, a channel busy: the current track's test
  S_CUT_B_POSITION,  // another track: the music cut, the position cleared
  S_CUT_B_MEASURE,   // and its measure reset
  S_PEER_TEST,       // the same track: the peer word's test
  S_READ_TEST,       // the position read back against the peer's
  S_PEER_OK_B,       // the peer's frames, window and limit
  S_TRACK_B,         // the restart's track command
  S_MEASURE_B,       // its measure reset
  S_IDLE_TEST,       // no channel busy: the peer word's test
  S_PEER_OK_D,       // the peer's frames, window and limit
  S_TRACK_D,         // the restart's track command
  S_MEASURE_D,       // its measure reset
  S_TRACK_FRESH,     // the fresh start's track command
  S_CHANGE_TEST,     // the position read: changed or not
  S_NEW_POSITION,    // a new position: the interval and the count restarted
  S_SAME_POSITION,   // the same position: the count
  S_STATE_TEST,      // the current track and the state word's tests
  S_STATE_WORD,      // the state word
  S_STATE_STORES,    // its stores
  S_ENABLE_TEST,     // the sound mode's test
  S_STEPS
};
// A step's words, its share among them.
constexpr int W(step s);

// A call's words laid out: its argument moves and the jal pair.
constexpr int kCall0 = 2, kCall1 = 3, kCall2 = 4;

// The cursor of the layout, from the entry on. The helpers below, each
// laid out at every place that calls it, charge at their caller's place.
flow_steps::cursor lay{0};

// The cursor to `end`, the words between declared left out by the
// decision that jumps there.
void skip_to(u32 end) {
  if (end < lay.a) __builtin_trap();  // the layout's sizes disagree with its steps
  lay.left_out(int((end - lay.a) / 4));
}

bool busy(u32 ch, bool& out, const g::place& at = g::place()) {
  if (!call1(kChannelBusy, lay.site(1), ch, at)) return false;
  out = g::r(g::V0) != 0;
  return true;
}
bool param(u32 slot, u32 value, const g::place& at = g::place()) {
  return call2(kParamWrite, lay.site(2), slot, value, at);
}

// The position measure reset: its two stores.
constexpr int kMeasureReset = 3;
void reset_measure(step s, const g::place& at = g::place()) {
  g::wr32(kPositionInterval, 0);
  g::wr32(kPositionFrames, 0xFFFFFFFFu);
  lay.run(W(s), at);
}

// Channels 0, 1 and 2 idle, asked in that order up to the first busy one.
constexpr int kIdlePass = 3;                   // a pass's test and count
constexpr int kIdleLoop = kCall1 + kIdlePass;  // and the channel's answer
bool music_idle(bool& idle) {
  idle = true;
  const u32 pass = lay.a;
  for (u32 ch = 0; ch < 3; ++ch) {
    lay.a = pass;
    bool b = false;
    if (!busy(ch, b)) return false;
    gx::pass_end(!b && ch < 2, kIdlePass, kIdleLoop);
    lay.over(kIdlePass);
    if (b) {
      idle = false;
      break;
    }
  }
  lay.a = pass + 4u * kIdleLoop;
  return true;
}

// Channel 0 stopped, the position cleared and its measure reset.
constexpr int kPositionClear = 1;  // the position's store
constexpr int cut_words(step position, step measure) { return kCall1 + kCall2 + W(position) + W(measure); }
bool cut(step position, step measure, const g::place& at = g::place()) {
  if (!call1(kChannelStop, lay.site(1), 0, at)) return false;
  if (!param(P_POSITION, 0, at)) return false;
  g::wr32(kMusicPosition, 0);
  lay.run(W(position), at);
  reset_measure(measure, at);
  return true;
}

// The command that starts track t: the fading track's form or the usual one.
constexpr int kTrackCommand = 5;  // the sound number, the fading track's test
constexpr int track_command_words(step s) { return W(s) + 2 * kCall2; }
bool track_command(s32 t, step s, const g::place& at = g::place()) {
  const u32 sound = g::rd16(sound_record(t) + SR_SOUND);
  lay.run(W(s), at);
  if (t == kFadingTrack) {
    if (!call2(kChannelStartB, lay.site(2), 0, sound, at)) return false;
    lay.left_out(kCall2);  // the usual form
    return true;
  }
  lay.left_out(kCall2);  // the fading track's form
  return call2(kChannelStart, lay.site(2), 0, sound, at);
}

// Restart of track t at peer position p + 1.
constexpr int restart_words(step track, step measure) {
  return kCall2 + kCall2 + track_command_words(track) + W(measure);
}
bool restart(s32 t, u32 p, step track, step measure, const g::place& at = g::place()) {
  if (!param(P_START_POSITION, p + 1, at)) return false;
  if (!param(P_TRACK_VALUE, g::rd16(sound_record(t) + SR_VALUE), at)) return false;
  if (!track_command(t, track, at)) return false;
  reset_measure(measure, at);
  return true;
}

// Peer tests 3, 5 and 6: two or three frames before its next change, the
// position window of track 0x10A, and not at the track's limit.
constexpr int kPeerOk = 6;  // the position, the frames' test, the window's and the limit's
bool peer_ok(s32 t, u32 peer, step s, const g::place& at = g::place()) {
  const u32 p = (peer >> 4) & 0xFFu;
  lay.run(W(s), at);
  const u32 before = peer & 0xFu;
  if (before != 2 && before != 3) return false;
  if (t == kWindowTrack && !((p >= 6 && p <= 19) || (p >= 28 && p <= 37))) return false;
  return s32(p) != g::rds16(sound_record(t) + SR_LIMIT);
}

// No track wanted: the position cleared when the channels are idle; else
// the music released while the coin sound plays, or cut.
constexpr int no_track_words() {
  return kCall2 + kCall1 + (kCall0 + kCall2) + cut_words(S_CUT_A_POSITION, S_CUT_A_MEASURE) + kCall2;
}
bool no_track(bool idle) {
  const u32 end = lay.a + 4u * no_track_words();
  if (idle) {
    if (!param(P_POSITION, 0)) return false;
    skip_to(end);
    return true;
  }
  lay.left_out(kCall2);  // the idle channels' clear
  if (!call1(kSoundActive, lay.site(1), CODE_COIN)) return false;
  if (g::r(g::V0) != 0) {
    if (!call0(kMusicRelease, lay.site())) return false;
    if (!param(P_POSITION, 0)) return false;
  } else {
    lay.left_out(kCall0 + kCall2);  // the release
    if (!cut(S_CUT_A_POSITION, S_CUT_A_MEASURE)) return false;
    if (!param(P_POSITION, 0)) return false;
  }
  skip_to(end);
  return true;
}

// Track t wanted and a music channel busy: another track is cut; the same
// one restarts in step with the peer when the peer's word asks for it.
constexpr int kCurrentTest = 3, kPeerTest = 4, kReadTest = 3;  // the current track, the peer word, the read
constexpr int busy_words() {
  return W(S_CURRENT_TEST) + cut_words(S_CUT_B_POSITION, S_CUT_B_MEASURE) + W(S_PEER_TEST) + kCall1 + W(S_READ_TEST) +
         W(S_PEER_OK_B) + restart_words(S_TRACK_B, S_MEASURE_B);
}
bool track_busy(s32 t, u32 peer) {
  const u32 end = lay.a + 4u * busy_words();
  lay.run(W(S_CURRENT_TEST));
  if (g::rds16(kCurrentTrack) != t) {
    if (!cut(S_CUT_B_POSITION, S_CUT_B_MEASURE)) return false;
    skip_to(end);
    return true;
  }
  lay.left_out(cut_words(S_CUT_B_POSITION, S_CUT_B_MEASURE));
  const u32 p = (peer >> 4) & 0xFFu;
  lay.run(W(S_PEER_TEST));
  bool go = peer != 0 && (peer >> 12) == (u32(t) & 0xFu) && ((peer & 0xF) == 2 || (peer & 0xF) == 3);
  if (go) {
    if (!call1(kParamRead, lay.site(1), P_POSITION)) return false;
    lay.run(W(S_READ_TEST));
    if (g::r(g::V0) == p) go = g::rds32(kPositionInterval) - g::rds32(kPositionFrames) >= 6;
  } else {
    lay.left_out(kCall1 + W(S_READ_TEST));  // the position read
  }
  if (go) go = peer_ok(t, peer, S_PEER_OK_B);
  if (go && !restart(t, p, S_TRACK_B, S_MEASURE_B)) return false;
  skip_to(end);
  return true;
}

// Track t wanted and the channels idle: a restart in step with the peer, or
// a fresh start.
constexpr int kPeerWordTest = 4;  // the peer word's track
constexpr int idle_words() {
  return W(S_IDLE_TEST) + W(S_PEER_OK_D) + restart_words(S_TRACK_D, S_MEASURE_D) + kCall2 + kCall2 +
         track_command_words(S_TRACK_FRESH);
}
bool track_idle(s32 t, u32 peer) {
  const u32 end = lay.a + 4u * idle_words();
  lay.run(W(S_IDLE_TEST));
  if (peer != 0 && (peer >> 12) == (u32(t) & 0xFu)) {
    if (peer_ok(t, peer, S_PEER_OK_D) && !restart(t, (peer >> 4) & 0xFFu, S_TRACK_D, S_MEASURE_D)) return false;
    skip_to(end);
    return true;
  }
  lay.left_out(W(S_PEER_OK_D) + restart_words(S_TRACK_D, S_MEASURE_D));
  if (!param(P_START_POSITION, t == kFirstTrack ? 0 : 1)) return false;
  if (!param(P_TRACK_VALUE, g::rd16(sound_record(t) + SR_VALUE))) return false;
  return track_command(t, S_TRACK_FRESH);
}

// The music step: the track wanted, its case, then the position tracking
// and the state word.
constexpr int kWanted = 8;                                           // the track wanted, the peer's word
constexpr int kChangeTest = 4, kNewPosition = 5, kSamePosition = 3;  // the position tracking
constexpr int kStateTest = 6, kStateWord = 12, kStateStores = 3;     // the state word
constexpr int tail_words() {
  return kCall1 + W(S_CHANGE_TEST) + W(S_NEW_POSITION) + W(S_SAME_POSITION) + W(S_STATE_TEST) + W(S_STATE_WORD) +
         W(S_STATE_STORES);
}
constexpr int music_words() {
  return W(S_WANTED) + kIdleLoop + no_track_words() + busy_words() + idle_words() + tail_words();
}
bool music_step() {
  const s32 t = g::rds16(kSoundEnable) == 0 ? -1 : g::rds16(kRequestedTrack);
  const u32 peer = g::rd16(kPeerMusicState);
  lay.run(W(S_WANTED));
  bool idle = true;
  if (!music_idle(idle)) return false;
  if (t <= 0) {
    if (!no_track(idle)) return false;
    lay.left_out(busy_words() + idle_words());
  } else if (!idle) {
    lay.left_out(no_track_words());
    if (!track_busy(t, peer)) return false;
    lay.left_out(idle_words());
  } else {
    lay.left_out(no_track_words() + busy_words());
    if (!track_idle(t, peer)) return false;
  }
  // Position tracking.
  if (!call1(kParamRead, lay.site(1), P_POSITION)) return false;
  const u32 q = g::r(g::V0);
  lay.run(W(S_CHANGE_TEST));
  if (q != g::rd32(kMusicPosition)) {
    const s32 n = g::rds32(kPositionFrames);
    if (n >= 21) g::wr32(kPositionInterval, u32(n));
    g::wr32(kPositionFrames, 0);
    g::wr32(kMusicPosition, q);
    lay.run(W(S_NEW_POSITION));
    lay.left_out(W(S_SAME_POSITION));
  } else {
    lay.left_out(W(S_NEW_POSITION));
    if (g::rds32(kPositionFrames) >= 0) {
      g::wr32(kPositionFrames, g::rd32(kPositionFrames) + 1);
      lay.run(W(S_SAME_POSITION));
    } else {
      lay.left_out(W(S_SAME_POSITION));
    }
  }
  g::wr16(kCurrentTrack, u16(t));
  u32 state = 0;
  const u32 last = g::rd32(kMusicPosition);
  lay.run(W(S_STATE_TEST));
  if (last != 0 && t > 0 && g::rds16(sound_record(t) + SR_LIMIT) < 257 && g::rds32(kPositionInterval) >= 5) {
    s32 r = g::rds32(kPositionInterval) - g::rds32(kPositionFrames);
    if (r < 2 || r > 15) r = 15;
    state = u32(t) * 4096u + ((last * 16u) & 0xFF0u) + u32(r);
    lay.run(W(S_STATE_WORD));
  } else {
    lay.left_out(W(S_STATE_WORD));
  }
  g::wr16(kMusicState, u16(state));
  g::wr16(kPeerMusicState, 0);
  lay.run(W(S_STATE_STORES));
  return true;
}

// Calls the start (word 0) or step (word 4) routine of the entry's kind.
constexpr int kKindLookup = 10;  // the code's record, its kind, the kind's word, a0
constexpr int kKindCall = kKindLookup + kCall0;
bool kind_call(u32 e, u32 word, const g::place& at = g::place()) {
  const s32 code = g::rds16(e + RQ_CODE);
  const s32 kind = g::rds16(sound_record(code) + SR_KIND);
  const u32 fn = g::rd32(kind_entry(kind) + word);
  g::r(g::A0, e);
  lay.run(kKindLookup, at);
  g::pc(lay.site());
  return g::call_ptr(fn);
}

// Frees every entry in state 3 or above on channel `ch` (16-bit compare).
constexpr int kEvictTest = 7, kFree = 1;
constexpr int kEvictLoop = kEvictTest + kFree;  // a pass: the test, the free
void evict(s32 ch) {
  for (u32 j = 0; j < kRequestCount; ++j) {
    const u32 o = request(j);
    const bool free = g::rds16(o + RQ_STATE) >= RS_PLAYING && g::rds16(o + RQ_CHANNEL) == s16(ch);
    if (free) g::wr16(o + RQ_STATE, 0);
    gx::step_if(free, kFree);
    gx::pass_end(j + 1 < kRequestCount, kEvictTest, kEvictLoop);
  }
  lay.over(kEvictLoop);
}

// An entry of `code` active: a pass of the search for it.
constexpr int kFindLoop = 7;
bool any_active(s32 code, const g::place& at = g::place()) {
  bool hit = false;
  for (u32 j = 0; j < kRequestCount && !hit; ++j) {
    const u32 o = request(j);
    hit = g::rds16(o + RQ_STATE) > 0 && g::rds16(o + RQ_CODE) == code;
    gx::pass_end(!hit && j + 1 < kRequestCount, kFindLoop, kFindLoop, at);
  }
  lay.over(kFindLoop);
  return hit;
}

constexpr int kMark = 3;  // the channel's test and its mark
void mark(u32* marks, s32 ch, const g::place& at = g::place()) {
  // Channels outside 0-31 have no mark (the program's array has 32 words).
  if (ch >= 0 && ch < s32(kChannels)) marks[ch] = 1;
  lay.run(kMark, at);
}

// A requested entry: its delay counted down, then started.
constexpr int kDelayTest = 2, kCountDown = 2;
constexpr int kGateFree = 2, kGate = 2 * kFindLoop + kGateFree;  // code 3's two searches and its free
constexpr int kStarted = 8;                                      // the code and channel the start left
// Channel 30 or 31: the busy test's call, its answer's test, and the free
// that only a busy channel runs.
constexpr int kBusyTest = 1, kBusyFree = 1, kBusyChannel = kCall1 + kBusyTest + kBusyFree;
constexpr int kChannelTest = 3, kSlotTest = 2;
constexpr int kChannelFree = kSlotTest + kCall2 + kCall1 + kEvictLoop;  // the slot, the stop, the evictions
constexpr int kToStarting = 2;
constexpr int kRequested =
    kDelayTest + kCountDown + kGate + kKindCall + kStarted + kBusyChannel + kChannelTest + kChannelFree + kToStarting;
bool requested(u32 e) {
  const s32 delay = g::rds32(e + RQ_DELAY);
  lay.run(kDelayTest);
  if (delay != 0) {
    g::wr32(e + RQ_DELAY, u32(delay - 1));
    lay.run(kCountDown);
    return true;
  }
  lay.left_out(kCountDown);
  if (g::rds16(e + RQ_CODE) == CODE_GATED) {
    bool gated = any_active(CODE_ONCE_A);
    if (gated) {
      lay.left_out(kFindLoop);  // the second code's search
    } else {
      gated = any_active(CODE_ONCE_B);
    }
    if (gated) {
      g::wr16(e + RQ_STATE, 0);
      lay.run(kGateFree);
      return true;
    }
    lay.left_out(kGateFree);
  } else {
    lay.left_out(kGate);
  }
  if (!kind_call(e, 0)) return false;
  const s32 code = g::rds16(e + RQ_CODE);
  const s32 ch = g::rds16(e + RQ_CHANNEL);
  lay.run(kStarted);
  if ((ch == 31 && code != CODE_LOOP_31 && code != CODE_END_31) ||
      (ch == 30 && code != CODE_LOOP_30 && code != CODE_END_30)) {
    bool b = false;
    if (!busy(u32(ch), b)) return false;
    lay.run(kBusyTest);
    if (b) {
      g::wr16(e + RQ_STATE, 0);
      lay.run(kBusyFree);
      return true;
    }
    lay.left_out(kBusyFree);
  } else {
    lay.left_out(kBusyChannel);
  }
  const s32 ch2 = g::rds16(e + RQ_CHANNEL);
  lay.run(kChannelTest);
  if (ch2 >= 3) {
    const s32 slot = g::rds16(e + RQ_SLOT);
    lay.run(kSlotTest);
    if (slot > 0) {
      if (!param(u32(slot), 0xF0)) return false;
    } else {
      lay.left_out(kCall2);
    }
    const s32 ch3 = g::rds16(e + RQ_CHANNEL);
    if (!call1(kChannelStop, lay.site(1), u32(ch3))) return false;
    evict(ch3);
  } else {
    lay.left_out(kChannelFree);
  }
  g::wr16(e + RQ_STATE, u16(RS_STARTING));
  lay.run(kToStarting);
  return true;
}

// One entry of the request pass; false while an unwind passes.
constexpr int kStateRead = 4;
constexpr int kStartWords = 6, kToPlaying = 2;  // the code and channel read, the command's test; the store
constexpr int kStarting = kMark + kKindCall + kStartWords + kCall2 + kToPlaying;
constexpr int kPlayingFree = 2;
constexpr int kPlaying = kMark + kKindCall + kCall1 + kPlayingFree;
constexpr int kServe = kStateRead + kRequested + kStarting + kPlaying;
bool serve(u32 e, u32* marks) {
  lay.at();
  const s32 state = g::rds16(e + RQ_STATE);
  lay.run(kStateRead);
  if (state == RS_REQUESTED) return requested(e);
  lay.left_out(kRequested);
  if (state == RS_STARTING) {
    mark(marks, g::rds16(e + RQ_CHANNEL));
    if (!kind_call(e, 4)) return false;
    const s32 code = g::rds16(e + RQ_CODE);
    const s32 ch = g::rds16(e + RQ_CHANNEL);
    lay.run(kStartWords);
    if (!(g::rds16(kSoundEnable) == 0 && code != CODE_COIN) && ch >= 3) {
      if (!call2(kChannelStart, lay.site(2), u32(ch), g::rd16(e + RQ_SOUND))) return false;
    } else {
      lay.left_out(kCall2);
    }
    g::wr16(e + RQ_STATE, u16(RS_PLAYING));
    lay.run(kToPlaying);
    return true;
  }
  lay.left_out(kStarting);
  if (state == RS_PLAYING) {
    mark(marks, g::rds16(e + RQ_CHANNEL));
    if (!kind_call(e, 4)) return false;
    bool b = false;
    if (!busy(u32(g::rds16(e + RQ_CHANNEL)), b)) return false;
    lay.run(kPlayingFree);
    if (!b) g::wr16(e + RQ_STATE, 0);
  }
  return true;
}

// The routine's own steps: the frame, the music's tests, the settings' test;
// the loops' passes: a channel's mark cleared, an entry's pass on to the next,
// a channel of the sweep tested and stopped.
constexpr int kFrame = 6, kFadeTest = 4, kFadeClear = 2, kStopTest = 3, kEnableTest = 4;
constexpr int kMarksLoop = 3;
constexpr int kServeNext = 4, kServeLoop = kServe + kServeNext;
constexpr int kSweepTest = 3, kSweepNext = 3, kSweepLoop = kSweepTest + kCall1 + kCall1 + kSweepNext;
constexpr int kReturnPair = 2;
constexpr int kRange = (0x8009FB18 - 0x8009F268) / 4 + 1;

// The steps' estimates in their order, and the words the calls laid out
// among them take (the music part's, the settings' three).
constexpr int kEstimate[S_STEPS] = {
    kFrame,        kFadeTest,      kFadeClear,    kStopTest,     kWanted,       kPositionClear, kMeasureReset,
    kCurrentTest,  kPositionClear, kMeasureReset, kPeerTest,     kReadTest,     kPeerOk,        kTrackCommand,
    kMeasureReset, kPeerWordTest,  kPeerOk,       kTrackCommand, kMeasureReset, kTrackCommand,  kChangeTest,
    kNewPosition,  kSamePosition,  kStateTest,    kStateWord,    kStateStores,  kEnableTest};
constexpr int kCallWords = kCall1 +                                                        // channel 0 busy
                           kCall2 + kCall1 + kCall0 + kCall2 + kCall1 + kCall2 + kCall2 +  // no track
                           kCall1 + kCall2 + kCall1 + 4 * kCall2 +                         // busy
                           4 * kCall2 + 4 * kCall2 +                                       // idle
                           kCall1 +                                                        // position read
                           3 * kCall0;                                                     // settings
constexpr int kLoopWords = kIdleLoop + kMarksLoop + kServeLoop + kSweepLoop;
constexpr int kEstimated = [] {
  int n = 0;
  for (int w : kEstimate) n += w;
  return n;
}();
constexpr gx::step_shares<S_STEPS> kShares =
    gx::shares_of(kEstimate, kRange - kReturnPair - kLoopWords - kCallWords - kEstimated);
constexpr int W(step s) { return kShares.with(s); }

constexpr int kMusicPart = kCall1 + W(S_FADE_TEST) + W(S_FADE_CLEAR) + W(S_STOP_TEST) + music_words();
static_assert(W(S_FRAME) + kMusicPart + kCall0 + W(S_ENABLE_TEST) + 2 * kCall0 + kMarksLoop + kServeLoop + kSweepLoop +
                  kReturnPair ==
              kRange);

}  // namespace

// The per-frame sound service; no arguments, no result.
GUEST_ROUTINE(8009F268, 8009FB18) {
  gx::frame fr(176, 168);
  lay = {0x8009F268u};
  g::wr16(kMusicState, 0);
  lay.run(W(S_FRAME));
  const u32 music_end = lay.a + 4u * kMusicPart;
  if (g::rds16(kSoundInit) != 0) {
    bool b = false;
    if (!busy(0, b)) return;
    lay.run(W(S_FADE_TEST));
    if (!b && g::rds16(kRequestedTrack) == kFadingTrack) {
      g::wr16(kRequestedTrack, 0xFFFFu);
      lay.run(W(S_FADE_CLEAR));
    } else {
      lay.left_out(W(S_FADE_CLEAR));
    }
    lay.run(W(S_STOP_TEST));
    if (g::rd32(kMusicStop) == 0 && !music_step()) return;
  }
  skip_to(music_end);  // the music, when the sound is not set up or stopped
  if (!call0(kNearest, lay.site())) return;
  lay.at();
  const s32 enable = g::rds16(kSoundEnable);
  lay.run(W(S_ENABLE_TEST));
  if (enable == 2) {
    if (!call0(kScaledSettings, lay.site())) return;
    lay.left_out(kCall0);
  } else if (enable == 1) {
    lay.left_out(kCall0);
    if (!call0(kSavedSettingsSend, lay.site())) return;
  } else {
    lay.left_out(2 * kCall0);
  }
  u32 marks[kChannels] = {};
  for (u32 ch = 0; ch < kChannels; ++ch) gx::counted_pass(ch, kChannels, kMarksLoop);
  lay.over(kMarksLoop);
  const u32 pass = lay.a;
  for (u32 i = 0; i < kRequestCount; ++i) {
    lay.a = pass;
    if (!serve(request(i), marks)) return;
    skip_to(pass + 4u * kServe);  // the rest of the entry's steps
    gx::pass_end(i + 1 < kRequestCount, kServeNext, kServeLoop);
  }
  const u32 sweep = pass + 4u * kServeLoop;
  for (u32 ch = kSweepFirst; ch <= kSweepLast; ++ch) {
    lay.a = sweep;
    lay.at();
    lay.run(kSweepTest);
    if (marks[ch] == 0) {
      bool b = false;
      if (!busy(ch, b)) return;
      if (b) {
        if (!call1(kChannelStop, lay.site(1), ch)) return;
      } else {
        lay.left_out(kCall1);
      }
    } else {
      lay.left_out(2 * kCall1);  // the channel's test and stop
    }
    gx::pass_end(ch < kSweepLast, kSweepNext, kSweepLoop);
  }
  fr.pop();
  g::ret();
}
