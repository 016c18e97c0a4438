// The handlers' road: objects of one-record types whose handlers are object
// handlers the program reaches only through the handler word of a type's
// record entry, each with the fields that handler reads. The road is taken
// only in a game started after six coins: the third road's own test sends
// the stage script to the handlers' road, whose one object, the gate, ends
// at once unless the bookkeeping has counted more than five coins. The values (types, colours, literals, the
// mover's position) are this set's own choices (they come with a ROM set).
//
// The mark-tracking light: its handler lights this cabinet's player record
// each frame from the object's colour word (+0xB0 of its record, the script
// block's +152, which the action-and-word command writes once the handler
// has enabled that write) and from the mover's position word, which its
// script stores; the light computation's literals are placed here. Before
// it sets them, the light's script turns its relative angle y through the
// timed angle turn, a routine that the script calls with a target and a
// step count until it answers done.
//
// The view-carried object: its handler carries a local offset and local
// angles by the view pose of the player its stored player selection names
// (player 1's, selection 1), with the handler's matrix scale and angle
// conversions placed here (the maths library's radians turned into 16-bit
// angles).
//
// The tumbling debris: two multi-part objects of a head (posed by the
// default object handler) and a part on the head's root whose hook routine, run once when an action is filed on the
// part, is one of the two spawner stubs of the debris (vertical velocity 0,
// or 255 plus twice a random byte). The object files one action; the new
// debris record flies forward at the set-up's forward velocity under the
// gravity placed here, spinning at the set-up's spin rate, high above the
// floor. The action's event word is 0, so the debris gets no zone test.
//
// The bottom-line message object: its handler selects the message screen of
// its message number (0: the record's creator leaves it so) on its first run
// and passes each new posted message byte to the bottom message line, in the
// colour word of its record (+0xC0, the script block's relative x) when the
// byte's bit 7 is set. Screen 0's text mode in the screen-mode table is 9, a
// mode with the bottom line; the script posts message 5 with bit 7.
//
// The player-side track followers: one-record objects whose handlers are
// the follower's two entries (side 0 from player 0's word +880, side 1 from
// player 1's). The gate fills each side's start tables as the slot
// followers would, with a bank-number word of 1,023, above the bank table:
// the follower takes its start pose, opens no track and goes idle until its
// life timer ends it (201 calls). The gate brings the followers in late
// (kFollowersWait frames after its list), so that they still live at the
// run's end.
//
// The status caption: its handler puts up the status display's caption of
// the area index on its first run and takes it down on a later run while
// the player runs on a track. Its script also calls the player selector's
// setter twice, with player number 7 (none) and then 2, and then turns the
// caption toward the view-carried object every frame through the
// face-an-object command (its yaw and pitch conversions placed here).
//
// The stretched draw: a multi-part object of a head (posed by the default
// object handler) and a part on the head's root whose handler is the 0x3600
// entry of the three-point draw. Before it activates, its script sets that
// entry's suppress bit through its setter, which the part's first run then
// clears. Once active, the script sets bits of the event-bit halfword of its
// own block through the bit setter: bit numbers 35 (bit 3), 20 (outside the
// halfword) and 0.
//
// The area results screen: a one-record object whose handler is the results
// screen's wrapper without the statistics request, brought in only after
// seven coins (the screen it opens would move the screen mode the six-coin
// game keeps). Its script sets the two words of the area index and gives
// this cabinet's player (player 0) a first and a second total, activates, lets
// the screen open and exchange the results for kResultsFrames frames, and
// ends, which closes the screen. Its request halfword stays 0: nothing is
// drawn.
#include <utility>
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kActionAndWord = 0x800BA5A0u;   // action number from +0, the word +152 from word 1
constexpr u32 kThisObject = 0xFFFFFFFFu;      // the key of the object that runs the script
constexpr u32 kBranch = 0x02, kGreater = 14;  // the branch command's code and the condition GT
constexpr u32 kRoadCoins = 5;                 // more than this many coins take the road
constexpr u32 kNotEqual = 6;                  // the branch command's condition NE
constexpr u32 kGateId = 519;
// The roads behind the gate and the count of coins each is taken at.
constexpr u32 kEmittersCoins = 8, kDrawsCoins = 9, kAttractCoins = 10, kSoundCpuCoins = 11, kCallbacksCoins = 12,
              kMathCallsCoins = 13, kTextWindowCoins = 14, kParticleClearCoins = 15, kChipBlockCoins = 16;

