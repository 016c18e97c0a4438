// Guest data of the board's test-mode device screens: the aim and status
// display, the backup RAM test, the cabinet-link test, the sound test, the
// 3D scene view with its presets and the colour value screen. Each is a
// set-up routine and a per-pass routine run through the top-level mode table.
#pragma once
#include "guest/controls/controls.h"
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace device_test_screens {

using controls::kP1New;
using controls::kP1Now;
using controls::kP1Repeat;
using controls::kP2New;
using prog::kFrameCounter;
using prog::kSwitchNew;
using prog::kTopMode;

// Attributes of the text layer's tiles.
constexpr u32 kTitle = 0xC000, kHighlight = 0xD000, kLabel = 0xE000, kValue = 0xF000;
constexpr u32 kLeaveBit = 0x0100;  // player 1, new: back to mode 3
constexpr s32 kModeMenu = 3;

// Player record 0, addressed directly.
using player_record::kRecords;
using player_record::PR_CMD_COUNTER;
using player_record::PR_COUNTER;
using player_record::PR_FLAGS;
using player_record::PR_SHOTS;
using player_record::kRecord1;
// The aim status screen shows its pass counter through record 0's score and
// first play time, a countdown through its time limit, and steps its lives.
using player_record::PR_SCORE;
using player_record::PR_TIME_A;
using player_record::PR_LIVES;
using player_record::PR_TIME_LIMIT;

// ---- aim and status display ---------------------------------------------------------------
constexpr u32 kAimAngles = 0x802CE9F4u;    // three s16 view angles
constexpr u32 kStepCounter = 0x802CE9FCu;  // s32, 0..4
using prog::kStatusMessage;                // s16 of the status display
constexpr s32 kModeAimStatus = 0x20;
using prog::kMusicSelect;
using prog::kStatusReset;
using prog::kStatusDisplay;
using prog::kProjection2;

// ---- backup RAM test ----------------------------------------------------------------------
constexpr u32 kBackupState = 0x802CEA00u;  // s32
constexpr u32 kBackupAddr = 0x802CEA04u;   // the address under test
using prog::kStartAddress;
constexpr u32 kBackupHalves = 0x8000;
constexpr s32 kModeBackupAgain = 0x1F;
constexpr u32 kBackupTitle = 0x802C316Cu, kBackupPrompt1 = 0x80134120u, kBackupRunning = 0x802C3180u,
              kBackupFailed = 0x802C3194u, kBackupPassed = 0x802C319Cu, kBackupPrompt2 = 0x8013413Cu;

// ---- cabinet-link test --------------------------------------------------------------------
constexpr u32 kLinkSeed = 0x802CEA44u;  // link_test_seed
using prog::kLinkOutLength;             // u16
using prog::kLinkOutData;
using prog::kLinkOutType;   // u8
using prog::kLinkInLength;  // u16
using prog::kLinkInData;
using prog::kPeerFrameType;  // u8
using prog::kLinkFrameAt;    // u16
using prog::kLinkFrameCounter;
constexpr u32 kLinkChip = 0xA6400000u;  // register n at + 2n
constexpr s32 kModeLinkTest = 0x3B;

// ---- sound test ---------------------------------------------------------------------------
constexpr u32 kSoundCode = 0x802CEA3Cu;   // sound_test_code, s32
constexpr u32 kSoundLevel = 0x802CEA40u;  // sound_test_level, four bytes
using prog::kSoundShared;
constexpr s32 kModeSoundTest = 61;
constexpr u32 kSoundStop = 0x8009D1E4u;
using prog::kSendLevels;
using prog::kChannelStart;
using prog::kChannelStop;
using prog::kChannelBusy;

// ---- scene view ---------------------------------------------------------------------------
constexpr u32 kSceneView = 0x802D1630u;  // scene_view
enum : u32 {
  SV_X = 0,
  SV_Y = 4,
  SV_Z = 8,
  SV_ANGLE_A = 12,
  SV_HEADING = 14,
  SV_ANGLE_C = 16,
  SV_ROUTINE = 140,
  SV_ROUTINE2 = 144,
  SV_LIST = 148,
  SV_LIST2 = 152,
  SV_INDEX = 156,
};
constexpr u32 kScenePresets = 0x80230D40u;  // scene_preset_table, 8 entries of 8 bytes
constexpr u32 kScenePreset = 0x802CEA30u;   // scene_preset
constexpr u32 kSceneParamIndex = 0x802CEA34u;
constexpr u32 kSceneParamValue = 0x802CEA38u;  // single
using prog::kMoverPosition;
constexpr u32 kSceneModels = 0x80230D84u;  // 8-byte records, model number at +2
using prog::kRayOrigin;
using prog::kRayDirection;
constexpr u32 kHitResult = 0x802CEA20u;
constexpr u32 kParamUp = 0x802C1150u, kParamDown = 0x802C1154u, kParamSpeed = 0x802C1158u, kAngleScale = 0x802C115Cu,
              kAngleDivisor = 0x802C1160u;
constexpr s32 kModeSceneView = 63;
constexpr u32 kLoadPreset = 0x8008E508u;
constexpr u32 kFreeMarks = 0x800961F8u;
using prog::kResetRows;
using prog::kDrawPass;
using prog::kWorldModels;
using prog::kEntryCopy;
using prog::kSetMode;
using prog::kViewParamTo;
using prog::kReset;
using prog::kCos;

// ---- colour value -------------------------------------------------------------------------
constexpr u32 kColourValue = 0x802CEA48u;   // colour_edit_value
constexpr u32 kColourSelect = 0x802CEA4Cu;  // colour_edit_select, s32
constexpr s32 kModeColour = 74;
// The colour value screen's three labels, printed at (15, 2), (2, 4) and (22, 4).
constexpr u32 kColourLabels[3] = {0x802C3280u, 0x802C328Cu, 0x802C32A0u};

// A player-1 bit of the halfword at `input`, read afresh.
inline bool bit(u32 input, u32 mask) {
  g::charge(3);
  return (g::rd16(input) & mask) != 0;
}

}  // namespace device_test_screens
