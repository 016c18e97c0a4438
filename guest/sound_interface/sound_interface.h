// Guest data of the game's side of the sound CPU: the shared-RAM words it
// posts and reads, its state words in guest RAM, the sound-code table, the
// kind routine table and the sound request table, and the routines of the
// interface by address. The run register, the shared-RAM window and the
// handshake words are the same words the system layer's bring-up uses.
#pragma once
#include "guest/gx.h"
#include "guest/sound_start/sound_start.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace sound_interface {

using sound_start::kAnswer;       // 0x7601: the sound program is ready
using sound_start::kRequest;      // 0x3163: handshake request and every strobe
using sound_start::kRunRegister;  // 0 stops the sound CPU, 1 starts it
using sound_start::kSoundShared;
using sound_start::kSharedHalfwords;
using sound_start::shared;

using prog::kControlRegister;
constexpr u32 kStrobe = kRequest;  // marks a block of words as new

// Shared-RAM words, by offset.
enum : u32 {
  SH_CHANNEL = 0x0100,     // + 2n: channel command word n (0-31)
  SH_PARAMETER = 0x0200,   // + 2n: parameter word n (0-255)
  SH_TEXT = 0x0400,        // free text, two characters a halfword
  SH_RESET_MARK = 0x0580,  // 0x5A5A after a channel reset
  SH_STATUS_MODE = 0x2000,
  SH_HEARTBEAT = 0x2002,
  SH_STATUS_TEXT = 0x2010,  // 56 halfwords
  SH_ERROR_CODE = 0x2080,
  SH_ERROR_DETAIL = 0x2082,
  SH_ERROR_TEXT = 0x2090,                  // 56 halfwords
  SH_HANDSHAKE = sound_start::SH_REQUEST,  // 0x3002
  SH_BUSY = 0x3006,
  SH_CONTROL_MARK = 0x3020,  // 0x4D0F from the control step
  SH_CLOCK = 0x3030,         // four halfwords: year; month, day; weekday, hour; minute, second
  SH_ANSWER_CHECK = 0x3042,  // tested for 0x4933
  SH_PARAM_BLOCK = 0x3050,   // seven halfwords
  SH_PARAM_STROBE = 0x305E,
  SH_ACK_STROBE = 0x3078,  // 0x3165 / 0x3164, cleared when carried out
  SH_SETTINGS = 0x3080,    // four setting words
  SH_SETTING_STROBE = 0x3088,
  SH_FRAME_CLEAR = 0x30F2,  // 0 every running frame
  SH_INPUT = 0x3140,
  SH_COMMAND_ANSWER = 0x32C0,
  SH_COMMAND = 0x3300,
  SH_ANSWER = 0x3340,
  SH_CONTROL_SELECT = 0x3380,  // bit 6 chooses control value 3
  SH_INPUT_2 = 0x3382,
  SH_FLAG_MIRROR = 0x3450,
  SH_GUN_1 = 0x3490,
  SH_GUN_2 = 0x3492,
};
inline u32 channel_word(u32 ch) { return shared(SH_CHANNEL) + 2u * ch; }
inline u32 parameter_word(u32 n) { return shared(SH_PARAMETER) + 2u * n; }

// Guest RAM words.
using prog::kSoundRunning;                   // s16: 0 not running, 1-10 running
constexpr u32 kCycleFrame = 0x802CEB18u;     // s32: restart-cycle frame 0-720
constexpr u32 kCycleCount = 0x802CEB1Cu;     // restart cycles begun
constexpr u32 kHeartbeatSeen = 0x802CEFA8u;  // u16
constexpr u32 kStallCount = 0x802CEFACu;     // s16
using prog::kSwitchReport;                   // copy of +0x3140
using prog::kTestSwitchReport;               // copy of +0x3382
using prog::kCoinReport;                     // 0xFFFF or the command answer
constexpr u32 kGun1 = 0x802CEF5Eu, kGun2 = 0x802CEF5Cu;
constexpr u32 kGun1Before = 0x802CEF7Cu, kGun2Before = 0x802CEF54u;
constexpr u32 kSoundFlags = 0x802CEFB4u;                   // mirrored into +0x3450
constexpr u32 kHeld1 = 0x802CEDA0u, kHeld2 = 0x802CED9Au;  // players' held inputs
constexpr u32 kLineBuffer = 0x8033A630u;                   // 256 bytes: status, error, clock line