// A road behind the gate: taken at exactly `coins`, its objects (the key
// list `put` writes) either alone, for good, or with the handlers' objects
// and the followers.
struct gate_road {
  u32 coins;
  u32 (*put)(guest_image& img);
  bool with_handlers;
};

// The light object.
constexpr u32 kLightHandler = 0x800A9C28u;
constexpr u32 kLightType = 530;
constexpr u16 kLightModel = 0x50;
constexpr u32 kLightColour = 0x00304060u;    // red 0x30, green 0x40, blue 0x60
constexpr u32 kMoverPosition = 0x802CEF8Cu;  // the position T the light reads
constexpr s32 kLightT = 3 * 51200 + 4000;    // the third mark and 4,000 beyond it
constexpr u32 kLightFloats = 0x802C1478u;
constexpr float kPi = 3.14159265f;
constexpr float kLightLiterals[] = {
    1.0f,           // 0x802C1478: divisor of the overshoot beyond the last mark
    1.0f,           // 0x802C147C: divisor of the overshoot before the first mark
    -3000.0f,       // 0x802C1480: X
    -4000.0f,       // 0x802C1484: Z
    32768.0f,       // 0x802C1488: heading factor (radians to 16-bit angles)
    kPi,            // 0x802C148C: heading divisor
    2147483648.0f,  // 0x802C1490: the unsigned conversion's bound
    32768.0f,       // 0x802C1494: elevation factor
    kPi,            // 0x802C1498: elevation divisor
    2147483648.0f,  // 0x802C149C: the unsigned conversion's bound
    16000.0f,       // 0x802C14A0: divisor of Y for the brightening
    -10.0f,         // 0x802C14A4: the exponent's cut-off
    1.0f,           // 0x802C14A8: the series' leading factor
    8192.0f,        // 0x802C14AC: the factor applied to the sum
    1.0f,           // 0x802C14B0: the overshoot factor's limit
};

// The timed turn: from 30,000 to -30,000 in five steps, the shorter way
// (through 32,767).
constexpr u32 kTimedTurn = 0x800F868Cu;
constexpr u16 kTurnStart = 30000;
constexpr s32 kTurnTarget = -30000, kTurnSteps = 5;
constexpr u16 kTurnAngles[3] = {0x1234, kTurnStart, 0x0567};

// The status caption.
constexpr u32 kCaptionHandler = 0x8010518Cu;
constexpr u32 kCaptionType = 531;
constexpr u16 kCaptionModel = 0x51;
constexpr u32 kSelectorSetter = 0x800D30D0u;  // a2: the player number to select
constexpr u32 kSelections[2] = {7, 2};
constexpr u32 kFaceObject = 0x800C83B8u;  // turns toward the object whose key is word 1
constexpr s32 kCaptionPosition[3] = {2000, -1000, 5000};
constexpr u32 kFaceConversions = 0x802C15C0u;  // yaw, then pitch: factor, divisor, bound

// The view-carried object.
constexpr u32 kViewCarried = 0x8003D4BCu;
constexpr u32 kViewCarriedType = 532;
constexpr u16 kViewCarriedModel = 0x52;     // below 128: not drawn
constexpr u32 kSetSelection = 0x800BA760u;  // the stored player selection from bits 8-9
constexpr s32 kCarriedOffset[3] = {300, -200, 1000};
constexpr u16 kCarriedAngles[3] = {0x0800, 0x1800, 0x0400};
constexpr u32 kCarriedScale = 0x802BFF24u, kCarriedConversions = 0x802BFF28u;

