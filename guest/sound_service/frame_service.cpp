// The per-frame sound service: once a frame it plays the requested music
// track on channel 0 (kept in step with the other cabinet's music), keeps the
// sound setting bytes up, starts, steps and frees the sound requests, and
// silences effect channels that no request claims.
#include "guest/sound_service/sound_service.h"

using namespace sound_service;

namespace {

constexpr u32 kChannels = 32;
constexpr u32 kSweepFirst = 16, kSweepLast = 29;

bool busy(u32 site, u32 ch, bool& out) {
  if (!call1(kChannelBusy, site, ch)) return false;
  out = g::r(g::V0) != 0;
  return true;
}
bool param(u32 site, u32 slot, u32 value) { return call2(kParamWrite, site, slot, value); }

void reset_measure() {
  g::wr32(kPositionInterval, 0);
  g::wr32(kPositionFrames, 0xFFFFFFFFu);
  g::charge(3);
}

// Channels 0, 1 and 2 idle, asked in that order up to the first busy one.
bool music_idle(bool& idle) {
  idle = true;
  for (u32 ch = 0; ch < 3; ++ch) {
    bool b = false;
    if (!busy(0x8009F320u + 8 * ch, ch, b)) return false;
    g::loop(3);
    if (b) {
      idle = false;
      break;
    }
  }
  return true;
}

// Channel 0 stopped, the position cleared and its measure reset.
bool cut(u32 site) {
  if (!call1(kChannelStop, site, 0)) return false;
  if (!param(site + 12, P_POSITION, 0)) return false;
  g::pc(site + 20);
  g::wr32(kMusicPosition, 0);
  g::charge(1);
  reset_measure();
  return true;
}

bool track_command(s32 t) {
  const u32 sound = g::rd16(sound_record(t) + SR_SOUND);
  g::charge(5);
  if (t == kFadingTrack) return call2(kChannelStartB, 0x8009F5A0u, 0, sound);
  return call2(kChannelStart, 0x8009F5B0u, 0, sound);
}

// Restart of track t at peer position p + 1.
bool restart(s32 t, u32 p) {
  if (!param(0x8009F560u, P_START_POSITION, p + 1)) return false;
  g::pc(0x8009F568u);
  if (!param(0x8009F574u, P_TRACK_VALUE, g::rd16(sound_record(t) + SR_VALUE))) return false;
  if (!track_command(t)) return false;
  g::pc(0x8009F5B8u);
  reset_measure();
  return true;
}

// Peer tests 3, 5 and 6: two or three frames before its next change, the
// position window of track 0x10A, and not at the track's limit.
bool peer_ok(s32 t, u32 peer) {
  const u32 p = (peer >> 4) & 0xFFu;
  g::charge(6);
  const u32 before = peer & 0xFu;
  if (before != 2 && before != 3) return false;
  if (t == kWindowTrack && !((p >= 6 && p <= 19) || (p >= 28 && p <= 37))) return false;
  return s32(p) != g::rds16(sound_record(t) + SR_LIMIT);
}

bool music_step() {
  g::pc(0x8009F2F0u);
  const s32 t = g::rds16(kSoundEnable) == 0 ? -1 : g::rds16(kRequestedTrack);
  const u32 peer = g::rd16(kPeerMusicState);
  g::charge(8);
  bool idle = true;
  if (!music_idle(idle)) return false;
  g::pc(0x8009F348u);
  if (t <= 0) {
    if (idle) {
      if (!param(0x8009F358u, P_POSITION, 0)) return false;
    } else {
      if (!call1(kSoundActive, 0x8009F368u, CODE_COIN)) return false;
      g::pc(0x8009F370u);
      if (g::r(g::V0) != 0) {
        if (!call0(kMusicRelease, 0x8009F378u)) return false;
        if (!param(0x8009F384u, P_POSITION, 0)) return false;
      } else {
        if (!cut(0x8009F394u)) return false;
        if (!param(0x8009F3C4u, P_POSITION, 0)) return false;
      }
    }
  } else if (!idle) {
    g::charge(3);
    if (g::rds16(kCurrentTrack) != t) {
      if (!cut(0x8009F3E0u)) return false;
    } else {
      const u32 p = (peer >> 4) & 0xFFu;
      g::charge(4);
      bool go = peer != 0 && (peer >> 12) == (u32(t) & 0xFu) && ((peer & 0xF) == 2 || (peer & 0xF) == 3);
      if (go) {
        if (!call1(kParamRead, 0x8009F440u, P_POSITION)) return false;
        g::pc(0x8009F448u);
        g::charge(3);
        if (g::r(g::V0) == p) go = g::rds32(kPositionInterval) - g::rds32(kPositionFrames) >= 6;
      }
      if (go) go = peer_ok(t, peer);
      if (go && !restart(t, p)) return false;
    }
  } else {
    g::charge(4);
    if (peer != 0 && (peer >> 12) == (u32(t) & 0xFu)) {
      if (peer_ok(t, peer) && !restart(t, (peer >> 4) & 0xFFu)) return false;
    } else {
      if (!param(0x8009F4F0u, P_START_POSITION, t == kFirstTrack ? 0 : 1)) return false;
      g::pc(0x8009F4F8u);
      if (!param(0x8009F504u, P_TRACK_VALUE, g::rd16(sound_record(t) + SR_VALUE))) return false;
      if (!track_command(t)) return false;
    }
  }
  // Position tracking.
  if (!call1(kParamRead, 0x8009F5D0u, P_POSITION)) return false;
  g::pc(0x8009F5D8u);
  const u32 q = g::r(g::V0);
  g::charge(4);
  if (q != g::rd32(kMusicPosition)) {
    const s32 n = g::rds32(kPositionFrames);
    if (n >= 21) g::wr32(kPositionInterval, u32(n));
    g::wr32(kPositionFrames, 0);
    g::wr32(kMusicPosition, q);
    g::charge(5);
  } else if (g::rds32(kPositionFrames) >= 0) {
    g::wr32(kPositionFrames, g::rd32(kPositionFrames) + 1);
    g::charge(3);
  }
  g::wr16(kCurrentTrack, u16(t));
  u32 state = 0;
  const u32 last = g::rd32(kMusicPosition);
  g::charge(6);
  if (last != 0 && t > 0 && g::rds16(sound_record(t) + SR_LIMIT) < 257 && g::rds32(kPositionInterval) >= 5) {
    s32 r = g::rds32(kPositionInterval) - g::rds32(kPositionFrames);
    if (r < 2 || r > 15) r = 15;
    state = u32(t) * 4096u + ((last * 16u) & 0xFF0u) + u32(r);
    g::charge(12);
  }
  g::wr16(kMusicState, u16(state));
  g::wr16(kPeerMusicState, 0);
  g::charge(3);
  return true;
}

// Calls the start (word 0) or step (word 4) routine of the entry's kind.
bool kind_call(u32 e, u32 word, u32 site) {
  const s32 code = g::rds16(e + RQ_CODE);
  const s32 kind = g::rds16(sound_record(code) + SR_KIND);
  const u32 fn = g::rd32(kind_entry(kind) + word);
  g::r(g::A0, e);
  g::charge(10);
  g::pc(site);
  return g::call_ptr(fn);
}

// Frees every entry in state 3 or above on channel `ch` (16-bit compare).
void evict(s32 ch) {
  for (u32 j = 0; j < kRequestCount; ++j) {
    const u32 o = request(j);
    if (g::rds16(o + RQ_STATE) >= RS_PLAYING && g::rds16(o + RQ_CHANNEL) == s16(ch)) {
      g::wr16(o + RQ_STATE, 0);
      g::charge(1);
    }
    g::loop(7);
  }
}

bool any_active(s32 code) {
  for (u32 j = 0; j < kRequestCount; ++j) {
    const u32 o = request(j);
    const bool hit = g::rds16(o + RQ_STATE) > 0 && g::rds16(o + RQ_CODE) == code;
    g::loop(7);
    if (hit) return true;
  }
  return false;
}

void mark(u32* marks, s32 ch) {
  // Channels outside 0-31 have no mark (the program's array has 32 words).
  if (ch >= 0 && ch < s32(kChannels)) marks[ch] = 1;
  g::charge(3);
}

// One entry of the request pass; false while an unwind passes.
bool serve(u32 e, u32* marks) {
  g::pc(0x8009F6A0u);
  const s32 state = g::rds16(e + RQ_STATE);
  g::charge(4);
  if (state == RS_REQUESTED) {
    const s32 delay = g::rds32(e + RQ_DELAY);
    g::charge(2);
    if (delay != 0) {
      g::wr32(e + RQ_DELAY, u32(delay - 1));
      g::charge(2);
      return true;
    }
    if (g::rds16(e + RQ_CODE) == CODE_GATED && (any_active(CODE_ONCE_A) || any_active(CODE_ONCE_B))) {
      g::wr16(e + RQ_STATE, 0);
      g::charge(2);
      return true;
    }
    if (!kind_call(e, 0, 0x8009F788u)) return false;
    g::pc(0x8009F790u);
    const s32 code = g::rds16(e + RQ_CODE);
    const s32 ch = g::rds16(e + RQ_CHANNEL);
    g::charge(8);
    if ((ch == 31 && code != CODE_LOOP_31 && code != CODE_END_31) ||
        (ch == 30 && code != CODE_LOOP_30 && code != CODE_END_30)) {
      bool b = false;
      if (!busy(0x8009F7E0u, u32(ch), b)) return false;
      g::pc(0x8009F7E8u);
      g::charge(2);
      if (b) {
        g::wr16(e + RQ_STATE, 0);
        return true;
      }
    }
    g::pc(0x8009F7F8u);
    const s32 ch2 = g::rds16(e + RQ_CHANNEL);
    g::charge(3);
    if (ch2 >= 3) {
      const s32 slot = g::rds16(e + RQ_SLOT);
      g::charge(2);
      if (slot > 0 && !param(0x8009F814u, u32(slot), 0xF0)) return false;
      g::pc(0x8009F81Cu);
      const s32 ch3 = g::rds16(e + RQ_CHANNEL);
      if (!call1(kChannelStop, 0x8009F824u, u32(ch3))) return false;
      g::pc(0x8009F82Cu);
      evict(ch3);
    }
    g::wr16(e + RQ_STATE, u16(RS_STARTING));
    g::charge(2);
    return true;
  }
  if (state == RS_STARTING) {
    mark(marks, g::rds16(e + RQ_CHANNEL));
    if (!kind_call(e, 4, 0x8009F8C0u)) return false;
    g::pc(0x8009F8C8u);
    const s32 code = g::rds16(e + RQ_CODE);
    const s32 ch = g::rds16(e + RQ_CHANNEL);
    g::charge(6);
    if (!(g::rds16(kSoundEnable) == 0 && code != CODE_COIN) && ch >= 3) {
      if (!call2(kChannelStart, 0x8009F900u, u32(ch), g::rd16(e + RQ_SOUND))) return false;
      g::pc(0x8009F908u);
    }
    g::wr16(e + RQ_STATE, u16(RS_PLAYING));
    g::charge(2);
    return true;
  }
  if (state == RS_PLAYING) {
    mark(marks, g::rds16(e + RQ_CHANNEL));
    if (!kind_call(e, 4, 0x8009F960u)) return false;
    bool b = false;
    g::pc(0x8009F968u);
    if (!busy(0x8009F970u, u32(g::rds16(e + RQ_CHANNEL)), b)) return false;
    g::pc(0x8009F978u);
    g::charge(2);
    if (!b) g::wr16(e + RQ_STATE, 0);
  }
  return true;
}

}  // namespace

