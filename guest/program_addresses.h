// Addresses of the program's globals and library routines that many parts
// of the game use: the main loop's words, the link words, and the text,
// fade, view, model-draw, sound and lookup routines. An address that more
// than one topic uses has its one name here, and topics bring that name in
// with a using-declaration rather than naming the address again.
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
constexpr u32 kLinkMode = 0x802F3FD0u;            // s32: 0 after the reset, 1 not linked, 2 linked play
constexpr u32 kSide = 0x802F3FD4u;                // s32: this cabinet's side of a linked pair, 0 or 1
constexpr u32 kLinkTimeout = 0x802F3FD8u;         // s32: positive while link frames arrive
constexpr u32 kLinkState = 0x802CEDDCu;           // u16: 0 up, 1 checksum failure, 2 lost
constexpr u32 kLinkBadMarkerCount = 0x802CEDE2u;  // u16: packets whose marker was wrong
constexpr u32 kLinkNoEndCount = 0x802CEDE4u;      // u16: packets whose end mark was not found
constexpr u32 kLinkBadSumCount = 0x802CEDE8u;     // u16: packets whose checksum failed
constexpr u32 kGameFlags = 0x802F3FFCu;  // byte sent in every link frame header; bit 7: this cabinet coordinates

// ---- text and screen routines -----------------------------------------------------------------
constexpr u32 kClearPage = 0x800008B8u;    // blanks the text page in the current mode's pattern
constexpr u32 kSetTextMode = 0x80000A38u;  // (mode): text screen mode
constexpr u32 kBackdrop = 0x80002FCCu;     // (colour 0x00RRGGBB): backdrop colour
constexpr u32 kDisplayBits = 0x80003220u;  // (a != 0, b != 0): K5M1 display switch bits
constexpr u32 kPanelDraw = 0x80009530u;    // (column, row, panel)
constexpr u32 kRasterSplit = 0x80001584u;  // (line, scroll word); a negative line sets none
constexpr u32 kTileBlock = 0x8000270Cu;    // (column, row, entry, width), fifth: height
constexpr u32 kFillTile = 0x80002894u;     // (column, row, tile, width), fifth: height
constexpr u32 kFadeDown = 0x80091600u;     // (colour, frames): from the colour to the picture
constexpr u32 kFadeUp = 0x800916F4u;       // (colour, frames): from the picture to the colour
constexpr u32 kFadeStop = 0x800918F4u;     // ends the screen fade
constexpr u32 kTimedFlash = 0x800919E4u;   // a timed screen flash
constexpr u32 kDepthFade = 0x8009842Cu;    // (curve, entries, colour, frames): depth-colour transition

// ---- view, matrices and models --------------------------------------------------------------
constexpr u32 kFrameEnd3d = 0x80003998u;         // end-of-frame 3D sequence
constexpr u32 kViewRotation = 0x80003F04u;       // (x, y, z, selector): view angles
constexpr u32 kSetViewOrigin = 0x800040C4u;      // (x, y, z): the view origin
constexpr u32 kProjection = 0x800040D8u;         // (distance, width, height, a3), fifth and sixth words
constexpr u32 kLightSetup = 0x80004224u;         // (power, angle x, y, z), +16 selector, +20 ambient
constexpr u32 kModelPacket = 0x8000453Cu;        // (model, &position words, &Q14 matrix): queue a draw packet
constexpr u32 kModelDraw = 0x800047A8u;          // (model, x, y, z), three angles at sp + 16..24
constexpr u32 kModelDrawPrefixed = 0x80005C30u;  // as kModelDraw, a prefix word at sp + 28
constexpr u32 kModelPacketParam = 0x80006064u;   // as kModelPacket with a draw parameter
constexpr u32 kModelPacketAlt = 0x80006FDCu;     // as kModelPacket, the second packet form
constexpr u32 kModelPacketThird = 0x80006804u;   // as kModelPacket with two prefix values: a3 and sp + 16
constexpr u32 kCameraMatrix = 0x802CED40u;       // nine Q14 halfwords: world difference to view (negated angles)
constexpr u32 kViewMatrix = 0x802CED60u;         // nine Q14 halfwords
constexpr u32 kCameraOrigin = 0x802CED80u;       // three s32: the camera's position
constexpr u32 kRestMatrix = 0x802C2E9Cu;         // nine Q14 halfwords: the identity a reset part takes
constexpr u32 kMatrixProduct = 0x8008F040u;      // (right, left, dest): dest := left x right, Q14
constexpr u32 kPointTransform = 0x8008F444u;     // a point turned by a matrix, a translation added
constexpr u32 kRotXYZ = 0x8008F77Cu;             // (x, y, z, out): Q14 matrix Rx.Ry.Rz
constexpr u32 kRotYXZ = 0x8008FA70u;             // (x, y, z, out): Q14 matrix Ry.Rx.Rz
constexpr u32 kAngleMatrix = 0x8008FD64u;        // (x, y, z, nine halfwords): Q14 Rz.Rx.Ry, v0 = a3
constexpr u32 kRotationSelect = 0x800900A0u;     // (order): rotation routine of later matrices
constexpr u32 kSineTable = 0xA02D3090u;          // 65,537 Q14 sine halfwords, read uncached
constexpr u32 kFloatSine = 0x80028AD0u;          // f0 := sin f12
constexpr u32 kArctan = 0x80029068u;             // f0 := atan2(f12 = y, f14 = x), radians

// ---- tracks and objects -----------------------------------------------------------------------
constexpr u32 kTrackOpen = 0x80034878u;       // (bank, entry, state, &frame count halfword)
constexpr u32 kTrackEval = 0x80034B84u;       // (frame, state, &position words, &angle halfwords)
constexpr u32 kObjectUpdate = 0x800B6B28u;    // (state block = record + 24): one frame of an object
constexpr u32 kSideTag = 0x802CEF38u;         // this cabinet's side tag
constexpr u32 kKindTable = 0x8014FFC4u;       // 8 bytes per object kind: data address, handler
constexpr u32 kDefaultHandler = 0x80030DA0u;  // the handler a new object starts with

// ---- backup RAM, DIP switches --------------------------------------------------------------
constexpr u32 kBlockRead = 0x800907D4u;    // (block, destination, count, defaults or 0): v0 = 0 intact
constexpr u32 kBlockWrite = 0x80090740u;   // (block, source): 255 bytes into backup RAM
constexpr u32 kDipSwitches = 0xAD000002u;  // u16: DIP switches

