// The two player records and this cabinet's index into them: what every
// topic that reads a player record shares. The records lie one after the
// other; the flags word at +0x370 holds the side bit of player 2's record.
#pragma once
#include "guest/gx.h"

namespace player_record {

constexpr u32 kRecords = 0x802F4060u;
constexpr u32 kRecordSize = 1140;
constexpr u32 kRecord1 = 0x802F44D4u;     // player 2's record: kRecords + kRecordSize
constexpr u32 kLocalIndex = 0x802CEE28u;  // word: this cabinet's player index, 0 or 1
constexpr u32 kFlags0 = 0x802F43D0u;      // player 1's flags word
constexpr u32 kFlags1 = 0x802F4844u;      // player 2's flags word
// Bits of the flags word (PR_FLAGS), one name each. Where routines of
// different topics read a bit for their own ends, its comment says what
// each of them picks by it. Bits 9 and 28 have no reader.
//
// kJumpReadyBit (bit 0): this cabinet's jump-ready mark, set by the shot
// the jump prompt takes; a jump needs it in one of the two records and
// kJumpPromptBit in one of them; the jump clears it.
constexpr u32 kJumpReadyBit = 0x1u;
// kSecondSetBit (bit 1) is the record's player set: clear for the first
// player, set for the second, chosen at the game's start and the same on
// both cabinets whatever the record's index there. It picks the record's
// set everywhere it is read: the character's sound and voice codes and
// side-flags byte, the stored view and light copies, the ranking's time
// slot, and the copies of the game-state block and the results exchange.
constexpr u32 kSecondSetBit = 0x2u;
// kJumpPromptBit (bit 2): the other jump-ready mark; while either record
// has it the jump prompt shows (where the node has a jump) and the coin
// step of the play handler converts coins. Cleared at every segment start
// and by the jump; a script command sets or clears it in both records.
constexpr u32 kJumpPromptBit = 0x4u;
// kAutoGunBit (bit 3): the gun fires by itself and its magazine stays full:
// it follows bit 2 of the character's side-flags byte; the shots hold the
// shot count at 9 and start no reload sound, the status display shows the
// automatic gun. The aim status test
// screen sets it on record 0 so that its shots count nothing.
constexpr u32 kAutoGunBit = 0x8u;
// kStandBit (bit 4): set while the stand switch is held; the stand-bit
// routine turns it into kStateCountDownBit of PR_STATE (set while this bit
// is clear), the continue flow clears it.
constexpr u32 kStandBit = 0x10u;
// kReloadPointBit (bit 5): the record is at its reload point (nine or more
// frames before its track's end, or near the end of a track with a next
// one); the reload runs on the frame it comes on.
constexpr u32 kReloadPointBit = 0x20u;
// kOpenToShotsBit (bit 6): the player is out of cover and can be shot at:
// the status step sets it on the last two frames of the record's track.
// The shot and hit tests and the player effects take shots only while it
// is set; the marker on the local player shows only while it is set; the
// aim decisions prefer the player that has it; a record's pose-and-trigger
// step holds the trigger while it is set; the debris pull and the zone
// events want it set with kHitsHeldBit clear.
constexpr u32 kOpenToShotsBit = 0x40u;
// kMayFireBit (bit 7): the player may fire: the status step sets it on the
// last three frames of the track unless kNodeDoneBit is set; no shot
// without it (the status display reads it with the shot count).
constexpr u32 kMayFireBit = 0x80u;
// kShotBit (bit 8): the player fired in this frame; the status step clears
// it in the next.
constexpr u32 kShotBit = 0x100u;
// kTimedStartBit (bit 10): set for one frame when the timed states of
// kHitsHeldBit and kHitReactionBit start: the records update starts their
// counters by it, the local frame's hint 8 and the record's jolt start on
// it.
constexpr u32 kTimedStartBit = 0x400u;
// kHitsHeldBit (bit 11): hits on the player are held off, a timed state of
// 240 frames counted in PR_HOLD (the continue flow's exits and the linked
// opening set it); the view-cone test does not run, and the hit event, the
// shot tests and the player effects take no hit while it is set.
constexpr u32 kHitsHeldBit = 0x800u;
// kAltTakenBit (bit 12): the record took or claimed the alternative branch
// of its route node (NODE_ALT).
constexpr u32 kAltTakenBit = 0x1000u;
// kFlowBit (bit 13): the player is in the game-flow (continue) state: the
// local record runs the continue-flow handler and the results screens
// instead of its play work and status display; silences the segment-start
// sound (as kNodeDoneBit does); the time limit does not count.
constexpr u32 kFlowBit = 0x2000u;
// kContinuePromptBit (bit 14): the continue prompt is open (the flow's
// step writes it; the other cabinet's flow reads it with kFlowBit).
constexpr u32 kContinuePromptBit = 0x4000u;
// kPlayerBit (bit 15): the record is a player in play, set when a game
// start initialises it. The objects that light, mark, choose or aim at
// players take only such records (read there as the player being
// "active", "enabled" or "aimable"); the record driver steps the other
// cabinet's record only while it is set.
constexpr u32 kPlayerBit = 0x8000u;
// kNodeDoneBit (bit 16): the current route node is finished. While it is
// set the status step sets no kMayFireBit and the record's hit event takes
// no hit; the segment start plays no sound.
constexpr u32 kNodeDoneBit = 0x10000u;
// kDoneByConditionBit (bit 17): the node was finished by its own condition
// routine; the track step then marks its track's end (kStateEndBit).
constexpr u32 kDoneByConditionBit = 0x20000u;
// kHitReactionBit (bit 18): the player's hit reaction, a timed state of 70
// frames counted in PR_TIMER18; no kMayFireBit while it lasts; the continue
// flow's exits clear it.
constexpr u32 kHitReactionBit = 0x40000u;
// kAdvanceBit (bit 19): advance to the next route node.
constexpr u32 kAdvanceBit = 0x80000u;
// kDecisionsOpenBit (bit 20): the branch decisions of the finished node are
// still open.
constexpr u32 kDecisionsOpenBit = 0x100000u;
// kTakeAltBit (bit 21): take the alternative branch (NODE_ALT): set by the
// finish marking when the node has one, cleared when the other record has
// claimed it.
constexpr u32 kTakeAltBit = 0x200000u;
// kTakeBranchBit (bit 22): take the branch of the node's branch record
// (NODE_BRANCH): set by the finish marking when the node has one and no
// alternative, cleared when the branch routine says no.
constexpr u32 kTakeBranchBit = 0x400000u;
// kMayLeaveBit (bit 23): copy of bit 6 of NODE_FLAGS: the record may leave
// the node without the other player.
constexpr u32 kMayLeaveBit = 0x800000u;
// kPlayer1Bit and kPlayer2Bit (bits 24, 25): the record's route node
// belongs to light group 1 or 2 (the node set-up copies them from its
// flags): the record answers to an object's or a command's selection of
// player 1 or player 2 (a light object's groups, a marker's target bits,
// the aim and target choices). kPlayer1Bit also chooses which jump id
// each record takes, and the record that follows the first hinge.
constexpr u32 kPlayer1Bit = 0x01000000u;
constexpr u32 kPlayer2Bit = 0x02000000u;
// kAtEndBit (bit 26): copy of kStateEndBit of PR_STATE, the record's track end, made
// by the track routines before they position the record (the end mirror);
// needed for every advance to the next route node.
constexpr u32 kAtEndBit = 0x04000000u;
// kJumpBit (bit 27): jump to the route node whose id is in PR_JUMP_ID.
constexpr u32 kJumpBit = 0x08000000u;
// kFrozenBit (bit 29): the record stands still: its play-time counters do
// not count, its hooks do not run and the swinging objects do not trigger
// on it; on record 0 it stops the per-frame update and the driver of both
// records (the linked states and the start handler set it on both).
constexpr u32 kFrozenBit = 0x20000000u;
// kLinkDrivenBit (bit 30): the record is driven by the cabinet link: the
// link decoder writes its node id and the low 24 bits of this word and its
// counters follow the link frame counter; the per-frame record step does
// not step it, the record's hit event and the behaviour entries leave it
// alone, and the aim decisions swap the message indices for it. The link
// receive step clears it (with kFlowBit) on a timed-out link.
constexpr u32 kLinkDrivenBit = 0x40000000u;
// kSideBit (bit 31) is the record's index on this cabinet: clear in the
// first record, set in the second (the cabinet test is_local compares it
// with kLocalIndex).
constexpr u32 kSideBit = 0x80000000u;

// Fields of a record (offsets from its start).
constexpr u32 PR_POS = 0;         // three s32: the view position x, y, z
constexpr u32 PR_ANGLES = 12;     // three s16: the view angles about x, y, z
constexpr u32 PR_POSE_COPY = 20;  // five words: a copy of +0 .. +19 (the pose commands)
constexpr u32 PR_TARGET_POS =
    40;  // three s32: the target position (the eye position the shots aim from; the end pose's position)
constexpr u32 PR_TARGET_ANGLES = 52;  // three s16: the target angles
constexpr u32 PR_OFFSET_POINT =
    60;  // three s32: the offset point (the position block; in use while kStateSegmentBit is set)
constexpr u32 PR_OFFSET_ANGLES = 72;  // three s16: the copy of the target angles beside it
constexpr u32 PR_OFFSET_STEP = 80;    // three s32: the offset point's step (the drift of what is aimed at the player)
constexpr u32 PR_STATE = 92;          // word: the state bits below; the record's set-up replaces the whole word
// Bits of the state word (PR_STATE), one name each; its other bits have no
// reader. Where routines of different topics read a bit for their own ends,
// its comment says what each of them takes it for.
//
// kStateSegmentBit (bit 0): the record runs its segment: the segment opening
// set it when it opened the follow-on track (PR_NEXT_TRACK) and took the
// target pose and the offset point (PR_TARGET_POS, PR_OFFSET_POINT) from
// that track's end; the set-up clears it. While it is clear the track step
// opens the segment at its track's end and positions the record by the
// first track's command entry; while set, by the segment's routine. Others
// read it as the record being in play on its track: the hit event, the
// player events, the shots' rule set, the time-limit countdown, the local
// frame's hints, the tied-object checks of the node advance and the object
// report, the swinging objects' trigger and the effects that act near the
// local player while it is in cover take the record only with it; the
// aims, the projections, the nearest pass and the followed tracks then use
// the target or offset pose and the segment's frames; the scenes take
// PR_NEXT_TRACK as their code; the link's set-up block sends 0xFFFE for the
// track frame; the area caption goes down on it.
constexpr u32 kStateSegmentBit = 0x1u;
// kStateEndBit (bit 1): the segment's end is reached: cleared by the segment
// opening, cleared and set again by every unpaused track step; the track and
// pose routines copy it into kAtEndBit of PR_FLAGS (the end mirror); the
// path behaviours advance their path frame only while it is set; a record
// follower reads it as its "at the end" mode.
constexpr u32 kStateEndBit = 0x2u;
// kStateReverseBit (bit 2): the segment runs backward: with kStateDirectionBit
// set it makes the frame count down, and it makes frame 0 the segment's end.
constexpr u32 kStateReverseBit = 0x4u;
// kStateDirectionBit (bit 3): the counting direction is given, over the
// stand switch's: kStateReverseBit decides it and the frame hold is
// released. The records update sets it on every frame on which the route
// node is finished (kNodeDoneBit): the automatic fire's target choice and
// the transfer request's frame reset want kStateSegmentBit without it; the
// path behaviours ease their advance toward the path's end while it is set.
constexpr u32 kStateDirectionBit = 0x8u;
// kStateShakeBit (bit 4): the 70-frame shake moves the record while set.
constexpr u32 kStateShakeBit = 0x10u;
// kStateCallbackBit (bit 5): the timed per-frame callback (PR_CALLBACK) is
// registered: the driver runs it once per unpaused frame and clears the bit
// when PR_CALLBACK_LIMIT frames have run.
constexpr u32 kStateCallbackBit = 0x20u;
// kStateEndAtOnceBit (bit 12): the segment reports its end on every frame;
// the set-up copies it from bit 0 of NODE_FLAGS.
constexpr u32 kStateEndAtOnceBit = 0x1000u;
// kStateCountDownBit (bit 16): the track frame counts down (the track runs
// backward): the stand-bit routine sets it while kStandBit is clear and
// clears it while that is set (the view tools' entry, by a switch), the
// direction bits override it; the bob commands run their motion backward
// while it is set.
constexpr u32 kStateCountDownBit = 0x10000u;
// kStateFrameHoldBit (bit 17): the track frame does not move.
constexpr u32 kStateFrameHoldBit = 0x20000u;
// kStatePathBit (bit 24): the record follows a path of its behaviour and
// PR_WORK_HALF holds the path frame: the path behaviours' start routines set
// it. The link sends PR_WORK_HALF while it is set, the info panel shows it,
// the scenes take it as their sub-code, the track followers catch up with it
// and the script's record value offers it; the object update's nearest pass
// lowers PR_ADVANCE_BOUND only for such a record.
constexpr u32 kStatePathBit = 0x01000000u;
// kStateCounterBit (bit 25): the record counter runs: the counting
// behaviours' wrappers set it and advance PR_COUNTER; with kStatePathBit
// clear the link sends PR_COUNTER and the info panel shows PR_WORK; the
// value pickers compare PR_WORK_PICK only while it is set.
constexpr u32 kStateCounterBit = 0x02000000u;
// kStateCommandBit (bit 26): a pose command of the record's track is in
// force (the pose commands' start routines set it) and counts PR_CMD_COUNTER;
// with bits 24 and 25 clear the link sends that counter.
constexpr u32 kStateCommandBit = 0x04000000u;
// PR_ADVANCE_BOUND: the smallest encoded distance of an object bound to the
// record's object (OBJ_BOUND_INDEX equal to PR_POOL_INDEX) from the record's
// reference point: the track step sets it to -1 on every unpaused step, the
// object update's nearest pass lowers it (a distance under the near limit as
// it is, a longer one less the limit with bit 31 set), and the path's advance
// steps only while PR_ADVANCE_COUNT stays below it.
constexpr u32 PR_ADVANCE_BOUND = 96;   // word
constexpr u32 PR_ADVANCE_COUNT = 100;  // word
constexpr u32 PR_TRACK_POS = 104;      // s16: frame reached on the track
constexpr u32 PR_TRACK_LEN = 106;      // s16: the track's frame count
constexpr u32 PR_COUNTDOWN = 108;      // s16: rests at -30
constexpr u32 PR_TRACK_ID = 110;       // u16: the track id of the record's (first) track, 0 none
constexpr u32 PR_NEXT_TRACK = 112;     // s16: track id of the next segment (the second track), -1 none
// The command entries (behaviour objects) of the first and the second track
// and the per-frame routine kept for the second: a command entry's word +0
// names a routine descriptor {start routine, per-frame routine}.
constexpr u32 PR_IDLE_OBJECT = 116;      // word: the first track's command entry (while no segment runs), -1 none
constexpr u32 PR_SEGMENT_OBJECT = 120;   // word: the running segment's (second track's) command entry, -1 none
constexpr u32 PR_SEGMENT_ROUTINE = 124;  // word: per-frame routine of the running segment
constexpr u32 PR_STAND_ROUTINE = 128;    // word: the stand-bit routine, stored by the record's set-up
constexpr u32 PR_START_A = 132;          // word: start routine A, 0 none
constexpr u32 PR_START_B = 136;          // word: start routine B, 0 none
constexpr u32 PR_FRAME_ROUTINE_A = 140;  // word: per-frame routine paired with PR_START_A
constexpr u32 PR_FRAME_ROUTINE_B = 144;  // word: per-frame routine paired with PR_START_B
constexpr u32 PR_BLOCK_40 = 148;         // word: the parameter block's word +40
constexpr u32 PR_BLOCK_48 = 152;         // word: the parameter block's word +48
constexpr u32 PR_BLOCK_56 = 156;         // u16: from the parameter block's word +56
constexpr u32 PR_BLOCK_60 = 160;         // word: the parameter block's word +60, 0 for none
constexpr u32 PR_SHAKE_OFFSET = 164;     // three s32
constexpr u32 PR_SHAKE_VELOCITY = 176;   // three s32
constexpr u32 PR_SHAKE_FRAMES = 188;     // s16: shake frames left
constexpr u32 PR_CALLBACK = 192;         // word: timed per-frame callback routine
// The callback's working words: the shakes that run in the slot keep their
// offset and spring rates here.
constexpr u32 PR_CB_OFFSET = 196;       // three s32: offset x, y, z in the record's own axes
constexpr u32 PR_CB_RATE = 208;         // three s32: the springs' rates x, y, z
constexpr u32 PR_CALLBACK_COUNT = 220;  // s16: frames of the callback done
constexpr u32 PR_CALLBACK_LIMIT = 222;  // s16: length of the callback in frames
constexpr u32 PR_TRACK = 224;           // the track state
constexpr u32 PR_CMD_COUNTER = 420;     // word: command counter in 1/256 frame
constexpr u32 PR_COUNTER = 424;         // word: record counter (travels across the cabinet link)
constexpr u32 PR_WORK = 428;            // the behaviour work area; its layout belongs to the behaviour in use
// Views of the work area's first word by the behaviours that use it:
constexpr u32 PR_WORK_PICK = 428;   // word: the value the value pickers compare (counted while kStateCounterBit is set)
constexpr u32 PR_WORK_POINT = 428;  // s16: the point-table index of the sound emitters' point modes 1 and 3
constexpr u32 PR_WORK_HALF =
    440;  // s16 of the work area that the info panel shows, the link's items 0x03/0x04 carry and following objects count the changes of
constexpr u32 PR_WORK_STEP = 444;          // s16 of the work area: a following object's index into its step table
constexpr u32 PR_WORK_POINT_FIRST = 448;   // s16: the sound emitters' first point-table index of point mode 2
constexpr u32 PR_WORK_POINT_SECOND = 450;  // s16: their second
// The work area as the track commands of the record poses lay it out:
// the bob commands' motion model,
constexpr u32 PR_BOB_PHASE = 428;        // word: the phase
constexpr u32 PR_BOB_LEAD = 432;         // u16: index into the lead table
constexpr u32 PR_BOB_RAMP = 434;         // s16: the frame count kept by the start routine
constexpr u32 PR_BOB_TRAVEL = 436;       // word: the travel accumulator
constexpr u32 PR_BOB_PHASE_RATE = 444;   // single
constexpr u32 PR_BOB_TRAVEL_RATE = 448;  // single
constexpr u32 PR_BOB_LIFT = 452;         // single: the bob
constexpr u32 PR_BOB_LIFT_RATE = 456;    // single
constexpr u32 PR_BOB_LAST_POS = 460;     // three s32: the end point at the last call
// and the sway of the model that hangs beside the record while it bobs (the
// sway's update routines, over the work area that their installer prepares),
constexpr u32 PR_SWAY_OFFSET = 472;        // three s32: the sway offsets x, y, z (y is not swayed)
constexpr u32 PR_SWAY_VELOCITY = 484;      // three s32: their velocities
constexpr u32 PR_SWAY_START_ANGLES = 496;  // three s16: the record's angles when the work area was prepared
// the pose eased in onto a pool object,
constexpr u32 PR_EASE_START_POS = 428;     // three s32: the pose when the command took effect
constexpr u32 PR_EASE_START_ANGLES = 440;  // three s16
constexpr u32 PR_EASE_TARGET_ID = 448;     // s16: the object's id
constexpr u32 PR_EASE_TARGET_CODE = 450;   // s16: its member number
// the poses carried onto a pool object,
constexpr u32 PR_CARRY_POS = 428;          // three s32
constexpr u32 PR_CARRY_ANGLES = 440;       // three s16
constexpr u32 PR_CARRY_POINT = 448;        // three s32: the end point on the object
constexpr u32 PR_CARRY_COPY = 460;         // the end point's angle copy
constexpr u32 PR_CARRY_TARGET_ID = 468;    // s16: the object's id
constexpr u32 PR_CARRY_TARGET_CODE = 470;  // s16: its member number
// the poses placed on a placement entry, blended between two, or turned,
constexpr u32 PR_PLACE_INDEX = 428;      // s16: the placement index
constexpr u32 PR_BLEND_POS = 428;        // three s32: the command's own pose
constexpr u32 PR_BLEND_ANGLES = 440;     // three s16
constexpr u32 PR_BLEND_INDEX_A = 448;    // s16: the first entry's index
constexpr u32 PR_BLEND_INDEX_B = 450;    // s16: the second's
constexpr u32 PR_TURN_INDEX = 428;       // s16: the placement index
constexpr u32 PR_TURN_DESIGNATOR = 430;  // s16: the designating object
constexpr u32 PR_TURN_FRAME = 432;       // s16: the frame the turn starts at
// the behaviour objects' track lists, moves, aims and paths,
constexpr u32 PR_LIST_INDEX = 428;    // s32: track-list entries opened so far, 0 = the list is finished
constexpr u32 PR_START_POS = 428;     // three s32: the move's start position
constexpr u32 PR_START_ANGLES = 440;  // three s16: the move's start angles
constexpr u32 PR_AIM_ID = 428;        // s16: id of the object the end pose aims at
constexpr u32 PR_AIM_FRAME = 430;     // s16: the frame the aim starts at
constexpr u32 PR_PATH_FRAME = 440;    // s16: frame reached on the path
constexpr u32 PR_PATH_COUNT = 442;    // s16: the path's frame count
constexpr u32 PR_CUE = 444;           // s16: index of the next cue
constexpr u32 PR_WATCHED = 446;       // s16: id of the watched object that chooses the path
constexpr u32 PR_PATH_TRACK = 448;    // the track state of the path
constexpr u32 PR_ALT_TRACK = 644;     // the track state of the alternate path
constexpr u32 PR_MODE = 840;   // s16: mode halfword, cleared by the player-record step (the sound emitters' point mode)
constexpr u32 PR_LIGHT = 842;  // 12 bytes: the record's light setting, the fields below
constexpr u32 PR_LIGHT1 = 842;     // s16: first intensity
constexpr u32 PR_LIGHT2 = 844;     // s16: second intensity
constexpr u32 PR_LIGHT_X = 846;    // u16: direction, angle about x
constexpr u32 PR_LIGHT_Y = 848;    // u16: direction, angle about y
constexpr u32 PR_LIGHT_RGB = 850;  // three bytes
constexpr u32 PR_NODE = 856;       // word: address of the record's route node (its parameter and sequence record)
// The current route node's id: its bits 10-11 and 8-9 give the stage (the
// player update unpacks them), and the link messages carry it as the
// record's key.
constexpr u32 PR_NODE_ID = 860;       // s16
constexpr u32 PR_LINK_NODE_ID = 862;  // s16: the node id the other cabinet sent for a record it drives, -1 none
constexpr u32 PR_JUMP_ID = 864;       // s16: id of the node to jump to when flags bit 27 is set (item 0x0F's value)
constexpr u32 PR_OBJECT_KEY = 868;    // word: key of the associated pool object
constexpr u32 PR_POOL_INDEX = 872;    // s16: pool index of the object the player is linked to
constexpr u32 PR_OTHER = 876;         // word: address of the other record
constexpr u32 PR_FLAGS = 880;         // word: the player flags; kSideBit marks player 2's record
constexpr u32 PR_FLAGS_PREV = 884;    // word: PR_FLAGS as it was when the update began
constexpr u32 PR_BLEND_MARK = 888;    // u8: blend-start mark
constexpr u32 PR_PROGRESS = 889;      // u8: progress byte (the continue gauge shows it; the set-up message carries it)
constexpr u32 PR_REQUESTS = 890;      // u16: request bits
constexpr u32 PR_MARK_A =
    892;  // s16: id of the record's first companion object, -1 (after the set-up) none; the set-up message carries it
constexpr u32 PR_MARK_B = 894;      // s16: id of its second companion object, likewise
constexpr u32 PR_NODE_HALF = 896;   // s16: cleared by the set-up and for every new route node
constexpr u32 PR_SEG_POINTS = 900;  // s32: the first score word
constexpr u32 PR_POINTS = 904;      // s32: the second score word, never below 0
constexpr u32 PR_SCORE = 908;       // s32: the score word the status display shows
// The play times count frames (60 to the second): the time-limit step adds
// one per unpaused frame of a counting sequence, capped at 359999
// (just under 100 minutes), and the results screens show them through the time block.
constexpr u32 PR_TIME_A = 912;  // word: play-time counter in frames
constexpr u32 PR_TIME_B = 916;  // word: the second play-time counter, in frames
constexpr u32 PR_SEG_FRAMES =
    920;  // word: frames since the segment start, counted up to 17999 (its low half crosses the link)
constexpr u32 PR_RESULT = 924;        // u16: result bits (areas won, continues taken)
constexpr u32 PR_SHOTS = 926;         // s16: shots left in the magazine
constexpr u32 PR_LIVES = 928;         // s16: life counter, started from the settings
constexpr u32 PR_TIME_LIMIT = 930;    // s16: time-limit countdown in frames, 0 or less not running
constexpr u32 PR_HOLD = 932;          // u16: hold timer, frames left of the timed state of flags bit 11
constexpr u32 PR_TIMER18 = 934;       // s16: frames left of the timed state of flags bit 18
constexpr u32 PR_CHANGES = 936;       // u16: changes of PR_WORK_HALF that a following object counted
constexpr u32 PR_LAST_SEEN = 938;     // u16: PR_WORK_HALF as that object last saw it
constexpr u32 PR_FOLLOW_TRACK = 940;  // the track state a following object opens into the record
constexpr u32 PR_UPDATE = 1136;       // word: the record's own per-frame routine, 0 = none

// Fields of a route node (the record's parameter block, which PR_NODE
// points at), from its start.
constexpr u32 NODE_NAME = 4;  // word: address of the node's name
constexpr u32 NODE_TIME_LIMIT =
    9;  // u8: the node's time limit in seconds, 0 and 255 mean 40; the play-time counters run only where it is non-zero
constexpr u32 NODE_TRACK = 24;        // word: the first track's id, -1 none
constexpr u32 NODE_TRACK_ID = 26;     // u16: its low half
constexpr u32 NODE_SETUP_FN = 28;     // word: the first track's command entry, copied to PR_IDLE_OBJECT
constexpr u32 NODE_NEXT_TRACK = 32;   // word: the follow-on track's id, -1 none
constexpr u32 NODE_END_FN = 36;       // word: the segment's command entry, copied to PR_SEGMENT_OBJECT
constexpr u32 NODE_40 = 40;           // word: copied to PR_BLOCK_40
constexpr u32 NODE_PAIR_A = 44;       // word: -1 or the routine pair of PR_START_A
constexpr u32 NODE_48 = 48;           // word: copied to PR_BLOCK_48
constexpr u32 NODE_PAIR_B = 52;       // word: -1 or the routine pair of PR_START_B
constexpr u32 NODE_56 = 56;           // word: PR_BLOCK_56's value, -1 takes the game part's
constexpr u32 NODE_60 = 60;           // word: PR_BLOCK_60's value, -1 none
constexpr u32 NODE_CONDITION = 0x40;  // word: -1 or a condition record, its word +0 the routine
constexpr u32 NODE_FLAGS =
    0x44;  // word: bit 0 the record's state bit 12, bit 6 lets the record leave without the other player
constexpr u32 NODE_FADE_MODE = 70;  // u8 (of the flags word): the end-of-track fade mode
constexpr u32 NODE_NEXT = 0x48;     // word: the next node
constexpr u32 NODE_ALT = 0x4C;      // word: -1 or the alternative node
constexpr u32 NODE_BRANCH = 0x50;   // word: -1 or a branch record: +0 routine, +4 node
constexpr u32 NODE_JUMP =
    0x54;  // word: -1 or a jump record: two addresses of node ids (a track chain stops at such a node; the play-time counters run only at a node without one)

inline u32 record(u32 index) { return kRecords + kRecordSize * index; }
inline u32 local_record() { return record(g::rd32(kLocalIndex)); }
// A record is this cabinet's when its side bit is set exactly when the local
// player index is non-zero.
inline bool is_local(u32 flags, u32 local_index) { return ((flags & kSideBit) != 0) == (local_index != 0); }

}  // namespace player_record
