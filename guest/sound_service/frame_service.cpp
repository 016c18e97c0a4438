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
// the steps' words are estimates, laid out in the order below; the places
// (step addresses, call sites) are where the cursor puts them. The steps
// outside the loops hold, besides their own estimate, their share of the
// range's words that no step names (in proportion to their estimates, the
// largest remainders taking the odd words); the loops keep their passes'
// words.
enum step : int {
  kFrame,         // the frame and the music state's clear
  kFadeTest,      // channel 0's answer and the fading track's test
  kFadeClear,     // the requested track cleared
  kStopTest,      // the music stop flag
  kWanted,        // the wanted track and the peer's word
  kCutAPosition,  // no track wanted, the music cut: the position cleared
  kCutAMeasure,   // and its measure reset
  kCurrentTest,   // a track wanted, a channel busy: the current track's test
  kCutBPosition,  // another track: the music cut, the position cleared
  kCutBMeasure,   // and its measure reset
  kPeerTest,      // the same track: the peer word's test
  kReadTest,      // the position read back against the peer's
  kPeerOkB,       // the peer's frames, window and limit
  kTrackB,        // the restart's track command
  kMeasureB,      // its measure reset
  kIdleTest,      // no channel busy: the peer word's test
  kPeerOkD,       // the peer's frames, window and limit
  kTrackD,        // the restart's track command
  kMeasureD,      // its measure reset
  kTrackFresh,    // the fresh start's track command
  kChangeTest,    // the position read: changed or not
  kNewPosition,   // a new position: the interval and the count restarted
  kSamePosition,  // the same position: the count
  kStateTest,     // the current track and the state word's tests
  kStateWord,     // the state word
  kStateStores,   // its stores
  kEnableTest,    // the sound mode's test
  kSteps
};
constexpr int kEstimate[kSteps] = {6, 4, 2, 3, 8, 1, 3, 3, 1, 3, 4, 3, 6, 5, 3, 4, 6, 5, 3, 5, 4, 5, 3, 6, 12, 3, 4};

// Words laid out that the calls charge (argument moves and the jal pair)
// and the loops' words.
constexpr int kCall0 = 2, kCall1 = 3, kCall2 = 4;
constexpr int kIdleLoop = kCall1 + 3;   // a pass: channel busy, the pass
constexpr int kMarksLoop = 3;           // the 32 marks cleared
constexpr int kEvictLoop = 8;           // a pass: the test, the free
constexpr int kFindLoop = 7;            // a pass of the search for a code
constexpr int kKindCall = 10 + kCall0;  // the kind's routine looked up, called
constexpr int kRequested =
    2 + 2 + (2 * kFindLoop + 2) + (kKindCall + 8) + (kCall1 + 2) + 3 + (2 + kCall2 + kCall1 + kEvictLoop) + 2;
constexpr int kStarting = 3 + kKindCall + 6 + kCall2 + 2;
constexpr int kPlaying = 3 + kKindCall + kCall1 + 2;
constexpr int kServe = 4 + kRequested + kStarting + kPlaying;  // a pass's entry, laid once
constexpr int kServeLoop = kServe + 4;
constexpr int kSweepLoop = 3 + kCall1 + kCall1 + 3;
constexpr int kReturnPair = 2;
constexpr int kRange = (0x8009FB18 - 0x8009F268) / 4 + 1;

constexpr int sum_of(const int* w, int n) {
  int t = 0;
  for (int i = 0; i < n; ++i) t += w[i];
  return t;
}
constexpr int kCallWords = kCall1 +                                                        // channel 0 busy
                           kCall2 + kCall1 + kCall0 + kCall2 + kCall1 + kCall2 + kCall2 +  // no track
                           kCall1 + kCall2 + kCall1 + 4 * kCall2 +                         // busy
                           4 * kCall2 + 4 * kCall2 +                                       // idle
                           kCall1 +                                                        // position read
                           3 * kCall0;                                                     // settings