using prog::kSoundEnable;    // s16: 0 off, 1 on, 2 reduced settings
using prog::kSoundSettings;  // the four saved setting bytes
using prog::kPause;
using prog::kCameraOrigin;  // three s32
using prog::kViewMatrix;

constexpr u32 kNearestA = 0x802CEB28u;  // squared distance, code 0x9A
constexpr u32 kNearestOwnerA = 0x802CEB2Cu;
constexpr u32 kNearestB = 0x802CEB30u;  // code 0x9C
constexpr u32 kNearestOwnerB = 0x802CEB34u;

// Music.
using prog::kMusicState;        // u16
using prog::kSoundInit;         // u16
using prog::kPeerMusicState;    // u16
using prog::kCurrentTrack;      // u16: the wanted code of the last step
using prog::kRequestedTrack;    // s16
using prog::kMusicStop;         // word
using prog::kMusicPosition;     // word
using prog::kPositionFrames;    // s32, -1 not counting
using prog::kPositionInterval;  // s32

// Program data.
constexpr u32 kSetupHalfwords = 0x8023E720u;  // 38 bytes to +0x2010-+0x2034
constexpr u32 kSetupSettings = 0x8023E748u;   // four setting bytes
constexpr u32 kHandshakeText = 0x802C3350u;
constexpr u32 kHexDigits = 0x802C335Cu;
constexpr u32 kPrefixA = 0x802C33A8u, kPrefixB = 0x802C33B0u, kPrefixC = 0x802C33B4u;
constexpr u32 kSuffixD = 0x802C33E8u, kSuffixE = 0x802C33F0u, kSuffixF = 0x802C33F8u;
constexpr u32 kWeekdayNames = 0x8023E75Cu;     // seven string pointers
constexpr u32 kErrorMessages = 0x8023E778u;    // six string pointers
constexpr u32 kDefaultSettings = 0x8023E790u;  // four setting bytes

// The sound-code table: 10-byte records of signed halfwords.
using prog::kSoundRecords;
enum : u32 { REC_CHANNEL = 0, REC_SOUND = 2, REC_BASE = 4, REC_KIND = 6, REC_VALUE = 8 };
inline u32 code_record(s16 code) { return kSoundRecords + u32(10 * s32(code)); }
constexpr u32 kVariantLists = 0x8023F2CCu;  // 16 bytes a list
using prog::kSoundKinds;

// The sound request table.
using prog::kSoundRequests;
constexpr int kRequestCount = 30;
constexpr u32 kRequestSize = 40;
inline u32 request(int i) { return kSoundRequests + kRequestSize * u32(i); }
enum : u32 {
  RQ_STATE = 0,
  RQ_CODE = 2,
  RQ_CHANNEL = 4,
  RQ_SOUND = 6,
  RQ_BASE = 8,
  RQ_DELAY = 12,
  RQ_LIFE = 16,
  RQ_OWNER = 20,
  RQ_EXTRA = 24,
  RQ_X = 28,
  RQ_Y = 32,
  RQ_Z = 36,
};

// Routines of the interface.
enum : u32 {
  kSettingSend = 0x8009D900u,    // (address of four bytes)
  kChannelStart = 0x8009D9A8u,   // (channel, sound)
  kChannelStart2 = 0x8009D9CCu,  // (channel, sound): second form
  kChannelStop = 0x8009D9F0u,    // (channel)
  kChannelRelease = 0x8009DA0Cu,
  kParamWrite = 0x8009DA30u,   // (index, value)
  kParamRead = 0x8009DA4Cu,    // (index): v0
  kChannelBusy = 0x8009DA68u,  // (channel): v0 0 or 1
  kChannelReset = 0x8009DA84u,
  kResetMark = 0x8009D8E0u,
  kSetup = 0x8009CD0Cu,
  kVariant = 0x8009E0ACu,       // (code): v0 the code to request
  kPositional = 0x8009E3E4u,    // (entry, &attenuation, &balance)
  kRequestState = 0x8009EFB0u,  // (code): v0 state
  kNearest = 0x8009EFFCu,
  kSettingLevel = 0x8009F17Cu,
};
// Routines of other subsystems.
using prog::kSavedSettingsSend;
using prog::kPrint;
using prog::kRandomByte;
using prog::kMusicRelease;
using prog::kAdjugate;
using prog::kRowTimesFull;

// Signed division by 2^k truncated toward zero, as the compiler emits it.
inline s32 div_pow2(s32 v, int k) {
  const s32 adj = v < 0 ? s32((1u << k) - 1u) : 0;
  return s32(u32(v) + u32(adj)) >> k;
}

}  // namespace sound_interface
