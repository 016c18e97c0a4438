// The route: the game-state selector's entry 0 (stage and part numbers,
// name, the four first route nodes), and the route nodes themselves. A
// route node is also the parameter block the player record applies: its id,
// the keys of the objects it creates, its track, set-up and end routines,
// value pairs, music, flags and the ways on. The routes of this set are the
// set's own: single play (the first two first nodes) runs one stage node,
// which ends when its pace object has ended, and then the route's end;
// linked play (the last two) runs the first character's node and its way's
// end, and two nodes that lead to each other.
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kSelectorEntries = 0x8023FD84u;  // 21 entries of 28 bytes
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kNodeSize = 96;
// Seconds the player has at each node before a life is lost; how long a
// set gives is its own.
constexpr u8 kTimeLimitSeconds = 5;
// The results screens at the stage's end, each an object of a multi-part
// type whose one-record layout gives it the screen's handler: first the
// area's results screen, then the one that closes a game (screen 9, which
// also exchanges the results and the rankings with a linked cabinet). Each
// is shown for kScreenFrames and then ends, which closes the statistics
// screen; the pace waits kResultsFrames for each before the stage script's
// object ends. What a screen shows is asked for by the bits of its record's
// request halfword, which is the script's action halfword: the action
// command's number fills bits 0-8 and toggles bit 9.
constexpr u32 kAreaResultsType = 584, kClosingResultsType = 583;
constexpr u32 kAreaResultsHandler = 0x80104BBCu, kClosingResultsHandler = 0x80104C98u;
constexpr u32 kSetAction = 0x800BA564u;
// The area's screen: the heading, the statistics page, totals with their
// area marks, the time with its bonus, the count row, the flash and the
// winner marks; the closing screen all it serves of bits 0-8 but the fade
// to black (bit 8): the same and the ratio boxes, and with bit 9 the final
// phase.
constexpr u16 kAreaRequests = 0x007F, kClosingRequests = 0x00FF;
constexpr u16 kScreenFrames = 140, kResultsFrames = 150;
// The single-play node's pace: a companion object that waits kPaceFrames
// frames and then ends the stage script's object, to which the node is
// tied; the node is finished once that object has gone. Long enough for
// three lives to run out and a continue to be taken first.
constexpr u16 kPaceId = 0x0F50;
constexpr u16 kPaceFrames = 3500;
// The scrolling text (scroll_text_tables.cpp) comes in this many frames
// into the stage, while the player is still at the firing spot with lives
// left, and has ended long before the results screens.
constexpr u16 kScrollAt = 1300;
constexpr u16 kMayLeave = 0x0040;  // the record leaves the node without the other
// The flags' high byte (byte +70) is the end-of-track fade mode: 0 fades to
// black and switches the 3D layer off every frame; 0xFF is no fade (and
// leaves the record's copy of that byte alone), so that single play's stage
// is drawn. A non-zero byte would also turn the status switch on: bit 1
// blocks that, as a zero byte does. The linked nodes keep mode 0 (their
// runs draw no 3D picture, which keeps the two copies of a linked run
// light).
constexpr u16 kNoTrackFade = 0xFF00, kNoStatusSwitch = 0x0002;
// Bit 2 puts the node in light group 1: its record answers to what selects
// player 1 (the stage's flash and per-frame-routine commands, light
// objects, aim and target choices). The single-play node is in it. Bit 3,
// light group 2, is the same for player 2: the other record's node of
// single play is in it.
constexpr u16 kLightGroup1 = 0x0004, kLightGroup2 = 0x0008;

// Commands that run shared routines chosen by the object's player set or by
// the records they select (object_commands.cpp gives the routine numbers
// their routines): the voice selector's two bits by an argument, and the
// gauge starters by the side set of the records a value command selects.
constexpr u32 kVoiceBits = 0x800BD958u, kValue = 0x800C7518u;
// The voice bits' argument: 2 unless the option bit (bit 8) is set, plus 1
// for an operand above 0. The value command selects record 0 with bit 8
// (its light group 1), record 1 with bit 9 (light group 2).
constexpr u32 kArgumentOne = (1u << 16) | 0x100u;
constexpr u32 kSelectFirst = 0x100u, kSelectSecond = 0x200u;

