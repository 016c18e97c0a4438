// Around the sound request table: release a channel, stop a sound by code,
// ask a code's request state, and two steps of the per-frame sound service:
// the active requests of codes 0x9A and 0x9C nearest to the view origin, and
// the setting bytes sent at full or six-tenths level.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {

constexpr s16 kCodeNearA = 0x9A, kCodeNearB = 0x9C;
constexpr s16 kCodeFullLevel = 0xAF;
constexpr s32 kFar = 0x0FFFFFFF;

s16 state_of(int i) { return g::rds16(request(i) + RQ_STATE); }
s16 code_of(int i) { return g::rds16(request(i) + RQ_CODE); }

// Squared distance / 256 of an entry's source from the view origin.
s32 distance(u32 e) {
  s32 sum = 0;
  for (u32 k = 0; k < 3; ++k) {
    const s32 d = div_pow2(s32(g::rd32(e + RQ_X + 4 * k) - g::rd32(kCameraOrigin + 4 * k)), 8);
    sum = s32(u32(sum) + u32(d) * u32(d));
  }
  gx::host_multiplies(3);  // the three squares
  g::charge(3 * 12 + 3 * 3);
  return sum;
}

}  // namespace

// Channel release: a channel of 3 or more is stopped and its playing
// entries freed.
GUEST_ROUTINE(8009EEA8, 8009EF24) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  // The split between the steps is an estimate: the description gives only
  // the range: the entry 6, the stop 3, the walk's start 8, a pass of 9 and
  // the free's store 1, the end 3 and the return.
  constexpr int kWalkStart = 8, kPass = 9, kFree = 1;
  const s32 ch = s16(g::r(g::A0));
  g::charge(6);
  if (ch >= 3) {
    if (!gx::call1(kChannelStop, 0x8009EEC4u, u32(ch))) return;
    g::charge(kWalkStart);
    for (int i = 0; i < kRequestCount; ++i) {
      g::pc(0x8009EEECu);
      const u32 e = request(i);
      if (g::rds16(e + RQ_STATE) >= 3 && g::rds16(e + RQ_CHANNEL) == ch) {
        g::wr16(e + RQ_STATE, 0);
        g::charge(kFree);
      } else {
        gx::skips(kFree);
      }
      gx::pass_end(i + 1 < kRequestCount, kPass, kPass + kFree);
    }
  } else {
    gx::skips(3 + kWalkStart + kPass + kFree);  // the stop and the walk
  }
  g::pc(0x8009EF14u);
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Stop the first active entry of code a0: free it, stopping its channel
// when it has started on a channel of 3 or more.
GUEST_ROUTINE(8009EF28, 8009EFAC) {
  // The split between the steps is an estimate: the description gives only
  // the range: the entry 9, a pass of 7, the found entry's reads and tests 9,
  // the stop 3, the free 1, the end 3 and the return.
  constexpr int kFound = 9, kStop = 3, kFree = 1;
  gx::frame fr(24, 16);
  const s16 code = s16(g::r(g::A0));
  g::charge(9);
  bool found = false;
  for (int i = 0; i < kRequestCount; ++i) {
    g::pc(0x8009EF4Cu);
    const u32 e = request(i);
    g::charge(7);
    if (g::rds16(e + RQ_STATE) > 0 && g::rds16(e + RQ_CODE) == code) {
      const s16 state = g::rds16(e + RQ_STATE);
      const s16 ch = g::rds16(e + RQ_CHANNEL);
      g::charge(kFound);
      if (state >= 2 && ch >= 3) {
        if (!gx::call1(kChannelStop, 0x8009EF90u, u32(s32(ch)))) return;
      } else {
        gx::skips(kStop);
      }
      g::pc(0x8009EF98u);
      g::wr16(e + RQ_STATE, 0);
      g::charge(kFree);
      found = true;
      break;
    }
    if (i + 1 < kRequestCount) gx::loop_pass(0, 7);
  }
  if (!found) gx::skips(kFound + kStop + kFree);
  g::pc(0x8009EF9Cu);
  g::charge(3);
  fr.pop();
  g::ret();
}

