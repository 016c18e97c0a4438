// Guest data of the set-up mode: the set-up record pair that two linked
// cabinets exchange every frame before a game, the module words of the
// set-up mode (start request, request countdown, demo sound state), the
// scene tables, and the routines of other topics that the set-up mode and
// its scenes call.
#pragma once
#include <initializer_list>

#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace setup_mode {

// ---- the set-up record pair -----------------------------------------------------------------
using prog::kOwnBlock;   // this cabinet's record, sent every frame
using prog::kPeerBlock;  // the other cabinet's last record
constexpr u32 kRecordSize = 228;
enum : u32 {
  REC_LINK = 0,      // u8: local 1; peer: the other cabinet's frame type (peer link status)
  REC_SCENE = 4,     // s8: scene byte
  REC_PRIVATE = 5,   // u8: scene-private byte
  REC_TIMER = 6,     // s16: published scene timer
  REC_KIND = 8,      // u8: scene-kind marker
  REC_FLAGS = 12,    // u32: flag word
  REC_STATE = 0x10,  // s32: state index of the screen tasks
  REC_COUNT = 0x14,  // s32: countdown of the screen tasks
  REC_PHASE = 0x1C,  // s32: phase word of the screen tasks
};
constexpr u32 kFadeOutBit = 0x02000000u;  // the sequence's fade-out has started
constexpr u32 kShotBit = 0x04000000u;     // a shot extended the timers
constexpr u32 kSoundBit = 0x08000000u;    // this cabinet sounds the scene's audio
constexpr u32 kLeaveWish = 0x10000000u;   // this cabinet wants to leave the scene

// ---- module words ---------------------------------------------------------------------------------
constexpr u32 kWantedTextMode = 0x802CE8A8u;  // s32: text mode the handler selects (-1 none)
constexpr u32 kStartRequest = 0x802CE8ACu;    // u32: 1 asks for a game start
constexpr u32 kCountdown = 0x802CE8B0u;       // s16: request countdown, idle below -32
constexpr u32 kResync = 0x802CE8B2u;          // u16: the scenes differ on a linked leave
constexpr u32 kDemoSound = 0x802CE8B4u;       // u16: 0 or 2, last stored sound enable
constexpr s32 kIdleBelow = -32;
constexpr s16 kParked = -256;

// ---- words of other topics ------------------------------------------------------------------------
using prog::kOwnStamp;   // this cabinet's date-time stamp
using prog::kPeerStamp;  // the other cabinet's, as last received
using prog::kSide;
using prog::kPeerSide;     // s32: the other cabinet's side bit
using prog::kLinkFrameAt;  // u16: frames the peer record lags
using prog::kDemoSetting;  // u8: demo-sound setting
using prog::kSwitchNew;    // u16: inputs pressed this frame
constexpr u32 kStartInput = 0x80, kLeaveInput = 0x100;
using prog::kSoundEnable;  // u16
using prog::kEndRequest;   // u16: 0, 1 leave, 2 leave to scene 20
using prog::kTextReset;    // u16: the handler changed the text mode
using prog::kCredits;      // s32
using prog::kCreditAdded;  // u32
using prog::kStartPrice;   // s32
using prog::kPause;
using prog::kScreenMode;
using prog::kScreenSetting;  // u8: 1 selects the alternative screen set
using prog::kTopMode;

// ---- tables in the program's data -------------------------------------------------------------
constexpr u32 kStatusCases = 0x8011ACE0u;  // 6 case addresses of the agreement code
constexpr u32 kPhaseCases = 0x8011ACF8u;   // 6 case addresses, by peer phase - 1
constexpr u32 kSceneCases = 0x8011AD10u;   // 42 case addresses of the set-up handler
using prog::kSceneRoutines;
constexpr u32 kSceneCount = 42;

// ---- routines of this topic --------------------------------------------------------------------
using prog::kAgreement;
using prog::kPeerCountdown;
constexpr u32 kEndActivities = 0x800174C4u;  // a0 = the one end routine to leave out (0: none)
using prog::kDemoSoundRule;
constexpr u32 kDemoSilence = 0x80017598u;
constexpr u32 kRequestStart = 0x8001760Cu;
using prog::kLeaveWishInput;
constexpr u32 kCountdownIdle = 0x80017658u;
constexpr u32 kSetupEntry = 0x80017664u;
constexpr u32 kSequenceEntry = 0x80017860u;
constexpr u32 kSetupFrame = 0x800178D0u;
constexpr u32 kSequenceFrame = 0x800183E0u;

// ---- routines of other topics --------------------------------------------------------------------
using prog::kClearPage;
using prog::kSetTextMode;
using prog::kRasterSplit;  // (line, scroll); -1: no raster line
using prog::kBackdrop;
using prog::kDisplayBits;  // two switches
using prog::kViewRotation;
using prog::kSetViewOrigin;
using prog::kProjection;
using prog::kProjection2;
using prog::kLightSetup;  // intensity, three angles, selector, intensity
using prog::kLightColour;
using prog::kRotationSelect;
using prog::kAimReset;
using prog::kSoundSetup;
using prog::kStopAllButCoin;
using prog::kMusicSelect;
constexpr u32 kLinkReset = 0x800B2FF4u;    // link/play block and message queue reset
constexpr u32 kLinkReceive = 0x800B2D20u;  // link receive step of the set-up phase
constexpr u32 kLinkSend = 0x800B2B10u;     // link command 1 with the local record
using prog::kStatusBands;
using prog::kCoinsToCredits;
using prog::kForcedRefresh;
using prog::kPayCredits;
using prog::kStateStep;
constexpr u32 kEndState8 = 0x8001E0D0u;  // end routines of the four game states
constexpr u32 kEndState4 = 0x8001E334u;
constexpr u32 kEndState0 = 0x8001E660u;
constexpr u32 kEndStateF8 = 0x8001E97Cu;
constexpr u32 kEndSequence = 0x800255A0u;  // end of the screen sequence
using prog::kSequenceStart;
using prog::kSequenceStep;
constexpr u32 kEndRoutines[5] = {kEndState8, kEndState4, kEndState0, kEndStateF8, kEndSequence};

// ---- shared helpers ------------------------------------------------------------------------------
// A call with up to seven arguments: the fifth and later at sp + 16 ... of
// the caller's frame.
[[nodiscard]] inline bool call_stack(u32 routine, u32 site, u32 a0, u32 a1, u32 a2, u32 a3,
                                     std::initializer_list<u32> more) {
  u32 at = g::r(g::SP) + 16;
  for (u32 v : more) {
    g::wr32(at, v);
    at += 4;
    g::charge(2);
  }
  return gx::call4(routine, site, a0, a1, a2, a3);
}

// Peer link status 2, 3 or 4: the other cabinet runs a screen task or plays.
inline bool peer_busy() { return u32(g::rd8(kPeerBlock + REC_LINK)) - 2u < 3u; }

// The two cabinets are linked in step: equal stamps, opposite sides.
inline bool linked() { return g::rd32(kOwnStamp) == g::rd32(kPeerStamp) && g::rd32(kSide) + g::rd32(kPeerSide) == 1u; }

inline void set_flags(u32 bits) { g::wr32(kOwnBlock + REC_FLAGS, g::rd32(kOwnBlock + REC_FLAGS) | bits); }
inline void clear_flags(u32 bits) { g::wr32(kOwnBlock + REC_FLAGS, g::rd32(kOwnBlock + REC_FLAGS) & ~bits); }

}  // namespace setup_mode