// The scenes each node's record draws: a node's pair word names {start
// routine, per-frame routine}, and the player record's draw pass calls the
// per-frame routines of both pairs; a first pair's routine takes the place
// of the record's own tile grid. Which scenes a node draws comes with a ROM
// set (chosen): the single-play node draws the tile grid pair (the
// scenery's grid) and a fixed scene with the effect particles, the linked
// nodes their grid and a fixed scene with swaying models and markers each.
constexpr u32 kNoStart = 0xFFFFFFFFu;
constexpr u32 kGridPairScene = 0x800944C0u, kEffectScene = 0x80094048u;
constexpr u32 kSwayScene = 0x800939F0u, kSwayMarkerScene = 0x8009388Cu;
constexpr u32 kStripEntry = 0x8009617Cu, kFixedStripEntry = 0x800961C8u;
constexpr u32 kSceneryNode = 6;  // the later node that also draws the scenery
// The later nodes draw one scene each beside the record's tile grid: the
// scenery with its pieces and placed models, the coded scenery, the fixed
// grid, the marker scene and the other fixed scenes, the scrolling floor
// and the segment column.
constexpr u32 kLaterScenes[] = {0x800923E4u, 0x80092A1Cu, 0x80092944u, 0x80093310u, 0x8009388Cu, 0x80093C78u,
                                0x80093F68u, 0x80094264u, 0x800943E8u, 0x80094544u, 0x80094740u, 0x800947F8u,
                                0x8009489Cu, 0x80094940u, 0x800949E4u, 0x80094BF4u};

// Node (parameter block) fields.
enum : u32 {
  N_ID = 0,
  N_TIME_LIMIT = 9,
  N_COMPANION_A = 12,
  N_COMPANION_B = 16,
  N_KEY = 20,
  N_TRACK = 24,
  N_SETUP_FN = 28,
  N_NEXT_TRACK = 32,
  N_END_FN = 36,
  N_40 = 40,
  N_PAIR_A = 44,
  N_48 = 48,
  N_PAIR_B = 52,
  N_56 = 56,
  N_60 = 60,
  N_CONDITION = 64,
  N_MUSIC = 68,
  N_FLAGS = 70,
  N_NEXT = 72,
  N_ALT = 76,
  N_BRANCH = 80,
  N_JUMP = 84,
  N_VALUE = 88,
};

void node(guest_image& img, u32 at, u16 id, u32 next, u32 grid, u32 stage_script, u16 flags) {
  for (u32 k = 0; k < kNodeSize; k += 4) img.w32(at + k, kNone);
  img.w16(at + N_ID, id);
  img.w16(at + 2, 0);
  img.w32(at + 4, 0);
  img.w32(at + 8, 0);
  img.w8(at + N_TIME_LIMIT, kTimeLimitSeconds);
  img.w32(at + N_KEY, stage_script);  // the stage's objects
  // The player's approach track, then the firing spot's track opened at
  // its end.
  img.w32(at + N_TRACK, kPlayerApproachTrack);
  img.w32(at + N_NEXT_TRACK, kPlayerSpotTrack);
  img.w32(at + N_40, grid);       // the scenery: first tile grid
  img.w32(at + N_48, kNone);      // no second grid
  img.w16(at + N_MUSIC, 0xFFFF);  // keep the music
  // Bit 0 clear: the segment is not ended the moment it starts; no status
  // switch; the continue prompt may run.
  img.w16(at + N_FLAGS, flags);
  img.w32(at + N_NEXT, next);
}

// A results screen's object: it activates as its type, asks for the
// screen's parts, shows them for kScreenFrames and ends.
u32 results_script(guest_image& img, u32 type, u32 handler, u16 requests) {
  one_record_type(img, type, 0, handler);  // model 0
  const u32 s = img.alloc(20);
  img.w32(s + 0, command(img, kActivate, type << 16));
  img.w32(s + 4, 0xFFFFFFFFu);  // no action once activated
  img.w32(s + 8, command(img, kSetAction, u32(requests) << 16));
  img.w32(s + 12, command(img, kWaitFrames, u32(kScreenFrames) << 16));
  img.w32(s + 16, kScriptEnd);
  return s;
}