constexpr int kLoopWords = kIdleLoop + kMarksLoop + kServeLoop + kSweepLoop;
constexpr int kMore = kRange - kReturnPair - kLoopWords - kCallWords - sum_of(kEstimate, kSteps);

struct shares {
  int w[kSteps] = {};
  constexpr shares() {
    int more[kSteps] = {};
    gx::share_out(kEstimate, kSteps, kMore, sum_of(kEstimate, kSteps), 0, more);
    for (int i = 0; i < kSteps; ++i) w[i] = kEstimate[i] + more[i];
  }
};
constexpr shares kShares;
constexpr int W(step s) { return kShares.w[s]; }

constexpr int kCutA = kCall1 + kCall2 + W(kCutAPosition) + W(kCutAMeasure);
constexpr int kCutB = kCall1 + kCall2 + W(kCutBPosition) + W(kCutBMeasure);
constexpr int kNoTrack = kCall2 + (kCall1 + (kCall0 + kCall2) + (kCutA + kCall2));
constexpr int kRestartB = kCall2 + kCall2 + W(kTrackB) + 2 * kCall2 + W(kMeasureB);
constexpr int kBusy = W(kCurrentTest) + kCutB + W(kPeerTest) + kCall1 + W(kReadTest) + W(kPeerOkB) + kRestartB;
constexpr int kRestartD = kCall2 + kCall2 + W(kTrackD) + 2 * kCall2 + W(kMeasureD);
constexpr int kFresh = kCall2 + kCall2 + W(kTrackFresh) + 2 * kCall2;
constexpr int kIdle = W(kIdleTest) + W(kPeerOkD) + kRestartD + kFresh;
constexpr int kTail =
    kCall1 + W(kChangeTest) + W(kNewPosition) + W(kSamePosition) + W(kStateTest) + W(kStateWord) + W(kStateStores);
constexpr int kMusic = W(kWanted) + kIdleLoop + kNoTrack + kBusy + kIdle + kTail;
constexpr int kMusicPart = kCall1 + W(kFadeTest) + W(kFadeClear) + W(kStopTest) + kMusic;
static_assert(W(kFrame) + kMusicPart + kCall0 + W(kEnableTest) + 2 * kCall0 + kMarksLoop + kServeLoop + kSweepLoop +
                  kReturnPair ==
              kRange);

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

void reset_measure(step s, const g::place& at = g::place()) {
  g::wr32(kPositionInterval, 0);
  g::wr32(kPositionFrames, 0xFFFFFFFFu);
  lay.run(W(s), at);
}

// Channels 0, 1 and 2 idle, asked in that order up to the first busy one.
bool music_idle(bool& idle) {
  idle = true;
  const u32 pass = lay.a;
  for (u32 ch = 0; ch < 3; ++ch) {
    lay.a = pass;
    bool b = false;
    if (!busy(ch, b)) return false;
    gx::pass_end(!b && ch < 2, 3, kIdleLoop);
    lay.over(3);
    if (b) {
      idle = false;
      break;
    }
  }
  lay.a = pass + 4u * kIdleLoop;
  return true;
}

// Channel 0 stopped, the position cleared and its measure reset.
bool cut(step position, step measure, const g::place& at = g::place()) {
  if (!call1(kChannelStop, lay.site(1), 0, at)) return false;
  if (!param(P_POSITION, 0, at)) return false;
  g::wr32(kMusicPosition, 0);
  lay.run(W(position), at);
  reset_measure(measure, at);
  return true;
}

// The command that starts track t: the fading track's form or the usual one.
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
bool restart(s32 t, u32 p, step track, step measure, const g::place& at = g::place()) {
  if (!param(P_START_POSITION, p + 1, at)) return false;
  if (!param(P_TRACK_VALUE, g::rd16(sound_record(t) + SR_VALUE), at)) return false;
  if (!track_command(t, track, at)) return false;
  reset_measure(measure, at);
  return true;
}

