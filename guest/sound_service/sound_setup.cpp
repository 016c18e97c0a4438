// Sound set-up and stopping: putting the request table, the music variables
// and the sound CPU's channels into a known state, and the numbered sounds
// that play on channel 30 or 31.
#include "guest/sound_service/sound_service.h"

using namespace sound_service;

namespace {

constexpr u32 kCoinChannel = 0x8023EE76u;  // s16: channel of sound record 0xAF

// Channels 30 and 31 back to their idle sound: slot 253 and 254 := 745,
// commands 14 and 15. `site` is the first call's; each call follows its two
// moves (the places are an estimate laid out from them).
bool reset_channels(u32 site) {
  if (!call2(kParamWrite, site, SLOT_CH30, kResetValue)) return false;
  if (!call2(kChannelStart, site + 16, 30, 14)) return false;
  if (!call2(kParamWrite, site + 32, SLOT_CH31, kResetValue)) return false;
  return call2(kChannelStart, site + 48, 31, 15);
}

void clear_music() {
  g::wr16(kCurrentTrack, 0xFFFFu);
  g::wr16(kRequestedTrack, 0xFFFFu);
  g::charge(3);
}

}  // namespace

// Sound set-up: every request freed, settings sent, music cleared, requests
// on, channels 30 and 31 reset.
GUEST_ROUTINE(8009FED4, 8009FF64) {
  // The frame 2 and ra's reload 1 besides the steps (an estimate: the
  // description gives only the range), and the places laid out from them,
  // word after word.
  gx::frame fr(24, 16);
  g::charge(2);
  g::pc(0x8009FEDCu);
  g::wr16(kSoundInit, 1);
  g::charge(3);
  for (s32 i = s32(kRequestCount) - 1; i >= 0; --i) {
    g::wr16(request(u32(i)), 0);
    gx::pass_end(i > 0, 3, 3);
  }
  if (!call0(kDefaults, 0x8009FEF4u)) return;
  g::pc(0x8009FEFCu);
  clear_music();
  if (!call1(kSendLevels, 0x8009FF0Cu, kSoundSettings)) return;
  g::pc(0x8009FF14u);
  g::wr16(kSoundEnable, 1);
  g::charge(2);
  if (!reset_channels(0x8009FF24u)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Stops every sound but those of code 0xAF (whose channel is kept), clears
// the music and switches requests on.
GUEST_ROUTINE(8009FF68, 800A0098) {
  gx::frame fr(32, 24, gx::charged);
  if (!reset_channels(0x8009FF78u)) return;
  g::pc(0x8009FFB0u);
  g::wr16(kSoundInit, 1);
  // The split between the steps is an estimate: the flag's store 2 words,
  // the two walks' set-up (the words of the range that no step names) 19; a
  // scan pass the state's test 3, the code's 3 and the count 3, the kept
  // channel's load 2 or its -1 1; a stop pass the state's test 2, the
  // code's 2, the channel's 2, the kept channel's 1, the stop's call 3, the
  // state's store 1 and the count 3. The places are laid out from these
  // estimates, word after word.
  g::charge(2 + 19);
  s32 kept = -1;
  bool found = false;
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = request(i);
    g::charge(3);
    if (g::rds16(e + RQ_STATE) > 0) {
      g::charge(3);
      if (g::rds16(e + RQ_CODE) == CODE_COIN) {
        kept = g::rds16(kCoinChannel);
        g::charge(2);
        gx::skips(3 + 1);  // the pass's count, the -1
        found = true;
        break;
      }
    } else {
      gx::skips(3);  // the code's test
    }
    gx::pass_end(i + 1 < kRequestCount, 3, 9);
  }
  if (!found) {
    g::charge(1);
    gx::skips(2);  // the kept channel's load
  }
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = request(i);
    g::pc(0x800A0034u);
    const bool active = g::rds16(e + RQ_STATE) != 0;
    g::charge(2);
    if (active) g::charge(2);
    if (!active) {
      gx::skips(2 + 2 + 1 + 3 + 1);  // the code's test, the channel's stop and the store
    } else if (g::rds16(e + RQ_CODE) == CODE_COIN) {
      gx::skips(2 + 1 + 3 + 1);  // the channel's stop and the store
    } else {
      const s32 ch = g::rds16(e + RQ_CHANNEL);
      g::charge(2);
      if (ch < 3) {
        gx::skips(1 + 3);  // the kept channel's test, the stop
      } else {
        g::charge(1);
        if (ch != kept) {
          if (!call1(kChannelStop, 0x800A0054u, u32(ch))) return;
        } else {
          gx::skips(3);  // the stop
        }
      }
      g::pc(0x800A005Cu);
      g::wr16(request(i) + RQ_STATE, 0);
      g::charge(1);
    }
    gx::pass_end(i + 1 < kRequestCount, 3, 14);
  }
  g::pc(0x800A006Cu);
  clear_music();
  g::wr16(kSoundEnable, 1);
  g::charge(2);
  if (!call2(kChannelStart, 0x800A0088u, 0, 0)) return;
  fr.pop();
  g::ret();
}