// The pace object: its id, the scrolling text kScrollAt frames in, a wait
// up to kPaceFrames, the two results screens one after the other, then the
// end of the object whose key is the stage script.
//
// First, as a companion of the first player's record (the object is shared,
// so its coded routines also go to a linked cabinet): the voice selector's
// two bits with argument 1 (routine 0x6B: bit 0x08 of the first player's
// byte set, bit 0x10 cleared); a value command that selects the first
// record alone with value -1 (routine 0x62: bit 0x02 of that byte cleared;
// the gauge, still empty, does not fall) and one that selects the second
// alone with value 5 (routine 0x63: bit 0x02 of the second player's byte
// set; the gauge is this cabinet's, the first player's, and stays).
u32 pace_script(guest_image& img, u32 stage_script) {
  const u32 s = img.alloc(68);
  img.w32(s + 0, command(img, kNoOp, u32(kPaceId) << 16));
  img.w32(s + 4, command(img, kVoiceBits, kArgumentOne));
  img.w32(s + 8, command(img, kValue, 0xFFFFu << 16 | kSelectFirst));
  img.w32(s + 12, command(img, kValue, 5u << 16 | kSelectSecond));
  u32 at = s + 16;
  img.w32(at + 0, command(img, kWaitFrames, u32(kScrollAt) << 16));
  img.w32(at + 4, command(img, kCreateList));
  img.w32(at + 8, key_list(img, {put_scroll_text(img)}));
  img.w32(at + 12, command(img, kWaitFrames, u32(kPaceFrames - kScrollAt) << 16));
  img.w32(at + 16, command(img, kCreateList));
  img.w32(at + 20, key_list(img, {results_script(img, kAreaResultsType, kAreaResultsHandler, kAreaRequests)}));
  img.w32(at + 24, command(img, kWaitFrames, u32(kResultsFrames) << 16));
  img.w32(at + 28, command(img, kCreateList));
  img.w32(at + 32, key_list(img, {results_script(img, kClosingResultsType, kClosingResultsHandler, kClosingRequests)}));
  img.w32(at + 36, command(img, kWaitFrames, u32(kResultsFrames) << 16));
  img.w32(at + 40, command(img, kEndObject));
  img.w32(at + 44, stage_script);
  img.w32(at + 48, kScriptEnd);
  return s;
}

// The pace of the linked stage: its id, a wait of `frames`, then the end
// of the object whose key is the stage script. kLinkedStageFrames is long
// enough for the linked runs' play (their shots come within 900 frames of
// the stage's start); the set's fourth form waits kPaceFrames, as single
// play does, in which both linked players' lives run out at the firing
// spot (the first time limit of 2,400 frames, then two of the node's).
constexpr u16 kLinkedPaceId = 0x0F51;
constexpr u16 kLinkedNodeId = 0x0013;  // after the later nodes' ids 3-18
constexpr u16 kLinkedStageFrames = 1100;
u32 linked_pace_script(guest_image& img, u32 stage_script, u16 frames) {
  const u32 s = img.alloc(20);
  img.w32(s + 0, command(img, kNoOp, u32(kLinkedPaceId) << 16));
  img.w32(s + 4, command(img, kWaitFrames, u32(frames) << 16));
  img.w32(s + 8, command(img, kEndObject));
  img.w32(s + 12, stage_script);
  img.w32(s + 16, kScriptEnd);
  return s;
}

// A node's value entry (node +88): four words whose low halfwords, and the
// bytes +17 to +19, the node's application puts into the light slot of its
// record's player set (the first set's slot through 0x800A1844, the
// second's through 0x800A18AC, at once). The stage node's entry is the
// set's default light (all 0), which the first slot already holds, so the
// stage's light stays; the other record's is the second set's own, a slot
// that single play's picture never reads.
u32 value_entry(guest_image& img, const u16 (&halves)[4], const u8 (&bytes)[3]) {
  const u32 e = img.alloc(20);
  for (u32 k = 0; k < 4; ++k) img.w32(e + 4 * k, 0xABCD0000u | halves[k]);  // the upper halves are not read
  img.w8(e + 16, 0xEE);                                                     // not read
  for (u32 k = 0; k < 3; ++k) img.w8(e + 17 + k, bytes[k]);
  return e;
}
constexpr u16 kSecondLightHalves[4] = {0x0100, 0x0200, 0x0300, 0x0400};
constexpr u8 kSecondLightBytes[3] = {0x11, 0x22, 0x33};

