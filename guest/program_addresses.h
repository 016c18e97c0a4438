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

// ---- words that several topics share -------------------------------------------------------
constexpr u32 kStillDrift = 0x802C2EF4u;      // three words: the drift vector of still objects
constexpr u32 kDateText = 0x802CE710u;        // "YY?MM?DD??????hh?mm?ss": the date-time stamp text
constexpr u32 kPendingCoins = 0x802CE7B4u;    // s32: coins counted by the sound CPU, not yet credited
constexpr u32 kServiceCredits = 0x802CE7C0u;  // s32: credits from the service switch
constexpr u32 kStepCounter = 0x802CE910u;     // s32: frames in the current game state
constexpr u32 kClosingCount = 0x802CE94Cu;    // s32: countdown of the closing screens
constexpr u32 kRayLength = 0x802CE9E0u;       // single: length of the shot's direction
constexpr u32 kDepthKey = 0x802CE9E4u;        // single: depth key of the record under test
constexpr u32 kCurrentTrack = 0x802CEB38u;    // s16: the music track last asked of the sound CPU
constexpr u32 kRequestedTrack = 0x802CEB3Au;  // s16: the music track wanted, -1 none
constexpr u32 kMusicStop = 0x802CEB44u;       // word: the music fades out
constexpr u32 kMusicPosition = 0x802CEB48u;   // word: position of the music
constexpr u32 kPositionFrames = 0x802CEB4Cu;  // s32: frames counted on the music position, -1 not counting
constexpr u32 kPositionInterval = 0x802CEB50u;// s32: frames between music positions
constexpr u32 kStartKeys = 0x802CEC24u;       // two halfwords: the player records' keys at a transfer's start
constexpr u32 kVblankCount = 0x802CED18u;     // word: vertical blanks counted
constexpr u32 kViewAngles = 0x802CED58u;      // three s16 view angles x, y, z, then the axis-order selector
constexpr u32 kViewAngleY = 0x802CED5Au;      // s16: the second view angle, the heading
constexpr u32 kP2Repeat = 0x802CED96u;        // u16: second input, auto-repeated buttons
constexpr u32 kSwitchHeld = 0x802CED98u;      // u16: switches held now; bit 0x0100 the trigger
constexpr u32 kP2Held = 0x802CED9Au;          // u16: second input, held buttons
constexpr u32 kP2New = 0x802CED9Cu;           // u16: second input, newly pressed buttons
constexpr u32 kP1New = 0x802CED9Eu;           // u16: first input, newly pressed buttons
constexpr u32 kLinkFrameCounter = 0x802CEDD8u;// u16: sequence counter of the link frames
constexpr u32 kSettings = 0x802CEE00u;        // 22 bytes: the settings copy (backup block 2); byte 0 the start price
constexpr u32 kSideSetting = 0x802CEE03u;     // settings byte 3: the cabinet's side
constexpr u32 kStartLives = 0x802CEE04u;      // settings byte 4: lives at the start
constexpr u32 kLinkSetting = 0x802CEE05u;     // settings byte 5: link set-up
constexpr u32 kDemoSetting = 0x802CEE07u;     // settings byte 7: demo sound
constexpr u32 kSoundSettings = 0x802CEE08u;   // settings bytes 8-11: the four sound settings
constexpr u32 kScreenSetting = 0x802CEE10u;   // settings byte 16: 1 selects the alternative screens
constexpr u32 kFlowFlags = 0x802CEE18u;       // word: game-flow flag bits
constexpr u32 kJumpCount = 0x802CEE24u;       // s32: jump-ready countdown
constexpr u32 kTextReset = 0x802CEE2Cu;       // s16: the text layer was cleared and set up this frame
constexpr u32 kEndRequest = 0x802CEE30u;      // s16: 1 ends the step, 2 also goes back to the cycle's first
constexpr u32 kGameCycle = 0x802CEE34u;       // s32: cycle counter 0, 1, 2, 0, ...
constexpr u32 kCycleBit = 0x802CEE38u;        // s16: 0 or 1, flipped at each other run
constexpr u32 kContinuePrice = 0x802CEE3Cu;   // s32: credits a continue costs, 0 in free play
constexpr u32 kCredits = 0x802CEE40u;         // s32: credits, 0-255
constexpr u32 kCreditAdded = 0x802CEE44u;     // word: 1 in a frame whose refresh saw the credits go up
constexpr u32 kStartPrice = 0x802CEE48u;      // s32: credits a start costs, 0 in free play
constexpr u32 kPauseCopy = 0x802CEE54u;       // word: copy of the pause halfword
constexpr u32 kStateTimer = 0x802CEE60u;      // s32: frame timer of the game state
constexpr u32 kPointSlot1 = 0x802CEEC0u;      // three s32: first point slot
constexpr u32 kPointSlot2 = 0x802CEF00u;      // three s32: second point slot
constexpr u32 kPointSlot3 = 0x802CEF20u;      // three s32: third point slot
constexpr u32 kGameStateAux = 0x802CEF40u;    // s32: cleared with the game-state word
constexpr u32 kShotX = 0x802CEF52u;           // u16: picture x of the last shot, 0-639
constexpr u32 kRawGunY = 0x802CEF5Cu;         // u16: raw vertical gun reading
constexpr u32 kRawGunX = 0x802CEF5Eu;         // u16: raw horizontal gun reading, 0 = no reading
constexpr u32 kRayDirection = 0x802CEF60u;    // three singles: the shot ray's direction
constexpr u32 kRayOrigin = 0x802CEF70u;       // three words: the shot ray's origin
constexpr u32 kShotY = 0x802CEF84u;           // u16: picture y of the last shot, 0-479
constexpr u32 kMoverPosition = 0x802CEF8Cu;   // s32: a position word published by the scene and mover objects
constexpr u32 kDrawPassWord = 0x802CEF90u;    // word: 0 at each scene run
constexpr u32 kViewMarker = 0x802CEF98u;      // s16: 2 once the view routine ran in the pass
constexpr u32 kFogFrames = 0x802CEF9Cu;       // s32: frames left in the colour transition
constexpr u32 kSwitchReport = 0x802CEFAAu;    // u16: the switches reported by the sound CPU
constexpr u32 kTestSwitchReport = 0x802CEFAEu;// s16: the test switch reported by the sound CPU
constexpr u32 kSoundRunning = 0x802CEFB0u;    // s16: 0 the sound CPU is not running, 1-10 running
constexpr u32 kCoinReport = 0x802CEFB2u;      // s16: the coin count, -1 while the mailbox is busy
constexpr u32 kMusicState = 0x802CEFB8u;      // u16: this cabinet's music state word
constexpr u32 kSoundInit = 0x802CEFBAu;       // s16: 1 once the sound system is set up
constexpr u32 kPeerMusicState = 0x802CEFBCu;  // u16: the other cabinet's music state word
constexpr u32 kSoundEnable = 0x802CEFC4u;     // s16: 0 sound off, 1 on, 2 reduced
constexpr u32 kProjectionParam = 0x802CEFC8u; // s16: projection value, 1440 by default
constexpr u32 kViewInUse = 0x802CEFD0u;       // word: address of the viewpoint record in use
constexpr u32 kLightInUse = 0x802CEFD4u;      // word: address of the light record in use
constexpr u32 kPeerStamp = 0x802CEFE8u;       // the other cabinet's date-time stamp, as last received
constexpr u32 kOwnStamp = 0x802CEFECu;        // this cabinet's date-time stamp
constexpr u32 kPeerSide = 0x802CEFF4u;        // s32: the other cabinet's side bit
constexpr u32 kStateLatch = 0x802CEFF8u;      // word: latch of one game state
constexpr u32 kLinkedLatch = 0x802CF008u;     // s32: a game state that takes play frames in set-up
constexpr u32 kSoundSetNumber = 0x802CF01Cu;  // word: the sound set last selected
constexpr u32 kHoldFlag = 0x802CF034u;        // word: the local player record's driver pauses while set
constexpr u32 kStatusMessage = 0x802CF064u;   // s16: state of the status display
constexpr u32 kP1Held = 0x802CF08Cu;          // word: player 1's held inputs, 1 = active
constexpr u32 kTestTick = 0x802CF0B4u;        // word: frames since the test page's entry
constexpr u32 kBusyEscape = 0x802CF0C4u;      // word: ends the sound status copy's busy wait early
constexpr u32 kP1Pressed = 0x802CF0E0u;       // word: player-1 inputs newly pressed at the last read
constexpr u32 kToolState0 = 0x802D0058u;      // word: first state word of the tool screens
constexpr u32 kToolState1 = 0x802D005Cu;      // word: second state word of the tool screens
constexpr u32 kToolState2 = 0x802D0060u;      // word: third state word of the tool screens
constexpr u32 kSearchResult = 0x802D0510u;    // s32: spawn-list / track-bank search: 0 found, 1 not, 2 bad
constexpr u32 kGroupResult = 0x802D0514u;     // s32: model-group search; while non-zero the selection stays -1
constexpr u32 kToolPage = 0x802D0518u;        // s32: screen state 0-7 of the tool screen
constexpr u32 kTimerState = 0x802D051Cu;      // s32: 0 running, 1 stopped, 2 editing, 3 timed wait
constexpr u32 kBankRequest = 0x802D0520u;     // s32: the track bank asked for
constexpr u32 kPlayControl = 0x802D0524u;     // word: bit 0 restart, 1 hold, 2 single step, 8 aim the view
constexpr u32 kSpawnBlock = 0x802D0550u;      // word: address of the spawn-list block
constexpr u32 kTrackBankCount = 0x802D0554u;  // s32: track banks, at most 8
constexpr u32 kTrackBanks = 0x802D0558u;      // 8 words: track bank addresses
constexpr u32 kTrackBlock = 0x802D0578u;      // word: address of the track-bank block
constexpr u32 kGroupCount = 0x802D057Cu;      // s32: model groups, 0-8
constexpr u32 kGroupTable = 0x802D0580u;      // 8 words: address of model group i
constexpr u32 kGroupBlock = 0x802D05A0u;      // word: address of the model-group block
constexpr u32 kTapCounters = 0x802D05A4u;     // 5 s8: the button-stepped viewpoint's counters
constexpr u32 kSelectedSlot = 0x802D05ACu;    // s32: the running slot
constexpr u32 kLastFrame = 0x802D05B0u;       // s32: 1 while a track stands on its last frame
constexpr u32 kSlotReload = 0x802D05B4u;      // s32: slot value b of the running slot
constexpr u32 kRepeatCountdown = 0x802D05B8u; // s32: passes left of the running slot
constexpr u32 kFirstModel = 0x802D05C0u;      // s32: first test model, -1 none
constexpr u32 kLastModel = 0x802D05C4u;       // s32: last test model
constexpr u32 kModelGroup = 0x802D05C8u;      // s32: model group drawn, 0-7 or -1
constexpr u32 kSlotTableA = 0x802D05D0u;      // 8 s16: slot waits
constexpr u32 kSlotTableB = 0x802D05E0u;      // 8 s16: slot reload enables
constexpr u32 kSlotTableC = 0x802D05F0u;      // 8 s16: slot repeat counts
constexpr u32 kTableToggle = 0x802D0600u;     // u16: 1 after every load
constexpr u32 kPointP = 0x802D0638u;          // three s32: start position of the track objects
constexpr u32 kPointAngles = 0x802D0644u;     // three u16: their angles
constexpr u32 kToolTrack = 0x802D0680u;       // track state of the open track
constexpr u32 kTrackFrames = 0x802D0744u;     // s16: frame count of the open track
constexpr u32 kTrackFrame = 0x802D0746u;      // s16: frame of the open track
constexpr u32 kTrackBankIndex = 0x802D0748u;  // s32: index of the open bank
constexpr u32 kToolViewOrigin = 0x802D0750u;  // three s32: the tool viewpoint, then three s16 angles at 0x802D075C
constexpr u32 kToolViewAngles = 0x802D075Cu;  // three s16: the tool viewpoint's angles
constexpr u32 kStoredViewOrigin = 0x802D0768u;// three s32: the stored viewpoint
constexpr u32 kStoredViewAngles = 0x802D0774u;// three s16: its angles
constexpr u32 kViewRecall = 0x802D077Cu;      // s32: 0-2, recall phase of the stored viewpoint
constexpr u32 kSceneColour = 0x802D0794u;     // 0x00RRGGBB: the tool scene's colour
constexpr u32 kStepSize = 0x802D0798u;        // s32: a power of two 1-32768
constexpr u32 kLightPower = 0x802D079Cu;      // s16 0-16384
constexpr u32 kAmbient = 0x802D079Eu;         // s16 0-16384
constexpr u32 kLightAngles = 0x802D07A0u;     // three s16
constexpr u32 kLightAxes = 0x802D07A6u;       // s16 0-5: axis order of the light
constexpr u32 kDepthCurve = 0x802D07A8u;      // byte 0-11: curve of the colour transition
constexpr u32 kDepthLength = 0x802D07AAu;     // s16 0-256: its entry count
constexpr u32 kPlacements = 0x802D1990u;      // 25 entries of 16 bytes: x, y, z, turn angle
constexpr u32 kSoundRequests = 0x802D1B20u;   // 30 entries of 40 bytes
constexpr u32 kDeviceStep = 0x802D2934u;      // s32: step word of the device-test page
constexpr u32 kPaletteSave = 0x802D2940u;     // red, green, blue: 256 halfwords each
constexpr u32 kHandlerTable = 0x802D3060u;    // 9 interrupt handler addresses, entry 8 = IP7 (timer)
constexpr u32 kLinkInLength = 0x802F3100u;    // u16: length of the incoming link frame
constexpr u32 kLinkInData = 0x802F3102u;      // 1024 bytes of the incoming link frame
constexpr u32 kPeerFrameType = 0x802F3502u;   // byte: type of the incoming link frame
constexpr u32 kLinkFrameAt = 0x802F3504u;     // u16: word of the incoming link frame (the frames the peer lags)
constexpr u32 kLinkOutLength = 0x802F3910u;   // u16: length of the outgoing link frame
constexpr u32 kLinkOutData = 0x802F3912u;     // 1024 bytes of the outgoing link frame
constexpr u32 kLinkOutType = 0x802F3D12u;     // byte: type of the outgoing link frame
constexpr u32 kRecFrames = 0x802F3FB0u;       // play record: record frames
constexpr u32 kRecGameFrames = 0x802F3FBCu;   // play record: game frames
constexpr u32 kRecRatioBase = 0x802F3FC8u;    // play record: ratio base
constexpr u32 kGamePart = 0x802F3FDCu;        // s32: 1-based part of the game
constexpr u32 kStagePoint = 0x802F3FE0u;      // s32: point reached in the part
constexpr u32 kPeerStatus = 0x802F3FFDu;      // byte: the other cabinet's game flags, last frame read
constexpr u32 kGameState = 0x802F4000u;       // word: game state; its byte 0x802F4000 is bits 24-31
constexpr u32 kMusicTrack = 0x802F404Cu;      // s16: music track playing now, -1 none
constexpr u32 kSideFlags1 = 0x802F404Fu;      // byte: flags of side 1
constexpr u32 kSideFlags2 = 0x802F4050u;      // byte: flags of side 2
constexpr u32 kRankingTable = 0x802F4990u;    // two-name ranking rows, exchanged when linked
constexpr u32 kFogTarget = 0x8033A210u;       // red, green, blue (8.8), then 256 table entries
constexpr u32 kFogCurrent = 0x8033A420u;      // current colour (8.8)
constexpr u32 kViewBlock = 0x8033A730u;       // 60 bytes: view parameters, value slots, colour pairs
constexpr u32 kOwnBlock = 0x8033B1F0u;        // 228 bytes: this cabinet's record, sent every frame; byte 0 = set-up stage
constexpr u32 kPeerBlock = 0x8033B2D4u;       // 228 bytes: the other cabinet's last record; byte 0 = peer state

}  // namespace prog