// Stops every sound of the request table after resetting channels 30 and 31.
GUEST_ROUTINE(800A009C, 800A013C) {
  gx::frame fr(24, 16, gx::charged);
  if (!reset_channels(0x800A00ACu)) return;
  // The walk's set-up: the words of the range that no step names (an
  // estimate, as the split of the pass is, and the places laid out from
  // them).
  g::charge(7);
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = request(i);
    g::pc(0x800A0100u);
    g::charge(4);
    if (g::rds16(e + RQ_STATE) >= RS_STARTING) {
      const s32 ch = g::rds16(e + RQ_CHANNEL);
      g::charge(2);
      if (ch >= 3) {
        if (!call1(kChannelStop, 0x800A011Cu, u32(ch))) return;
      } else {
        gx::skips(3);  // the channel's stop
      }
    } else {
      gx::skips(2 + 3);  // the channel's test and stop
    }
    g::pc(0x800A0124u);
    g::wr16(request(i) + RQ_STATE, 0);
    gx::pass_end(i + 1 < kRequestCount, 4, 13);
  }
  fr.pop();
  g::ret();
}

// Numbered sound: a0 = number; 700-749, 817, 849, 916 and 917 play on
// channel 30, every other number on channel 31.
// The split between the steps is an estimate (one argument's move before
// each call, the other in its delay slot): the enable test 4 words and its
// early return's jump 2; the four number tests 2 each, a match passing over
// the later ones; channel 30's block 17 (its five calls 3 each, the jump to
// the end 2), channel 31's 15. The 2 words of the range that no step names
// are shared out by the estimates, to the enable test and the last number
// test. The places are laid out from these words, word after word.
GUEST_ROUTINE(800A01A8, 800A0278) {
  constexpr int kTest[4] = {2, 2, 2, 2 + 1};
  constexpr int kTests = kTest[0] + kTest[1] + kTest[2] + kTest[3], kBlock30 = 5 * 3 + 2, kBlock31 = 5 * 3;
  gx::frame fr(24, 16, gx::charged);
  const u32 n = g::r(g::A0);
  g::charge(4 + 1);
  if (g::rds16(kSoundEnable) == 0) {
    g::charge(2);
    gx::skips(kTests + kBlock30 + kBlock31);  // the tests and the blocks
    fr.pop();
    return g::ret();
  }
  gx::skips(2);  // the early return's jump
  const u32 tests[4] = {n == 849, n == 817, n - 916u < 2u, n - 700u < 50u};
  bool ch30 = false;
  for (int t = 0; t < 4 && !ch30; ++t) {
    g::charge(kTest[t]);
    if (tests[t]) {
      ch30 = true;
      for (int later = t + 1; later < 4; ++later) gx::skips(kTest[later]);  // the later tests
    }
  }
  gx::skips(ch30 ? kBlock31 : kBlock30);  // the other channel's block
  const u32 first = ch30 ? 65 : 68, slot = ch30 ? SLOT_CH30 : SLOT_CH31;
  const u32 site = ch30 ? 0x800A01F4u : 0x800A0238u;
  for (u32 k = 0; k < 3; ++k)
    if (!gx::call_args(kParamWrite, site + 12 * k, 1, first + k, 0)) return;
  if (!gx::call_args(kParamWrite, site + 36, 1, slot, n)) return;
  if (!gx::call_args(kChannelStart, site + 48, 1, ch30 ? 30 : 31, ch30 ? 14 : 15)) return;
  if (ch30) g::charge(2);  // the jump to the end
  fr.pop();
  g::ret();
}