// The companion of the other record of single play (the second player's
// set) and its id.
constexpr u16 kSecondCompanionId = 0x0F70;
// The object a later node is tied to: its id, a wait of kTieFrames, then
// its end, which finishes the node.
constexpr u16 kFirstTieId = 0x0F60;
constexpr u16 kTieFrames = 30;
u32 tie_script(guest_image& img, u16 id) {
  const u32 s = img.alloc(12);
  img.w32(s + 0, command(img, kNoOp, u32(id) << 16));
  img.w32(s + 4, command(img, kWaitFrames, u32(kTieFrames) << 16));
  img.w32(s + 8, kScriptEnd);
  return s;
}

// The route nodes by id: the second two-level id table (128 block pointers
// by bits 8-14 of the id, each block a header word and 256 entry words by
// bits 0-7), by which a cabinet finds the node that the other cabinet names
// (the player block of a state transfer, a record the link drives). An id
// that names two nodes keeps the first.
constexpr u32 kNodeIdTable = 0x802404D0u;
void put_node_id(guest_image& img, u32 node) {
  const u32 id = img.r32(node) >> 16;
  const u32 pointer = kNodeIdTable + 4 * ((id >> 8) & 0x7Fu);
  u32 block = img.r32(pointer);
  if (block == 0) {
    block = img.alloc(4 * (1 + 256));
    img.w32(block, id & 0x7F00u);  // header: the block's first id (not read)
    img.w32(pointer, block);
  }
  if (img.r32(block + 4 + 4 * (id & 0xFFu)) == 0) img.w32(block + 4 + 4 * (id & 0xFFu), node);
}

// A pair word's {start routine, per-frame routine}: no start routine here.
u32 scene_pair(guest_image& img, u32 scene) {
  const u32 p = img.alloc(8);
  img.w32(p + 0, kNoStart);
  img.w32(p + 4, scene);
  return p;
}
}  // namespace