// ---- sound, gun, objects, random numbers ----------------------------------------------------
constexpr u32 kSoundRequest = 0x8009FB1Cu;   // (code, &position words, delay, owner)
constexpr u32 kSoundCodePick = 0x8009E0ACu;  // chooses the code to request for a sound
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
constexpr u32 kStillDrift = 0x802C2EF4u;        // three words: the drift vector of still objects
constexpr u32 kDateText = 0x802CE710u;          // "YY?MM?DD??????hh?mm?ss": the date-time stamp text
constexpr u32 kPendingCoins = 0x802CE7B4u;      // s32: coins counted by the sound CPU, not yet credited
constexpr u32 kServiceCredits = 0x802CE7C0u;    // s32: credits from the service switch
constexpr u32 kStepCounter = 0x802CE910u;       // s32: frames in the current game state
constexpr u32 kClosingCount = 0x802CE94Cu;      // s32: countdown of the closing screens
constexpr u32 kRayLength = 0x802CE9E0u;         // single: length of the shot's direction
constexpr u32 kDepthKey = 0x802CE9E4u;          // single: depth key of the record under test
constexpr u32 kCurrentTrack = 0x802CEB38u;      // s16: the music track last asked of the sound CPU
constexpr u32 kRequestedTrack = 0x802CEB3Au;    // s16: the music track wanted, -1 none
constexpr u32 kMusicStop = 0x802CEB44u;         // word: the music fades out
constexpr u32 kMusicPosition = 0x802CEB48u;     // word: position of the music
constexpr u32 kPositionFrames = 0x802CEB4Cu;    // s32: frames counted on the music position, -1 not counting
constexpr u32 kPositionInterval = 0x802CEB50u;  // s32: frames between music positions
constexpr u32 kStartKeys = 0x802CEC24u;         // two halfwords: the player records' keys at a transfer's start
constexpr u32 kVblankCount = 0x802CED18u;       // word: vertical blanks counted
constexpr u32 kViewAngles = 0x802CED58u;        // three s16 view angles x, y, z, then the axis-order selector
constexpr u32 kViewAngleY = 0x802CED5Au;        // s16: the second view angle, the heading
constexpr u32 kP2Repeat = 0x802CED96u;          // u16: second input, auto-repeated buttons
constexpr u32 kSwitchHeld = 0x802CED98u;        // u16: switches held now; bit 0x0100 the trigger
constexpr u32 kP2Held = 0x802CED9Au;            // u16: second input, held buttons
constexpr u32 kP2New = 0x802CED9Cu;             // u16: second input, newly pressed buttons
constexpr u32 kP1New = 0x802CED9Eu;             // u16: first input, newly pressed buttons
constexpr u32 kLinkFrameCounter = 0x802CEDD8u;  // u16: sequence counter of the link frames
constexpr u32 kSettings = 0x802CEE00u;          // 22 bytes: the settings copy (backup block 2); byte 0 the start price
constexpr u32 kSideSetting = 0x802CEE03u;       // settings byte 3: the cabinet's side
constexpr u32 kStartLives = 0x802CEE04u;        // settings byte 4: lives at the start
constexpr u32 kLinkSetting = 0x802CEE05u;       // settings byte 5: link set-up
constexpr u32 kDemoSetting = 0x802CEE07u;       // settings byte 7: demo sound
constexpr u32 kSoundSettings = 0x802CEE08u;     // settings bytes 8-11: the four sound settings
constexpr u32 kScreenSetting = 0x802CEE10u;     // settings byte 16: 1 selects the alternative screens
constexpr u32 kFlowFlags = 0x802CEE18u;         // word: game-flow flag bits
constexpr u32 kJumpCount = 0x802CEE24u;         // s32: jump-ready countdown
constexpr u32 kTextReset = 0x802CEE2Cu;         // s16: the text layer was cleared and set up this frame
constexpr u32 kEndRequest = 0x802CEE30u;        // s16: 1 ends the step, 2 also goes back to the cycle's first
constexpr u32 kGameCycle = 0x802CEE34u;         // s32: cycle counter 0, 1, 2, 0, ...
constexpr u32 kCycleBit = 0x802CEE38u;          // s16: 0 or 1, flipped at each other run
constexpr u32 kContinuePrice = 0x802CEE3Cu;     // s32: credits a continue costs, 0 in free play
constexpr u32 kCredits = 0x802CEE40u;           // s32: credits, 0-255
constexpr u32 kCreditAdded = 0x802CEE44u;       // word: 1 in a frame whose refresh saw the credits go up
constexpr u32 kStartPrice = 0x802CEE48u;        // s32: credits a start costs, 0 in free play
constexpr u32 kPauseCopy = 0x802CEE54u;         // word: copy of the pause halfword
constexpr u32 kStateTimer = 0x802CEE60u;        // s32: frame timer of the game state
constexpr u32 kPointSlot1 = 0x802CEEC0u;        // three s32: first point slot
constexpr u32 kPointSlot2 = 0x802CEF00u;        // three s32: second point slot
constexpr u32 kPointSlot3 = 0x802CEF20u;        // three s32: third point slot
constexpr u32 kGameStateAux = 0x802CEF40u;      // s32: cleared with the game-state word
constexpr u32 kShotX = 0x802CEF52u;             // u16: picture x of the last shot, 0-639
constexpr u32 kRawGunY = 0x802CEF5Cu;           // u16: raw vertical gun reading
constexpr u32 kRawGunX = 0x802CEF5Eu;           // u16: raw horizontal gun reading, 0 = no reading
constexpr u32 kRayDirection = 0x802CEF60u;      // three singles: the shot ray's direction
constexpr u32 kRayOrigin = 0x802CEF70u;         // three words: the shot ray's origin
constexpr u32 kShotY = 0x802CEF84u;             // u16: picture y of the last shot, 0-479
constexpr u32 kMoverPosition = 0x802CEF8Cu;     // s32: a position word published by the scene and mover objects
constexpr u32 kDrawPassWord = 0x802CEF90u;      // word: 0 at each scene run
constexpr u32 kViewMarker = 0x802CEF98u;        // s16: 2 once the view routine ran in the pass
constexpr u32 kFogFrames = 0x802CEF9Cu;         // s32: frames left in the colour transition
constexpr u32 kSwitchReport = 0x802CEFAAu;      // u16: the switches reported by the sound CPU
constexpr u32 kTestSwitchReport = 0x802CEFAEu;  // s16: the test switch reported by the sound CPU
constexpr u32 kSoundRunning = 0x802CEFB0u;      // s16: 0 the sound CPU is not running, 1-10 running
constexpr u32 kCoinReport = 0x802CEFB2u;        // s16: the coin count, -1 while the mailbox is busy
constexpr u32 kMusicState = 0x802CEFB8u;        // u16: this cabinet's music state word
constexpr u32 kSoundInit = 0x802CEFBAu;         // s16: 1 once the sound system is set up
constexpr u32 kPeerMusicState = 0x802CEFBCu;    // u16: the other cabinet's music state word
constexpr u32 kSoundEnable = 0x802CEFC4u;       // s16: 0 sound off, 1 on, 2 reduced
constexpr u32 kProjectionParam = 0x802CEFC8u;   // s16: projection value, 1440 by default
constexpr u32 kViewInUse = 0x802CEFD0u;         // word: address of the viewpoint record in use
constexpr u32 kLightInUse = 0x802CEFD4u;        // word: address of the light record in use
constexpr u32 kPeerStamp = 0x802CEFE8u;         // the other cabinet's date-time stamp, as last received
constexpr u32 kOwnStamp = 0x802CEFECu;          // this cabinet's date-time stamp
constexpr u32 kPeerSide = 0x802CEFF4u;          // s32: the other cabinet's side bit
constexpr u32 kStateLatch = 0x802CEFF8u;        // word: latch of one game state
constexpr u32 kLinkedLatch = 0x802CF008u;       // s32: a game state that takes play frames in set-up
constexpr u32 kSoundSetNumber = 0x802CF01Cu;    // word: the sound set last selected
constexpr u32 kHoldFlag = 0x802CF034u;          // word: the local player record's driver pauses while set
constexpr u32 kStatusMessage = 0x802CF064u;     // s16: state of the status display
constexpr u32 kP1Held = 0x802CF08Cu;            // word: player 1's held inputs, 1 = active
constexpr u32 kTestTick = 0x802CF0B4u;          // word: frames since the test page's entry
constexpr u32 kBusyEscape = 0x802CF0C4u;        // word: ends the sound status copy's busy wait early
constexpr u32 kP1Pressed = 0x802CF0E0u;         // word: player-1 inputs newly pressed at the last read
constexpr u32 kToolState0 = 0x802D0058u;        // word: first state word of the tool screens
constexpr u32 kToolState1 = 0x802D005Cu;        // word: second state word of the tool screens
constexpr u32 kToolState2 = 0x802D0060u;        // word: third state word of the tool screens
constexpr u32 kSearchResult = 0x802D0510u;      // s32: spawn-list / track-bank search: 0 found, 1 not, 2 bad
constexpr u32 kGroupResult = 0x802D0514u;       // s32: model-group search; while non-zero the selection stays -1
constexpr u32 kToolPage = 0x802D0518u;          // s32: screen state 0-7 of the tool screen
constexpr u32 kTimerState = 0x802D051Cu;        // s32: 0 running, 1 stopped, 2 editing, 3 timed wait
constexpr u32 kBankRequest = 0x802D0520u;       // s32: the track bank asked for
constexpr u32 kPlayControl = 0x802D0524u;       // word: bit 0 restart, 1 hold, 2 single step, 8 aim the view
constexpr u32 kSpawnBlock = 0x802D0550u;        // word: address of the spawn-list block
constexpr u32 kTrackBankCount = 0x802D0554u;    // s32: track banks, at most 8
constexpr u32 kTrackBanks = 0x802D0558u;        // 8 words: track bank addresses
constexpr u32 kTrackBlock = 0x802D0578u;        // word: address of the track-bank block
constexpr u32 kGroupCount = 0x802D057Cu;        // s32: model groups, 0-8
constexpr u32 kGroupTable = 0x802D0580u;        // 8 words: address of model group i
constexpr u32 kGroupBlock = 0x802D05A0u;        // word: address of the model-group block
constexpr u32 kTapCounters = 0x802D05A4u;       // 5 s8: the button-stepped viewpoint's counters
constexpr u32 kSelectedSlot = 0x802D05ACu;      // s32: the running slot
constexpr u32 kLastFrame = 0x802D05B0u;         // s32: 1 while a track stands on its last frame
constexpr u32 kSlotReload = 0x802D05B4u;        // s32: slot value b of the running slot
constexpr u32 kRepeatCountdown = 0x802D05B8u;   // s32: passes left of the running slot
constexpr u32 kFirstModel = 0x802D05C0u;        // s32: first test model, -1 none
constexpr u32 kLastModel = 0x802D05C4u;         // s32: last test model
constexpr u32 kModelGroup = 0x802D05C8u;        // s32: model group drawn, 0-7 or -1
constexpr u32 kSlotTableA = 0x802D05D0u;        // 8 s16: slot waits
constexpr u32 kSlotTableB = 0x802D05E0u;        // 8 s16: slot reload enables
constexpr u32 kSlotTableC = 0x802D05F0u;        // 8 s16: slot repeat counts
constexpr u32 kTableToggle = 0x802D0600u;       // u16: 1 after every load
constexpr u32 kPointP = 0x802D0638u;            // three s32: start position of the track objects
constexpr u32 kPointAngles = 0x802D0644u;       // three u16: their angles
constexpr u32 kToolTrack = 0x802D0680u;         // track state of the open track
constexpr u32 kTrackFrames = 0x802D0744u;       // s16: frame count of the open track
constexpr u32 kTrackFrame = 0x802D0746u;        // s16: frame of the open track
constexpr u32 kTrackBankIndex = 0x802D0748u;    // s32: index of the open bank
constexpr u32 kToolViewOrigin = 0x802D0750u;    // three s32: the tool viewpoint, then three s16 angles at 0x802D075C
constexpr u32 kToolViewAngles = 0x802D075Cu;    // three s16: the tool viewpoint's angles
constexpr u32 kStoredViewOrigin = 0x802D0768u;  // three s32: the stored viewpoint
constexpr u32 kStoredViewAngles = 0x802D0774u;  // three s16: its angles
constexpr u32 kViewRecall = 0x802D077Cu;        // s32: 0-2, recall phase of the stored viewpoint
constexpr u32 kSceneColour = 0x802D0794u;       // 0x00RRGGBB: the tool scene's colour
constexpr u32 kStepSize = 0x802D0798u;          // s32: a power of two 1-32768
constexpr u32 kLightPower = 0x802D079Cu;        // s16 0-16384
constexpr u32 kAmbient = 0x802D079Eu;           // s16 0-16384
constexpr u32 kLightAngles = 0x802D07A0u;       // three s16
constexpr u32 kLightAxes = 0x802D07A6u;         // s16 0-5: axis order of the light
constexpr u32 kDepthCurve = 0x802D07A8u;        // byte 0-11: curve of the colour transition
constexpr u32 kDepthLength = 0x802D07AAu;       // s16 0-256: its entry count
constexpr u32 kPlacements = 0x802D1990u;        // 25 entries of 16 bytes: x, y, z, turn angle
constexpr u32 kSoundRequests = 0x802D1B20u;     // 30 entries of 40 bytes
constexpr u32 kDeviceStep = 0x802D2934u;        // s32: step word of the device-test page
constexpr u32 kPaletteSave = 0x802D2940u;       // red, green, blue: 256 halfwords each
constexpr u32 kHandlerTable = 0x802D3060u;      // 9 interrupt handler addresses, entry 8 = IP7 (timer)
constexpr u32 kLinkInLength = 0x802F3100u;      // u16: length of the incoming link frame
constexpr u32 kLinkInData = 0x802F3102u;        // 1024 bytes of the incoming link frame
constexpr u32 kPeerFrameType = 0x802F3502u;     // byte: type of the incoming link frame
constexpr u32 kLinkFrameAt = 0x802F3504u;       // u16: word of the incoming link frame (the frames the peer lags)
constexpr u32 kLinkOutLength = 0x802F3910u;     // u16: length of the outgoing link frame
constexpr u32 kLinkOutData = 0x802F3912u;       // 1024 bytes of the outgoing link frame
constexpr u32 kLinkOutType = 0x802F3D12u;       // byte: type of the outgoing link frame
constexpr u32 kRecFrames = 0x802F3FB0u;         // play record: record frames
constexpr u32 kRecGameFrames = 0x802F3FBCu;     // play record: game frames
constexpr u32 kRecRatioBase = 0x802F3FC8u;      // play record: ratio base
constexpr u32 kGamePart = 0x802F3FDCu;          // s32: 1-based part of the game
constexpr u32 kStagePoint = 0x802F3FE0u;        // s32: point reached in the part
constexpr u32 kPeerStatus = 0x802F3FFDu;        // byte: the other cabinet's game flags, last frame read
constexpr u32 kGameState = 0x802F4000u;         // word: game state; its byte 0x802F4000 is bits 24-31
constexpr u32 kMusicTrack = 0x802F404Cu;        // s16: music track playing now, -1 none
constexpr u32 kSideFlags1 = 0x802F404Fu;        // byte: flags of side 1
constexpr u32 kSideFlags2 = 0x802F4050u;        // byte: flags of side 2
constexpr u32 kRankingTable = 0x802F4990u;      // two-name ranking rows, exchanged when linked
constexpr u32 kFogTarget = 0x8033A210u;         // red, green, blue (8.8), then 256 table entries
constexpr u32 kFogCurrent = 0x8033A420u;        // current colour (8.8)
constexpr u32 kViewBlock = 0x8033A730u;         // 60 bytes: view parameters, value slots, colour pairs
constexpr u32 kOwnBlock = 0x8033B1F0u;   // 228 bytes: this cabinet's record, sent every frame; byte 0 = set-up stage
constexpr u32 kPeerBlock = 0x8033B2D4u;  // 228 bytes: the other cabinet's last record; byte 0 = peer state