// The tumbling debris.
constexpr u32 kPosedHead = 0x8003A9F8u;  // poses the head from its relative position and angles
constexpr u32 kDebrisStubs[2] = {0x800D5C5Cu, 0x800D5C7Cu};
constexpr u32 kFirstDebrisType = 533;
constexpr u16 kDebrisPartModel = 0x40;  // below 128: not drawn
constexpr s32 kDebrisOrigin[2][3] = {{1000, 500000, 2000}, {-1000, 100000, 3000}};
// The debris singles: the set-up's forward velocity and spin rate, then the
// handler's, from 0x802C16A0 on (0: not used on this road).
constexpr u32 kDebrisSetup = 0x802C170Cu;
constexpr float kDebrisForward = 3.0f, kDebrisSpin = 2.0f;
constexpr u32 kDebrisFloats = 0x802C16A0u;
constexpr float kDebrisLiterals[] = {
    0.0f,                       // 0x802C16A0: spin-to-step scale of the replacement
    0.25f,                      // 0x802C16A4: gravity
    0.0f,                       // 0x802C16A8: floor slope (the floor at 4,792 beyond z = 0)
    0.0f,                       // 0x802C16AC: contact sound threshold
    0.0f,          1.0f, 0.5f,  // 0x802C16B0-0x802C16B8: restitution (a half; no floor is reached)
    0.0f,          0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,  // tilt kicks .. settled spin
    0.5f,                                                           // 0x802C16E0: spin rate to the angle about x
    1.0f,                                                           // 0x802C16E4: spin rate to the drawing angle
    0.0f,          0.0f,                                            // 0x802C16E8, 0x802C16EC: approach window
    0.0f,                                                           // 0x802C16F0: floor-marker slope
    32768.0f,       // 0x802C16F4: heading factor (radians to 16-bit angles)
    kPi,            // 0x802C16F8: heading divisor
    2147483648.0f,  // 0x802C16FC: the unsigned conversion's bound
};

// The bottom-line message object.
constexpr u32 kBottomLine = 0x8010400Cu;
constexpr u32 kBottomLineType = 535;
constexpr u16 kBottomLineModel = 0x53;
constexpr u32 kScreenModeTable = 0x8011A2D0u;  // the text mode of each screen
constexpr u32 kBottomLineMode = 9;
constexpr u32 kBottomLineColour = 0x00123456u;
constexpr u32 kPostedWord = 0x802F404Cu;  // its byte +2 is the posted message byte
constexpr u32 kPosted = 0xFFFF8509u;      // message 5 with bit 7; the other bytes as play leaves them

// The track followers.
constexpr u32 kFollowerEntries[2] = {0x80044B28u, 0x80044B54u};
constexpr u32 kFirstFollowerType = 536;
constexpr u16 kFollowerModel = 0x54;
constexpr u32 kFollowersWait = 380;
constexpr u32 kStartAngles = 0x802CEED0u, kStartPositions = 0x802CEEE0u, kTrackData = 0x802CEF10u;
constexpr u16 kFollowerAngles[2][3] = {{0x0400, 0x0800, 0x0C00}, {0x1000, 0x2000, 0x3000}};
constexpr s32 kFollowerPositions[2][3] = {{100, 200, 300}, {-400, 500, -600}};
constexpr u32 kNoBank = 0x3FF;  // bank number 1,023: no bank of the table's 825

// The stretched draw.
constexpr u32 kStretchedType = 538;
constexpr u32 kStretchedEntry = 0x800F3580u;   // the three-point draw's 0x3600 entry
constexpr u32 kSetSuppress3600 = 0x800F3608u;  // sets the 0x3600 entry's suppress bit
constexpr u32 kBitSetter = 0x800FAE28u;        // (block, bit): bit of the halfword at block + 266
constexpr u32 kEventBits[3] = {35, 20, 0};

// The selector parts: a multi-part object of a head (posed by the default
// object handler) and three parts on it whose handlers are the part handlers
// that no other type names: the two player events by the part's selector
// word (+492, the order code an order filed on the part writes; no order
// is filed on these, and the record's creation leaves the word as it is)
// and the pool's empty handler, a part that does nothing.
constexpr u32 kSelectorPartsType = 582;
constexpr u32 kSelectorParts[3] = {0x800E9F58u, 0x800F4D00u, 0x80030D90u};

// The slot followers: one-record objects whose handlers are the follower
// pair (player 0's and player 1's word +880 choosing the slot). A follower
// acts only for an object created as a shared one (bit 21 or 23 of its
// state flags), which these are not: each run returns at once, leaving the
// slot tables and its record as they are. (Their types lie below the
// 500s, which the stage's roads take up to 584 but for 582.)
constexpr u32 kFirstSlotFollowerType = 497;
constexpr u32 kSlotFollowers[2] = {0x800E4248u, 0x800E44F8u};