void put_route_tables(guest_image& img, u32 grid, u32 stage_script, bool long_linked_stage) {
  // Single play: the stage node with its pace object; at its end the route
  // ends.
  // After it, the later nodes, each tied to a short-lived object of its
  // own and attaching commands to the player record, the last one leading
  // to the route's end.
  put_record_command_constants(img);
  put_strip_tables(img);
  const u32 later_count = record_command_nodes();
  u32 next = kNone;
  for (u32 i = later_count; i-- > 0;) {
    const u32 at = img.alloc(kNodeSize);
    const u16 id = u16(kFirstTieId + i);
    const u32 tie = tie_script(img, id);
    node(img, at, u16(0x0003 + i), next, grid, tie, kNoTrackFade | kNoStatusSwitch | kMayLeave);
    // The tie's id is the first halfword of its script.
    const record_command_pair pair = record_commands(img, i, tie, tie);
    img.w32(at + N_SETUP_FN, pair.first);
    img.w32(at + N_END_FN, pair.second);
    img.w32(at + N_PAIR_B, scene_pair(img, kLaterScenes[i % (sizeof kLaterScenes / sizeof kLaterScenes[0])]));
    // The first two later nodes draw the strip (strip_tables.cpp) in place
    // of the record's tile grid: the first through the entry fed from the
    // player records, whose counters no command of that node moves, the
    // second through the entry of a fixed position.
    if (i == 0) img.w32(at + N_PAIR_A, scene_pair(img, kStripEntry));
    if (i == 1) img.w32(at + N_PAIR_A, scene_pair(img, kFixedStripEntry));
    // The seventh, whose commands leave the record out of cover at its
    // firing spot, draws the scenery in place of the record's tile grid
    // (the scenery draws that grid first): its placed models, the world
    // model among them, are what the shots' world search meets there.
    if (i == kSceneryNode) img.w32(at + N_PAIR_A, scene_pair(img, kLaterScenes[0]));
    next = at;
  }
  const u32 single = img.alloc(kNodeSize);
  node(img, single, 0x0002, next, grid, stage_script, kNoTrackFade | kNoStatusSwitch | kMayLeave | kLightGroup1);
  img.w32(single + N_COMPANION_A, pace_script(img, stage_script));
  img.w32(single + N_VALUE, value_entry(img, {0, 0, 0, 0}, {0, 0, 0}));
  img.w32(single + N_PAIR_A, scene_pair(img, kGridPairScene));
  img.w32(single + N_PAIR_B, scene_pair(img, kEffectScene));

  // Linked play: the first character's node, tied to the stage script's
  // object as the single-play node is, ends its way (at the way's end
  // node, put_route_end, once every other table is in): its companion ends
  // that object kLinkedStageFrames (in the fourth form kPaceFrames) into
  // the stage, and out of cover the record leaves the node without the
  // other (whose node leads on to the two nodes that lead to each other).
  const u32 linked = img.alloc(kNodeSize);
  node(img, linked, kLinkedNodeId, kNone, grid, stage_script, kMayLeave);
  img.w32(linked + N_COMPANION_A,
          linked_pace_script(img, stage_script, long_linked_stage ? kPaceFrames : kLinkedStageFrames));
  img.w32(linked + N_PAIR_B, scene_pair(img, kSwayScene));
  const u32 first = img.alloc(kNodeSize), second = img.alloc(kNodeSize);
  node(img, first, 0x0000, second, grid, stage_script, 0);
  node(img, second, 0x0001, first, grid, stage_script, 0);
  img.w32(first + N_PAIR_B, scene_pair(img, kSwayScene));
  img.w32(second + N_PAIR_B, scene_pair(img, kSwayMarkerScene));
  // The other record of single play: the first linked node's way, in
  // light group 2, with the companion of the second player's set.
  const u32 other = img.alloc(kNodeSize);
  node(img, other, 0x0000, second, grid, stage_script, kLightGroup2);
  img.w32(other + N_PAIR_B, scene_pair(img, kSwayScene));
  img.w32(other + N_COMPANION_A, put_second_player_companion(img, kSecondCompanionId));
  img.w32(other + N_VALUE, value_entry(img, kSecondLightHalves, kSecondLightBytes));
  // Every node by its id: the linked ways' nodes first, so that id 0 names
  // the first node of the way that leads on.
  for (u32 n : {linked, first, second, single, other}) put_node_id(img, n);
  for (u32 n = img.r32(single + N_NEXT); n != kNone; n = img.r32(n + N_NEXT)) put_node_id(img, n);
  const u32 e = kSelectorEntries;
  img.w32(e + 0, 0);  // stage word - 1
  img.w32(e + 4, 0);  // part word - 1
  img.w32(e + 8, img.alloc_str("DEMO ROUTE"));
  // The local record of single play takes the stage node; the other record
  // (not played) follows the linked nodes' way, which never ends.
  img.w32(e + 12, single);
  img.w32(e + 16, other);
  img.w32(e + 20, linked);
  img.w32(e + 24, first);
}

// The end of the first character's linked way: a node of its own after the
// linked node, in place of the route's end (-1). Its condition is the
// end-of-game ranking entry, which runs only for this cabinet's own record
// (the first): on the cabinet whose player it is, the node's first check
// enters the result and goes on to the name entry, as a route's end does.
// A cabinet that walks the other cabinet's record there itself (the link
// gone, the other cabinet's player no longer driven by it) is told nothing
// by the entry, and the record stays: the node leads to itself, ties no
// object and does not let the record leave without the other. A record
// that reached the route's end would go on being checked at node -1 (its
// condition word read at 0x0000003F), which holds no node.
constexpr u16 kRouteEndId = 0x0014;  // after the linked node's
constexpr u32 kRankingEntry = 0x800151DCu;
void put_route_end(guest_image& img) {
  const u32 linked = img.r32(kSelectorEntries + 20);
  const u32 end = img.alloc(kNodeSize);
  node(img, end, kRouteEndId, end, img.r32(linked + N_40), kNone, 0);
  const u32 condition = img.alloc(4);
  img.w32(condition, kRankingEntry);
  img.w32(end + N_CONDITION, condition);
  img.w32(end + N_PAIR_B, img.r32(linked + N_PAIR_B));
  img.w32(linked + N_NEXT, end);
  put_node_id(img, end);
}

