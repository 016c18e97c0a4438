// Guest data of the game's sound service: the request table and its entry
// fields, the music variables, the flags that gate sound, the sound record
// and kind tables of the program's data, the sound CPU's shared words and the
// routines of the sound CPU interface that the service calls.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace sound_service {

// ---- request table ------------------------------------------------------------------------
using prog::kSoundRequests;  // 30 entries of 40 bytes
constexpr u32 kRequestCount = 30;
constexpr u32 kRequestSize = 40;
inline u32 request(u32 i) { return kSoundRequests + kRequestSize * i; }

enum : u32 {
  RQ_STATE = 0,    // s16: 0 free, 1 requested, 2 starting, 3 playing
  RQ_CODE = 2,     // s16: sound code
  RQ_CHANNEL = 4,  // s16: sound CPU channel
  RQ_SOUND = 6,    // u16: sound number of the channel command
  RQ_SLOT = 8,     // s16: first parameter slot
  RQ_DELAY = 12,   // s32: frames to wait in state 1
  RQ_KEEP = 16,    // s32: keep-alive count
  RQ_OWNER = 20,   // word: requester's tag
  RQ_MOD = 24,     // s32: modulation
  RQ_X = 28,       // three s32 position words
  RQ_Y = 32,
  RQ_Z = 36,
};
enum : s32 { RS_FREE = 0, RS_REQUESTED = 1, RS_STARTING = 2, RS_PLAYING = 3 };
constexpr s32 kKeepAlive = 15;

// ---- flags and pointers ----------------------------------------------------------------------
using prog::kSoundEnable;                // s16: 0 sound off, 1 and 2 on
using prog::kSoundInit;                  // s16: 1 once the sound system is set up
constexpr u32 kLastEntry = 0x802CEB20u;  // word: entry stored or refreshed last
using prog::kPause;

// ---- music variables --------------------------------------------------------------------------
using prog::kCurrentTrack;           // s16
using prog::kRequestedTrack;         // s16, -1 none
using prog::kMusicStop;              // word
using prog::kMusicPosition;          // word
using prog::kPositionFrames;         // s32, -1 not counting
using prog::kPositionInterval;       // s32
using prog::kMusicState;             // u16: this cabinet's music state word
using prog::kPeerMusicState;         // u16: the other cabinet's
constexpr s32 kFadingTrack = 0x110;  // commanded with bit 0x2000, dropped once idle
constexpr s32 kFirstTrack = 0x101;   // freshly started at position 0
constexpr s32 kWindowTrack = 0x10A;  // resynchronised only in two position windows

// Music parameter slots.
enum : u32 { P_START_POSITION = 226, P_POSITION = 228, P_TRACK_VALUE = 240 };

// ---- program data -------------------------------------------------------------------------------
using prog::kSoundRecords;
enum : u32 { SR_CHANNEL = 0, SR_SOUND = 2, SR_VALUE = 4, SR_KIND = 6, SR_LIMIT = 8 };
inline u32 sound_record(s32 code) { return kSoundRecords + 10u * u32(code); }
using prog::kSoundKinds;
inline u32 kind_entry(s32 kind) { return kSoundKinds + 12u * u32(kind); }
using prog::kSoundSettings;  // four sound setting bytes of the settings copy

// Special codes.
enum : s32 {
  CODE_COIN = 0xAF,
  CODE_GATED = 3,  // dropped while 0x0D or 0x0E is active
  CODE_ONCE_A = 0x0D,
  CODE_ONCE_B = 0x0E,
  CODE_LOOP_30 = 0xFF,
  CODE_END_30 = 0xFD,
  CODE_LOOP_31 = 0x100,
  CODE_END_31 = 0xFE,
  CODE_SHARED_A = 0x30,
  CODE_OTHER_A = 0x4E,
  CODE_SHARED_B = 0x31,
  CODE_OTHER_B = 0x50,
};
constexpr s32 kRefreshKind = 8;  // kinds from here on refresh a playing entry of the same owner

// ---- channels 30 and 31 --------------------------------------------------------------------
constexpr u32 kResetValue = 745;
enum : u32 { SLOT_CH30 = 253, SLOT_CH31 = 254 };

// ---- routines of the sound CPU interface ----------------------------------------------
using prog::kSendLevels;
using prog::kChannelStart;
constexpr u32 kChannelStartB = 0x8009D9CCu;  // (channel, sound): 0x6000 + sound
using prog::kChannelStop;
constexpr u32 kChannelRelease = 0x8009DA0Cu;  // a0 = channel: bit 0x2000 set
constexpr u32 kParamWrite = 0x8009DA30u;      // (slot, value)
constexpr u32 kParamRead = 0x8009DA4Cu;       // a0 = slot; v0 = value
using prog::kChannelBusy;
constexpr u32 kDefaults = 0x8009DA84u;  // default settings, all channels stopped
using prog::kSoundActive;
constexpr u32 kNearest = 0x8009EFFCu;         // nearest requests of codes 0x9A and 0x9C
constexpr u32 kScaledSettings = 0x8009F17Cu;  // setting bytes scaled to 6/10
using prog::kSavedSettingsSend;

// The routines of this topic.
constexpr u32 kService = 0x8009F268u;
using prog::kSoundRequest;
using prog::kRequestMod;
using prog::kSoundSetup;
using prog::kStopAllButCoin;
using prog::kStopAll;
using prog::kNumberedSound;
using prog::kMusicSelect;
using prog::kMusicRelease;

using gx::call1;
using gx::call2;
[[nodiscard]] inline bool call0(u32 routine, u32 site) { return g::call(routine, site); }

}  // namespace sound_service