// ---- routines that several topics call -------------------------------------------------------
constexpr u32 kCacheWriteBack = 0x80000470u;     // (address, bytes)
constexpr u32 kPrint = 0x800016BCu;              // (column, row, string, attribute)
constexpr u32 kPrintDec = 0x8000173Cu;           // (column, row, value, width), fifth: attribute
constexpr u32 kPrintDigits = 0x80001884u;        // (column, row, value, digits), fifth: attribute
constexpr u32 kPrintHex = 0x8000191Cu;           // (column, row, value, digits), fifth: attribute
constexpr u32 kPrintFloat = 0x800023F0u;         // (column, row, value bits), fifth..: width, decimals, attribute
constexpr u32 kYScrollWord = 0x800026F4u;        // a0 -> one text-layer scroll word
constexpr u32 kXScrollWord = 0x80002700u;        // a0 -> the other one
constexpr u32 kTileBlockMirrored = 0x8000278Cu;  // as kTileBlock, mirrored and flipped
constexpr u32 kFillEntry = 0x800028FCu;          // (column, row, entry, width), fifth: height
constexpr u32 kPaletteEntry = 0x80002E4Cu;       // (bank, entry, colour 0x00RRGGBB)
constexpr u32 kColourToEntry = 0x80002F30u;      // (palette index, colour number)
constexpr u32 kK5m1Reg2A = 0x800030C8u;          // (value) the K5M1 register 0xA6A0802A
constexpr u32 kPaletteRotate = 0x80003108u;      // (first slot, last slot, rotation)
constexpr u32 kProjection2 = 0x800041A0u;        // three projection halfwords
constexpr u32 kLightColour = 0x800042E0u;        // colour 0x00RRGGBB into K5M1 0x00-0x04
constexpr u32 kPanelWidth = 0x800098D0u;         // (panel kind): v0 = its width
constexpr u32 kEmptyHook = 0x8000A2A0u;          // returns -1; called with marker values
constexpr u32 kCoins = 0x8000AD34u;              // v0 = coins not yet passed on
constexpr u32 kReadCredits = 0x8000AD40u;        // v0 = service_credits
constexpr u32 kSpendCoins = 0x8000AD4Cu;         // a0 = coins used (reported to the sound CPU's mailbox)
constexpr u32 kSpendCredits = 0x8000AD94u;       // a0 = credits used (count held at 0 and above)
constexpr u32 kSaveSettings = 0x8000C3A0u;       // settings copy -> backup-RAM block 2
constexpr u32 kSavedSettingsSend = 0x8001033Cu;  // the saved setting bytes, through the setting send
constexpr u32 kPlayFiling = 0x80012808u;         // add the play record to the bookkeeping
constexpr u32 kReinit = 0x800129F8u;             // cleared, marked and saved
constexpr u32 kDisplayReset = 0x80012AF0u;
constexpr u32 kContinueStart = 0x80012BA4u;  // start a play record of kind 4
constexpr u32 kGameEnd = 0x80012BF4u;        // a0 = end-point
constexpr u32 kNewGameStart = 0x80012C1Cu;   // a0 = flag
constexpr u32 kAutoFireOpen = 0x80012FE4u;
constexpr u32 kAutoFireClose = 0x80013004u;
constexpr u32 kTimersClear = 0x80013028u;
constexpr u32 kCountersClear = 0x8001303Cu;
constexpr u32 kPlayerInit = 0x80013058u;  // a0 = player/route word
constexpr u32 kStatusBits = 0x80013170u;  // a0 = record: position and fire bits
constexpr u32 kPauseSwitch = 0x800132D8u;
constexpr u32 kLocalFrame = 0x800134A0u;
constexpr u32 kShots = 0x80013644u;
constexpr u32 kShotHit = 0x80013BB4u;
constexpr u32 kStandRoutine = 0x80013C20u;  // a0 = record: default counting direction
constexpr u32 kSegmentStart = 0x80013C54u;  // restarts player record a0
constexpr u32 kRecordInit = 0x80013D44u;    // (index, word +856, state word, follow-up flag)
constexpr u32 kRecordsUpdate = 0x80014994u;
constexpr u32 kAddPoints = 0x80014B48u;  // (player record, amount)
constexpr u32 kEmptyRoutine = 0x80014B90u;
constexpr u32 kReloadRequest = 0x80014B98u;  // (player record): sets bit 1 of its halfword +890
constexpr u32 kLocalCounters = 0x80014CC0u;
constexpr u32 kHandoverRequest = 0x80015198u;  // a0 = 16-bit object id
constexpr u32 kRankingEntry = 0x800151DCu;     // (player record)
constexpr u32 kCoinDisarm = 0x80015B74u;
constexpr u32 kCoinStep = 0x80015B80u;          // a0 = link flag
constexpr u32 kFlowEntry = 0x80016698u;         // a0 = record: the player-out step
constexpr u32 kFlowHandler = 0x80016B3Cu;       // a0 = record
constexpr u32 kFlowAim = 0x80016E00u;           // a0 = record
constexpr u32 kCountdownReceive = 0x80016E28u;  // a0 = the other cabinet's countdown
constexpr u32 kAgreement = 0x80017350u;         // v0 = link-state code, 1 = not linked
constexpr u32 kPeerCountdown = 0x80017448u;     // v0 = the other cabinet's countdown
constexpr u32 kDemoSoundRule = 0x80017560u;
constexpr u32 kLeaveWishInput = 0x8001761Cu;
constexpr u32 kDigitLine = 0x8001AE20u;    // (anchor, row, low, high), fifth: alignment code
constexpr u32 kMeasureLine = 0x8001B1F8u;  // (anchor, low, high, alignment), fifth/sixth: result words
constexpr u32 kCreditBox = 0x8001D8D8u;    // a0 = row: v0 = the item's column
constexpr u32 kState11Step = 0x8001DB08u;
constexpr u32 kBlankRow26 = 0x8001DB68u;      // columns 9-30 of row 26
constexpr u32 kBlankRows18 = 0x8001DBBCu;     // row 18 columns 15-24, rows 19-20 columns 3-36
constexpr u32 kStateStep = 0x8001DC68u;       // a0 = state of the 14-state machine
constexpr u32 kPayCredits = 0x8001DCE0u;      // (amount, order): v0 0 paid, -1 short
constexpr u32 kCoinsToCredits = 0x8001DE4Cu;  // at most once a frame
constexpr u32 kForcedRefresh = 0x8001DF48u;
constexpr u32 kChoiceFrame = 0x8001F384u;     // the choice screen's per-frame routine
constexpr u32 kNameEntrySet = 0x80023A74u;    // (table, place)
constexpr u32 kRankingsReset = 0x80023BA0u;   // both ranking tables back to their defaults
constexpr u32 kRankInsert = 0x80024128u;      // (&entry, table): v0 = place 1-20, 21 none
constexpr u32 kPackRanking = 0x80024234u;     // (table, destination)
constexpr u32 kTakeOnce = 0x80024608u;        // (&packed table)
constexpr u32 kSequenceParams = 0x80025434u;  // (table, place)
constexpr u32 kSequenceStart = 0x80025444u;
constexpr u32 kSequenceStep = 0x800255CCu;        // v0: -1 none started, 0 running, 1 finished
constexpr u32 kK7b3Init = 0x80025610u;            // K7B3 initialisation
constexpr u32 kBankMode0 = 0x800256A0u;           // bank register: keep bit 2 only
constexpr u32 kBankMode2 = 0x80025704u;           // bank register: bit 2 kept, low bits 2
constexpr u32 kPacedRead = 0x80025948u;           // (destination, word address, halfwords)
constexpr u32 kK7b3Upload = 0x800259F0u;          // 0x18000 halfwords from a0
constexpr u32 kDepthCueLoad = 0x80025B18u;        // (256 halfwords): uploads the depth-cue table
constexpr u32 kFlagSet = 0x80025BCCu;             // sets the K7B3 depth-cue flag
constexpr u32 kWaitBlankEnd = 0x80025BE8u;        // waits for the end of a vertical blank
constexpr u32 kStableLine = 0x80025C54u;          // v0 = K2R8 position word (line << 1 | vblank)
constexpr u32 kStreamEntry = 0x80025E7Cu;         // a0 = direct entry: halfwords 2-27 to K7B3
constexpr u32 kPatternFill = 0x800264A8u;         // fills the K7B3 words 0x200000-0x217FFF
constexpr u32 kRampLoad = 0x800265A4u;            // PCZ ramp and live-half switch
constexpr u32 kIsMode0 = 0x8002668Cu;             // v0 = 1 when the bank's low bits read 0
constexpr u32 kIsMode1 = 0x800266A0u;             // v0 = 1 when the bank bits read 1
constexpr u32 kIsMode2 = 0x800266B8u;             // v0 = 1 when the bank bits read 2
constexpr u32 kFlagClear = 0x800266E0u;           // K7B3 flags bit 0 cleared
constexpr u32 kPatternDisplayPrep = 0x80026700u;  // display set-up for the patterns
constexpr u32 kPageSwitch = 0x8002673Cu;          // a0 = pattern number
constexpr u32 kShotAtLocal = 0x8002759Cu;         // the player test routine of the test words
constexpr u32 kCountersReset = 0x80027640u;
constexpr u32 kAutoUpdate = 0x8002765Cu;    // a0 = the other record
constexpr u32 kTargetChoice = 0x80027884u;  // (&x/y, &view position, &view angles): v0
constexpr u32 kDemoUpdate = 0x80027A74u;    // a0 = record
constexpr u32 kDemoShotRay = 0x80027BE0u;
constexpr u32 kPlayerUpdate = 0x80027C2Cu;  // a0 = record
constexpr u32 kPlayerShotRay = 0x80027D24u;
constexpr u32 kPartnerUpdate = 0x80027D80u;  // a0 = record
constexpr u32 kSqrt = 0x800288E0u;           // f12 = a: f0 = square root, 0 when a is not above 0
constexpr u32 kTan = 0x800289ECu;            // f12 = x: f0 = tangent
constexpr u32 kCos = 0x80028BA8u;            // f12 = x: f0 = cosine
constexpr u32 kAtan = 0x80028C9Cu;           // f12 = x: f0 = arctangent
constexpr u32 kAcos = 0x80028EDCu;           // f12 = x: f0 = arccosine
constexpr u32 kViewWords = 0x80029370u;      // (view record, buffer); v0 = block length
constexpr u32 kViewMover = 0x80029A80u;      // a0 record, a1 buttons, a2 speed index
constexpr u32 kGroupSearch = 0x8002ACA0u;
constexpr u32 kGroupDraw = 0x8002AD74u;   // a0 = entry of the model-group table, -1 none
constexpr u32 kRecordSave = 0x8002AF54u;  // the persistent record to backup RAM
constexpr u32 kRecordLoad = 0x8002B118u;  // persistent record into the work area
constexpr u32 kSpawnSearch = 0x8002B5B8u;
constexpr u32 kSteppedView = 0x8002B6ECu;      // (held bits, steps...), stack: steps and addresses
constexpr u32 kPositionReadout = 0x8002BB58u;  // a0 column, a1 row, a2 words, a3 halfwords; fifth: mode
constexpr u32 kTrackObject = 0x8002BD50u;      // handler of a group leader
constexpr u32 kTrackSearch = 0x8002E688u;
constexpr u32 kFullDraw = 0x8002FD70u;           // (column, row, width, items), fifth: item table
constexpr u32 kClearRect = 0x8002FE74u;          // (column, row, width, height)
constexpr u32 kCursorUpdate = 0x8002FF38u;       // (column, row, width, rows), stack: table, step, activate, value step
constexpr u32 kCreateMultiPart = 0x80031BECu;    // (type, descriptor): v0 = head index or -1
constexpr u32 kEyeProject = 0x80032460u;         // (eye position, eye angles, point, projection record)
constexpr u32 kObjectProject = 0x800326D4u;      // (object, part, screen x/y): through the camera
constexpr u32 kObjectEyeProject = 0x800329BCu;   // (object, part, eye position, eye angles), fifth: screen x/y
constexpr u32 kCreateByType = 0x800333A0u;       // (kind, &position, &angles, parent id): v0 = index or -1
constexpr u32 kOrientation = 0x80033878u;        // (block, reference index, &three words, &three halfwords)
constexpr u32 kPointInFrame = 0x8003413Cu;       // (point, reference, out)
constexpr u32 kFloatRotation = 0x800343E0u;      // (angle x, y, z, &nine Q14 halfwords): Ry.Rx.Rz, in floats
constexpr u32 kRomTextA = 0x8003471Cu;           // (column, row, attribute): the text at kTextA
constexpr u32 kRomTextB = 0x800347C8u;           // (column, row, attribute): the text at kTextB
constexpr u32 kOpenById = 0x80034A8Cu;           // (bank id, track index or negative, state, count halfword)
constexpr u32 kCountA = 0x80034B2Cu;             // (bank id): frame count of track 0, first table
constexpr u32 kReaimedStartEnd = 0x800352C8u;    // (frame, state, &start, &end), then &angles, &out, &out angles
constexpr u32 kReaimedStart = 0x80035950u;       // (frame, state, &start, &angles), fifth/sixth: outputs
constexpr u32 kPoseOnObject = 0x80035BD8u;       // (frame, track, pool index, &position), stack: &angles
constexpr u32 kEasedPoseOnObject = 0x800363CCu;  // (frame, track, index, &start pos), stack: 3 words
constexpr u32 kPoseOnParent = 0x80036DA8u;       // (frame, track, &base pos, &base angles), stack: &out x2
constexpr u32 kBlendGrowing = 0x800374D8u;       // pose on base A blended to a stored pose on base B
constexpr u32 kBlendEased = 0x80038510u;         // pose on base A eased in from a stored pose on base B
constexpr u32 kLastFrameStore = 0x80039530u;     // (track state, slot): last frame into the slot tables
constexpr u32 kBasedTrackPose = 0x800395CCu;     // the pose turned toward a target
constexpr u32 kAimSetupB = 0x8003A3F8u;          // (state, slot)
constexpr u32 kTrackPoseB = 0x8003A494u;         // (frame, state, slot, target), then aim frame, &out, &out angles
constexpr u32 kEmptyHandler = 0x8003A9F0u;       // returns at once
constexpr u32 kAttachedPose = 0x8003A9F8u;       // owners run by it keep their flattened parts
constexpr u32 kObjectStep = 0x8003DC9Cu;         // (record): the large per-object step
constexpr u32 kAnchoredBlend = 0x80043248u;      // the per-frame routine of a root record
constexpr u32 kFreePiece = 0x80046754u;          // free pieces of the aiming handlers
constexpr u32 kAttachedPiece = 0x80046938u;      // handler of an anchored one
constexpr u32 kLoosePart = 0x80046C64u;          // (record, linked, record): v0 = new loose part or 0
constexpr u32 kPartRoutine = 0x80047A20u;        // handler of a group's part records
constexpr u32 kTurnToward = 0x8004FB40u;         // (matrix, &vector, weight bits, out): v0 = 1 written
constexpr u32 kAimedPart = 0x8004FE70u;          // the common per-frame part routine
constexpr u32 kPlaneAngle = 0x800519E8u;         // (&v floats, &p, &q halfwords): f0 = angle of v in the plane
constexpr u32 kMatrixBlend = 0x80053DE4u;        // (M, &F, &U, t bits, D at sp+16): v0 = 1 when D is whole
constexpr u32 kBlendedPart = 0x8005F45Cu;        // multi-part model step of the neighbouring family
constexpr u32 kPartStep = 0x80061008u;           // (part record): the shared part routine
constexpr u32 kCameraProject = 0x80064FACu;      // (point, projection record): the current camera
constexpr u32 kPartPose = 0x80067690u;           // (part record): one part of a multi-part object
constexpr u32 kPartPoseChosen = 0x80067C68u;     // drives and draws a part from its track
constexpr u32 kSpawningAttachment = 0x80068508u;  // (record): the large per-object routine
constexpr u32 kBouncingObject = 0x8006A0A8u;
constexpr u32 kFacingObject = 0x8006A3D4u;
constexpr u32 kCounterpart = 0x8006A6E4u;        // (handler): v0 = its follow-up handler
constexpr u32 kAngleStep = 0x8006ED84u;          // (&s16 value, &s16 rate, far, rest), mode at sp+16
constexpr u32 kCarriedLaunch = 0x80071404u;      // kinds 7, 8, 9, 11
constexpr u32 kParentFrame = 0x80072794u;        // (linked, record)
constexpr u32 kUnpackVector = 0x8007DB24u;       // (&packed vector, &three words): v0 = wide flag
constexpr u32 kModelRayTest = 0x8007DBBCu;       // (model, &translation, &matrix, &origin), +16 &direction, +20 &result
constexpr u32 kNoHitHandler = 0x8007FB98u;       // returns 0: a part entry's "no contact routine"
constexpr u32 kSphereHit = 0x80080F08u;          // ray-against-sphere test of kinds 1, 2 and 12
constexpr u32 kSoundCue = 0x80083190u;           // (cue, &point, owner key)
constexpr u32 kOrientedSpawner = 0x80083298u;    // (&point, &direction, 0, &owner), kinds at sp+16, sp+20
constexpr u32 kRandomKindSpawner = 0x80083E2Cu;  // (&point, &direction, 0, 0)
constexpr u32 kParentFrameSpawner = 0x80084020u;  // (code, &position, &floats, &record)
constexpr u32 kResolveShot = 0x80084598u;         // (&origin, &direction): v0 non-zero = hit
constexpr u32 kSequenceDraw = 0x80085500u;        // frame-table model of a record at its frame counter
constexpr u32 kSequenceDrawParam = 0x80085670u;   // the same with the draw parameter
constexpr u32 kDriftingDraw = 0x80085734u;        // their routine
constexpr u32 kAngledDraw2 = 0x80085A50u;
constexpr u32 kFollower = 0x80085B34u;     // default handler of an oriented object with a parent
constexpr u32 kAttach2 = 0x80086C28u;      // per-frame handler of the kind-5 records
constexpr u32 kBlendedDraw = 0x80086F70u;  // steps, draws and ends a frame-keyed model sequence
constexpr u32 kPlayerOffsetDraw3 = 0x800871A0u;
constexpr u32 kPlayerOffsetDraw = 0x8008754Cu;
constexpr u32 kViewSequence = 0x8008778Cu;      // handler of a spawned record whose entry names none
constexpr u32 kPicker = 0x80088180u;            // view-matrix or fixed-matrix sequence, by a random bit
constexpr u32 kFollowMarker = 0x80089C78u;      // per-frame handler of the screen element
constexpr u32 kOffsetSetup = 0x80089FB0u;       // handler of every directed object
constexpr u32 kAnchoredModel = 0x8008BFA0u;     // the light direction model near the viewer
constexpr u32 kRowTimes = 0x8008F23Cu;          // (M, v, w): w := v x M, 32-bit sums
constexpr u32 kRowTimesFull = 0x8008F2E8u;      // (M, v, w): w := v x M, full precision
constexpr u32 kAdjugate = 0x8008F59Cu;          // (M, D): D := adjugate of M / 16384
constexpr u32 kRotXZY = 0x8008F8F4u;            // (x, y, z, out): Q14 matrix Rx.Rz.Ry
constexpr u32 kSelectedRotation = 0x80090058u;  // nine Q14 halfwords at a3 from angles a0-a2
constexpr u32 kClearAll = 0x80090628u;          // every backup-RAM block made invalid
constexpr u32 kViewRay = 0x800909A0u;           // (x, y, &origin, &direction)
constexpr u32 kCopyRefs = 0x80090C70u;          // references to the aim code
constexpr u32 kPulseStep = 0x80090F70u;         // a0 = request code
constexpr u32 kAimReset = 0x800911B8u;
constexpr u32 kCaptureStep = 0x800912D8u;    // a0 = leave-test flag
constexpr u32 kFallDelayed = 0x80091674u;    // (colour, frames, delay)
constexpr u32 kFallLimited = 0x800917E0u;    // (colour, frames, strength limit)
constexpr u32 kRiseLimited = 0x8009186Cu;    // (colour, frames, strength limit): towards the colour
constexpr u32 kOverride = 0x8009192Cu;       // a0 = colour: full strength for one frame
constexpr u32 kAdjustOpen = 0x80091A00u;     // gun-adjustment text screen
constexpr u32 kAdjustStep = 0x80091ADCu;     // v0 = remaining time, -1 ended
constexpr u32 kDrawPass = 0x80094D58u;       // a0 = record
constexpr u32 kWorldModels = 0x80094EE0u;    // (origin, direction, &hit result): v0 = code or 0
constexpr u32 kParticlePass = 0x800953C0u;   // draw pass of the effect particle table
constexpr u32 kDustParticles = 0x80097560u;  // (&position words, &angles, -, amount): eight particles
constexpr u32 kEntryCopy = 0x800985C0u;      // (index, &position words, &angle halfwords)
constexpr u32 kResetRows = 0x80099470u;      // mode 0, phase 0
constexpr u32 kSetMode = 0x8009A00Cu;        // (mode, stamp)
constexpr u32 kViewParamTo = 0x8009A028u;    // (f12 target, f14 speed)
constexpr u32 kSaveBlock = 0x8009A150u;      // (record): +0 := 2, the four values
constexpr u32 kRestoreBlock = 0x8009A17Cu;   // (record)
constexpr u32 kReset = 0x8009BF0Cu;
constexpr u32 kStatsLeave = 0x8009BF34u;
constexpr u32 kStatsFrame = 0x8009BF84u;      // one step of the statistics screen sequence
constexpr u32 kScrollStart = 0x8009C670u;     // (speed): starts the scrolling text screen
constexpr u32 kScrollStep = 0x8009C7A4u;      // one frame of it
constexpr u32 kScrollClear = 0x8009CB8Cu;     // clears the text layer and both scrolls
constexpr u32 kSendLevels = 0x8009D900u;      // a0 = the four level bytes: to the sound CPU
constexpr u32 kChannelStart = 0x8009D9A8u;    // (channel, sound): 0x4000 + sound
constexpr u32 kChannelStop = 0x8009D9F0u;     // a0 = channel
constexpr u32 kChannelBusy = 0x8009DA68u;     // (channel): v0 = 1 while playing
constexpr u32 kCancelRequest = 0x8009EF28u;   // (code, 0): the first active request of the code stops
constexpr u32 kSoundActive = 0x8009EFB0u;     // a0 = code; v0 = state of its first active entry
constexpr u32 kRequestMod = 0x8009FE7Cu;      // (code, &position, 0, 0), +16 parameter
constexpr u32 kStopAllButCoin = 0x8009FF68u;  // every sound but the switch-on sound stopped
constexpr u32 kStopAll = 0x800A009Cu;
constexpr u32 kMusicSelect = 0x800A0140u;    // a0 = track, -1 none
constexpr u32 kNumberedSound = 0x800A01A8u;  // a0 = sound code
constexpr u32 kMusicRelease = 0x800A027Cu;
constexpr u32 kSegmentOpen = 0x800A0E5Cu;    // (player record)
constexpr u32 kTrackPosition = 0x800A10DCu;  // a0 = record: the bare track pose
constexpr u32 kSetSlot1 = 0x800A1844u;       // (&four values, frames)
constexpr u32 kSetSlot2 = 0x800A18ACu;
constexpr u32 kPlayGlobals = 0x800A1914u;
constexpr u32 kRecordDriver = 0x800A1AA8u;
constexpr u32 kHookCaller = 0x800A1CC8u;
constexpr u32 kInfoPanel = 0x800A1DACu;     // (column, row): this cabinet's record panel (player records)
constexpr u32 kInfoBlank = 0x800A1F28u;     // (column, row): columns .. 19 of two rows (player records)
constexpr u32 kSwayDrawRamp = 0x800A40A4u;  // update routine, stored in +1136
constexpr u32 kSwayDrawRise = 0x800A45E8u;  // update routine, stored in +1136
constexpr u32 kObjectStart1 = 0x800A5400u;
constexpr u32 kObjectPose1 = 0x800A5598u;
constexpr u32 kObjectStart2 = 0x800A577Cu;
constexpr u32 kObjectPose2 = 0x800A5CA0u;
constexpr u32 kRegisterCallback = 0x800A7840u;   // (routine, frames) on this cabinet's player record
constexpr u32 kWaveShake = 0x800A7BCCu;          // view-effect callbacks handed to kViewCallback
constexpr u32 kFadingSpringShake = 0x800A7E34u;  // random view shake callback
constexpr u32 kFiveStepShake = 0x800A817Cu;      // displaces the player for six frames
constexpr u32 kSixStepShake = 0x800A8618u;
constexpr u32 kInitQueue = 0x800A9D20u;
constexpr u32 kSetSendSwitch = 0x800A9E00u;  // a0 = 1 sends queued link messages, 0 drops them
constexpr u32 kQueueMonitor = 0x800AA59Cu;
constexpr u32 kCloseFrame = 0x800AA76Cu;   // (frame type)
constexpr u32 kInterpret = 0x800AA840u;    // (decoder table or 0)
constexpr u32 kLinkAge = 0x800AAE04u;      // v0 = link frame counter, 0 while the link is down
constexpr u32 kAgeDropped = 0x800AAE24u;   // v0 = 1 while the link frame value is below its limit
constexpr u32 kWriteHeader = 0x800AAE48u;  // writes the frame header at the stream pointer
constexpr u32 kReadHeader = 0x800AAF3Cu;   // (incoming data): v0 = first byte after its header
constexpr u32 kEncode0x1C = 0x800ACAA4u;
constexpr u32 kEncodeObjectHit = 0x800ACB70u;  // link command 0x1E, argument anchor + 24
constexpr u32 kEncodeRemove = 0x800ACD20u;     // encoder of the end-of-object message (0x20)
constexpr u32 kEncodeAction = 0x800ACDA8u;     // encoder of the table-coded action messages
constexpr u32 kEncodeTargetHit = 0x800ADECCu;  // link command 0x34, argument three bytes
constexpr u32 kLinkTrackReset = 0x800B2770u;
constexpr u32 kLinkSend = 0x800B27A8u;
constexpr u32 kLinkReceive = 0x800B2968u;
constexpr u32 kQueueOutcome = 0x800B331Cu;  // a0 = event byte
constexpr u32 kLinkEventsClear = 0x800B3434u;
constexpr u32 kSelectSet = 0x800B3E60u;  // a0 = sound set
constexpr u32 kSoundOn = 0x800B3EA0u;    // sound requests on, sound set 3
constexpr u32 kVoiceCue = 0x800B3EC8u;   // (player record)
constexpr u32 kVoiceCue2 = 0x800B3FF4u;  // (player record)
constexpr u32 kViewVoice = 0x800B40C4u;
constexpr u32 kOnceSound = 0x800B4244u;           // sound cue for this cabinet's record
constexpr u32 kOnceClear = 0x800B42ACu;           // (player record)
constexpr u32 kObjectSound = 0x800B42D4u;         // (object data, position)
constexpr u32 kViewSound9F = 0x800B4CDCu;         // sound 0x9F at the view position
constexpr u32 kParamSound9A = 0x800B4D28u;        // (root + 0x18, &position)
constexpr u32 kParamSound9C = 0x800B4DACu;        // (root + 0x18, &position)
constexpr u32 kMovementSound = 0x800B4FACu;       // (record, &position words): the record's movement sound
constexpr u32 kEmptyMessage = 0x800B5120u;        // (text): empty notice routine
constexpr u32 kEmptyMessageIdText = 0x800B5128u;  // empty report routine (id, text)
constexpr u32 kEmptyDecision = 0x800B5130u;       // empty: takes a text address, does nothing
constexpr u32 kBindById = 0x800B5138u;            // (block, bound id, binding value)
constexpr u32 kBindByIndex = 0x800B52D4u;         // (block, parent index, part number): v0 = parent index
constexpr u32 kPlayerOf = 0x800B5480u;            // (block): v0 = the player record it refers to
constexpr u32 kPerPlayerValue = 0x800B54D8u;      // (player record, entry or -1): v0 = the entry's halfword
constexpr u32 kResetGameState = 0x800B5590u;
constexpr u32 kRingLookup = 0x800B5690u;      // a0 = key: v0 (s16) negative = gone
constexpr u32 kKeyedCreate = 0x800B56ECu;     // (descriptor): v0 = index or -1
constexpr u32 kSetupLinked = 0x800B5858u;     // (id, entry, choice, copy flag): v0 = index or -1
constexpr u32 kSetupLocal = 0x800B59C0u;      // (unused, descriptor)
constexpr u32 kInitBody = 0x800B5A78u;        // (state block): defaults from the descriptor at +8
constexpr u32 kRemoveBody = 0x800B5BC8u;      // (body): removes the object
constexpr u32 kRemoveByOwner = 0x800B5DD4u;   // (body): removes the object
constexpr u32 kRestartScript = 0x800B5E1Cu;   // (block, number, kind): the object takes an event
constexpr u32 kRunBoth = 0x800B5E6Cu;         // (block, code): tells the other cabinet, runs the routine; v0 < 0 wait
constexpr u32 kRunBothArg = 0x800B5F0Cu;      // (block, code, argument): as kRunShared with an argument
constexpr u32 kCreateCopy = 0x800B5FC0u;      // (key, second player, bit 21): v0 = index or -1
constexpr u32 kSelectMusic = 0x800B6340u;     // (request)
constexpr u32 kApplyBlock = 0x800B63F0u;      // (player record): v0 = 1 no block, else 0
constexpr u32 kApplyBlockFull = 0x800B66DCu;  // (player record)
constexpr u32 kScreenMarker = 0x800B6810u;    // (&count, &screen point)
constexpr u32 kCopyService = 0x800B6A50u;     // (body): per-frame service of a copy
constexpr u32 kActivation = 0x800BA278u;      // (body): activation test of a copy
constexpr u32 kActionRequest = 0x800BE7F0u;   // (object, &point, aim index, aim code): aims and tells
constexpr u32 kAimNear = 0x800BE9C0u;         // (player record, &three words): random point near the player
constexpr u32 kAimClose = 0x800BEBE0u;        // (player, &out): random aim point, narrow margins
constexpr u32 kStatusSwitch = 0x800C72B4u;    // a0 = value for the status halfword
constexpr u32 kReqStart = 0x800C8C30u;        // a0 = parameter
constexpr u32 kReqStep = 0x800C8C40u;         // v0: 0 running, -1 a wait ran out, 1 done
constexpr u32 kAfterGameBlock = 0x800C8C74u;
constexpr u32 kAfterViewBlock = 0x800C8D10u;
constexpr u32 kSendStart = 0x800C92E0u;      // restarts the state transfer
constexpr u32 kSendStep = 0x800C9310u;       // one step of the state transfer
constexpr u32 kStatusSetMode = 0x800CB464u;  // (first, second view parameter)
constexpr u32 kStatusDisplay = 0x800CDF00u;
constexpr u32 kStatusReset = 0x800CF46Cu;
constexpr u32 kGaugeChange = 0x800CF588u;  // (signed frames)
constexpr u32 kStatusBands = 0x800CF618u;  // 1 draws the status bands, else blanks them
constexpr u32 kSetWindow = 0x800CFAB0u;    // (column, row, columns, rows)
constexpr u32 kWindowClear = 0x800CFB34u;
constexpr u32 kWindowAttr = 0x800CFCFCu;      // (attribute): v0 = the previous attribute
constexpr u32 kPutChar = 0x800CFD0Cu;         // (character): one character in the text window
constexpr u32 kWindowPrint = 0x800CFDFCu;     // (string): prints a zero-terminated string
constexpr u32 kWindowHex = 0x800CFF4Cu;       // (value, digits): hexadecimal digits in the text window
constexpr u32 kBufSetWindow = 0x800D0014u;    // (column, row, columns, rows)
constexpr u32 kBufClear = 0x800D0190u;        // clears the second text window's buffer
constexpr u32 kSeedRandom = 0x800D04F0u;      // both states := the frame counter
constexpr u32 kInstallOverlay = 0x800D05E0u;  // (routine): the installed routine
constexpr u32 kZoneTest = 0x800D5878u;        // (block): v0 = 0 nothing, 2 the event fired
constexpr u32 kFallingPiece = 0x800D6574u;
constexpr u32 kPairedSpawn = 0x800DF370u;       // (owner, local x, local z)
constexpr u32 kViewTurnedPair = 0x800E17D0u;    // (parent): two view-scaled records
constexpr u32 kViewTurnedSingle = 0x800E1A00u;  // (parent): one plain key-list record
constexpr u32 kOfferEvent67 = 0x800E9EDCu;      // (player): v0 = 1 when it raised the player's event
constexpr u32 kPlacePart = 0x800F593Cu;         // (part): flags, placement on the parent, draw, request
constexpr u32 kRandomMarking = 0x800FCE30u;     // (&position, &matrix, first model, state byte): v0 = new state
constexpr u32 kTrackTarget = 0x800FE2B8u;       // (record, reference heading, mode 0/1/2)
constexpr u32 kAxisSway = 0x800FE8DCu;          // (record, &reference axis or 0)
constexpr u32 kPointDisplay = 0x80105AB4u;      // (&x, y from the centre, amount): the point display object
constexpr u32 kDescriptorOf = 0x8010FC10u;      // (id): v0 = table entry address or 0
constexpr u32 kKeyEntry = 0x8010FC48u;          // (key): v0 = table word for the key, or 0
constexpr u32 kSplitFields = 0x8010FC80u;       // (value, &word, &word)
constexpr u32 kCacheEmpty = 0x8010FCA0u;
constexpr u32 kCacheEnter = 0x8010FCC8u;   // (id, index)
constexpr u32 kCacheRemove = 0x8010FCE8u;  // (id)
constexpr u32 kWaitPress = 0x801101D0u;    // waits for a newly pressed player-1 input
constexpr u32 kMsgShow = 0x80110AA4u;
constexpr u32 kMsgHide = 0x80110AC0u;
constexpr u32 kMsgQuery = 0x80110B24u;   // v0 = 1 while shown
constexpr u32 kMsgSelect = 0x80110B34u;  // a0 = message number
constexpr u32 kMsgPlace = 0x80110B5Cu;   // (column, row, attribute)
constexpr u32 kMsgStep = 0x80110CD4u;
constexpr u32 kPieceLine = 0x80111030u;         // (column, row, pieces, direction)
constexpr u32 kSystemPagesEnter = 0x80111130u;  // system layer's test pages: entry
constexpr u32 kSystemPagesRun = 0x80111170u;    // ... and their loop until left
constexpr u32 kLeaveTest = 0x801112C4u;         // v0 = 1: select newly pressed with the modifier
constexpr u32 kProbePorts = 0x801131C4u;        // probe of the two player ports
constexpr u32 kReadInputs = 0x80113204u;        // both players' inputs; v0 = player 2's new bits
constexpr u32 kTextStartup = 0x80113680u;       // scroll registers, character set, cleared page
constexpr u32 kClearText = 0x801136B0u;         // blank tiles over the whole tilemap page
constexpr u32 kPrintString = 0x80113804u;       // (column, row, attribute, string)
constexpr u32 kPrintRecords = 0x80113844u;      // (count, address of 16-byte text records)
constexpr u32 kPrintBlinking = 0x801138B8u;     // (count, blinking index, blink attribute, records)
constexpr u32 kPrintHex4 = 0x8011397Cu;         // (column, row, attribute, value): 4 hex digits
constexpr u32 kPrintHex8 = 0x801139DCu;         // (column, row, attribute, value)
constexpr u32 kPrintHexN = 0x80113A88u;         // (column, row, attribute, value), sp+16: digits
constexpr u32 kPrintDecN = 0x80113AD4u;         // (column, row, attribute, value), sp+16: digits
constexpr u32 kK5m1Setup = 0x80113D10u;         // K5M1 registers and palette planes
constexpr u32 kK5m1LayersOn = 0x80113D78u;      // K5M1 display register := 7
constexpr u32 kK5m1LayersOff = 0x80113D8Cu;     // K5M1 display register := 0
constexpr u32 kSendDirect = 0x80113F90u;        // a0 = 28-halfword entry; v0 = 0 sent, else not
constexpr u32 kFrameStart = 0x8011409Cu;        // K3P7 frame start
constexpr u32 kFrameEnd = 0x801141ACu;          // K3P7 frame end
constexpr u32 kK8w2Write = 0x8011429Cu;
constexpr u32 kK4f6Ack = 0x80114490u;           // reads the flag, waits for idle status, acknowledges
constexpr u32 kK3p7Setup = 0x801144CCu;         // K3P7 register set-up through the PIO port
constexpr u32 kWaitDma = 0x80114590u;           // until the K3P7 DMA reports done
constexpr u32 kMemoryTestScreen = 0x801146D0u;  // the memory-test screen
constexpr u32 kSecondPass = 0x8011537Cu;
constexpr u32 kItem8Test = 0x801153DCu;
constexpr u32 kHalfwordSum = 0x80116AC0u;  // (address, bytes): 16-bit sum of the halfwords
constexpr u32 kBringUp = 0x80116F60u;      // sound CPU start and handshake: -1, 0 or 2
constexpr u32 kSoundRun = 0x80117470u;     // run register := 1
constexpr u32 kSoundHold = 0x80117484u;    // sound CPU held in reset
constexpr u32 kInterruptCheck = 0x801191E0u;
constexpr u32 kMessageTable = 0x8011ADC0u;  // 8-byte entries: s16 length, 2 unused, word text
constexpr u32 kMessage1 = 0x8011B398u;
constexpr u32 kDescriptorPlain = 0x8014E01Cu;
constexpr u32 kHandOverTable = 0x801501BCu;  // word: model table of the sequence it ends as
// 47 code addresses, one per request code 0-46: the routine a request record
// keeps (its +516) and a beam part calls to fire; callers that bound the
// code take entry 0 for one outside 1..46.
constexpr u32 kRequestRoutines = 0x80150E40u;
constexpr u32 kSharedRoutines = 0x80150F00u;  // code addresses run on both cabinets
constexpr u32 kBankTableA = 0x80151400u;      // 8-byte entries: bank address, s16 length
constexpr u32 kBankTableB = 0x80152DD0u;      // ids 1..645, used for a negative track index
constexpr u32 kPartPointTable = 0x8015BF6Cu;  // 12 bytes per model from 128; word +4: its part point list
constexpr u32 kTileTableMain = 0x801EA570u;   // the text library's main tile table

