// The draws' road: objects whose routines draw through the program's
// flagged packet builders, end a message screen and draw an action from a
// list. The road is taken only in a game started after exactly nine coins:
// the handlers' road's gate brings in this road's list in place of its own.
// The values (types, models, levels, literals) are this set's own choices
// (they come with a ROM set).
//
// The blinking object: a one-record object of the attached-object handler,
// free (no carrier), drawn with a model of its own. Its script sets its
// blink threshold (script register 0) and its blink level (register 5),
// so that its blink timer runs: in every frame in which the timer draws the
// view's marker model, the blink-phase bit 0x1000 of the record's action
// halfword is set and the object's own model is drawn by the builder with
// the offsets and register 6 (its register-6 word).
//
// The viewer-facing part: a multi-part object of a head (posed by the
// default object handler, not drawn) and a part on the head's root whose
// handler takes the head's pose and draws the part's model with the
// builder whose first offset operand is the angle under which the part is
// seen (the angle's literals placed here).
//
// The message object: a one-record object of the bottom-line handler whose
// message number (the record's action frame halfword, set with the action
// halfword by one command before it activates) is 4. Screen 4's text mode
// is 9 (the handlers' road's screen-mode table). The script posts message 5
// and ends the object after kMessageFrames frames, which leaves the
// message screen.
//
// The action starter: an object that runs the action command, which starts
// its selected action and waits for the action's last frame.
//
// The status callers: objects that call the status display's particle
// launcher, its particle pass and its gauge predicate through the script's
// routine call, which holds the script on the call until the routine
// answers done, and then mark their records.
//
// The list draw: the blinking object's script then calls the routine that
// draws its next action from a list found through a table and an index:
// the list's one candidate (its second entry) is chosen whatever the
// random byte.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kActionAndFrame = 0x800C82C0u;  // action halfword := word 1's upper half, frame := its lower
constexpr u32 kThisObject = 0xFFFFFFFFu;      // the key of the object that runs the script
constexpr u32 kPosedHead = 0x8003A9F8u;       // poses the head from its relative position and angles
constexpr u16 kHiddenModel = 0x40;            // below 128: not drawn

// The road's three types lie among the stage's free ones (the activation
// takes types 1-584 only); its objects without a type take ids 620-623.

// The blinking object.
constexpr u32 kAttachedObject = 0x80041480u;
constexpr u32 kBlinkType = 553;
constexpr u16 kBlinkObjectModel = 0x1A8;
constexpr s32 kBlinkThreshold = 10, kBlinkLevel = 100;  // period 13 x 9 / 99 + 7 = 8
constexpr s32 kBlinkPosition[3] = {1500, -800, 6000};

// The viewer-facing part.
constexpr u32 kViewFacingPart = 0x800FA870u;
constexpr u32 kFacingType = 554;
constexpr u16 kFacingModel = 0x1A9;
constexpr s32 kFacingPosition[3] = {-2500, -1200, 7000};
constexpr u32 kFacingLiterals = 0x802C1E9Cu;  // the angle's factor and divisor
constexpr float kPi = 3.14159265f;

// The message object.
constexpr u32 kBottomLine = 0x8010400Cu;
constexpr u32 kMessageType = 555;
constexpr u16 kMessageModel = 0x56;
constexpr u32 kMessageNumber = 4;
constexpr u32 kMessageColour = 0x00654321u;
constexpr u32 kPostedWord = 0x802F404Cu;  // its byte +2 is the posted message byte
constexpr u32 kPosted = 0xFFFF8509u;      // message 5 with bit 7; the other bytes as play leaves them
constexpr u32 kMessageFrames = 40;

// The action starter.
constexpr u32 kActionStart = 0x800BB91Cu;  // starts the selected action; S in the upper half, W in byte 2
constexpr u32 kStarterId = 620;            // also its S
constexpr s8 kStarterWindow = 0;

// The status display's routines that only a routine pointer of the data
// names, each called by an object of its own (its id first).
constexpr u32 kStatusCalls[][2] = {
    {621, 0x800CD82Cu},  // launches a particle
    {622, 0x800CD918u},  // moves and draws the particles
    {623, 0x800CF5F0u},  // the gauge predicate
};
constexpr u32 kCalledMark = 7;

// The list draw.
constexpr u32 kListDraw = 0x800BBB50u;  // (block, table, index)
constexpr u32 kListIndex = 2;
constexpr u32 kListEntries[4] = {0x00000000u, 0x00000123u, 0xFFFFFFFFu, 0x00000077u};