// The area results screen.
constexpr u32 kResultsWrapper = 0x80104B14u;
constexpr u32 kResultsType = 539;
constexpr u16 kResultsModel = 0x55;
constexpr u32 kPlayerTotals = 0x802F4060u + 0x388;  // player 0's second total, then its first
constexpr s32 kSecondTotal = 5000, kFirstTotal = 7000;
constexpr u32 kResultsFrames = 10;
constexpr u32 kResultsCoins = 6;         // more than this many coins bring it in
constexpr u32 kAreaWords = 0x802F3FDCu;  // the two words of the area index
constexpr s32 kArea[2] = {2, 2};         // area index 2 + 3 x (2 - 1) - 1 = 4

u32 put_light_object(guest_image& img) {
  for (u32 i = 0; i < sizeof kLightLiterals / sizeof kLightLiterals[0]; ++i)
    img.wf(kLightFloats + 4 * i, kLightLiterals[i]);
  one_record_type(img, kLightType, kLightModel, kLightHandler);
  // Activate, wait two frames (the handler's first run enables the +152
  // write), the angles and the timed turn, the colour word, the mover's
  // position, and wait there.
  const u32 s = img.alloc(4 * 15);
  img.w32(s + 0, command(img, kActivate, kLightType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kWaitFrames, 2u << 16));
  img.w32(s + 12, command(img, kSetAngles, u32(kTurnAngles[0]) << 16));
  img.w32(s + 16, u32(kTurnAngles[1]) << 16 | kTurnAngles[2]);
  img.w32(s + 20, command(img, kCallLong));  // condition 0: always
  img.w32(s + 24, kTimedTurn);
  img.w32(s + 28, u32(kTurnTarget));
  img.w32(s + 32, u32(kTurnSteps));
  img.w32(s + 36, command(img, kActionAndWord));
  img.w32(s + 40, kLightColour);
  img.w32(s + 44, command(img, kStoreWord));
  img.w32(s + 48, u32(kLightT));
  img.w32(s + 52, kMoverPosition);
  img.w32(s + 56, wait_here());
  return s;
}

// `n` conversions of radians into 16-bit angles from `at`, 12 bytes each:
// the factor, the divisor pi and the unsigned conversion's bound.
void put_angle_conversions(guest_image& img, u32 at, u32 n) {
  for (u32 i = 0; i < n; ++i) {
    img.wf(at + 12 * i, 32768.0f);
    img.wf(at + 12 * i + 4, kPi);
    img.wf(at + 12 * i + 8, 2147483648.0f);
  }
}