// ---- globals and tables that several topics read ---------------------------------------------
constexpr u32 kGameStateTable = 0x8022A170u;  // routine address of each mode
constexpr u32 kSceneRoutines = 0x8022A7B0u;   // one routine address per step number
constexpr u32 kDescriptorB = 0x8022FE14u;     // two descriptors of 12 bytes: items, values, s16 count
constexpr u32 kSettingsMenu = 0x8023014Cu;    // 14 menu rows
constexpr u32 kPartStates = 0x80230320u;      // words: record address per part state 1-15
constexpr u32 kSoundRecords = 0x8023E7A0u;    // 10 bytes per code
constexpr u32 kSoundKinds = 0x8023F38Cu;      // 12 bytes per kind: start, step routine
constexpr u32 kLinkHandlers = 0x8023F4D0u;
constexpr u32 kReactionScript = 0x8023FC54u;  // reaction script of set-up objects, restart script
constexpr u32 kChanceScales = 0x8023FC70u;    // 8 floats, indexed by the setting byte's low 3 bits
constexpr u32 kIdTableA = 0x802402D0u;        // 128 block pointers
constexpr u32 kColourTable = 0x80240CA4u;     // 16 colour words in the program's data
constexpr u32 kHeaderRecords = 0x802BD8A4u;   // 2 text records
constexpr u32 kMatchAttrs = 0x802BDB54u;      // attribute words: status good, status not good
constexpr u32 kTestItems = 0x802BE150u;       // 17 records of 20 bytes
constexpr u32 kItemNames = 0x802BE2A4u;       // 8 bytes an item: name, second string
constexpr u32 kItemNameEnds = 0x802BE32Cu;    // word per item: column before the second string
constexpr u32 kNoEntriesText = 0x802C3D50u;
constexpr u32 kClearStart = 0x802CE730u;          // cleared from here up to the stack top
constexpr u32 kSoundTestKeyed = 0x802CE7C8u;      // s32: the code last started
constexpr u32 kSoundTestCode = 0x802CE7CCu;       // s32: the code to play
constexpr u32 kBookkeepingSubpage = 0x802CE7DCu;  // s16: 0..5
constexpr u32 kSegmentOpened = 0x802CEB74u;       // word: a segment opened this frame
constexpr u32 kAgeMark = 0x802CEBD0u;             // s32: the link age when the send step last ran
constexpr u32 kTileTable = 0x802CED20u;           // pointer to the tile table of the mode
constexpr u32 kTextAttr = 0x802CED24u;            // attribute word of the current text mode
constexpr u32 kScreenMode = 0x802CED28u;          // the text layer's screen mode; 3 for this screen
constexpr u32 kHeld = 0x802CEDA0u;                // s16: player 1's inputs held
constexpr u32 kSwitchRepeat = 0x802CEDA2u;
constexpr u32 kSlotObject = 0x802CEEB0u;   // word each: pool index or -1
constexpr u32 kSideAngles = 0x802CEED0u;   // three halfwords each
constexpr u32 kSlotStart = 0x802CEEE0u;    // three words each
constexpr u32 kSideBank = 0x802CEF10u;     // + 4p: address of the bank-number word
constexpr u32 kSlotRoutine = 0x802CEF30u;  // + 4p: routine address or 0
constexpr u32 kPeerSetting = 0x802CEFF0u;  // s32, -1 until received
constexpr u32 kPeerStatus2 = 0x802F3FFEu;  // byte: the other's, the frame before
constexpr u32 kEcho = 0x802F3FFFu;         // byte: our status as the other last saw it
constexpr u32 kStateFields = 0x802F4010u;  // u32: group fields in bits 20-27, others' fields below
// The parts' command word: the two-bit command fields of the sliding,
// swinging, hinged and switched parts (bits 31-28 the switched pairs'
// fields A and B), the swing request bits and the stretched draws' stop
// bits; its top byte doubles as a level that the state setters raise, bit 23
// a stop.
constexpr u32 kPartCommandWord = 0x802F4014u;
constexpr u32 kGameFlagWord = 0x802F4020u;   // block of game state holding the two selector bytes
constexpr u32 kLeads = 0x802F4048u;          // s16 lead halfwords of the game-state block (two set here)
constexpr u32 kFirstBlock = 0x802F4DC8u;     // body of record i at kBodies + 696 * i
constexpr u32 kDmaStatus = 0xA1000028u;      // non-zero: done
constexpr u32 kK3p7Unclaimed = 0xA100005Cu;  // written 0 before each transfer
constexpr u32 kK3p7CounterReset = 0xA1000060u;
constexpr u32 kK4f6Status = 0xA2000000u;  // write: K3P7 PIO word; read: K4F6 status
constexpr u32 kK4f6Address = 0xA2000002u;
constexpr u32 kK4f6Flag = 0xA2000006u;
constexpr u32 kK4f6Data = 0xA2000008u;
constexpr u32 kK3p7IrqAck = 0xA200000Eu;       // K3P7 interrupt acknowledge: 6 before, 8 after
constexpr u32 kSoundShared = 0xA4400000u;      // RAM shared with the sound CPU
constexpr u32 kControlRegister = 0xA4C3FF0Cu;  // sound CPU control window register
constexpr u32 kStartAddress = 0xA6000000u;     // 64 KB through KSEG1
constexpr u32 kGlyphRam = 0xA6800000u;         // glyph g at + 128 g
constexpr u32 kTilemap = 0xA681E000u;          // 64 x 64 cells, 128 bytes a row
constexpr u32 kPageEnd = 0xA6820000u;
constexpr u32 kK2r8Y = 0xA6820002u;
constexpr u32 kK2r8Reg4 = 0xA6820004u;
constexpr u32 kK2r8Reg6 = 0xA6820006u;
constexpr u32 kK2r8Raster = 0xA6820008u;
constexpr u32 kRasterPort = 0xA682000Au;     // (raster line << 1) | 1 during the vertical blank
constexpr u32 kK2r8Status = 0xA682000Cu;     // bit 0: vertical blank
constexpr u32 kK5m1 = 0xA6A08000u;           // register r at + 2 r
constexpr u32 kBackgroundRed = 0xA6A08010u;  // K5M1 background colour: red, green, blue at +0, +2, +4
constexpr u32 kK5m1LayerReg = 0xA6A0803Eu;   // bit 2: the text layer is drawn
constexpr u32 kPlaneTopR = 0xA6A1FE00u;      // palette entries 0x7F00-0x7FFF of each plane
constexpr u32 kPlaneTopG = 0xA6A2FE00u;
constexpr u32 kPlaneTopB = 0xA6A3FE00u;
constexpr u32 kDataRomBank0 = 0xA8000000u;  // data ROM: R, G, B planes, a byte per entry
constexpr u32 kFontArea = 0xABD15C70u;      // data ROM: glyph data, 128 bytes a glyph
constexpr u32 kK7b3Bank = 0xAC000000u;      // bits 0-1 bank mode, bit 2 live PCZ half
constexpr u32 kBankReadback = 0xAC000002u;  // bit 2: the PCZ half in use
constexpr u32 kK8w2Data = 0xAC400000u;      // bit 15: busy; bit 14: no direct entries
constexpr u32 kK8w2Control = 0xAC400002u;
constexpr u32 kK8w2AddressHigh = 0xAC400004u;
constexpr u32 kK8w2AddrLow = 0xAC400006u;
constexpr u32 kP1Serial = 0xAD000004u;  // write: latch; 12 reads: bit 11 first, 1 = released
constexpr u32 kP2Serial = 0xAD000006u;
constexpr u32 kVblankAck = 0xAD00000Au;