// v0 := the state of the first active entry of code a0, else 0.
GUEST_ROUTINE(8009EFB0, 8009EFF8) {
  // The split between the steps is an estimate: the description gives only
  // the range: the entry 8, a pass of 7, the result 2 and the return.
  const s16 code = s16(g::r(g::A0));
  u32 result = 0;
  g::charge(8);
  for (int i = 0; i < kRequestCount; ++i) {
    g::pc(0x8009EFD0u);
    const s16 state = state_of(i);
    g::charge(7);
    if (state > 0 && code_of(i) == code) {
      result = u32(s32(state));
      break;
    }
    if (i + 1 < kRequestCount) gx::loop_pass(0, 7);
  }
  g::r(g::V0, result);
  g::charge(2);
  g::ret();
}

// Nearest active requests of codes 0x9A and 0x9C: their squared distances
// and owners.
GUEST_ROUTINE(8009EFFC, 8009F178) {
  // The split of the range's words between the steps is an estimate: the
  // set-up 6, an entry's pass of 88 (the state's test 4, the code's tests 3,
  // each code's distance 36 and its store 3, the step and the branch back
  // 3), the return's two words.
  constexpr int kNear = 36 + 3, kPass = 4 + 3 + 2 * kNear + 3;
  g::pc(0x8009F004u);
  g::wr32(kNearestA, u32(kFar));
  g::wr32(kNearestB, u32(kFar));
  g::charge(6);
  for (int i = 0; i < kRequestCount; ++i) {
    g::pc(0x8009F020u);
    const u32 e = request(i);
    g::charge(4);
    if (state_of(i) > 0) {
      const s16 code = code_of(i);
      g::charge(3);
      if (code != kCodeNearA) gx::skips(kNear);  // the first code's distance
      if (code == kCodeNearA) {
        const s32 d = distance(e);
        if (d < g::rds32(kNearestA)) {
          g::wr32(kNearestA, u32(d));
          g::wr32(kNearestOwnerA, g::rd32(e + RQ_OWNER));
          g::charge(3);
        } else {
          gx::skips(3);  // the store
        }
      }
      if (code != kCodeNearB) gx::skips(kNear);  // the second code's distance
      if (code == kCodeNearB) {
        const s32 d = distance(e);
        if (d < g::rds32(kNearestB)) {
          g::wr32(kNearestB, u32(d));
          g::wr32(kNearestOwnerB, g::rd32(e + RQ_OWNER));
          g::charge(3);
        } else {
          gx::skips(3);  // the store
        }
      }
    } else {
      gx::skips(3 + 2 * kNear);  // the code's tests and the distances
    }
    gx::pass_end(i + 1 < kRequestCount, 3, kPass);
  }
  g::ret();
}

// Setting bytes: unchanged while a request of code 0xAF is active, else at
// six tenths.
GUEST_ROUTINE(8009F17C, 8009F264) {
  // The split of the range's words between the steps is an estimate: the
  // entry 3, an entry's pass of 7 (the state's test 3, the code's test 2,
  // the step and the branch back 2), the unchanged send's call and ra back
  // 3 and its return, the four bytes at six tenths 9 each (their divides'
  // cycles apart), the send's call 3, the frame's return 3 and the return.
  constexpr int kPass = 3 + 2 + 2, kSixTenths = 4 * 9 + 3 + 3;
  gx::frame fr(32, 24);
  g::charge(3);
  for (int i = 0; i < kRequestCount; ++i) {
    g::pc(0x8009F188u);
    g::charge(3);
    if (state_of(i) <= 0) {
      gx::skips(2);  // the code's test
    } else {
      g::charge(2);
      if (code_of(i) == kCodeFullLevel) {
        gx::skips(2 + kSixTenths + 2);  // the step, the six tenths and their return
        gx::pass_end(false, 0, kPass);
        if (!g::call(kSavedSettingsSend, 0x8009F1A4u)) return;  // the saved bytes, unchanged
        g::pc(0x8009F1ACu);
        g::charge(1);
        fr.pop();
        g::ret();
        return;
      }
    }
    gx::pass_end(i + 1 < kRequestCount, 2, kPass);
  }
  gx::skips(2 + 1 + 2);  // the unchanged send and its return
  const u32 buffer = fr.sp() + 16;
  for (u32 i = 0; i < 4; ++i) {
    g::pc(0x8009F1B8u + 36u * i);
    const u32 b = g::rd8(kSoundSettings + i);
    g::div(6 * b, 10);
    g::wr8(buffer + i, u8(g::lo()));
    g::charge(9 + 35);  // nine words, the divide's 36 cycles among them
  }
  if (!gx::call1(kSettingSend, 0x8009F24Cu, buffer)) return;
  g::pc(0x8009F254u);
  g::charge(3);
  fr.pop();
  g::ret();
}
