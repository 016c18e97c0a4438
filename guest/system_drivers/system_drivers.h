// Guest data of the system layer's own drivers: its text library on the 2D
// text layer (tile page, print records, character codes), the serial player
// inputs and DIP switch words, the K5M1 set-up tables, the K3P7/K8W2 chip
// registers, and the addresses of the drivers' routines. The system layer's
// start-up, check screens and test pages include this header to call them.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace system_drivers {

// ---- text layer --------------------------------------------------------------------------
// Glyph slot c: 128 bytes at kGlyphRam + 128 c (16 rows of 8 bytes, 4 bits a
// pixel, 15 transparent). Slots 0-959 hold the system layer's character set;
// slots 960-1023 share their memory with the tile page.
using text_layer::kGlyphRam;
constexpr u32 kGlyphBytes = 128;
constexpr u32 kSystemGlyphs = 960;
// The tile page: 64 x 64 big-endian tile words; columns 0-39 of rows 0-29 are
// on screen. Right behind it lie the K2R8 registers.
using text_layer::kTilemap;
using prog::kPageEnd;
constexpr u32 kRowBytes = 128;
constexpr u32 kPageColumns = 64, kPageRows = 64;
constexpr u32 kPageTiles = kPageColumns * kPageRows;
constexpr u32 kScreenColumns = 40, kScreenRows = 30;
// The tile word: bits 0-9 character, bit 10 horizontal mirror, bit 11
// vertical mirror, bits 12-15 colour group.
enum : u32 {
  TILE_CHAR = 0x03FF,
  TILE_MIRROR_X = 0x0400,
  TILE_MIRROR_Y = 0x0800,
  TILE_GROUP = 0xF000,
};
constexpr u32 kBlank = 0x0020;  // the blank tile (character 0x20, colour group 0)

// The address of the tile at (column, row); nothing is clipped.
constexpr u32 tile_addr(s32 col, s32 row) { return kTilemap + kRowBytes * u32(row) + 2u * u32(col); }

// Character codes of the system layer's character set: the number printers
// write a digit's value (0-15) as its code.
constexpr u32 kLineBreak = 0x0A;  // in the line-break printers only; elsewhere the digit A
constexpr u32 kSpace = 0x20;
constexpr u32 kBarGlyph = 0x14;  // the side bar's piece

// Attributes the check screens and test pages pass (the attribute is ORed
// with the character unmasked).
enum : u32 {
  ATTR_PLAIN = 0x0000,
  ATTR_FAILED = 0x2000,     // a failed result ...
  ATTR_HIGHLIGHT = 0x2000,  // ... and the highlight of a chosen menu line
  ATTR_PASSED = 0x4000,
};

// `text_record`: the 16-byte print record; records follow one another.
enum : u32 { REC_COLUMN = 0, REC_ROW = 4, REC_ATTR = 8, REC_TEXT = 12, REC_SIZE = 16 };
constexpr u32 record(u32 list, u32 k) { return list + REC_SIZE * k; }

// The text library: a0-a3 = column, row, attribute, string or value; a fifth
// argument at sp + 16.
using prog::kClearText;
constexpr u32 kClearWindow = 0x801136D8u;  // (left column, top row): 40 x 30 tiles
constexpr u32 kPrintLines = 0x80113720u;   // string; 0x0A goes to the start column of the next row
constexpr u32 kPrintOver = 0x80113780u;    // as kPrintLines; a space leaves its tile as it is
using prog::kPrintString;
using prog::kPrintRecords;
using prog::kPrintBlinking;
constexpr u32 kPrintHex2 = 0x80113944u;  // bits 0-7
using prog::kPrintHex4;
using prog::kPrintHex8;
using prog::kPrintHexN;
using prog::kPrintDecN;
constexpr u32 kSideBar = 0x80113B40u;       // column 39 of rows 31-0 := 0xF014
constexpr u32 kSideBarOff = 0x80113B6Cu;    // column 39 of rows 31-0 := 0xF020
constexpr u32 kPutTile = 0x80113C40u;       // (column, row, attribute, character)
constexpr u32 kGlyphAddress = 0x80113C68u;  // v0 := kGlyphRam + 128 a0

// Text-layer set-up.
using prog::kTextStartup;
constexpr u32 kScrollSetup = 0x80113C78u;
constexpr u32 kLoadGlyphs = 0x80113CCCu;
constexpr u32 kTextColour = 0x80113B98u;      // a0 = colour 0-7 of kTextColours
constexpr u32 kSystemGlyphSet = 0x801E24E0u;  // 960 glyphs in program data
constexpr u32 kTextColours = 0x801DEAB0u;     // 8 colours of R, G, B bytes
constexpr u32 kTextColourEntry = 0x7FF0;      // the palette entry kTextColour sets
constexpr u32 kK2r8X = 0xA6820000u, kK2r8Y = 0xA6820002u, kK2r8Reg4 = 0xA6820004u;
constexpr u32 kK2r8Reg6 = 0xA6820006u, kK2r8Raster = 0xA6820008u;

