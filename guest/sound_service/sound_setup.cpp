// Sound set-up and stopping: putting the request table, the music variables
// and the sound CPU's channels into a known state, and the numbered sounds
// that play on channel 30 or 31.
#include "guest/sound_service/sound_service.h"

using namespace sound_service;

namespace {

constexpr u32 kCoinChannel = 0x8023EE76u;  // s16: channel of sound record 0xAF

// Channels 30 and 31 back to their idle sound: slot 253 and 254 := 745,
// commands 14 and 15.
bool reset_channels(u32 site) {
  if (!call2(kParamWrite, site, SLOT_CH30, kResetValue)) return false;
  if (!call2(kChannelStart, site + 12, 30, 14)) return false;
  if (!call2(kParamWrite, site + 24, SLOT_CH31, kResetValue)) return false;
  return call2(kChannelStart, site + 36, 31, 15);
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
  // description gives only the range).
  gx::frame fr(24, 16);
  g::pc(0x8009FEE0u);
  g::wr16(kSoundInit, 1);
  g::charge(2 + 3);
  for (s32 i = s32(kRequestCount) - 1; i >= 0; --i) {
    g::wr16(request(u32(i)), 0);
    gx::pass_end(i > 0, 3, 3);
  }
  if (!call0(kDefaults, 0x8009FF08u)) return;
  g::pc(0x8009FF10u);
  clear_music();
  if (!call1(kSendLevels, 0x8009FF20u, kSoundSettings)) return;
  g::pc(0x8009FF28u);
  g::wr16(kSoundEnable, 1);
  g::charge(2);
  if (!reset_channels(0x8009FF30u)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Stops every sound but those of code 0xAF (whose channel is kept), clears
// the music and switches requests on.
GUEST_ROUTINE(8009FF68, 800A0098) {
  gx::frame fr(32, 24);
  if (!reset_channels(0x8009FF74u)) return;
  g::pc(0x8009FFA8u);
  g::wr16(kSoundInit, 1);
  g::charge(2);
  s32 kept = -1;
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = request(i);
    const bool hit = g::rds16(e + RQ_STATE) > 0 && g::rds16(e + RQ_CODE) == CODE_COIN;
    g::loop(6);
    if (hit) {
      kept = g::rds16(kCoinChannel);
      g::charge(2);
      break;
    }
  }
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = request(i);
    g::pc(0x800A0000u);
    g::charge(4);
    if (g::rds16(e + RQ_STATE) != 0 && g::rds16(e + RQ_CODE) != CODE_COIN) {
      const s32 ch = g::rds16(e + RQ_CHANNEL);
      g::charge(3);
      if (ch >= 3 && ch != kept) {
        if (!call1(kChannelStop, 0x800A0030u, u32(ch))) return;
      }
      g::pc(0x800A0038u);
      g::wr16(request(i) + RQ_STATE, 0);
      g::charge(1);
    }
    g::loop(3);
  }
  g::pc(0x800A0050u);
  clear_music();
  g::wr16(kSoundEnable, 1);
  g::charge(2);
  if (!call2(kChannelStart, 0x800A0074u, 0, 0)) return;
  fr.pop();
  g::ret();
}

// Stops every sound of the request table after resetting channels 30 and 31.
GUEST_ROUTINE(800A009C, 800A013C) {
  gx::frame fr(24, 16);
  if (!reset_channels(0x800A00A8u)) return;
  for (u32 i = 0; i < kRequestCount; ++i) {
    const u32 e = request(i);
    g::pc(0x800A00E0u);
    g::charge(4);
    if (g::rds16(e + RQ_STATE) >= RS_STARTING) {
      const s32 ch = g::rds16(e + RQ_CHANNEL);
      g::charge(2);
      if (ch >= 3) {
        if (!call1(kChannelStop, 0x800A0104u, u32(ch))) return;
      }
    }
    g::pc(0x800A010Cu);
    g::wr16(request(i) + RQ_STATE, 0);
    g::loop(4);
  }
  fr.pop();
  g::ret();
}

// Numbered sound: a0 = number; 700-749, 817, 849, 916 and 917 play on
// channel 30, every other number on channel 31.
GUEST_ROUTINE(800A01A8, 800A0278) {
  gx::frame fr(24, 16);
  const u32 n = g::r(g::A0);
  g::pc(0x800A01B8u);
  g::charge(4);
  if (g::rds16(kSoundEnable) == 0) {
    fr.pop();
    return g::ret();
  }
  const bool ch30 = n == 849 || n == 817 || n - 916u < 2u || n - 700u < 50u;
  g::charge(8);
  const u32 first = ch30 ? 65 : 68, slot = ch30 ? SLOT_CH30 : SLOT_CH31;
  const u32 site = ch30 ? 0x800A01F0u : 0x800A0234u;
  for (u32 k = 0; k < 3; ++k)
    if (!call2(kParamWrite, site + 8 * k, first + k, 0)) return;
  if (!call2(kParamWrite, site + 24, slot, n)) return;
  if (!call2(kChannelStart, site + 32, ch30 ? 30 : 31, ch30 ? 14 : 15)) return;
  fr.pop();
  g::ret();
}