u32 put_view_carried_object(guest_image& img) {
  img.wf(kCarriedScale, 1.0f / 16384.0f);
  put_angle_conversions(img, kCarriedConversions, 4);
  one_record_type(img, kViewCarriedType, kViewCarriedModel, kViewCarried);
  const u32 s = img.alloc(4 * 11);
  img.w32(s + 0, command(img, kActivate, kViewCarriedType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 12 + 4 * k, u32(kCarriedOffset[k]));
  img.w32(s + 24, command(img, kSetAngles, u32(kCarriedAngles[0]) << 16));
  img.w32(s + 28, u32(kCarriedAngles[1]) << 16 | kCarriedAngles[2]);
  img.w32(s + 32, command(img, kSetSelection, 1u << 8));
  img.w32(s + 36, wait_here());
  return s;
}

// The entry of a head posed by the default object handler, not drawn; the
// multi-part objects of the road share it.
u32 posed_head_entry(guest_image& img) { return part_entry(img, kPosedHead, kDebrisPartModel); }

void put_debris_objects(guest_image& img, u32 head, std::vector<u32>& keys) {
  img.wf(kDebrisSetup, kDebrisForward);
  img.wf(kDebrisSetup + 4, kDebrisSpin);
  for (u32 i = 0; i < sizeof kDebrisLiterals / sizeof kDebrisLiterals[0]; ++i)
    img.wf(kDebrisFloats + 4 * i, kDebrisLiterals[i]);
  // The action: a point ahead of the part, code 0.
  const u32 action = img.alloc(16);
  const s32 point[3] = {0, 0, 4096};
  for (u32 k = 0; k < 3; ++k) img.w32(action + 4 * k, u32(point[k]));
  img.w16(action + 14, 0);
  for (u32 i = 0; i < 2; ++i) {
    const u32 type = kFirstDebrisType + i;
    const u32 part = part_entry(img, kRootFramePart, kDebrisPartModel);
    img.w32(part + 16, kDebrisStubs[i]);  // the part's hook routine
    two_record_layout(img, type, img.alloc(24), head, part);
    // Activate (the type is also its id), place, wait, file the action
    // once, and wait there.
    const u32 s = img.alloc(4 * 13);
    img.w32(s + 0, command(img, kActivate, type << 16));
    img.w32(s + 4, kScriptEnd);  // no action once activated
    img.w32(s + 8, command(img, kSetPosition));
    for (u32 k = 0; k < 3; ++k) img.w32(s + 12 + 4 * k, u32(kDebrisOrigin[i][k]));
    img.w32(s + 24, command(img, kWaitFrames, 3u << 16));
    img.w32(s + 28, command(img, kCallLong));  // condition 0: always
    img.w32(s + 32, kActionPick);
    img.w32(s + 36, action);
    img.w32(s + 40, 1);
    img.w32(s + 44, wait_here());
    keys.push_back(s);
  }
}

u32 put_bottom_line_object(guest_image& img) {
  for (u32 i = 0; i < 16; ++i) img.w32(kScreenModeTable + 4 * i, kBottomLineMode);
  one_record_type(img, kBottomLineType, kBottomLineModel, kBottomLine);
  const u32 s = img.alloc(4 * 13);
  img.w32(s + 0, command(img, kActivate, kBottomLineType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetPosition));
  img.w32(s + 12, kBottomLineColour);
  img.w32(s + 16, 0);
  img.w32(s + 20, 0);
  img.w32(s + 24, command(img, kWaitFrames, 3u << 16));
  img.w32(s + 28, command(img, kStoreWord));
  img.w32(s + 32, kPosted);
  img.w32(s + 36, kPostedWord);
  img.w32(s + 40, wait_here());
  return s;
}

u32 put_caption_object(guest_image& img, u32 target_key) {
  put_angle_conversions(img, kFaceConversions, 2);
  one_record_type(img, kCaptionType, kCaptionModel, kCaptionHandler);
  const u32 s = img.alloc(4 * 19);
  img.w32(s + 0, command(img, kActivate, kCaptionType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  for (u32 k = 0; k < 2; ++k) {
    img.w32(s + 8 + 16 * k, command(img, kCallLong));  // condition 0: always
    img.w32(s + 12 + 16 * k, kSelectorSetter);
    img.w32(s + 16 + 16 * k, 0x1234u);  // a1: not read
    img.w32(s + 20 + 16 * k, kSelections[k]);
  }
  img.w32(s + 40, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 44 + 4 * k, u32(kCaptionPosition[k]));
  // Every frame: wait one frame, face the target, back to the wait (a
  // branch of wait_here's form, four words back from the word after it).
  img.w32(s + 56, command(img, kWaitFrames, 1u << 16));
  img.w32(s + 60, command(img, kFaceObject));
  img.w32(s + 64, target_key);
  img.w32(s + 68, u32(u16(-4)) << 16 | (wait_here() & 0xFFFFu));
  return s;
}

void put_selector_parts_object(guest_image& img, u32 head, std::vector<u32>& keys) {
  // The layout: the head, then each part on it (parent 0), numbered 1-3.
  const u32 items = img.alloc(12 * 4);
  img.w32(items + 0, head);
  img.w16(items + 4, 4);  // records, the head's included
  for (u32 k = 1; k <= 3; ++k) {
    img.w32(items + 12 * k, part_entry(img, kSelectorParts[k - 1], kDebrisPartModel));
    img.w16(items + 12 * k + 4, 0);
    img.w16(items + 12 * k + 6, u16(k));
    img.w16(items + 12 * k + 8, u16(k));
  }
  put_type_layout(img, kSelectorPartsType, items);
  const u32 s = img.alloc(12);
  img.w32(s + 0, command(img, kActivate, kSelectorPartsType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, wait_here());
  keys.push_back(s);
}

void put_slot_follower_objects(guest_image& img, std::vector<u32>& keys) {
  for (u32 p = 0; p < 2; ++p) {
    one_record_type(img, kFirstSlotFollowerType + p, kFollowerModel, kSlotFollowers[p]);
    const u32 s = img.alloc(12);
    img.w32(s + 0, command(img, kActivate, (kFirstSlotFollowerType + p) << 16));
    img.w32(s + 4, kScriptEnd);  // no action once activated
    img.w32(s + 8, wait_here());
    keys.push_back(s);
  }
}

void put_stretched_object(guest_image& img, u32 head, std::vector<u32>& keys) {
  const u32 part = part_entry(img, kStretchedEntry, kDebrisPartModel);
  two_record_layout(img, kStretchedType, img.alloc(24), head, part);
  // The suppress bit (the first word's upper half is the id, the type),
  // activation, three frames
  // for the part's first run, the three bit numbers, and wait there.
  const u32 s = img.alloc(16 + 8 + 4 + 16 * 3 + 4);
  img.w32(s + 0, command(img, kCallLong, kStretchedType << 16));  // the id; condition 0: always
  img.w32(s + 4, kSetSuppress3600);
  img.w32(s + 8, 0);
  img.w32(s + 12, 0);
  img.w32(s + 16, command(img, kActivate, kStretchedType << 16));
  img.w32(s + 20, kScriptEnd);  // no action once activated
  img.w32(s + 24, command(img, kWaitFrames, 3u << 16));
  u32 at = s + 28;
  for (u32 bit : kEventBits) {
    img.w32(at + 0, command(img, kCallLong));
    img.w32(at + 4, kBitSetter);
    img.w32(at + 8, bit);
    img.w32(at + 12, 0);
    at += 16;
  }
  img.w32(at, wait_here());
  keys.push_back(s);
}

u32 put_results_object(guest_image& img) {
  one_record_type(img, kResultsType, kResultsModel, kResultsWrapper);
  // Register 0 := the coins counted; more than kResultsCoins branch over
  // the end to the stores and the activation.
  const u32 s = img.alloc(4 * 24);
  img.w32(s + 0, command(img, kLoadWord, kResultsType << 16));  // the id: the type
  img.w32(s + 4, kCoinsCounted);
  img.w32(s + 8, command(img, kCompare));
  img.w32(s + 12, kResultsCoins);
  img.w32(s + 16, (2u << 16) | (kGreater << 8) | kBranch);  // over the next two words
  img.w32(s + 20, command(img, kEndObject));
  img.w32(s + 24, kThisObject);
  const std::pair<u32, s32> stores[4] = {{kAreaWords, kArea[0]},
                                         {kAreaWords + 4, kArea[1]},
                                         {kPlayerTotals, kSecondTotal},
                                         {kPlayerTotals + 4, kFirstTotal}};
  u32 at = s + 28;
  for (const auto& [where, value] : stores) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, u32(value));
    img.w32(at + 8, where);
    at += 12;
  }
  img.w32(at + 0, command(img, kActivate, kResultsType << 16));
  img.w32(at + 4, kScriptEnd);  // no action once activated
  img.w32(at + 8, command(img, kWaitFrames, kResultsFrames << 16));
  img.w32(at + 12, command(img, kEndObject));
  img.w32(at + 16, kThisObject);
  return s;
}

}  // namespace

// The gate's stores of both sides' start tables (12 bytes a store), ending
// at the returned address.
u32 put_follower_tables(guest_image& img, u32 at) {
  const u32 bank = img.alloc(4);
  img.w32(bank, kNoBank);
  const u16* a = &kFollowerAngles[0][0];  // six halfwords, side 0 then side 1
  std::vector<std::pair<u32, u32>> stores;
  for (u32 w = 0; w < 3; ++w) stores.push_back({kStartAngles + 4 * w, u32(a[2 * w]) << 16 | a[2 * w + 1]});
  for (u32 p = 0; p < 2; ++p)
    for (u32 k = 0; k < 3; ++k) stores.push_back({kStartPositions + 12 * p + 4 * k, u32(kFollowerPositions[p][k])});
  for (u32 p = 0; p < 2; ++p) stores.push_back({kTrackData + 4 * p, bank});
  for (const auto& [where, value] : stores) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, value);
    img.w32(at + 8, where);
    at += 12;
  }
  return at;
}
constexpr u32 kFollowerStores = 11;

