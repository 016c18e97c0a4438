// Guest data of the light gun's road inside the game: the view ray of a
// screen point, the aim reading with its references and shot timing, the
// aim step with trigger edges, output pulse and shot marks, the reference
// capture screen and the gun adjustment screen.
#pragma once
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace gun_aim {

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- view ray ---------------------------------------------------------------------------------
using prog::kViewMatrix;
using prog::kCameraOrigin;                 // x, y, z words
constexpr u32 kScreenDepth = 0x802C1170u;  // float: depth of the screen plane
constexpr u32 kRayScale = 0x802C1174u;     // float: scale of the direction

// ---- references and raw readings (s16) --------------------------------------------------------
constexpr u32 kRefXSetting = 0x802CEE0Cu;  // 0: no reference stored
constexpr u32 kRefYSetting = 0x802CEE0Eu;  // twice the raw line at the centre
constexpr u32 kScaleUpper = 0x802CEE12u;   // y scale (percent) above the reference line
constexpr u32 kScaleLower = 0x802CEE14u;   // y scale on or below it
constexpr u32 kRefX = 0x802CEF56u;         // working references
constexpr u32 kRefY = 0x802CEF50u;
using prog::kRawGunX;  // 0: no reading
using prog::kRawGunY;  // 1: no reading
constexpr u32 kPrevRawX = 0x802CEF7Cu;
constexpr u32 kPrevRawY = 0x802CEF54u;

// ---- aim reading and shot timing (s32) ----------------------------------------------------------
constexpr u32 kShotCountdown = 0x802CEA70u;  // 2 at the flash, then 1, then 0
constexpr u32 kCursorX = 0x802CEA74u;        // test cursor, 0..639
constexpr u32 kCursorY = 0x802CEA78u;        // 0..415
constexpr u32 kAutofirePhase = 0x802CEA7Cu;
constexpr u32 kAimCopyX = 0x802CEA68u;
constexpr u32 kAimCopyY = 0x802CEA6Cu;
using prog::kP2Held;  // u16: 0x80 up, 0x40 down, 0x20 left, 0x10 right
constexpr s32 kCursorStep = 6;
constexpr s32 kCursorMaxX = 639, kCursorMaxY = 415;
constexpr s32 kLowestUsableY = 400;  // a converted y above this is unusable
constexpr u32 kFlashSingle = 0x00FFFFFFu;
constexpr u32 kFlashAuto = 0x00FFFF80u;

// Shot results.
enum : u32 { SHOT_NONE = 0, SHOT_USABLE = 1, SHOT_UNUSABLE = 2 };

// ---- aim step, output pulse, shot marks ----------------------------------------------------------
using prog::kSwitchHeld;  // s16: bit 0x0100 the trigger
using prog::kSwitchNew;
using prog::kP1New;                         // u16
constexpr u32 kAimInputHeld = 0x802CEA80u;  // s32
constexpr u32 kAimInputPressed = 0x802CEA84u;
constexpr u32 kTrigger = 0x0100;
constexpr u32 kAimX = 0x802CEF58u;  // s32, -1 when unusable
constexpr u32 kAimY = 0x802CEF80u;
using prog::kRayOrigin;     // three words
using prog::kRayDirection;  // three floats
using prog::kShotX;         // s16
using prog::kShotY;
constexpr u32 kMarks = 0x80338D30u;  // 8 slots of 6 bytes: frames left, x, y
constexpr u32 kMarkSlots = 8, kMarkSize = 6;
constexpr s32 kMarkFrames = 12;
constexpr u32 kPulseCountdown = 0x802CEA88u;  // s16
constexpr u32 kPulseLevel = 0x802CEA8Au;      // s16: output on while level < countdown
constexpr u32 kShotCount = 0x802F3D38u;       // bookkeeping word
using prog::kSideSetting;                     // byte: 0 first animation, else the second
constexpr u32 kMarkAnimA = 0x801501F4u;       // words: addresses of the animation records
constexpr u32 kMarkAnimB = 0x801501FCu;
constexpr u32 kOutputBit = 0x8000;
constexpr s32 kMarkDepth = -772;
inline u32 mark(u32 i) { return kMarks + kMarkSize * i; }

// ---- reference capture ---------------------------------------------------------------------------
constexpr u32 kCaptureState = 0x802CEA60u;  // s16: 0 waiting for the shot, else showing
using prog::kTopMode;
constexpr u32 kTargetPicture = 0x80230E00u;  // 8 rows of 10 halfword tiles
constexpr s32 kCaptureMode = 72, kLeaveMode = 3;
constexpr u32 kCaptureScale = 98;
constexpr u32 kCursorModel = 0x0DC8;

// ---- adjustment screen ---------------------------------------------------------------------------
constexpr u32 kAdjustPhase = 0x802CEAB4u;  // s32: 0 centre, 1 exit box, 2.. closing
constexpr u32 kAdjustFrame = 0x802CEAB0u;
constexpr u32 kAdjustTimer = 0x802CEAB8u;
using prog::kScreenSetting;                 // byte: selects a record of each table
using prog::kPause;                         // s16
constexpr u32 kAdjustModes = 0x80230F10u;   // word per setting
constexpr u32 kAdjustFixedA = 0x80230F2Cu;  // tile blocks of 5 words per setting
constexpr u32 kAdjustFixedB = 0x802310D0u;
constexpr u32 kAdjustPromptA = 0x80230FB8u;
constexpr u32 kAdjustPromptB = 0x80231044u;
constexpr u32 kBlockSize = 20;
constexpr s32 kAdjustFrames = 1800;
constexpr s32 kClosedPhase = 41;
constexpr u32 kCloseFade = 0x02000000u;
constexpr u32 kTimerDigit0 = 0x3031;  // digit d at + 12 d
constexpr u32 kTargetEntry = 0x2F71, kExitEntry = 0x2F3F;

// ---- routines of this topic ---------------------------------------------------------------------
using prog::kViewRay;
constexpr u32 kMarkStart = 0x80090B14u;
constexpr u32 kMarksDraw = 0x80090B5Cu;
using prog::kCopyRefs;
constexpr u32 kAimRead = 0x80090C88u;
using prog::kPulseStep;
using prog::kAimStep;
using prog::kAimReset;
constexpr u32 kCaptureScreen = 0x80091214u;
using prog::kCaptureStep;
constexpr u32 kCaptureEnter = 0x800913B8u;
constexpr u32 kCaptureFrame = 0x80091484u;
using prog::kAdjustOpen;
using prog::kAdjustStep;

// ---- routines of other topics --------------------------------------------------------------------
using prog::kClearPage;
using prog::kSetTextMode;
using text_layer::kPutTile;
using prog::kYScrollWord;
using prog::kXScrollWord;
using prog::kTileBlock;  // (column, row, entry, width), fifth: height
using prog::kFillTile;
using prog::kColourToEntry;
using prog::kBackdrop;
using prog::kPaletteRotate;
using prog::kModelDrawPrefixed;  // (model, x, y, z), angles at sp+16..24, sp+28 parameter
using prog::kPanelDraw;          // (column, row, panel kind)
using prog::kSaveSettings;
using prog::kFadeUp;
using prog::kFadeStop;
using prog::kOverride;
constexpr u32 kSoundFlags = 0x8009CCD4u;  // (bits, on)
constexpr u32 kBlankTile = 32;

// ---- shared steps -----------------------------------------------------------------------------
// The switch latch of the aim step and its reset: newly set bits, then the
// switch word (sign-extended) as the held word.
void latch_switches();
// A shot mark at (x, y): the last shot point, then the first free slot.
void start_mark(u32 x, u32 y);

}  // namespace gun_aim
