// Guest data of the model and track viewer: its state words, the view
// position and angles with their two stored slots, the track banks and the
// open track, the model range and group, the labels and entry tables in the
// program's data, and the routines of other topics that the viewer calls.
#pragma once
#include "guest/controls/controls.h"
#include "guest/gx.h"
#include "guest/menus/menus.h"
#include "guest/object_pool/object_pool.h"
#include "guest/startup/startup.h"
#include "guest/program_addresses.h"

namespace view_screens {

// ---- input and the top-level mode word -------------------------------------------------------
constexpr u32 kModeWord = startup::kTopMode;  // 3 leaves the viewer
constexpr u32 kLeaveMode = 3;
constexpr u32 kHeld = controls::kP1Now;       // u16
constexpr u32 kPressed = controls::kP1New;    // u16
constexpr u32 kRepeat = controls::kP1Repeat;  // u16

// ---- the viewer's words --------------------------------------------------------------------------
using prog::kSearchResult;      // s32: the track data was not found
using prog::kGroupResult;       // s32: the model list was not found
using prog::kToolPage;          // s32: 0-7; state / 2 picks the mode label
using prog::kTimerState;        // s32: 0-6, playback control
using prog::kBankRequest;       // s32
using prog::kTrackBankCount;    // s32: at most 8
using prog::kTrackBanks;        // 8 words: bank addresses
using prog::kFirstModel;        // s32: negative = no models
using prog::kLastModel;         // s32
using prog::kModelGroup;        // s32: group of the model list
using prog::kToolTrack;         // track state of the open track
using prog::kTrackFrames;       // s16
using prog::kTrackFrame;        // s16
using prog::kTrackBankIndex;    // s32: index of the open bank
using prog::kToolViewOrigin;    // three s32: x, y, z
using prog::kToolViewAngles;    // three s16
using prog::kStoredViewOrigin;  // slot S
using prog::kStoredViewAngles;
using prog::kViewRecall;                      // s32: 0-2
constexpr u32 kBackupPosition = 0x802D0780u;  // slot K
constexpr u32 kBackupAngles = 0x802D078Cu;
using prog::kStepSize;     // s32: free-view movement speed
using prog::kLightPower;   // s16: first argument of kLightSetup
using prog::kAmbient;      // s16: its sixth argument
using prog::kLightAngles;  // three s16: its second to fourth argument
using prog::kLightAxes;    // s16: its fifth argument

// ---- program data ------------------------------------------------------------------------------
using prog::kMessage1;
constexpr u32 kModeLabels = 0x8022FE80u;       // 4 string addresses, by state / 2
constexpr u32 kModeAttrs = 0x8011B1ACu;        // 4 words
constexpr u32 kSubstateLabels = 0x8022FE90u;   // 6 string addresses, by substate
constexpr u32 kSubstateAttrs = 0x8011B1E4u;    // 6 words
constexpr u32 kStateEntries = 0x8011B3F8u;     // 8 code addresses, by state
constexpr u32 kSubstateEntries = 0x8011B418u;  // 6 code addresses, by substate
using prog::kSettingsMenu;
constexpr s32 kMenuRows = 14;

// ---- places in the viewer that the entry tables can name --------------------------------------
constexpr u32 kFreeView = 0x8002EE00u;     // clears the menu area, next state
constexpr u32 kRecallCycle = 0x8002EE34u;  // the free view without its first steps
constexpr u32 kPlayback = 0x8002F0D8u;
constexpr u32 kBankList = 0x8002F160u;
constexpr u32 kStepping = 0x8002F19Cu;
constexpr u32 kBankChoice = 0x8002F274u;  // the bank request that ends kBankList and kStepping
constexpr u32 kRewind = 0x8002F2A4u;
constexpr u32 kWaitRelease = 0x8002F300u;
constexpr u32 kWaitPress = 0x8002F324u;
constexpr u32 kSettings = 0x8002F348u;     // draws the menu, next state
constexpr u32 kSettingsRun = 0x8002F390u;  // the settings menu without its first steps
constexpr u32 kTail = 0x8002F510u;

// ---- routines of other topics ----------------------------------------------------------------------
using prog::kLightSetup;  // (level, angle x, y, z), stack: selector, level 2
using prog::kSetViewOrigin;
using prog::kViewRotation;
using prog::kRotationSelect;  // (entry of the model draws' matrix routine)
using prog::kPositionReadout;
constexpr u32 kPrintDec = menus::kPrintDec;  // (column, row, value, width), stack: attribute
constexpr u32 kPrint = menus::kPrint;        // (column, row, string, attribute)
using prog::kModelDraw;                      // (model, x, y, z), stack: three angles
using prog::kGroupDraw;
using prog::kSteppedView;
using prog::kTrackEval;
using prog::kTrackOpen;
using object_pool::kObjectPass;
using prog::kClearRect;
using prog::kFullDraw;
using prog::kCursorUpdate;

}  // namespace view_screens