// ---- player inputs and DIP switches ------------------------------------------------------
using prog::kDipSwitches;
using prog::kP1Serial;
using prog::kP2Serial;
// Words (32-bit): non-zero probe word = the port gives the full 12-bit layout.
constexpr u32 kP1Probe = 0x802D2F40u, kP2Probe = 0x802D2F44u;
constexpr u32 kP1Held = 0x802CF08Cu, kP1New = 0x802CF0E0u;  // bits 0-11, 1 = active
constexpr u32 kP2Held = 0x802CF110u, kP2New = 0x802CF0D8u;
constexpr u32 kDipWord = 0x802CF118u, kDipNew = 0x802CF094u;  // bits 0-7, 1 = switch on
// The roles the test pages give the player-1 bits.
enum : u32 { KEY_SELECT = 0x0008, KEY_NEXT = 0x0040, KEY_PREVIOUS = 0x0080, KEY_MODIFIER = 0x0200 };

using prog::kProbePorts;
using prog::kReadInputs;
constexpr u32 kProbePort = 0x80113448u;  // a0 = port; v0 = 1 full layout
constexpr u32 kReadDip = 0x8011363Cu;
constexpr u32 kInputPoll = 0x80113170u;

// ---- sound CPU status copies ---------------------------------------------------------------
using prog::kSoundShared;
constexpr u32 kSoundEight = 0xA4403400u;      // eight halfwords ...
constexpr u32 kSoundEightCopy = 0x8033C100u;  // ... copied as words here
constexpr u32 kSoundSeq = 0xA440300Eu, kSoundBusy = 0xA4403006u, kSoundAck = 0xA44030F2u;
constexpr u32 kSound3144 = 0xA4403144u, kSound3380 = 0xA4403380u, kSound3382 = 0xA4403382u;
constexpr u32 kSound32C0 = 0xA44032C0u, kSound32C2 = 0xA44032C2u;
constexpr u32 kSeqSeen = 0x802BDD90u;  // halfword: the sequence halfword last taken
using prog::kBusyEscape;
constexpr u32 kMerged = 0x802CF0D0u, kMergedEdges = 0x802CF084u, kStatus080 = 0x802CF080u;
constexpr u32 kStatusBit3144 = 0x802CF0ACu, kStatusBit3380 = 0x802CF0F4u, kRise3380 = 0x802CF0B8u;
constexpr u32 kCopy32C0 = 0x802CF0F0u, kCopy32C2 = 0x802CF088u;
constexpr u32 kCopySoundEight = 0x8011347Cu;
constexpr u32 kCopySoundStatus = 0x801134B4u;

// The test pages' frame counter (kept by the test-page loop).
using prog::kTestTick;

// ---- K5M1 ----------------------------------------------------------------------------------
using prog::kK5m1;
constexpr u32 k5m1_reg(u32 r) { return kK5m1 + 2u * r; }
using prog::kBackgroundRed;
constexpr u32 kK5m1Switch = 0xA6A0803Au;  // follows kK5m1Flag
using prog::kK5m1LayerReg;
constexpr u32 kGammaR = 0xA6A08200u, kGammaG = 0xA6A08400u, kGammaB = 0xA6A08600u;
constexpr u32 kPlaneR = 0xA6A10000u, kPlaneG = 0xA6A20000u, kPlaneB = 0xA6A30000u;
using prog::kDataRomBank0;
constexpr u32 kPaletteRomBytes = 0x18000;
constexpr u32 kK5m1RegTable = 0x802BDDA0u;  // 36 halfwords: registers 0-35
constexpr u32 kK5m1Regs = 36;
constexpr u32 kGammaTable = 0x802BDDF8u;   // 256 halfwords
constexpr u32 kK5m1Flag = 0x802BDFF8u;     // halfword, 0 or 1
constexpr u32 kHighColours = 0x801E8B60u;  // 256 x R, G, B bytes: entries 0x7F00-0x7FFF
constexpr u32 kFlagText0 = 0x801DEAD0u, kFlagText1 = 0x801DEADCu;