// The per-frame sound service; no arguments, no result.
GUEST_ROUTINE(8009F268, 8009FB18) {
  gx::frame fr(176, 168);
  g::pc(0x8009F280u);
  g::wr16(kMusicState, 0);
  // The frame and the music state (6), and 299 words more than the named
  // steps' own charges give, an estimate charged here.
  g::charge(6 + 299);
  if (g::rds16(kSoundInit) != 0) {
    bool b = false;
    if (!busy(0x8009F2A0u, 0, b)) return;
    g::pc(0x8009F2A8u);
    g::charge(4);
    if (!b && g::rds16(kRequestedTrack) == kFadingTrack) {
      g::wr16(kRequestedTrack, 0xFFFFu);
      g::charge(2);
    }
    g::charge(3);
    if (g::rd32(kMusicStop) == 0 && !music_step()) return;
  }
  if (!call0(kNearest, 0x8009F600u)) return;
  g::pc(0x8009F608u);
  const s32 enable = g::rds16(kSoundEnable);
  g::charge(4);
  if (enable == 2) {
    if (!call0(kScaledSettings, 0x8009F618u)) return;
  } else if (enable == 1) {
    if (!call0(kSavedSettingsSend, 0x8009F628u)) return;
  }
  u32 marks[kChannels] = {};
  for (u32 ch = 0; ch < kChannels; ++ch) g::loop(3);
  for (u32 i = 0; i < kRequestCount; ++i) {
    if (!serve(request(i), marks)) return;
    g::loop(4);
  }
  for (u32 ch = kSweepFirst; ch <= kSweepLast; ++ch) {
    g::pc(0x8009FA80u);
    g::charge(3);
    if (marks[ch] == 0) {
      bool b = false;
      if (!busy(0x8009FA90u, ch, b)) return;
      if (b && !call1(kChannelStop, 0x8009FAA0u, ch)) return;
    }
    g::loop(3);
  }
  g::pc(0x8009FB00u);
  fr.pop();
  g::ret();
}
