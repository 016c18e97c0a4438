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

// The words of the step's parts are estimates (only the range is given),
// each holding its share of the range's words that no part names; the calls
// stand where these words, laid out in the order below from the entry on,
// put them: the frame 11; the state's clear and the init test 9, channel 0's
// busy test (its answer 5), the requested music's test 9 and its clear 5,
// the stop flag's test 7, the wanted music and the sync word 15, the three
// channels' busy tests; no music wanted: the position's clear, or the
// request's test 5, the release and the position's clear; music wanted and a
// channel busy: the current music's test 9, the position's read and its
// tests 18; no channel busy: the sync word's test 14 and the start; the
// re-synchronisation (its tests 9, the start, the counts 6); the stop (its
// calls, the counts 9) and the position's clear after it; the position's
// read and its follow (the change's test 9, the interval 3, the new
// position 13, the same position 7 and its count 5), the current music and
// the sync word's tests 13, the sync word 32, its stores 9; the registers
// back 11.
enum : int {
  kFrame = 11,
  kInitTest = 9,
  kBusyAnswer = 5,
  kSecondFormTest = 9,
  kSecondFormClear = 5,
  kStopTest = 7,
  kWanted = 15,
  kRequestTest = 5,
  kCurrentTest = 9,
  kPositionTest = 18,
  kSyncTest = 14,
  kResyncTests = 9,
  kResyncCounts = 6,
  kStopCounts = 9,
  kChangeTest = 9,
  kInterval = 3,
  kNewPosition = 13,
  kSamePosition = 7,
  kFrameCount = 5,
  kSyncTests = 13,
  kSyncWord = 32,
  kSyncStores = 9,
  kRegistersBack = 11,
};

// Calls return false while an unwind passes through.
bool busy(u32 ch, u32 site, bool* b, const g::place& at = g::place()) {
  if (!gx::call1(kChannelBusy, site, ch, at)) return false;
  *b = g::r(g::V0) != 0;
  g::charge(kBusyAnswer, at);
  return true;
}
bool param(u32 n, u32 v, u32 site, const g::place& at = g::place()) { return gx::call2(kParamWrite, site, n, v, at); }

// Start command on channel 0 for music w.
bool start(s16 w, u32 site, const g::place& at = g::place()) {
  if (w == kCodeSecondForm)
    return gx::call2(kChannelStart2, site, 0, u32(s32(g::rds16(code_record(kCodeSecondForm) + REC_SOUND))), at);
  return gx::call2(kChannelStart, site, 0, u32(s32(g::rds16(code_record(w) + REC_SOUND))), at);
}

// The stop of steps 5 and 6, one piece of code both reach: channel 0
// stopped, position and counts reset.
bool stop_music() {
  if (!gx::call1(kChannelStop, 0x8009DEB4u, 0)) return false;
  if (!param(kPosition, 0, 0x8009DEC4u)) return false;
  g::wr32(kMusicPosition, 0);
  g::wr32(kPositionInterval, 0);
  g::wr32(kPositionFrames, 0xFFFFFFFFu);
  g::charge(kStopCounts);
  return true;
}

// Re-synchronisation to position p; false on an unwind.
bool resync(s16 w, s32 p) {
  g::charge(kResyncTests);
  if (w == kCodeLimited && !limited_position_ok(p)) return true;
  const u32 rec = code_record(w);
  if (p == g::rds16(rec + REC_VALUE)) return true;
  if (!param(kStartPosition, u32(p + 1), 0x8009DE70u)) return false;
  if (!param(kStartValue, u32(s32(g::rds16(code_record(w) + REC_BASE))), 0x8009DE80u)) return false;
  if (!start(w, 0x8009DE90u)) return false;
  g::wr32(kPositionInterval, 0);
  g::wr32(kPositionFrames, 0xFFFFFFFFu);
  g::charge(kResyncCounts);
  return true;
}

// Whether r is a word of the same music that predicts a change in 2 or 3
// frames, and its position.
bool acts_on(u32 r, s16 w) { return r != 0 && (r >> 12) == (u32(w) & 0xFu); }
bool soon(u32 r) { return (r & 0xFu) == 2 || (r & 0xFu) == 3; }