using prog::kK5m1Setup;
constexpr u32 kK5m1SetColour = 0x80113D58u;  // (red, green, blue)
using prog::kK5m1LayersOn;
using prog::kK5m1LayersOff;
constexpr u32 kK5m1SwitchOn = 0x80113D9Cu;
constexpr u32 kK5m1SwitchOff = 0x80113DB8u;
constexpr u32 kK5m1Toggle = 0x80113DD0u;  // (column, row, attribute); v0 = new flag
constexpr u32 kK5m1SwitchLoad = 0x80113E38u;
constexpr u32 kK5m1LoadRegs = 0x80113E50u;
constexpr u32 kK5m1Nothing = 0x80113E88u;
constexpr u32 kK5m1LoadGamma = 0x80113E90u;
constexpr u32 kK5m1LoadPalette = 0x80113EE8u;
constexpr u32 kK5m1LoadHigh = 0x80113F20u;

// ---- K3P7, K4F6, K8W2 -------------------------------------------------------------------------
constexpr u32 kDmaSource = 0xA100001Cu, kDmaLength = 0xA1000020u, kDmaStart = 0xA1000024u;
using prog::kDmaStatus;
using prog::kK3p7Unclaimed;
using prog::kK4f6Status;
using prog::kK4f6Flag;
using prog::kK3p7IrqAck;
constexpr u16 kK4f6Idle = 0x008E;
using prog::kK8w2Data;
using prog::kK8w2Control;
constexpr u32 kStreamControl = 0xAC800010u, kStreamData = 0xAC800012u, kStreamCommand = 0xAC800016u;
constexpr u32 kDirectData = 0xACC00000u, kDirectOpen = 0xACC00002u;
using prog::kVblankCount;                     // non-zero once a vblank was counted: waits end
constexpr u32 kOwnDirectEntry = 0x802BE000u;  // 28 halfwords
constexpr u32 kCloseBlock = 0x802BE038u;      // 88 bytes sent at each frame end
constexpr u32 kCloseBlockBytes = 0x58;
constexpr u32 kStreamBlock = 0x801DEAF0u;  // 40 halfwords for the command stream
constexpr u32 kDirectWords = 28;
constexpr s32 kLineWrap = 525;     // added to a position word below its start
constexpr s32 kLineLimit = 32;     // position units a status poll may last
constexpr s32 kServiceFrom = 501;  // the frame end serves K4F6 from this position word

using prog::kSendDirect;
constexpr u32 kSendBlock = 0x8011403Cu;  // (address, bytes)
using prog::kFrameStart;
using prog::kFrameEnd;
using prog::kK8w2Write;
constexpr u32 kStreamService = 0x801142B0u;
using prog::kK4f6Ack;
using prog::kK3p7Setup;
constexpr u32 kWaitK4f6 = 0x8011454Cu;
using prog::kWaitDma;
constexpr u32 kWaitDip8 = 0x801145C8u;

// ---- routines of other parts of the program that the drivers call ---------------------------
using prog::kCacheWriteBack;
using prog::kStableLine;
using prog::kBankMode2;
using prog::kStreamEntry;
using prog::kIsMode1;
using prog::kIsMode2;
constexpr u32 kTitleSetup = 0x80010A68u;  // 3D title display: set-up
constexpr u32 kTitleFrame = 0x80010AACu;  // 3D title display: one frame
using prog::kLeaveTest;
constexpr u32 kViewSetup = 0x80114608u;     // 3D view set-up list by DMA
constexpr u32 kPatternStart = 0x801174A0u;  // palette pattern pages: start
constexpr u32 kPatternDraw = 0x8011754Cu;   // (value, step first)

// ---- the device-test page's words and data ---------------------------------------------------
using prog::kDeviceStep;  // step word of the device-test page
using prog::kHeaderRecords;
using prog::kPaletteSave;          // red, green, blue: 256 halfwords each
constexpr u32 kLineSettled = 520;  // position word at which a frame closes

// ---- host helpers shared by the drivers' routines -------------------------------------------

// The close of the chip frame sequence of the test pages: the frame end, the
// position word read again and again until it is at least 520 (unsigned 16
// bits), the K8W2 control write. `site` is the frame end's call; the others
// follow it at + 8 and + 0x1C.
[[nodiscard]] inline bool frame_close(u32 site) {
  if (!g::call(kFrameEnd, site)) return false;
  for (;;) {
    if (!g::call(kStableLine, site + 8)) return false;
    g::pc(site + 0x10);
    g::charge(3);
    if ((g::r(g::V0) & 0xFFFFu) >= kLineSettled) {
      gx::skips(2);  // the jump back
      break;
    }
    gx::loop_pass(2, 7);  // the jump back; the pass is the call, its test and the jump
  }
  return g::call(kK8w2Write, site + 0x1C);
}

}  // namespace system_drivers
