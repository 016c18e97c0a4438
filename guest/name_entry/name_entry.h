// Guest data of the name-entry screen after a ranked play: the state block
// that its objects share, the pool-record fields of the board, cells, keys
// and cursor, the constants of the board's slide, and the routines of other
// subsystems that the screen calls.
#pragma once
#include "guest/rankings/rankings.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace name_entry {

using rankings::fill;
using rankings::tiles;

// ---- state block ------------------------------------------------------------------------------
constexpr u32 kOwnName = 0x802CE95Cu;     // three codes (30 = blank)
constexpr u32 kOtherName = 0x802CE960u;   // the other cabinet's three codes
constexpr u32 kKey = 0x802CE964u;         // s32: the ranking key of the row being named
constexpr u32 kPlace = 0x802CE968u;       // s32: 1-20
constexpr u32 kFrames = 0x802CE96Cu;      // 16-bit frame counter of the screen
constexpr u32 kTimeLeft = 0x802CE96Eu;    // s16
constexpr u32 kTableFlag = 0x802CE970u;   // s16: 0 one name, else two names
constexpr u32 kOtherTaken = 0x802CE972u;  // s16
constexpr u32 kState = 0x802CE974u;       // s16: 0-4
constexpr u32 kOtherState = 0x802CE976u;  // s16
constexpr u32 kTrigger = 0x802CE978u;     // s16: this frame's trigger result, 1 = a shot
constexpr u32 kCount = 0x802CE97Au;       // s16: characters entered
constexpr u32 kHitCell = 0x802CE97Cu;     // s16: -1, 0-31, 100
constexpr u32 kBlankCode = 30, kDeleteCell = 31, kEndCell = 100;

// ---- other guest words -----------------------------------------------------------------------
using prog::kPause;
using prog::kTopMode;
constexpr u32 kShotX = 0x802CEF52u, kShotY = 0x802CEF84u;
using prog::kViewAngles;    // three halfwords
using prog::kCameraOrigin;  // three words
using prog::kSineTable;     // Q14 halfwords, uncached alias
using prog::kSideSetting;
using prog::kGameFlags;
using prog::kPeerStatus;
using prog::kLinkTimeout;
constexpr u32 kOwnStamp = 0x802CEFECu, kOtherStamp = 0x802CEFE8u;
using prog::kPeerFrameType;
using prog::kLinkHandlers;
constexpr u32 kCellModels = 0x8022A930u;  // 32 halfwords
constexpr u32 kStepTable = 0x8011AF20u;   // five code addresses by state
using object_pool::kPool;
using object_pool::kRecordSize;
using object_pool::record;
using sine_table::sine;

// ---- pool-record fields: the header, the part fields and the NAME_* view of record_layout.h --------
using namespace object_record;

// ---- single-precision constants of the program's data ---------------------------------------
constexpr u32 kChildMatrixScale = 0x802BF8A0u, kAxisScale = 0x802BF8A4u, kQ14Unit = 0x802BF8A8u;
constexpr u32 kEaseScale = 0x802BF8ACu;
constexpr u32 kSlide = 0x802BF8B0u;        // six (span, start) pairs: +116, +120, +124, +110, +112, +114
constexpr u32 kOffsetUnits = 0x802BF8E0u;  // three: divide, multiply, divide
constexpr u32 kBoardMatrixScale = 0x802BF8ECu;

// ---- routines of this screen -------------------------------------------------------------------
constexpr u32 kBoard = 0x80021D5Cu;
constexpr u32 kAttached = 0x800218C4u;
constexpr u32 kCell = 0x800223CCu, kDeleteKey = 0x80022568u, kEndKey = 0x800226F8u, kCursor = 0x8002292Cu;
constexpr u32 kNameField = 0x80022A9Cu, kPrompt = 0x80022BE8u, kTimer = 0x80022CFCu, kPanel = 0x80022E54u;
constexpr u32 kController = 0x800230C0u, kStep = 0x800237F4u, kStart = 0x800238FCu;
constexpr u32 kWaiting = 0x80023AC4u, kGun = 0x80023B4Cu;
// Steps of the controller by state (the step table's entries).
constexpr u32 kStepWait = 0x800235B8u, kStepSend = 0x800235D4u, kStepExchange = 0x800235E8u, kStepStore = 0x8002362Cu,
              kStepNone = 0x800237CCu;

// ---- routines of other subsystems ---------------------------------------------------------------
using prog::kAngleMatrix;  // (x, y, z, out): Q14 matrix, v0 = out
using prog::kMatrixProduct;
using prog::kModelPacketParam;   // (model, position, matrix, parameter)
using prog::kModelDrawPrefixed;  // (model, x, y, z), +16..+24 angles, +28 parameter
using prog::kModelDraw;          // (model, x, y, z), +16..+24 angles
using prog::kPanelDraw;          // (column, row, kind)
using prog::kLightSetup;         // (a0, x, y, z), +16 selector, +20 word
using prog::kAimStep;
using prog::kViewVoice;
constexpr u32 kPoolReset = 0x80030130u, kPoolAlloc = 0x8003050Cu, kPoolPass = 0x80030C4Cu;
constexpr u32 kSendState = 0x800B2588u, kSendName = 0x800B25E0u;
constexpr u32 kLinkRead = 0x800AA840u, kLinkClose = 0x800AA76Cu;
using prog::kCoinStep;
using prog::kMusicSelect;
constexpr u32 kK5m1Bits = 0x80003220u, kRasterLine = 0x80001584u, kBackdrop = 0x80002FCCu;
constexpr u32 kClearPage = 0x800008B8u, kTextMode = 0x80000A38u, kDisplayReset = 0x80012AF0u;
using prog::kFadeStop;

// A model through the packet builder with angles and the prefix parameter in
// the caller's stack words +16 ... +28.
[[nodiscard]] inline bool draw_model(u32 site, u32 model, u32 x, u32 y, u32 z, u32 ax, u32 ay, u32 az, u32 param) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, ax);
  g::wr32(sp + 20, ay);
  g::wr32(sp + 24, az);
  g::wr32(sp + 28, param);
  g::charge(4);
  return gx::call4(kModelDrawPrefixed, site, model, x, y, z);
}

// The basic fields of a screen object: own index, cleared halfwords, handler.
inline u32 init_object(s32 index, u32 handler, const g::place& at = g::place()) {
  const u32 rec = record(index);
  g::wr16(rec + REC_INDEX, u16(index));
  g::wr16(rec + REC_FLAGS, 0);
  g::wr16(rec + NAME_SET_UP, 0);
  g::wr16(rec + NAME_CODE, 0);
  g::wr16(rec + NAME_BLINK, 0);
  g::wr16(rec + (REC_WORK + 6), 0);
  g::wr32(rec + REC_HANDLER, handler);
  g::charge(12, at);
  return rec;
}

}  // namespace name_entry