// ---- routines that several topics call -------------------------------------------------------
constexpr u32 kBlendPacket = 0x80005464u;          // (first model, second model, &position, &matrix), level at sp + 16
constexpr u32 kAttachedPoseUndrawn = 0x8003B6ECu;  // (record): the pose step without its draw
constexpr u32 kDetachHandler = 0x800FE180u;        // the handler every group part gets
constexpr u32 kAttachedPartStep = 0x8010C5B0u;     // (part): takes the flags, places and draws
constexpr u32 kAzimuths = 0x80135BE0u;             // 512 bytes of the program's data

// ---- globals and tables that several topics read ---------------------------------------------

// ---- bytes the online session watches ---------------------------------------------------------
// Low bytes of words named above or in their topics (big-endian: the word's
// address + 3), and a halfword at an odd address.
constexpr u32 kPendingCoinsLow = kPendingCoins + 3;  // byte: the credits the online session reads and pays back
constexpr u32 kBookCoinsLow = 0x802F3D27u;   // byte: the bookkeeping's coin count (word 0x802F3D24), wraps at 256
constexpr u32 kLinkModeLow = kLinkMode + 3;  // byte: 0 no game, 1 or 2 a game, 2 once SOLO/LINKED is chosen
constexpr u32 kSequenceModeLow =
    0x802CE92Bu;  // byte of the start screens' word 0x802CE928: 1 while SELECT GAME MODE shows
constexpr u32 kModeChoiceShown = 0x802F3930u;      // byte: 1 while SELECT GAME MODE shows
constexpr u32 kModeChoiceCountdown = 0x802F3933u;  // u16 at an odd address: SELECT GAME MODE's countdown

}  // namespace prog
