// The music step: starts the wanted music on channel 0 when the music
// channels are free, stops or fades it out when another music or none is
// wanted, measures how long each music position lasts, and keeps the music
// of two linked cabinets in step through the sync words the link carries.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {

constexpr s16 kCodeSecondForm = 0x110;  // started with 0x6000 + sound, not restarted
constexpr s16 kCodeFromZero = 0x101;    // starts at position 0
constexpr s16 kCodeLimited = 0x10A;     // re-synchronised only to some positions
constexpr u32 kCodeFullLevel = 0xAF;    // an active request turns a stop into a fade-out
constexpr u32 kStartPosition = 0xE2, kPosition = 0xE4, kStartValue = 0xF0;

bool limited_position_ok(s32 p) { return (p >= 6 && p <= 19) || (p >= 28 && p <= 37); }

// Calls return false while an unwind passes through.
bool busy(u32 ch, u32 site, bool* b) {
  if (!gx::call1(kChannelBusy, site, ch)) return false;
  *b = g::r(g::V0) != 0;
  g::charge(2);
  return true;
}
bool param(u32 n, u32 v, u32 site) { return gx::call2(kParamWrite, site, n, v); }

// Start command on channel 0 for music w.
bool start(s16 w, u32 site) {
  if (w == kCodeSecondForm)
    return gx::call2(kChannelStart2, site, 0, u32(s32(g::rds16(code_record(kCodeSecondForm) + REC_SOUND))));
  return gx::call2(kChannelStart, site, 0, u32(s32(g::rds16(code_record(w) + REC_SOUND))));
}

// The stop of steps 5 and 6: channel 0 stopped, position and counts reset.
bool stop_music(u32 site) {
  if (!gx::call1(kChannelStop, site, 0)) return false;
  if (!param(kPosition, 0, site + 12)) return false;
  g::pc(site + 20);
  g::wr32(kMusicPosition, 0);
  g::wr32(kPositionInterval, 0);
  g::wr32(kPositionFrames, 0xFFFFFFFFu);
  g::charge(4);
  return true;
}

// Re-synchronisation to position p; false on an unwind.
bool resync(s16 w, s32 p) {
  g::pc(0x8009DE90u);
  g::charge(4);
  if (w == kCodeLimited && !limited_position_ok(p)) return true;
  const u32 rec = code_record(w);
  if (p == g::rds16(rec + REC_VALUE)) return true;
  if (!param(kStartPosition, u32(p + 1), 0x8009DEC0u)) return false;
  if (!param(kStartValue, u32(s32(g::rds16(code_record(w) + REC_BASE))), 0x8009DED8u)) return false;
  if (!start(w, 0x8009DEF0u)) return false;
  g::pc(0x8009DEF8u);
  g::wr32(kPositionInterval, 0);
  g::wr32(kPositionFrames, 0xFFFFFFFFu);
  g::charge(3);
  return true;
}

// Whether r is a word of the same music that predicts a change in 2 or 3
// frames, and its position.
bool acts_on(u32 r, s16 w) { return r != 0 && (r >> 12) == (u32(w) & 0xFu); }
bool soon(u32 r) { return (r & 0xFu) == 2 || (r & 0xFu) == 3; }