// Peer tests 3, 5 and 6: two or three frames before its next change, the
// position window of track 0x10A, and not at the track's limit.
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
bool no_track(bool idle) {
  const u32 end = lay.a + 4u * kNoTrack;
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
    if (!cut(kCutAPosition, kCutAMeasure)) return false;
    if (!param(P_POSITION, 0)) return false;
  }
  skip_to(end);
  return true;
}

// Track t wanted and a music channel busy: another track is cut; the same
// one restarts in step with the peer when the peer's word asks for it.
bool track_busy(s32 t, u32 peer) {
  const u32 end = lay.a + 4u * kBusy;
  lay.run(W(kCurrentTest));
  if (g::rds16(kCurrentTrack) != t) {
    if (!cut(kCutBPosition, kCutBMeasure)) return false;
    skip_to(end);
    return true;
  }
  lay.left_out(kCutB);
  const u32 p = (peer >> 4) & 0xFFu;
  lay.run(W(kPeerTest));
  bool go = peer != 0 && (peer >> 12) == (u32(t) & 0xFu) && ((peer & 0xF) == 2 || (peer & 0xF) == 3);
  if (go) {
    if (!call1(kParamRead, lay.site(1), P_POSITION)) return false;
    lay.run(W(kReadTest));
    if (g::r(g::V0) == p) go = g::rds32(kPositionInterval) - g::rds32(kPositionFrames) >= 6;
  } else {
    lay.left_out(kCall1 + W(kReadTest));  // the position read
  }
  if (go) go = peer_ok(t, peer, kPeerOkB);
  if (go && !restart(t, p, kTrackB, kMeasureB)) return false;
  skip_to(end);
  return true;
}

// Track t wanted and the channels idle: a restart in step with the peer, or
// a fresh start.
bool track_idle(s32 t, u32 peer) {
  const u32 end = lay.a + 4u * kIdle;
  lay.run(W(kIdleTest));
  if (peer != 0 && (peer >> 12) == (u32(t) & 0xFu)) {
    if (peer_ok(t, peer, kPeerOkD) && !restart(t, (peer >> 4) & 0xFFu, kTrackD, kMeasureD)) return false;
    skip_to(end);
    return true;
  }
  lay.left_out(W(kPeerOkD) + kRestartD);
  if (!param(P_START_POSITION, t == kFirstTrack ? 0 : 1)) return false;
  if (!param(P_TRACK_VALUE, g::rd16(sound_record(t) + SR_VALUE))) return false;
  return track_command(t, kTrackFresh);
}

bool music_step() {
  const s32 t = g::rds16(kSoundEnable) == 0 ? -1 : g::rds16(kRequestedTrack);
  const u32 peer = g::rd16(kPeerMusicState);
  lay.run(W(kWanted));
  bool idle = true;
  if (!music_idle(idle)) return false;
  if (t <= 0) {
    if (!no_track(idle)) return false;
    lay.left_out(kBusy + kIdle);
  } else if (!idle) {
    lay.left_out(kNoTrack);
    if (!track_busy(t, peer)) return false;
    lay.left_out(kIdle);
  } else {
    lay.left_out(kNoTrack + kBusy);
    if (!track_idle(t, peer)) return false;
  }
  // Position tracking.
  if (!call1(kParamRead, lay.site(1), P_POSITION)) return false;
  const u32 q = g::r(g::V0);
  lay.run(W(kChangeTest));
  if (q != g::rd32(kMusicPosition)) {
    const s32 n = g::rds32(kPositionFrames);
    if (n >= 21) g::wr32(kPositionInterval, u32(n));
    g::wr32(kPositionFrames, 0);
    g::wr32(kMusicPosition, q);
    lay.run(W(kNewPosition));
    lay.left_out(W(kSamePosition));
  } else {
    lay.left_out(W(kNewPosition));
    if (g::rds32(kPositionFrames) >= 0) {
      g::wr32(kPositionFrames, g::rd32(kPositionFrames) + 1);
      lay.run(W(kSamePosition));
    } else {
      lay.left_out(W(kSamePosition));
    }
  }
  g::wr16(kCurrentTrack, u16(t));
  u32 state = 0;
  const u32 last = g::rd32(kMusicPosition);
  lay.run(W(kStateTest));
  if (last != 0 && t > 0 && g::rds16(sound_record(t) + SR_LIMIT) < 257 && g::rds32(kPositionInterval) >= 5) {
    s32 r = g::rds32(kPositionInterval) - g::rds32(kPositionFrames);
    if (r < 2 || r > 15) r = 15;
    state = u32(t) * 4096u + ((last * 16u) & 0xFF0u) + u32(r);
    lay.run(W(kStateWord));
  } else {
    lay.left_out(W(kStateWord));
  }
  g::wr16(kMusicState, u16(state));
  g::wr16(kPeerMusicState, 0);
  lay.run(W(kStateStores));
  return true;
}