u32 put_follower_objects(guest_image& img) {
  std::vector<u32> keys;
  for (u32 p = 0; p < 2; ++p) {
    one_record_type(img, kFirstFollowerType + p, kFollowerModel, kFollowerEntries[p]);
    const u32 s = img.alloc(4 * 3);
    img.w32(s + 0, command(img, kActivate, (kFirstFollowerType + p) << 16));
    img.w32(s + 4, kScriptEnd);  // no action once activated
    img.w32(s + 8, wait_here());
    keys.push_back(s);
  }
  return key_list(img, keys);
}

u32 put_handler_road(guest_image& img) {
  const u32 carried = put_view_carried_object(img);
  std::vector<u32> keys = {put_light_object(img), put_caption_object(img, carried), carried};
  const u32 head = posed_head_entry(img);
  put_debris_objects(img, head, keys);
  keys.push_back(put_bottom_line_object(img));
  put_stretched_object(img, head, keys);
  keys.push_back(put_results_object(img));
  put_selector_parts_object(img, head, keys);
  put_slot_follower_objects(img, keys);
  // The roads behind the gate, each taken at its own count of coins.
  const gate_road roads[] = {
      {.coins = kEmittersCoins, .put = put_attached_emitters, .with_handlers = false},
      {.coins = kDrawsCoins, .put = put_draws_road, .with_handlers = false},
      {.coins = kAttractCoins, .put = put_attract_road, .with_handlers = false},
      {.coins = kSoundCpuCoins, .put = put_sound_cpu_calls, .with_handlers = true},
      {.coins = kCallbacksCoins, .put = put_player_callbacks, .with_handlers = false},
      {.coins = kMathCallsCoins, .put = put_math_calls, .with_handlers = false},
      {.coins = kTextWindowCoins, .put = put_text_window_calls, .with_handlers = false},
      {.coins = kParticleClearCoins, .put = put_particle_table_clear, .with_handlers = false},
      {.coins = kChipBlockCoins, .put = put_chip_block_calls, .with_handlers = false},
      {.coins = 22, .put = put_system_calls, .with_handlers = false},
      {.coins = 20, .put = put_flow_calls, .with_handlers = false},
      {.coins = 19, .put = put_printer_calls, .with_handlers = false},
      {.coins = 18, .put = put_builder_calls, .with_handlers = false},
      {.coins = 21, .put = put_object_calls, .with_handlers = false},
      {.coins = 17, .put = put_render_calls, .with_handlers = false},
      {.coins = 23, .put = put_cabinet_awards, .with_handlers = false},
  };
  u32 alone = 0, with = 0;
  for (const gate_road& g : roads) (g.with_handlers ? with : alone) += 1;
  // The gate (its id kGateId, the first halfword): register 0 := the
  // coins counted; more than kRoadCoins branch over the end to what
  // follows. Each road taken alone: at its count, its objects' creation and
  // a wait for good. Otherwise the handlers' objects, and each road taken
  // with them at its count. Then, kFollowersWait frames on, the followers'
  // start tables and the followers.
  const u32 s = img.alloc(4 * 7 + 4 * 6 * alone + 4 * 2 + 4 * 5 * with + 4 + 12 * kFollowerStores + 12);
  img.w32(s + 0, command(img, kLoadWord, kGateId << 16));
  img.w32(s + 4, kCoinsCounted);
  img.w32(s + 8, command(img, kCompare));
  img.w32(s + 12, kRoadCoins);
  img.w32(s + 16, (2u << 16) | (kGreater << 8) | kBranch);  // over the next two words
  img.w32(s + 20, command(img, kEndObject));
  img.w32(s + 24, kThisObject);
  u32 at = s + 28;
  for (const gate_road& g : roads) {
    if (g.with_handlers) continue;
    img.w32(at + 0, command(img, kCompare));
    img.w32(at + 4, g.coins);
    img.w32(at + 8, (3u << 16) | (kNotEqual << 8) | kBranch);  // over the next three words
    img.w32(at + 12, command(img, kCreateList));
    img.w32(at + 16, g.put(img));
    img.w32(at + 20, wait_here());
    at += 24;
  }
  img.w32(at + 0, command(img, kCreateList));
  img.w32(at + 4, key_list(img, keys));
  at += 8;
  for (const gate_road& g : roads) {
    if (!g.with_handlers) continue;
    img.w32(at + 0, command(img, kCompare));
    img.w32(at + 4, g.coins);
    img.w32(at + 8, (2u << 16) | (kNotEqual << 8) | kBranch);  // over the next two words
    img.w32(at + 12, command(img, kCreateList));
    img.w32(at + 16, g.put(img));
    at += 20;
  }
  img.w32(at + 0, command(img, kWaitFrames, kFollowersWait << 16));
  at = put_follower_tables(img, at + 4);
  img.w32(at + 0, command(img, kCreateList));
  img.w32(at + 4, put_follower_objects(img));
  img.w32(at + 8, wait_here());
  return s;
}

}  // namespace demo