// The step itself; false on an unwind.
bool step() {
  g::pc(0x8009DBC8u);
  g::wr16(kMusicState, 0);
  g::charge(4);
  if (g::rd16(kSoundInit) == 0) return true;
  bool b0 = false;
  if (!busy(0, 0x8009DBE0u, &b0)) return false;
  g::pc(0x8009DBE8u);
  g::charge(4);
  if (!b0 && g::rds16(kRequestedTrack) == kCodeSecondForm) {
    g::wr16(kRequestedTrack, 0xFFFFu);
    g::charge(2);
  }
  g::pc(0x8009DC00u);
  g::charge(3);
  if (g::rd32(kMusicStop) != 0) return true;
  s16 w = g::rds16(kRequestedTrack);
  if (g::rds16(kSoundEnable) == 0) w = -1;
  const u32 r = g::rd16(kPeerMusicState);
  g::charge(7);

  // Channels 0, 1, 2 in this order, stopping at the first busy one.
  bool any = false;
  for (u32 ch = 0; ch < 3 && !any; ++ch) {
    if (!busy(ch, 0x8009DC40u + 16 * ch, &any)) return false;
  }

  if (w <= 0) {
    if (!any) {
      if (!param(kPosition, 0, 0x8009DC90u)) return false;
    } else {
      if (!gx::call1(kRequestState, 0x8009DCA0u, kCodeFullLevel)) return false;
      g::pc(0x8009DCA8u);
      g::charge(2);
      if (g::r(g::V0) != 0) {
        if (!g::call(kMusicRelease, 0x8009DCB0u)) return false;  // release bit, flag set
        if (!param(kPosition, 0, 0x8009DCC0u)) return false;
      } else {
        if (!stop_music(0x8009DCD0u)) return false;
        if (!param(kPosition, 0, 0x8009DD00u)) return false;
      }
    }
  } else if (any) {
    g::pc(0x8009DD10u);
    g::charge(4);
    if (g::rds16(kCurrentTrack) != w) {
      if (!stop_music(0x8009DD20u)) return false;
    } else if (acts_on(r, w) && soon(r)) {
      const s32 p = s32((r >> 4) & 0xFFu);
      if (!gx::call1(kParamRead, 0x8009DD80u, kPosition)) return false;
      g::pc(0x8009DD88u);
      const bool here = g::r(g::V0) == u32(p);
      const bool near = g::rds32(kPositionInterval) - g::rds32(kPositionFrames) < 6;
      g::charge(8);
      if (!(here && near) && !resync(w, p)) return false;
    }
  } else {
    g::pc(0x8009DDD0u);
    g::charge(6);
    if (acts_on(r, w)) {
      if (soon(r) && !resync(w, s32((r >> 4) & 0xFFu))) return false;
    } else {
      if (!param(kStartPosition, w == kCodeFromZero ? 0u : 1u, 0x8009DE10u)) return false;
      if (!param(kStartValue, u32(s32(g::rds16(code_record(w) + REC_BASE))), 0x8009DE28u)) return false;
      if (!start(w, 0x8009DE40u)) return false;
    }
  }

  // The tail: follow the position, publish the sync word.
  if (!gx::call1(kParamRead, 0x8009DF10u, kPosition)) return false;
  g::pc(0x8009DF18u);
  const u32 q = g::r(g::V0);
  g::charge(4);
  if (q != g::rd32(kMusicPosition)) {
    const s32 frames = g::rds32(kPositionFrames);
    if (frames >= 21) {
      g::wr32(kPositionInterval, u32(frames));
      g::charge(1);
    }
    g::wr32(kPositionFrames, 0);
    g::wr32(kMusicPosition, q);
    g::charge(6);
  } else {
    const s32 frames = g::rds32(kPositionFrames);
    g::charge(3);
    if (frames >= 0) {
      g::wr32(kPositionFrames, u32(frames + 1));
      g::charge(2);
    }
  }
  g::pc(0x8009DF70u);
  g::wr16(kCurrentTrack, u16(w));
  const u32 pos = g::rd32(kMusicPosition);
  const s32 len = g::rds32(kPositionInterval);
  g::charge(6);
  u32 out = 0;
  if (pos != 0 && w > 0 && g::rds16(code_record(w) + REC_VALUE) < 257 && len >= 5) {
    s32 d = len - g::rds32(kPositionFrames);
    if (d < 2 || d > 15) d = 15;
    out = (u32(s32(w)) << 12) + ((pos << 4) & 0xFF0u) + u32(d);
    g::charge(14);
  }
  g::pc(0x8009E080u);
  g::wr16(kMusicState, u16(out));
  g::wr16(kPeerMusicState, 0);
  g::charge(4);
  return true;
}

}  // namespace

// Position test: 1 for any code but 0x10A; for 0x10A, 1 only for positions
// 6-19 and 28-37.
GUEST_ROUTINE(8009DB80, 8009DBB8) {
  // The split between the tests is an estimate: the description gives only
  // the range (15 words): the code's test 4, each position range's 4, the
  // result of the second 1, the return.
  const s32 code = g::rs(g::A0), p = g::rs(g::A1);
  const bool ok = code != kCodeLimited || limited_position_ok(p);
  g::r(g::V0, ok ? 1u : 0u);
  g::charge(4);
  if (code != kCodeLimited) {
    gx::skips(4 + 4 + 1);  // the position tests
  } else if (p >= 6 && p <= 19) {
    g::charge(4);
    gx::skips(4 + 1);  // the second range's test
  } else {
    g::charge(4 + 4 + 1);
  }
  g::ret();
}

// The music step as a routine of its own.
GUEST_ROUTINE(8009DBBC, 8009E0A8) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  // The frame (5), and 147 words more than the named steps' own charges
  // give, an estimate charged here.
  g::charge(5 + 147);
  if (!step()) return;
  g::pc(0x8009E088u);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  g::charge(5);
  fr.pop();
  g::ret();
}