// The step itself; false on an unwind.
bool step() {
  g::wr16(kMusicState, 0);
  g::charge(kInitTest);
  if (g::rd16(kSoundInit) == 0) return true;
  bool b0 = false;
  if (!busy(0, 0x8009DC10u, &b0)) return false;
  g::charge(kSecondFormTest);
  if (!b0 && g::rds16(kRequestedTrack) == kCodeSecondForm) {
    g::wr16(kRequestedTrack, 0xFFFFu);
    g::charge(kSecondFormClear);
  }
  g::charge(kStopTest);
  if (g::rd32(kMusicStop) != 0) return true;
  s16 w = g::rds16(kRequestedTrack);
  if (g::rds16(kSoundEnable) == 0) w = -1;
  const u32 r = g::rd16(kPeerMusicState);
  g::charge(kWanted);

  // Channels 0, 1, 2 in this order, stopping at the first busy one.
  bool any = false;
  for (u32 ch = 0; ch < 3 && !any; ++ch) {
    if (!busy(ch, 0x8009DCC0u + 0x20u * ch, &any)) return false;
  }

  if (w <= 0) {
    if (!any) {
      if (!param(kPosition, 0, 0x8009DD24u)) return false;
    } else {
      if (!gx::call1(kRequestState, 0x8009DD30u, kCodeFullLevel)) return false;
      g::charge(kRequestTest);
      if (g::r(g::V0) != 0) {
        if (!g::call(kMusicRelease, 0x8009DD4Cu)) return false;  // release bit, flag set
        if (!param(kPosition, 0, 0x8009DD5Cu)) return false;
      } else {
        if (!stop_music()) return false;
        if (!param(kPosition, 0, 0x8009DEF8u)) return false;
      }
    }
  } else if (any) {
    g::charge(kCurrentTest);
    if (g::rds16(kCurrentTrack) != w) {
      if (!stop_music()) return false;
    } else if (acts_on(r, w) && soon(r)) {
      const s32 p = s32((r >> 4) & 0xFFu);
      if (!gx::call1(kParamRead, 0x8009DD8Cu, kPosition)) return false;
      const bool here = g::r(g::V0) == u32(p);
      const bool near = g::rds32(kPositionInterval) - g::rds32(kPositionFrames) < 6;
      g::charge(kPositionTest);
      if (!(here && near) && !resync(w, p)) return false;
    }
  } else {
    g::charge(kSyncTest);
    if (acts_on(r, w)) {
      if (soon(r) && !resync(w, s32((r >> 4) & 0xFFu))) return false;
    } else {
      if (!param(kStartPosition, w == kCodeFromZero ? 0u : 1u, 0x8009DE1Cu)) return false;
      if (!param(kStartValue, u32(s32(g::rds16(code_record(w) + REC_BASE))), 0x8009DE2Cu)) return false;
      if (!start(w, 0x8009DE3Cu)) return false;
    }
  }

  // The tail: follow the position, publish the sync word.
  if (!gx::call1(kParamRead, 0x8009DF04u, kPosition)) return false;
  const u32 q = g::r(g::V0);
  g::charge(kChangeTest);
  if (q != g::rd32(kMusicPosition)) {
    const s32 frames = g::rds32(kPositionFrames);
    if (frames >= 21) {
      g::wr32(kPositionInterval, u32(frames));
      g::charge(kInterval);
    }
    g::wr32(kPositionFrames, 0);
    g::wr32(kMusicPosition, q);
    g::charge(kNewPosition);
  } else {
    const s32 frames = g::rds32(kPositionFrames);
    g::charge(kSamePosition);
    if (frames >= 0) {
      g::wr32(kPositionFrames, u32(frames + 1));
      g::charge(kFrameCount);
    }
  }
  g::wr16(kCurrentTrack, u16(w));
  const u32 pos = g::rd32(kMusicPosition);
  const s32 len = g::rds32(kPositionInterval);
  g::charge(kSyncTests);
  u32 out = 0;
  if (pos != 0 && w > 0 && g::rds16(code_record(w) + REC_VALUE) < 257 && len >= 5) {
    s32 d = len - g::rds32(kPositionFrames);
    if (d < 2 || d > 15) d = 15;
    out = (u32(s32(w)) << 12) + ((pos << 4) & 0xFF0u) + u32(d);
    g::charge(kSyncWord);
  }
  g::wr16(kMusicState, u16(out));
  g::wr16(kPeerMusicState, 0);
  g::charge(kSyncStores);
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
  g::charge(kFrame);
  if (!step()) return;
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  g::charge(kRegistersBack);
  fr.pop();
  g::ret();
}