// Calls the start (word 0) or step (word 4) routine of the entry's kind.
bool kind_call(u32 e, u32 word, const g::place& at = g::place()) {
  const s32 code = g::rds16(e + RQ_CODE);
  const s32 kind = g::rds16(sound_record(code) + SR_KIND);
  const u32 fn = g::rd32(kind_entry(kind) + word);
  g::r(g::A0, e);
  lay.run(10, at);
  g::pc(lay.site());
  return g::call_ptr(fn);
}

// Frees every entry in state 3 or above on channel `ch` (16-bit compare).
void evict(s32 ch) {
  for (u32 j = 0; j < kRequestCount; ++j) {
    const u32 o = request(j);
    const bool free = g::rds16(o + RQ_STATE) >= RS_PLAYING && g::rds16(o + RQ_CHANNEL) == s16(ch);
    if (free) g::wr16(o + RQ_STATE, 0);
    gx::step_if(free, 1);  // the free
    gx::pass_end(j + 1 < kRequestCount, 7, kEvictLoop);
  }
  lay.over(kEvictLoop);
}

bool any_active(s32 code, const g::place& at = g::place()) {
  bool hit = false;
  for (u32 j = 0; j < kRequestCount && !hit; ++j) {
    const u32 o = request(j);
    hit = g::rds16(o + RQ_STATE) > 0 && g::rds16(o + RQ_CODE) == code;
    gx::pass_end(!hit && j + 1 < kRequestCount, 7, kFindLoop, at);
  }
  lay.over(kFindLoop);
  return hit;
}

void mark(u32* marks, s32 ch, const g::place& at = g::place()) {
  // Channels outside 0-31 have no mark (the program's array has 32 words).
  if (ch >= 0 && ch < s32(kChannels)) marks[ch] = 1;
  lay.run(3, at);
}

// A requested entry: its delay counted down, then started.
bool requested(u32 e) {
  const s32 delay = g::rds32(e + RQ_DELAY);
  lay.run(2);
  if (delay != 0) {
    g::wr32(e + RQ_DELAY, u32(delay - 1));
    lay.run(2);
    return true;
  }
  lay.left_out(2);
  if (g::rds16(e + RQ_CODE) == CODE_GATED) {
    bool gated = any_active(CODE_ONCE_A);
    if (gated) {
      lay.left_out(kFindLoop);  // the second code's search
    } else {
      gated = any_active(CODE_ONCE_B);
    }
    if (gated) {
      g::wr16(e + RQ_STATE, 0);
      lay.run(2);
      return true;
    }
    lay.left_out(2);
  } else {
    lay.left_out(2 * kFindLoop + 2);  // the gate
  }
  if (!kind_call(e, 0)) return false;
  const s32 code = g::rds16(e + RQ_CODE);
  const s32 ch = g::rds16(e + RQ_CHANNEL);
  lay.run(8);
  if ((ch == 31 && code != CODE_LOOP_31 && code != CODE_END_31) ||
      (ch == 30 && code != CODE_LOOP_30 && code != CODE_END_30)) {
    bool b = false;
    if (!busy(u32(ch), b)) return false;
    lay.run(2);
    if (b) {
      g::wr16(e + RQ_STATE, 0);
      return true;
    }
  } else {
    lay.left_out(kCall1 + 2);  // the busy channel's test
  }
  const s32 ch2 = g::rds16(e + RQ_CHANNEL);
  lay.run(3);
  if (ch2 >= 3) {
    const s32 slot = g::rds16(e + RQ_SLOT);
    lay.run(2);
    if (slot > 0) {
      if (!param(u32(slot), 0xF0)) return false;
    } else {
      lay.left_out(kCall2);
    }
    const s32 ch3 = g::rds16(e + RQ_CHANNEL);
    if (!call1(kChannelStop, lay.site(1), u32(ch3))) return false;
    evict(ch3);
  } else {
    lay.left_out(2 + kCall2 + kCall1 + kEvictLoop);  // the channel's stop
  }
  g::wr16(e + RQ_STATE, u16(RS_STARTING));
  lay.run(2);
  return true;
}

