// Addresses of the program's globals and library routines that many parts
// of the game use: the main loop's words, the link words, and the text,
// fade, view, model-draw, sound and lookup routines. Topics name them from
// here (under their own names where they read better there).
#pragma once
#include "core/types.h"

namespace prog {

// ---- main-loop globals ----------------------------------------------------------------------
constexpr u32 kFrameCounter = 0x802CED10u;  // word: passes of the main loop
constexpr u32 kTopMode = 0x802CED8Cu;       // s32: top-level mode, index into the mode table; 0x40 test mode
constexpr u32 kPause = 0x802CED90u;         // s16: non-zero while play is paused
constexpr u32 kSwitchNew = 0x802CED94u;     // u16: switches newly pressed this frame
constexpr u32 kSoundSet = 0x802CF020u;      // word: address of the sound set's four halfword switches

// ---- link words -----------------------------------------------------------------------------
constexpr u32 kLinkMode = 0x802F3FD0u;      // s32: 0 after the reset, 1 not linked, 2 linked play
constexpr u32 kSide = 0x802F3FD4u;          // s32: this cabinet's side of a linked pair, 0 or 1
constexpr u32 kLinkTimeout = 0x802F3FD8u;   // s32: positive while link frames arrive
constexpr u32 kGameFlags = 0x802F3FFCu;     // byte sent in every link frame header; bit 7: this cabinet coordinates

// ---- text and screen routines -----------------------------------------------------------------
constexpr u32 kClearPage = 0x800008B8u;     // blanks the text page in the current mode's pattern
constexpr u32 kSetTextMode = 0x80000A38u;   // (mode): text screen mode
constexpr u32 kBackdrop = 0x80002FCCu;      // (colour 0x00RRGGBB): backdrop colour
constexpr u32 kDisplayBits = 0x80003220u;   // (a != 0, b != 0): K5M1 display switch bits
constexpr u32 kPanelDraw = 0x80009530u;     // (column, row, panel)
constexpr u32 kRasterSplit = 0x80001584u;   // (line, scroll word); a negative line sets none
constexpr u32 kTileBlock = 0x8000270Cu;     // (column, row, entry, width), fifth: height
constexpr u32 kFillTile = 0x80002894u;      // (column, row, tile, width), fifth: height
constexpr u32 kFadeDown = 0x80091600u;      // (colour, frames): from the colour to the picture
constexpr u32 kFadeUp = 0x800916F4u;        // (colour, frames): from the picture to the colour
constexpr u32 kFadeStop = 0x800918F4u;      // ends the screen fade
constexpr u32 kTimedFlash = 0x800919E4u;    // a timed screen flash
constexpr u32 kDepthFade = 0x8009842Cu;     // (curve, entries, colour, frames): depth-colour transition

// ---- view, matrices and models --------------------------------------------------------------
constexpr u32 kFrameEnd3d = 0x80003998u;    // end-of-frame 3D sequence
constexpr u32 kViewRotation = 0x80003F04u;  // (x, y, z, selector): view angles
constexpr u32 kSetViewOrigin = 0x800040C4u; // (x, y, z): the view origin
constexpr u32 kProjection = 0x800040D8u;    // (distance, width, height, a3), fifth and sixth words
constexpr u32 kLightSetup = 0x80004224u;    // (power, angle x, y, z), +16 selector, +20 ambient
constexpr u32 kModelPacket = 0x8000453Cu;   // (model, &position words, &Q14 matrix): queue a draw packet
constexpr u32 kModelDraw = 0x800047A8u;     // (model, x, y, z), three angles at sp + 16..24
constexpr u32 kModelDrawPrefixed = 0x80005C30u;  // as kModelDraw, a prefix word at sp + 28
constexpr u32 kModelPacketParam = 0x80006064u;   // as kModelPacket with a draw parameter
constexpr u32 kModelPacketAlt = 0x80006FDCu;     // as kModelPacket, the second packet form
constexpr u32 kModelPacketThird = 0x80006804u;   // as kModelPacket with two prefix values: a3 and sp + 16
constexpr u32 kCameraMatrix = 0x802CED40u;  // nine Q14 halfwords: world difference to view (negated angles)
constexpr u32 kViewMatrix = 0x802CED60u;    // nine Q14 halfwords
constexpr u32 kCameraOrigin = 0x802CED80u;  // three s32: the camera's position
constexpr u32 kRestMatrix = 0x802C2E9Cu;    // nine Q14 halfwords: the identity a reset part takes
constexpr u32 kMatrixProduct = 0x8008F040u; // (right, left, dest): dest := left x right, Q14
constexpr u32 kPointTransform = 0x8008F444u; // a point turned by a matrix, a translation added
constexpr u32 kRotXYZ = 0x8008F77Cu;        // (x, y, z, out): Q14 matrix Rx.Ry.Rz
constexpr u32 kRotYXZ = 0x8008FA70u;        // (x, y, z, out): Q14 matrix Ry.Rx.Rz
constexpr u32 kAngleMatrix = 0x8008FD64u;   // (x, y, z, nine halfwords): Q14 Rz.Rx.Ry, v0 = a3
constexpr u32 kRotationSelect = 0x800900A0u; // (order): rotation routine of later matrices
constexpr u32 kSineTable = 0xA02D3090u;     // 65,537 Q14 sine halfwords, read uncached
constexpr u32 kFloatSine = 0x80028AD0u;     // f0 := sin f12
constexpr u32 kArctan = 0x80029068u;        // f0 := atan2(f12 = y, f14 = x), radians

// ---- tracks and objects -----------------------------------------------------------------------
constexpr u32 kTrackOpen = 0x80034878u;     // (bank, entry, state, &frame count halfword)
constexpr u32 kTrackEval = 0x80034B84u;     // (frame, state, &position words, &angle halfwords)
constexpr u32 kObjectUpdate = 0x800B6B28u;  // (state block = record + 24): one frame of an object
constexpr u32 kSideTag = 0x802CEF38u;       // this cabinet's side tag
constexpr u32 kKindTable = 0x8014FFC4u;     // 8 bytes per object kind: data address, handler
constexpr u32 kDefaultHandler = 0x80030DA0u; // the handler a new object starts with

// ---- backup RAM, DIP switches --------------------------------------------------------------
constexpr u32 kBlockRead = 0x800907D4u;     // (block, destination, count, defaults or 0): v0 = 0 intact
constexpr u32 kBlockWrite = 0x80090740u;    // (block, source): 255 bytes into backup RAM
constexpr u32 kDipSwitches = 0xAD000002u;   // u16: DIP switches

// ---- sound, gun, objects, random numbers ----------------------------------------------------
constexpr u32 kSoundRequest = 0x8009FB1Cu;  // (code, &position words, delay, owner)
constexpr u32 kSoundCodePick = 0x8009E0ACu; // chooses the code to request for a sound
constexpr u32 kPlayerHitEvent = 0x80026E00u;
constexpr u32 kSoundSetup = 0x8009FED4u;    // sound set-up
constexpr u32 kAimStep = 0x80091010u;       // (mode): v0 = 1 a shot on the screen, 2 off it, 0 none
constexpr u32 kFindObject = 0x8010FD1Cu;    // (id): v0 = pool index, or -1
constexpr u32 kFindBody = 0x8010FE84u;      // (id): v0 = the object's body, or -1
constexpr u32 kCreateObject = 0x80031B34u;  // object creation
constexpr u32 kFindByKey = 0x800B7398u;     // object-list search by key
constexpr u32 kLinkQueue = 0x800A9F5Cu;     // queues a link message
constexpr u32 kRandomByte = 0x800D0504u;    // v0 = 0..255, advances the shared seed
constexpr u32 kRandomByteB = 0x800D0534u;   // v0 = 0..255 from the second source
constexpr u32 kRandomRange = 0x800D0558u;   // a random value in a range
constexpr u32 kActionHelper = 0x800C6140u;  // the object action helper

}  // namespace prog