// The joinable form's linked node companions: before the script it has,
// the first a height value whose bit 23 is set (mode 1: bits 4 and 5 of
// +258 stay clear, so no message goes with it) and the stage script's id
// as its second id, so that it carries values other than a fresh object's.
// The node then names the longer script (its id first, as the id walk
// reads it). The node's second companion (the second key: the record's
// application makes it the first one's pair partner and gives it bit 21)
// sets a height value and a second id of its own (the node's id), hangs on
// part kPartnerBindPart of the stage script's object (which has no such
// part), takes an announce value with an activation key that never matches
// (so that it stays inactive) and waits. The id table names the first
// companion, so that the other cabinet builds that one's copy from its own
// entry, with the id that the second one's +152 names, while the second
// companion's id is not named.
constexpr u32 kHeightMode = 0x800BD2FCu;  // bits 4-5 of +258 by the mode in the upper half, +220 := word 1
constexpr u32 kSecondId = 0x800BD438u;    // bits 6-7 of +258 by bytes 1 and 0, +324 := the halfword at word 1
constexpr u32 kCompanionHeight = 0x5AC35A7Eu, kLeaveBits = 0xFFu;
constexpr u32 kCompanionRoom = 8;  // words of the companion's script at most (linked_objects.cpp)
constexpr u16 kPartnerId = 0x0F52;
constexpr u32 kPartnerHeight = 0x3C9A5C3Du;
constexpr u32 kPartnerBindPart = 3;
constexpr u16 kPartnerAnnounce = 0x0A5D;
constexpr u32 kNoKey = 0xFFFFFFFFu;  // a negative activation key: never a player's

void put_companion_values(guest_image& img, u32 stage_script) {
  const u32 linked = img.r32(kSelectorEntries + 20);
  const u32 pace = img.r32(linked + N_COMPANION_A);
  u32 words = 1;  // up to its end word
  while (words < kCompanionRoom && img.r32(pace + 4 * (words - 1)) != kScriptEnd) ++words;
  const u32 s = img.alloc(4 * (5 + words));
  img.w32(s + 0, command(img, kNoOp, u32(kLinkedPaceId) << 16));
  img.w32(s + 4, command(img, kHeightMode, 1u << 16));
  img.w32(s + 8, kCompanionHeight);
  img.w32(s + 12, command(img, kSecondId, kLeaveBits << 24 | kLeaveBits << 16));
  img.w32(s + 16, stage_script);  // its first halfword: the stage script's id
  for (u32 k = 0; k < words; ++k) img.w32(s + 20 + 4 * k, img.r32(pace + 4 * k));
  img.w32(linked + N_COMPANION_A, s);
  const u32 partner = img.alloc(4 * 10);
  img.w32(partner + 0, command(img, kNoOp, u32(kPartnerId) << 16));
  img.w32(partner + 4, command(img, kHeightMode, 1u << 16));
  img.w32(partner + 8, kPartnerHeight);
  img.w32(partner + 12, command(img, kSecondId, kLeaveBits << 24 | kLeaveBits << 16));
  img.w32(partner + 16, linked);  // its first halfword: the node's id
  img.w32(partner + 20, command(img, kAttach, kPartnerBindPart << 16));
  img.w32(partner + 24, stage_script);  // its first halfword: the stage script's id
  img.w32(partner + 28, command(img, kActivateOnKey, u32(kPartnerAnnounce) << 16));
  img.w32(partner + 32, kNoKey);
  img.w32(partner + 36, wait_here());
  img.w32(linked + N_COMPANION_B, partner);
  put_id_entry(img, s);
}

}  // namespace demo