// One entry of the request pass; false while an unwind passes.
bool serve(u32 e, u32* marks) {
  lay.at();
  const s32 state = g::rds16(e + RQ_STATE);
  lay.run(4);
  if (state == RS_REQUESTED) return requested(e);
  lay.left_out(kRequested);
  if (state == RS_STARTING) {
    mark(marks, g::rds16(e + RQ_CHANNEL));
    if (!kind_call(e, 4)) return false;
    const s32 code = g::rds16(e + RQ_CODE);
    const s32 ch = g::rds16(e + RQ_CHANNEL);
    lay.run(6);
    if (!(g::rds16(kSoundEnable) == 0 && code != CODE_COIN) && ch >= 3) {
      if (!call2(kChannelStart, lay.site(2), u32(ch), g::rd16(e + RQ_SOUND))) return false;
    } else {
      lay.left_out(kCall2);
    }
    g::wr16(e + RQ_STATE, u16(RS_PLAYING));
    lay.run(2);
    return true;
  }
  lay.left_out(kStarting);
  if (state == RS_PLAYING) {
    mark(marks, g::rds16(e + RQ_CHANNEL));
    if (!kind_call(e, 4)) return false;
    bool b = false;
    if (!busy(u32(g::rds16(e + RQ_CHANNEL)), b)) return false;
    lay.run(2);
    if (!b) g::wr16(e + RQ_STATE, 0);
  }
  return true;
}

}  // namespace

// The per-frame sound service; no arguments, no result.
GUEST_ROUTINE(8009F268, 8009FB18) {
  gx::frame fr(176, 168);
  lay = {0x8009F268u};
  g::wr16(kMusicState, 0);
  lay.run(W(kFrame));
  const u32 music_end = lay.a + 4u * kMusicPart;
  if (g::rds16(kSoundInit) != 0) {
    bool b = false;
    if (!busy(0, b)) return;
    lay.run(W(kFadeTest));
    if (!b && g::rds16(kRequestedTrack) == kFadingTrack) {
      g::wr16(kRequestedTrack, 0xFFFFu);
      lay.run(W(kFadeClear));
    } else {
      lay.left_out(W(kFadeClear));
    }
    lay.run(W(kStopTest));
    if (g::rd32(kMusicStop) == 0 && !music_step()) return;
  }
  skip_to(music_end);  // the music, when the sound is not set up or stopped
  if (!call0(kNearest, lay.site())) return;
  lay.at();
  const s32 enable = g::rds16(kSoundEnable);
  lay.run(W(kEnableTest));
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
    gx::pass_end(i + 1 < kRequestCount, 4, kServeLoop);
  }
  const u32 sweep = pass + 4u * kServeLoop;
  for (u32 ch = kSweepFirst; ch <= kSweepLast; ++ch) {
    lay.a = sweep;
    lay.at();
    lay.run(3);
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
    gx::pass_end(ch < kSweepLast, 3, kSweepLoop);
  }
  fr.pop();
  g::ret();
}