// A relative position command at `at` (four words).
void put_position(guest_image& img, u32 at, const s32 (&p)[3]) {
  img.w32(at, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(at + 4 + 4 * k, u32(p[k]));
}

u32 put_blink_object(guest_image& img) {
  one_record_type(img, kBlinkType, kBlinkObjectModel, kAttachedObject);
  const u32 levels = img.alloc(8);
  img.w32(levels + 0, u32(kBlinkThreshold));
  img.w32(levels + 4, u32(kBlinkLevel));
  // Activate, place, register 0 := the threshold, register 5 := the level.
  const u32 s = img.alloc(4 * 15);
  img.w32(s + 0, command(img, kActivate, kBlinkType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  put_position(img, s + 8, kBlinkPosition);
  img.w32(s + 24, command(img, kLoadWord, 0u << 12));
  img.w32(s + 28, levels);
  img.w32(s + 32, command(img, kLoadWord, 5u << 12));
  img.w32(s + 36, levels + 4);
  // Then the list draw, called again each frame while the call answers 0.
  const u32 list = img.alloc(16);
  for (u32 i = 0; i < 4; ++i) img.w32(list + 4 * i, kListEntries[i]);
  const u32 table = img.alloc(4 * (kListIndex + 1));
  img.w32(table + 4 * kListIndex, list);
  img.w32(s + 40, command(img, kCallLong));  // condition 0: always
  img.w32(s + 44, kListDraw);
  img.w32(s + 48, table);
  img.w32(s + 52, kListIndex);
  img.w32(s + 56, wait_here());
  return s;
}

u32 put_facing_object(guest_image& img) {
  img.wf(kFacingLiterals, 32768.0f);
  img.wf(kFacingLiterals + 4, kPi);
  const u32 head = part_entry(img, kPosedHead, kHiddenModel);
  const u32 part = part_entry(img, kViewFacingPart, kFacingModel);
  two_record_layout(img, kFacingType, img.alloc(24), head, part);
  const u32 s = img.alloc(4 * 7);
  img.w32(s + 0, command(img, kActivate, kFacingType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  put_position(img, s + 8, kFacingPosition);
  img.w32(s + 24, wait_here());
  return s;
}

u32 put_message_object(guest_image& img) {
  one_record_type(img, kMessageType, kMessageModel, kBottomLine);
  // The action halfword 0 and the message number (the first word's upper
  // half is the id, the type), activation, the colour word, three frames,
  // the posted byte, the message's frames, and the end.
  const u32 s = img.alloc(4 * 17);
  img.w32(s + 0, command(img, kActionAndFrame, kMessageType << 16));
  img.w32(s + 4, kMessageNumber);
  img.w32(s + 8, command(img, kActivate, kMessageType << 16));
  img.w32(s + 12, kScriptEnd);  // no action once activated
  img.w32(s + 16, command(img, kSetPosition));
  img.w32(s + 20, kMessageColour);
  img.w32(s + 24, 0);
  img.w32(s + 28, 0);
  img.w32(s + 32, command(img, kWaitFrames, 3u << 16));
  img.w32(s + 36, command(img, kStoreWord));
  img.w32(s + 40, kPosted);
  img.w32(s + 44, kPostedWord);
  img.w32(s + 48, command(img, kWaitFrames, kMessageFrames << 16));
  img.w32(s + 52, command(img, kEndObject));
  img.w32(s + 56, kThisObject);
  return s;
}

// The action starter: an object of the default handler (never activated,
// its id kStarterId) whose script starts its selected action (none drawn:
// 0) with S its id (the command word's upper half) and a closed window, and
// waits there once the command has finished.
u32 put_action_starter(guest_image& img) {
  const u32 s = img.alloc(4 * 2);
  img.w32(s + 0, command(img, kActionStart, kStarterId << 16 | u32(u8(kStarterWindow)) << 8));
  img.w32(s + 4, wait_here());
  return s;
}

// An object of the default handler (never activated, its id `id`) whose
// script calls `routine` every frame until it answers done, then sets its
// action frame halfword to kCalledMark (its action halfword to 0) and waits
// there.
u32 put_routine_caller(guest_image& img, u32 id, u32 routine) {
  const u32 s = img.alloc(4 * 7);
  img.w32(s + 0, command(img, kCallLong, id << 16));  // condition 0: always
  img.w32(s + 4, routine);
  img.w32(s + 8, 0);
  img.w32(s + 12, 0);
  img.w32(s + 16, command(img, kActionAndFrame));
  img.w32(s + 20, kCalledMark);
  img.w32(s + 24, wait_here());
  return s;
}

}  // namespace

u32 put_draws_road(guest_image& img) {
  std::vector<u32> keys = {put_blink_object(img), put_facing_object(img), put_message_object(img),
                           put_action_starter(img)};
  for (const auto& [id, routine] : kStatusCalls) keys.push_back(put_routine_caller(img, id, routine));
  put_table_reached_objects(img, keys);
  keys.push_back(put_point_popup_target(img));
  return key_list(img, keys);
}

}  // namespace demo
