// The layout of the pool's 696-byte object record: the header that the
// pool, the object pass and the creators keep, and the fields that mean the
// same thing for every object that carries them (the object block from +24
// of the objects the object update runs, and the part records of
// multi-part objects). Offsets are from the record's start. A topic names
// here what it shares and keeps in its own header only the fields its kind
// of object uses in its own way, as an overlay on this layout.
#pragma once
#include "core/types.h"

namespace object_record {

// ---- record header (every record) ---------------------------------------------------------------
constexpr u32 REC_HANDLER = 0;       // word: code address the object pass calls, a0 = the record
constexpr u32 REC_PREV = 4;          // s16: previous index on the record's list, -1 at the head
constexpr u32 REC_NEXT = 6;          // s16: next index on the record's list, -1 at the tail
constexpr u32 REC_FLAGS = 8;         // u16: RECF_* bits; the others belong to creators and handlers
constexpr u32 REC_KIND = 10;         // s16: KIND_*
constexpr u32 REC_INDEX = 12;        // s16: the record's own index
constexpr u32 REC_WORK = 14;         // four s16 (+14, +16, +18, +20) cleared by the creators
constexpr u32 REC_MODEL_FIRST = 20;  // s16: the last of the four, a multi-part object's first model
constexpr u32 REC_BLOCK = 24;        // the state block of the objects that have one
constexpr u32 REC_DESCRIPTOR =
    32;                      // word: descriptor address (state block +8); the object update runs only while non-zero
constexpr u32 REC_ID = 154;  // s16: id of the lookup by id (state block +130)
// Flag bits of REC_FLAGS that the pool, the pass and the lookup by id test.
constexpr u32 RECF_FINDABLE = 0x0001;  // the lookup by id may find it
constexpr u32 RECF_DEFERRED = 0x4000;  // turned into RECF_RELEASE by the deferred-release marking
constexpr u32 RECF_RELEASE = 0x8000;   // on every free record; on an active one: released by the pass
// Record kinds (REC_KIND).
constexpr s32 KIND_OBJECT = 1;  // an object with a state block (or the head of a multi-part object)
constexpr s32 KIND_PART = 2;    // a further record of a multi-part object
constexpr s32 KIND_TYPED = 5;   // a record created by type from the kind table (the sequence records)
constexpr s32 KIND_BALLISTIC =
    12;  // a ballistic flight record (FLIGHT_*): the shots the shot test tests, flying debris

// ---- objects with a state block (kind 1 and the heads of multi-part objects) --------------------
// The state block is the record from REC_BLOCK on. The object update, the
// script machine, the script commands and the object bodies' routines are
// handed the block's address (the record + REC_BLOCK) and reach a field at
// block + in_block(FIELD); every other routine holds the record's address.
constexpr u32 in_block(u32 field) { return field - REC_BLOCK; }
constexpr u32 OBJ_STATE_FLAGS = 24;  // u32: the state block's first word, OBJF_* bits
constexpr u32 OBJ_NAME = 28;         // word: address of the object's name string (descriptor +4)
// The script machine: the running context's command pointer (0 no script,
// 0xFFFFFFFF ended), its continuation word (where the script goes on when a
// waiting command is given up) and the own command pointer parked while the
// common frame script runs; the second context's pointer (0xFFFFFFFF none),
// continuation, return stack, per-context halfwords and packed state.
constexpr u32 OBJ_SCRIPT_PC = 36;      // word
constexpr u32 OBJ_SCRIPT_CONT = 40;    // word
constexpr u32 OBJ_SCRIPT_RESUME = 44;  // word
constexpr u32 OBJ_SCRIPT2_PC = 48;     // word
constexpr u32 OBJ_SCRIPT2_CONT = 52;   // word
constexpr u32 OBJ_SCRIPT2_STACK = 56;  // four words
constexpr u32 OBJ_SCRIPT2_WAIT = 72;   // u16: the second context's OBJ_SCRIPT_WAIT
constexpr u32 OBJ_SCRIPT2_LOOP = 74;   // u16: the second context's OBJ_SCRIPT_LOOP
constexpr u32 OBJ_SCRIPT2_STATE = 76;  // u16: bits 0-7 stack depth, 8-14 flags byte bits 0-6, 15 the waiting bit
constexpr u32 OBJ_SUBSCRIPT = 80;      // word: address of a sub-script, 0xFFFFFFFF none
constexpr u32 OBJ_SCRIPT_REGS = 84;    // eight s32: script registers R0-R7, Rk at +84 + 4k (its low half at +86 + 4k)
constexpr u32 OBJ_COMMAND_WORK =
    116;                          // four words: work words of the running command (the first the list commands' index)
constexpr u32 OBJ_COUNT16 = 132;  // u16: halfword counter of the counter commands
constexpr u32 OBJ_COUNT8 = 134;   // u8: byte counter of the counter commands
constexpr u32 OBJ_SCRIPT_STACK = 136;  // four words: return stack, entry i at +136 + 4i
constexpr u32 OBJ_SCRIPT_DEPTH = 152;  // u8: return-stack depth, 0-4
constexpr u32 OBJ_SCRIPT_CC = 153;     // u8: flags byte, C 0x01, V 0x02, Z 0x04, N 0x08
// OBJ_BOUND_INDEX: the pool index of the linked object, the one the object is
// bound to, -1 none (the object update resolves it from the id at
// OBJ_BOUND_ID; the script registers of the linked object are its block's).
// The target choices of parts, shots and flights let a player qualify only
// when the player's PR_POOL_INDEX equals it; -1 lets every player qualify.
constexpr u32 OBJ_BOUND_INDEX = 156;  // s16
constexpr u32 OBJ_BOUND_ID = 158;     // s16: id whose pool index the object update stores in OBJ_BOUND_INDEX
// The carrier: the object whose frame this one follows, and the part record
// of it that carries this one. A negative part index, or one equal to the
// object index, means the object itself carries it. The binding routines
// fill all four fields from the carrier's id or index and a part number.
constexpr u32 OBJ_PARENT_INDEX = 160;  // s16: pool index of the carrying object; negative = none (free)
constexpr u32 OBJ_PARENT_PART =
    162;  // s16: pool index of the carrying part record; negative = the object (-1 none, -2 part not found, -3 another kind met)
constexpr u32 OBJ_PARENT_ID = 164;       // s16: id of the carrying object, -1 none
constexpr u32 OBJ_PARENT_PART_NO = 166;  // s16: the part number asked for; 0 the object's first record
constexpr u32 OBJ_AGE = 168;             // s16: frames since creation, counted up to 0x7FFF by the object update
constexpr u32 OBJ_SCRIPT_WAIT = 170;     // u16: the running context's frame countdown of the countdown command
constexpr u32 OBJ_SCRIPT_LOOP = 172;     // u16: the running context's loop counter
// OBJ_PARTNER_ID: the pair partner's id, -1 none; the object update reads it
// so on every object and forgets a partner it cannot find. Two readings of
// the same word by the routines that use it otherwise follow.
constexpr u32 OBJ_PARTNER_ID = 176;  // s16
constexpr u32 OBJ_STATE_REPEATS =
    176;  // s16 over OBJ_PARTNER_ID: long state messages still to send (the word is message 0x18's value)
constexpr u32 OBJ_CHANNELS = 176;  // word over OBJ_PARTNER_ID: the channel commands' top byte, then channels c0, c1, c2
constexpr u32 OBJ_PARTNER_SPARE =
    178;                            // u16: the halfword after it, 0 on the pair objects and the other cabinet's copies
constexpr u32 OBJ_LOCAL_POS = 192;  // three s32: position in the parent's frame (the world position when unattached)
constexpr u32 OBJ_WORLD_POS = 204;  // three s32: world position
constexpr u32 OBJ_SOUND_POS = 228;  // three s32: the position of the last movement sound; all 0 = none stored yet
constexpr u32 OBJ_MOVED = 240;  // s32: what the movement-sound routines make of the distance moved, or a jump marker
constexpr u32 OBJ_ALT_HEIGHT =
    244;  // s32: height used in place of the world y while DRAWF_ALT_HEIGHT is set (its low 24 bits cross the link)
constexpr u32 OBJ_LOCAL_ANGLES = 248;   // three 16-bit angles of the local rotation (0x10000 a full turn)
constexpr u32 OBJ_LOCAL_ANGLE_Y = 250;  // the second of them, the angle about y
constexpr u32 OBJ_LOCAL_ANGLE_Z = 252;  // the third of them, the angle about z
constexpr u32 OBJ_WORLD_ANGLES = 254;   // three 16-bit angles derived from OBJ_WORLD_MATRIX
constexpr u32 OBJ_WORLD_ANGLE_Y = 256;  // the second of them, the angle about y (the heading)
constexpr u32 OBJ_COUNTDOWNS = 266;     // u8: bits 5-7 a countdown of the object update, bits 0-4 a copy's stale frames
// Two state slots the object-state messages carry: a word each, and their
// bytes (+276 and +278 slot A's, +277 and +279 slot B's).
constexpr u32 OBJ_STATE_SLOT_A = 268;      // word, -1 at the start
constexpr u32 OBJ_STATE_SLOT_B = 272;      // word, -1 at the start
constexpr u32 OBJ_STATE_SLOT_BYTES = 276;  // four bytes
// OBJ_ANNOUNCE: the object's type number, 0 none yet: the multi-part type the
// activation attaches (the object update runs the activation test while it
// is non-zero and OBJF_TARGETABLE clear), set by the script's activation
// commands; the owning cabinet announces it to the copies. The y-angle aim
// step toward a player reads it to choose the side of the turn: type 459
// keeps the turn at or below 0, every other type at or above 0.
constexpr u32 OBJ_ANNOUNCE = 280;  // u16
constexpr u32 OBJ_DRAW_FLAGS =
    282;  // u16: the object's second flag word, DRAWF_* bits (drawing, target players, height)
constexpr u32 OBJ_ACTION_REPEATS = 284;  // s16: passes of the running action still to play; non-zero while one runs
constexpr u32 OBJ_TRACK_FRAME = 286;     // s16: the track's current frame
constexpr u32 OBJ_FRAME_COUNT = 288;     // s16: the track's frame count
// OBJ_TRACK_SELECT: the action halfword that the object's script and the
// action helper set (object block +0x10A): bits 0-9 the number of the track
// (the action) the object plays, bits 10-15 flags (TRACKSEL_*); the script
// commands' action number takes bits 0-8 and toggles bit 9 on every new
// action. Part routines read the head record's value: the number as the
// root's motion mode or the track to follow, single bits as switches.
constexpr u32 OBJ_TRACK_SELECT = 290;     // u16
constexpr u32 OBJ_SELECTED_ACTION = 292;  // u16: the action number a command selected
constexpr u32 OBJ_REMOVAL = 294;          // u16: removal countdown; bit 15 the removal request of an unshared object
constexpr u32 OBJ_REACTION = 296;         // word: address of the reaction script, -1 none
constexpr u32 OBJ_FOLLOW_UP_A = 300;      // word: first follow-up script, -1 none
constexpr u32 OBJ_FOLLOW_UP_B = 304;      // word: second follow-up script, -1 none
constexpr u32 OBJ_VALUE_PARTS = 308;      // word: bit per part that received a value pair (sent to the other cabinet)
constexpr u32 OBJ_PRESET_PARTS = 312;     // word: bit per part that received a preset (its part state sent)
constexpr u32 OBJ_ACTION_POINT = 316;     // three s32: the point of the running action (an aim point)
constexpr u32 OBJ_ACTION_CODE = 328;      // u16: the action code (an aim index)
constexpr u32 OBJ_TURN = 332;             // u16: the turn command's value, 0x4000 at the start
constexpr u32 OBJ_MOVE_START = 336;       // three s32: where the move command started
constexpr u32 OBJ_TARGET_ID = 348;        // s16: id of the object aimed at; negative = a player is the target
constexpr u32 OBJ_CODES = 350;            // three s16: the code list (chance words), a negative one ends it
constexpr u32 OBJ_POINTS = 356;           // s16: point value, -1 = an award chosen by step
constexpr u32 OBJ_EXTRA_ANNOUNCE = 358;   // s16: extra announce value (activation key), -1 none
constexpr u32 OBJ_ACTION_SETUP =
    360;  // u8: action set-up, bits 0-3 event number, bits 4-5 event kind (the restart's parameter); a zone part of the object stores its part number as the event number
constexpr u32 OBJ_ACTION_SETUP_B = 361;  // u8: the byte sent with it
constexpr u32 OBJ_ACTION_TIMER = 362;    // u8
constexpr u32 OBJ_AWARD_STEP = 363;      // u8: 0xFF at the start
constexpr u32 OBJ_CODE_POS = 364;        // u8: position in OBJ_CODES, 0..2
constexpr u32 OBJ_AIM_SEQUENCE = 365;    // u8: up by one per aim message queued
constexpr u32 OBJ_COUNTDOWN = 366;       // u8: frames of the object update's countdown (DRAWF bit 9 set while it runs)
constexpr u32 OBJ_ASK_AGAIN = 367;       // u8: frames until a copy asks for its announce value again
constexpr u32 OBJ_TRACK_STATE = 368;     // the track state (its first halfword cleared by the creators)
constexpr u32 OBJ_LOCAL_MATRIX = 564;    // nine Q14 s16, row-major: the rotation of OBJ_LOCAL_ANGLES
constexpr u32 OBJ_WORLD_MATRIX = 584;    // nine Q14 s16, row-major: element (i, j) at +584 + 6i + 2j
// The motion along a track (the track objects and followers): per-axis
// factors of the track's position values, the yaw added to every evaluated
// frame, the position correction after it, and the landing height.
constexpr u32 OBJ_TRACK_SCALE = 604;    // three singles
constexpr u32 OBJ_TURN_STEP = 616;      // s16
constexpr u32 OBJ_POS_STEP = 618;       // three s16
constexpr u32 OBJ_HEIGHT_OFFSET = 624;  // s32: landing height; non-zero while the object falls toward it
constexpr u32 OBJ_HIT_TEST = 628;       // word: the routine the shot test calls for the object (kind 1)
constexpr u32 OBJ_HIT_DATA = 632;       // word: that test's descriptor or face list
constexpr u32 OBJ_TRACK_BANK = 636;     // word: address of the object's track bank
constexpr u32 OBJ_MODEL = 640;          // s16: model number; drawn only from 128 up
constexpr u32 OBJ_MODEL_LAST =
    642;  // s16: the second model (the last model of a model cycle); with OBJ_MODEL the value pair of part slot 0
constexpr u32 OBJ_FRAME_STATE = 644;  // s16: 0 rest (the track not yet opened), 1 open the track, else evaluate it
constexpr u32 OBJ_PART_COUNT = 646;   // s16: records of a multi-part object, the head included
constexpr u32 OBJ_TRACK_ENTRY = 648;  // s16: entry number of the track within the track bank
constexpr u32 OBJ_TRACK_ENTRY_MIRROR = 650;  // s16: the entry used while mirrored (PARTC_MIRRORED)
constexpr u32 OBJ_PART_CONTROL = 652;        // u16: PARTC_* control bits the parts read
constexpr u32 OBJ_COMPANION = 654;           // s16: pool index of the companion record released with this one, -1 none
constexpr u32 OBJ_DRAW_SELECT =
    658;  // s16: < 0 not drawn, 0 the model, > 0 the alternative models allowed (the view class)
// The peer-driven frame step: the peer value it saw last, the frames it adds
// per step, the frame right after the previous step and the one before.
constexpr u32 OBJ_PEER_LAST = 660;     // s16
constexpr u32 OBJ_FRAME_SPEED = 662;   // s16
constexpr u32 OBJ_FRAME_LAST = 664;    // s16
constexpr u32 OBJ_FRAME_PREV = 666;    // s16
constexpr u32 OBJ_SKIP_UPDATE = 668;   // s16: non-zero = the next object update is skipped (and the flag cleared)
constexpr u32 OBJ_EXTRA_MODE = 670;    // u16: OBJ_PART_CONTROL bits given by the creator, merged at a start and cleared
constexpr u32 OBJ_HIDE_REQUEST = 672;  // s16: non-zero hides the object (its view class -2)
constexpr u32 OBJ_KIND_STATE =
    676;  // s16: 0 at the creation, a halfword of the object's kind (an envelope's ENV_ACTIVE)
// Bits of OBJ_TRACK_SELECT.
constexpr u32 TRACKSEL_NUMBER = 0x03FF;         // the track (action) number
constexpr u32 TRACKSEL_THIRD_BUILDER = 0x1000;  // draw with the third packet builder (the blink phase of blink records)
constexpr u32 TRACKSEL_BLEND_OUT = 0x4000;      // anchored records: blend out
constexpr u32 TRACKSEL_ANCHORED = 0x8000;       // anchored records: anchored start
// Bits of OBJ_STATE_FLAGS.
constexpr u32 OBJF_TARGETABLE =
    0x00000040u;  // the object may be aimed at (the default handler sets it once the parts of type OBJ_ANNOUNCE are attached); the link's state messages of such an object take their long forms
constexpr u32 OBJF_NO_DRAW = 0x04000000u;   // the object is not drawn
constexpr u32 OBJF_REMOVE = 0x08000000u;    // removal bit: the object's handler releases the record
constexpr u32 OBJF_LINK_FED = 0x80000000u;  // the object is fed by the cabinet link (the other cabinet's object)
// OBJF_SENT: the object's state was handed over to the other cabinet: the
// hand-over sets it after staging the object's state (the staged copy keeps
// the word without it) and sending it. From then on the object update runs
// no script for it and leaves the rest of its per-frame work undone but the
// countdowns, the nearest-player pass and the removal checks.
constexpr u32 OBJF_SENT = 0x40000000u;
// Bits of OBJ_PART_CONTROL.
constexpr u32 PARTC_MIRRORED = 0x0002;  // the parts use PART_TRACK_MIRROR in place of PART_NO
// Bits of OBJ_DRAW_FLAGS.
constexpr u32 DRAWF_TARGET_1 = 0x0004;     // target-player bit of player value 1
constexpr u32 DRAWF_TARGET_2 = 0x0008;     // target-player bit of player value 2
constexpr u32 DRAWF_ALT_HEIGHT = 0x0020;   // parts and pieces take OBJ_ALT_HEIGHT as the object's height
constexpr u32 DRAWF_TARGETING = 0x0040;    // targeting on (the linked parts' aim)
constexpr u32 DRAWF_AIMING = 0x0080;       // aiming on (the aiming parts, the heading tracking)
constexpr u32 DRAWF_ALT_BUILDER = 0x0200;  // draw with the second packet builder
constexpr u32 DRAWF_RESET_AIM =
    0x0400;  // the parts' aim set-up runs again when a track is opened; the bodies' restart of the script does nothing
// DRAWF_SOUND_ON: the object sounds. The movement sound runs only while it is
// set (it keeps OBJ_SOUND_POS and leaves the distance moved in OBJ_MOVED), the
// object sound requests its code only while it is set, and the emitting and
// attached objects and parts take OBJ_MOVED as their particles' amount under
// it (else 0). A script command sets or clears it with OBJ_SOUND_POS cleared;
// the trigger-sound and cued animated parts take it as their root's one-shot
// trigger (latched in their PART_FLAG_SEEN) and clear it when their hold
// time runs out.
constexpr u32 DRAWF_SOUND_ON = 0x0800;
constexpr u32 DRAWF_NO_SHOTS = 0x1000;      // the shot resolution does not test the object
constexpr u32 DRAWF_ODD_RESPONSE = 0x8000;  // the shot resolution takes the odd entry of the response pair

// ---- part records (kind 2) -------------------------------------------------------------------
constexpr u32 PART_WORK_WORDS = 80;  // four words (+80 .. +92) cleared by the creators, the parts' own use
constexpr u32 PART_HIT_TEST = 80;    // word: the routine the shot test calls for the part (the first work word)
constexpr u32 PART_HIT_DATA = 84;    // word: that test's descriptor or face list
constexpr u32 PART_ROUTINE = 88;     // word: the part's own routine, called with a0 = the part; 0 = none
constexpr u32 PART_POINT_TABLE =
    92;  // word: address of the part's points, three s16 (6 bytes) each, in its frame (the last work word)
constexpr u32 PART_OWNER = 96;         // s16: index of the multi-part object's head record
constexpr u32 PART_PARENT = 98;        // s16: index of the record the part hangs from
constexpr u32 PART_MODEL = 100;        // s16: the part's model
constexpr u32 PART_MODEL_ALT = 102;    // s16: the part's second model
constexpr u32 PART_SPAWN_MODEL = 104;  // word: its low halfword is the model of a piece the part spawns
constexpr u32 PART_REQUESTS = 108;     // u16: request bits; bit 0 asks for one call of PART_ROUTINE (an order is armed)
constexpr u32 PART_ANGLES = 110;       // three s16: local angles x, y, z
constexpr u32 PART_ANGLE_Y = 112;      // the second of them, the angle about y (the spinning parts' spin)
constexpr u32 PART_ANGLE_Z = 114;      // the third of them, the angle about z
constexpr u32 PART_OFFSET = 116;       // three s32: local offset x, y, z in the parent's axes
constexpr u32 PART_POS = 128;          // three s32: the part's world position
constexpr u32 PART_POINT = 140;        // three s32: a second point the part carries, in its parent's (or its own) frame
constexpr u32 PART_POINT_POS = 152;    // three s32: that point's world position
constexpr u32 PART_MATRIX = 188;       // nine Q14 s16: the part's world rotation
// PART_LOCAL_MATRIX: the part's own rotation (of its angles) before it is
// turned into the parent's frame.
constexpr u32 PART_LOCAL_MATRIX = 208;  // nine Q14 s16
constexpr u32 PART_TURN_MATRIX = 228;   // nine Q14 s16: the aiming parts' first turn
constexpr u32 PART_NO = 288;            // s16: the part's number within its object (its track number)
constexpr u32 PART_TRACK_MIRROR = 290;  // s16: the track number used while the head record is mirrored
constexpr u32 PART_TRACK_STATE = 292;   // the part's track state
constexpr u32 PART_POINT_ENTRY = 488;   // s32: the entry of PART_POINT_TABLE used next by the cycling creators
// The order a part takes (the aim receiver of the targeting decisions, the
// action requests of the script commands, the link's action messages): the
// request bit 0 of PART_REQUESTS asks for one call of PART_ROUTINE, which
// acts on it (the shot and flight spawners read it as their launch order).
constexpr u32 PART_ORDER_CODE =
    492;  // s32: the order's code: an aim code, a target code (3-8 choose a shot's drift), an event word
constexpr u32 PART_ORDER_TAG =
    496;  // word: the order's tag (the link id << 8 | the aim sequence); the spawned shot's sound owner
constexpr u32 PART_ORDER_POINT = 500;  // three s32: the order's point (the aim point, a flight's destination)
constexpr u32 PART_ORDER_PARAM = 512;  // word: the order's parameter (the lift of a thrown projectile)
constexpr u32 PART_ORDER_WORD =
    516;  // word: the order's word of the aim word table: a routine (a shot's end test, a flight's arrival)
constexpr u32 PART_ORDER_CODE_A = 520;  // u16: the order's code A (a shot's first frame limit)
constexpr u32 PART_ORDER_CODE_B = 522;  // u16: the order's code B (a shot's second frame limit)
// s16: the aim's target: 0/1 a player record, id + 2 an object; any
// negative value none: -1 as set up and for no target, the id lookup's
// negative index, or a routine's own code for a target it may not aim at
// (the beam parts store -255 there).
constexpr u32 PART_TARGET_KEY = 524;
constexpr u32 PART_PRESET = 526;  // u16: the part state, 1-15: the entry of the part state table the part was given

// ---- flight records (kinds 6 to 12: the flights, the aimed and drawn shots, the thrown projectiles)
// Made by the creators and spawners from a part's order, carried or waiting
// for their launch countdown, then flying under their handler.
constexpr u32 FLIGHT_ARRIVAL =
    24;  // word: routine called with the arrival block when the flight ends (a shot's end test); 0 and 0xFFFFFFFF none
constexpr u32 FLIGHT_HIT_TEST = 28;  // word: the routine the shot test calls for the record (kind 12)
constexpr u32 FLIGHT_HIT_DATA = 32;  // word: that test's descriptor
constexpr u32 FLIGHT_DRIFT = 36;     // word: address of the drift vector, three s32 added to the destination
constexpr u32 FLIGHT_OWNER = 40;  // word: the owner: the sound owner; its low 24 bits the key of the shot message 0x34
constexpr u32 FLIGHT_STATE = 44;  // word: FLIGHT_FINISHED (the flying debris read the bit as DEBRIS_ZONE_REACHED)
constexpr u32 FLIGHT_FINISHED =
    0x00010000u;  // bit of FLIGHT_STATE: the flight is finished (the shot message 0x34 queued, sent or received)
constexpr u32 FLIGHT_ARRIVAL_BLOCK =
    48;  // the 32-byte arrival block (guest/arrival_block.h) the arrival routine gets: FLIGHT_DEST, FLIGHT_ARRIVAL_VEL, FLIGHT_ARRIVAL_KIND, FLIGHT_TARGET
constexpr u32 FLIGHT_DEST = 48;          // three s32: the destination point (a shot's drift sums or target point)
constexpr u32 FLIGHT_ARRIVAL_VEL = 60;   // three s32: the velocity per frame as integers, at the arrival
constexpr u32 FLIGHT_ARRIVAL_KIND = 72;  // s32: the kind, at the arrival
constexpr u32 FLIGHT_TARGET = 76;        // s32: target-player code, -1 none, 0, 1, 2 both
constexpr u32 FLIGHT_SPEED = 80;         // single: length of the velocity per frame
constexpr u32 FLIGHT_RATES = 84;         // three singles: turn rates of a shot
constexpr u32 FLIGHT_VEL = 96;           // three singles: velocity per frame
constexpr u32 FLIGHT_FPOS = 108;         // three singles: the position as floats
constexpr u32 FLIGHT_POS = 120;  // three s32: the position as drawn (while carried, the offset in the parent's frame)
constexpr u32 FLIGHT_LAUNCH_POINT = 132;  // three s32: a point in the launcher's frame (a shot's offset entry)
constexpr u32 FLIGHT_ANGLES = 144;        // three s16: elevation, heading, spin
constexpr u32 FLIGHT_HEADING = 146;       // the second of them
constexpr u32 FLIGHT_SPIN = 148;          // the third of them
constexpr u32 FLIGHT_FRAMES = 156;        // s16: flight frames left; the flight ends below 0
constexpr u32 FLIGHT_MODEL_FRAMES = 158;  // s16: a shot's model frames, or its first frame limit
constexpr u32 FLIGHT_MODEL_FRAME = 160;   // s16: a shot's model frame, or its second frame limit
constexpr u32 FLIGHT_MODEL = 162;         // u16: the model drawn
constexpr u32 FLIGHT_PARENT = 164;        // s16: pool index of the record that carries (or the shot follows), -1 none
constexpr u32 FLIGHT_COUNTDOWN = 166;     // u16: launch countdown (a shot's wait)
constexpr u32 FLIGHT_DRAW_DELAY = 168;    // u16: frames before the record is first drawn
constexpr u32 FLIGHT_ACTION = 170;        // s16: the player action a shot's hit makes
constexpr u32 FLIGHT_LAUNCHER = 172;  // s16: pool index of the record whose launch point the flight follows, -1 none

// ---- pieces (kind 4: loose and falling pieces, fragments) -------------------------------------
constexpr u32 PIECE_OWNER = 20;   // s16 over REC_MODEL_FIRST: id of the object the piece came from (its sound owner)
constexpr u32 PIECE_ANCHOR = 24;  // s16: pool index of the record the piece moves with, -1 free
constexpr u32 PIECE_MODEL = 26;   // s16: the model drawn
constexpr u32 PIECE_LIFE = 28;    // s16: frames left
constexpr u32 PIECE_ANGLES = 30;  // three s16: angles about x, y, z
constexpr u32 PIECE_POS = 36;     // three s32: the position (+40 the height)
constexpr u32 PIECE_OFFSET = 48;  // three s32: the offset from the anchor's point
constexpr u32 PIECE_FLOOR = 60;   // s32: the floor height (the word its maker hands on)
constexpr u32 PIECE_VEL = 64;     // three s32: per-frame steps of the position
constexpr u32 PIECE_SPIN = 76;    // three s16: per-frame steps of the angles

// ---- sequence records (kind 5: effects drawn as a frame-keyed model sequence) ------------------
constexpr u32 SEQ_SPIN = 20;    // s16 over REC_MODEL_FIRST: a spinning sequence's per-frame turn about its first axis
constexpr u32 SEQ_PARENT = 24;  // s16: pool index of the record followed, -1 none
constexpr u32 SEQ_FRAME = 26;   // s16: frame counter
constexpr u32 SEQ_TABLE =
    28;  // word: the model sequence (entries of a start frame and a model), or the kind's data word
constexpr u32 SEQ_PARAM = 32;         // word: its low halfword the draw parameter (an impact's size)
constexpr u32 SEQ_POS = 48;           // three s32: world position
constexpr u32 SEQ_OFFSET = 60;        // three s32: the offset in the parent's own axes
constexpr u32 SEQ_MATRIX = 76;        // nine Q14 s16, row-major: orientation
constexpr u32 SEQ_LOCAL_MATRIX = 96;  // nine Q14 s16: orientation relative to the parent

// ---- views of one offset by the kinds that read it their own way ---------------------------------
// Each block names the fields of one kind of record where they differ from
// the shared names above; the offset the view overlays is given beside it.

// Bits of OBJ_STATE_FLAGS that handlers set before their bodies run: the
// light object's handler and the flagged attached pose mark the object (the
// mark's readers lie outside them); the light handlers' opening step sets
// OBJF_LINK_WORD on every call before the object update, as the other
// handlers that set it do.
constexpr u32 OBJF_HANDLER_MARK = 0x00002000u;

// The screen-point objects (models drawn on the ray through a point of the
// screen, the cue members that watch the point's y, the player marker).
constexpr u32 SCREEN_POINT_LAST_Y =
    14;  // s16 over REC_WORK: low 16 bits of the point's y at the previous run (the cue members)
constexpr u32 SCREEN_POINT_BLINK = 14;       // u16 over REC_WORK: the player marker's frame counter
constexpr u32 SCREEN_POINT_X = 192;          // s32 over OBJ_LOCAL_POS: the screen point's x
constexpr u32 SCREEN_POINT_Y = 196;          // s32 over OBJ_LOCAL_POS + 4: the screen point's y
constexpr u32 SCREEN_POINT_DIRECTION = 252;  // u16 over OBJ_LOCAL_ANGLE_Z: low three bits the direction index

// Step routines that turn an angle of an object over a number of calls
// (handed the state block): the running command's work words and countdown
// hold the step under way, OBJF_WAITING marks it.
// The eased turn of the heading is such a step: it keeps its start
// zero-extended, its target within 0x8000 of it, and runs with EASED_RUNNING
// beside OBJF_WAITING.
constexpr u32 TIMED_START =
    116;  // s32 over OBJ_COMMAND_WORK: start angle, sign-extended (the eased turn's zero-extended)
constexpr u32 TIMED_END = 120;      // s32 over OBJ_COMMAND_WORK + 4: end angle
constexpr u32 TIMED_LEFT = 170;     // u16 over OBJ_SCRIPT_WAIT: steps left
constexpr u32 TIMED_CLEARED = 184;  // word: cleared when the eased turn starts
constexpr u32 EASED_RUNNING =
    0x00000200u;  // bit of OBJ_STATE_FLAGS over TRACKF_TURN: set with OBJF_WAITING while the eased turn runs
// The drifting objects of the script's callbacks: the sine drift moves
// OBJ_LOCAL_POS's y by the sine of script register R4, a turn rate decays
// into OBJ_LOCAL_ANGLE_Z.
constexpr u32 DRIFT_TURN_RATE = 180;  // s32: added to OBJ_LOCAL_ANGLE_Z and lowered by a sixty-fourth per call
// The objects that follow the player record they refer to (script register
// R5 their step table).
constexpr u32 FOLLOW_COUNTER =
    178;  // u16 over OBJ_PARTNER_SPARE: walked toward the record's track target, copied into OBJ_TRACK_FRAME

// Chain followers (kind 14, on the part layout; PART_OWNER the spawner,
// PART_PARENT the record followed, PART_POS the last finished step).
constexpr u32 FOLLOWER_FRAME_TICK = 16;  // s16 over REC_WORK + 2: steps spent in the current key frame
constexpr u32 FOLLOWER_SPAWNER_ID = 18;  // s16 over REC_WORK + 4: the spawner's id, copied at the spawn
constexpr u32 FOLLOWER_MEMBER =
    20;  // s16 over REC_MODEL_FIRST: place in the chain from 0; members 0 and 1 are never drawn
constexpr u32 FOLLOWER_VELOCITY = 32;    // three singles over REC_DESCRIPTOR: velocity x, y, z
constexpr u32 FOLLOWER_KEY_FRAME = 102;  // s16 over PART_MODEL_ALT: key frame 0-7
constexpr u32 FOLLOWER_ANGLES = 110;  // three 16-bit angles over PART_ANGLES: x (pitch), y (heading), z of PART_MATRIX
constexpr u32 FOLLOWER_WORK_POS = 116;  // three s32 over PART_OFFSET: the position being integrated
constexpr u32 FOLLOWER_LAST_POS = 140;  // three s32 over PART_POINT: PART_POS of the step before
constexpr u32 FOLLOWER_PARTNER = 288;   // s16 over PART_NO: index of the partner record; negative none

// The ground-aligned part: its set-up and the heights it samples.
constexpr u32 GROUND_STARTED = 14;  // s16 over REC_WORK: 0 until the first call clears the fields below
constexpr u32 GROUND_FRAMES = 140;  // s32 over PART_POINT: unpaused calls in the sampled ranges
constexpr u32 GROUND_OFFSETS =
    144;  // five s32 over PART_POINT + 4: height offsets of corner 0, corner 1, the centre, corner 2, corner 3

// The turning parts (swivel, tracking, relay and selector parts) and the
// owner they read.
constexpr u32 RELAY_ANCHOR =
    12;  // s16 over REC_INDEX: pool index after which the event relay's search starts; < 0 the running record
constexpr u32 TURNING_TILT = 18;  // s16 over REC_WORK + 4: tilt source (the relay part sets and lowers its parent's)
constexpr u32 TURNING_SELECT =
    132;  // u16 over OBJ_COUNT16, of the owner: bits 0-14 the aim selector (bit 0 aims; 0x7FFE, 0x7FFF a player; else an id), TURNING_SELECT_OTHER
constexpr u32 TURNING_SELECT_OTHER =
    0x8000;  // bit of TURNING_SELECT: the other player is the target; events go to the relay

// Bit of OBJ_STATE_FLAGS that the handlers of many kinds clear on every
// unpaused frame (the screen objects, the track mover, the projected models).
constexpr u32 OBJF_ONE_FRAME = 0x00010000u;
// OBJF_VIEWER_SELECTED: the object viewer's selection mark, set on the record
// the viewer selects and cleared on the one it leaves. A targeting part's
// turning part whose root carries it holds its pose on every odd frame.
constexpr u32 OBJF_VIEWER_SELECTED = 0x02000000u;

// The system objects: their handlers' set-up and frame count, the screen
// objects' parameter, the track mover's change bit and the link-smoothed
// object's previous position.
constexpr u32 SYSTEM_SET_UP = 14;  // s16 over REC_WORK: 0 until the handler's first run sets it up
constexpr u32 SYSTEM_COUNT = 16;   // s16 over REC_WORK + 2: frames left (the bar pair, the sliding model's parts)
constexpr u32 SCREEN_PARAM = 132;  // s16 over OBJ_COUNT16: speed or duration of a screen object
constexpr u32 MOVER_CHANGED =
    0x00000002u;  // over OBJF_START_ACTION: the track mover's motion state (MOVER_STATE) changed this frame
constexpr u32 SMOOTH_PREVIOUS =
    228;  // three s32 over OBJ_SOUND_POS: the smoothed position of the previous frame, all 0 = none

// Bits of REC_FLAGS beyond the pool's: the shot test's two bits and the
// default handler's watch mark. The multi-part creators set one shot bit per
// record from its entry's hit-test routine (RECF_SHOT_CANDIDATE for a routine,
// RECF_SHOT_MODEL for the model-only marker, neither for none), and taking an
// object out of the shot test clears both on all its records. The shot
// resolution tests a record with RECF_SHOT_MODEL against its own model
// (calling its hit-test word on a hit when that is non-zero), and otherwise
// one with RECF_SHOT_CANDIDATE by its position, through its hit-test routine.
// The shared multi-part routine keeps a part's two bits across its flag
// merge; the blended parts take over their blend source's.
constexpr u32 RECF_SHOT_CANDIDATE = 0x0002;  // a shot candidate by its position, tested through its hit-test routine
constexpr u32 RECF_SHOT_MODEL = 0x0004;      // the shot test tests the record's model (in place of RECF_SHOT_CANDIDATE)
constexpr u32 RECF_WATCHED = 0x0080;         // set by the default handler for an object with OBJF_REMOVE
// Bits of PART_REQUESTS.
constexpr u32 PARTREQ_ROUTINE = 0x0001;  // one call of PART_ROUTINE (an order is armed)
constexpr u32 PARTREQ_SPAWN = 0x0002;    // a piece spawned at the part
// The detaching parts and the zone-reporting parts of the object parts.
constexpr u32 DETACH_FINISHED = 20;  // s16 over REC_MODEL_FIRST: -200 once the part's hook ran or the part came off
constexpr u32 ZONE_REPORTED =
    0x00010000u;  // over OBJF_ONE_FRAME, of the root: a zone part found a player in its zone (with the part's number as the OBJ_ACTION_SETUP event number) and queued the hit report

// The parts that the shared multi-part routine places, blended with the
// same-numbered part of the head's linked object, and the head's fields it reads.
constexpr u32 MULTIPART_SAVED_FLAGS =
    20;  // u16 over REC_MODEL_FIRST: the part's RECF_SHOT_CANDIDATE and RECF_SHOT_MODEL with every other bit set; 0 = not set up
constexpr u32 MULTIPART_LINK = 528;  // s16: pool index of the linked part the part blends with, -1 none
constexpr u32 MULTIPART_LINKED =
    674;  // s16 over ANCHOR_INDEX, of the head: pool index of the linked object whose parts are searched
constexpr u32 MULTIPART_WEIGHT =
    688;  // single over ANCHOR_WEIGHT, of the head: blend weight t of the parts (their handlers run the shared routine while it is below a threshold)
// The held-frame oscillation of a part (the placement's hold step, the swinging parts).
constexpr u32 OSC_FRAME = 14;  // s16 over REC_WORK: the head's OBJ_TRACK_FRAME at the previous call
constexpr u32 OSC_PHASE = 16;  // u16 over REC_WORK + 2: oscillation phase, an angle
constexpr u32 OSC_STEP = 18;   // u16 over REC_WORK + 4: phase step per held call

// Objects that become multi-part objects on activation (the object update's
// activation test, the default object handler).
constexpr u32 OBJF_ACTIVATE =
    0x00000001u;  // bit of OBJ_STATE_FLAGS: the default handler attaches the parts of type OBJ_ANNOUNCE on every run
constexpr u32 OBJF_ATTACH_FAILED = 0x01000000u;  // bit of OBJ_STATE_FLAGS: the last attachment failed

// Bits of OBJ_STATE_FLAGS and OBJ_DRAW_FLAGS that the object bodies' routines
// (set-up, removal, shared objects, the link's copies) read and write.
constexpr u32 OBJF_LOCAL =
    0x00000010u;  // with OBJF_BOUND and OBJF_SHARED clear: the object is not shared with the other cabinet
constexpr u32 OBJF_BOUND = 0x00000020u;     // bound to the object whose id is OBJ_BOUND_ID
constexpr u32 OBJF_CONTEXT2 = 0x00001000u;  // the second script context runs
// OBJF_WAITING: the running script command waits over calls: a command that
// takes several calls (the delayed branch, the timed angle steps) sets it on
// its first call and clears it when it is done; the script machine keeps the
// second context's in its OBJ_SCRIPT2_STATE bit 15 and swaps the two.
constexpr u32 OBJF_WAITING = 0x00000100u;
// OBJF_FLAG_GUARD: asked for at a shared object's creation. While it is set
// the object update writes bit 0x2000 of OBJ_TRACK_SELECT from the pair
// partner's side; with OBJF_SHARED it keeps the 0x2000 flag command from acting.
constexpr u32 OBJF_FLAG_GUARD = 0x00200000u;
// OBJF_ANNOUNCED: the object update queued the announce message of a shared
// object's OBJ_ANNOUNCE (once per object).
constexpr u32 OBJF_ANNOUNCED = 0x20000000u;
// OBJF_SHARED: the object is shared with the other cabinet, set at its
// creation. The link sends its state and its end to the other cabinet (the
// bodies' and scripts' "shared" tests, the state message's form), the object
// update hides it (OBJF_NO_DRAW) by the state of the player record it belongs
// to, the target choice passes over it, and the track objects' view class
// lets a hidden one rest once its anchor (TRACK_ANCHOR_ID) is hidden too.
constexpr u32 OBJF_SHARED = 0x00800000u;
constexpr u32 OBJF_ASK = 0x10000000u;  // the link's state messages were applied: a copy asks for its announce value
// OBJF_START_ACTION: the start request of the action OBJ_TRACK_SELECT names.
// The script's action command sets it with a new action number, the action
// step for another pass of the running action, the link on a copy whose
// applied state message names another action, the track followers' hand-over
// on both records; the kinds that play a track take it at their next call
// and clear it: the track objects open the track (their start pass), the
// hinged and path followers start their track or path at its first frame,
// the track followers' companion opens its track, the anchored records take
// their anchored start under it.
constexpr u32 OBJF_START_ACTION = 0x00000002u;
// OBJF_LINK_WORD: the long state message takes form 0x18, which carries the
// OBJ_STATE_REPEATS word. The handlers of the envelope-carried records, the
// attached objects and the light objects set it on every call before the
// object update (or the track object) runs; none of them reads it.
constexpr u32 OBJF_LINK_WORD = 0x00100000u;
constexpr u32 DRAWF_SECOND_PLAYER = 0x0100;  // bit of OBJ_DRAW_FLAGS: the object's player record is the second
constexpr u32 DRAWF_SET_UP = 0x4000;         // bit of OBJ_DRAW_FLAGS: set by the object set-up

// The scatter and part-group steps (spawning steps of the scenery objects).
constexpr u32 SCATTER_STARTED = 14;  // s16 over REC_WORK: 0 until the step's first call

// The object a player record's behaviours watch (found by its id): the
// counters its script sets, read as the aim's target and the path's choice,
// and as the target a designating object designates to the turned pose.
constexpr u32 WATCHED_ID =
    132;  // s16 over OBJ_COUNT16: id of the object aimed at, -1 none (the path behaviours: non-zero takes the alternate path)
constexpr u32 WATCHED_PART =
    134;  // u8 over OBJ_COUNT8: the part number aimed at, 0 the object itself (the trigger behaviour: non-zero fires)

// The track objects' mode bits of OBJ_STATE_FLAGS (OBJF_START_ACTION opens the
// track at the next call, OBJF_LINK_FED steps the frame from the peer,
// OBJF_REMOVE releases the object and its companion, OBJF_NO_DRAW hides it,
// OBJF_SHARED lets a hidden one rest with its anchor, OBJF_ONE_FRAME is
// cleared every unpaused frame).
constexpr u32 TRACKF_TWO_FRAMES = 0x00000004u;  // the run steps two frames a call (PARTC_TWO_FRAMES)
constexpr u32 TRACKF_TRAIL = 0x00000080u;       // the object follows the trail baked into its companion
constexpr u32 TRACKF_TURN = 0x00000200u;        // the run turns toward TRACK_TARGET_YAW (PARTC_TURN)
constexpr u32 TRACKF_END_POINT = 0x00000400u;   // the run bends toward the TRACK_TARGET position (PARTC_END_POINT)
constexpr u32 TRACKF_SCALE = 0x00000800u;       // the run scales the track by TRACK_TARGET's factors (PARTC_SCALE)
constexpr u32 TRACKF_HEADING = 0x00040000u;  // the start turns the object to TRACK_HEADING and sets the landing height
// The run flags of OBJ_PART_CONTROL that the track start sets from them.
constexpr u32 PARTC_TWO_FRAMES = 0x0001;  // two frames a call
constexpr u32 PARTC_TURN = 0x0004;        // the turn step OBJ_TURN_STEP is added to every frame
constexpr u32 PARTC_END_POINT = 0x0008;   // the position correction OBJ_POS_STEP bends the run to its end point
constexpr u32 PARTC_SCALE = 0x0010;       // the track's positions are scaled by OBJ_TRACK_SCALE
constexpr u32 PARTC_LANDING = 0x0020;     // the object falls toward the landing height OBJ_HEIGHT_OFFSET
constexpr u32 PARTC_HOLD = 0x0040;        // the track frame is held (kept over a start)
// Bit of OBJ_DRAW_FLAGS that the track start turns into PARTC_MIRRORED and back.
constexpr u32 DRAWF_MIRRORED = 0x2000;
// The companion record (kind 15) of a track object: its baked trail of 21 poses.
constexpr u32 COMPANION_TRAIL_POS = 24;      // 21 three-s32 positions, pose k at +24 + 12k
constexpr u32 COMPANION_TRAIL_ANGLES = 384;  // 21 three-s16 angle sets, pose k at +384 + 6k

// Placed objects (heading tracking and the tracked placement with its roll
// and sway steps): turn rates and the previous call's references.
constexpr u32 PLACED_LAST_AXIS = 14;      // three s16 over REC_WORK: the sway's reference axis of the previous call
constexpr u32 PLACED_LAST_HEADING = 20;   // u16 over REC_MODEL_FIRST: the reference heading of the previous call
constexpr u32 PLACED_REF_ANGLES = 116;    // three s32: the local angles of the previous call, sign-extended
constexpr u32 PLACED_REFERENCE_ID = 176;  // s16: id of the object whose target settings count, -1 = its own
constexpr u32 PLACED_X_RATE = 180;        // single: turn rate of the x angle
constexpr u32 PLACED_Y_RATE = 184;        // single: turn rate of the y angle
constexpr u32 PLACED_Z_RATE = 188;        // single: turn rate of the z angle (roll and sway)
constexpr u32 PLACED_PREV_POS = 228;      // three s32: the world position of the previous call, all 0 = none
constexpr u32 PLACED_HOLD =
    0x00000200u;  // bit of OBJ_STATE_FLAGS over TRACKF_TURN: the target tracking leaves the object as it stands

// Marked-part objects (the attached part-state object of the marked parts).
constexpr u32 MARKED_COUNTER = 14;  // u16 over REC_WORK: call counter, saturates at 16
constexpr u32 MARKED_EVENTS = 290;  // u16 over OBJ_TRACK_SELECT: part events of this call in bits 0-7 (the byte +291)

// Aiming parts (part records that turn toward a target): the aim state in
// the part's work area.
constexpr u32 PART_AIM_SETUP = 14;  // s16 over REC_WORK: 0 = the aim state is set up on the next call
// PART_AIM_HELD: the aim state's on-target flag, 1 while the part's aim was
// accepted on its last aiming call with a target held (PART_TARGET_KEY 0 or
// more), else 0. The aiming parts' aimer and the swivel, tracking and
// selector turning parts write their own; the aimer's twin and the relay
// turning part read their parent's, and the linked aiming parts their kick
// record's, to let the aim weight rise.
constexpr u32 PART_AIM_HELD = 16;    // s16 over REC_WORK + 2
constexpr u32 PART_AIM_WEIGHT = 24;  // single: aim weight
constexpr u32 PART_AIM_BLEND = 28;   // single: blend fraction t of the aim point
constexpr u32 PART_AIM_DIR = 32;     // three singles: aim direction in the world
constexpr u32 PART_AIM_FROM = 44;    // three s32: where the blend began
constexpr u32 PART_AIM_POINT = 56;   // three s32: the current aim point
constexpr u32 PART_AIM_TARGET = 68;  // three s32: the target point
constexpr u32 PART_AIM_MATRIX =
    208;  // nine Q14 s16 over PART_LOCAL_MATRIX: the orientation the aim works on (the pose before the aim, a turn's result)
// The targeting parts' aiming part keeps PART_TARGET_KEY shifted up by one
// with its flip bit below it; their turning part keeps the plain key.
constexpr u32 PART_TARGET_FLIPPED = 524;  // u16 over PART_TARGET_KEY: (key << 1) | flip bit
// The targeting parts' aim direction: in world words, then in the part's
// frame (PART_TURN_MATRIX times the world words); the aiming part's flip.
constexpr u32 PART_AIM_DIR_WORDS = 140;  // three s32
constexpr u32 PART_AIM_DIR_LOCAL = 152;  // three s32
constexpr u32 PART_AIM_FLIP = 488;       // s32: 0 or 1, written by the caller

// Objects that decide between aiming along their own axis and a variant
// draw (the own-axis targeting decision).
constexpr u32 DECIDER_AIM_MODE = 250;  // s16 over OBJ_LOCAL_ANGLE_Y: 0 aims along the object's own axis

// Parts that break off their object.
constexpr u32 BREAK_STARTED = 14;  // s16 over REC_WORK: 0 until the first call

// Drawn records and sprites (sequence records that step through their
// sequence on a countdown, carried along or drifting).
constexpr u32 SEQ_COUNTDOWN =
    14;  // u16 over REC_WORK: step countdown (a parent watch's wait; a looping sprite's creation number)
constexpr u32 SEQ_PERIOD = 16;           // u16 over REC_WORK: the countdown's reload (a following sprite's state stamp)
constexpr u32 DRAWN_ANGLES2 = 116;       // three s16 angles
constexpr u32 DRAWN_VELOCITY = 136;      // three s32: drift velocity
constexpr u32 DRAWN_DRIFT_FACTOR = 170;  // s16: Q14 factor of the velocity
constexpr u32 DRAWN_DRIFT_PERIOD = 172;  // s16
constexpr u32 DRAWN_DRIFT_COUNT = 174;   // u16

// Flying debris (kind 12) where it reads the flight record its own way.
constexpr u32 DEBRIS_DRAW_ANGLE = 20;  // s16 over REC_MODEL_FIRST: drawing angle about the first axis
constexpr u32 DEBRIS_SPIN = 88;        // word over FLIGHT_RATES + 4: the spin
constexpr u32 DEBRIS_TILT_RATE = 92;   // single over FLIGHT_RATES + 8
constexpr u32 DEBRIS_LINKS = 96;       // two s16 over FLIGHT_VEL: the linked records' indices
constexpr u32 DEBRIS_VEL_Y = 100;      // single over FLIGHT_VEL + 4: vertical velocity
constexpr u32 DEBRIS_VEL_FWD = 104;    // single over FLIGHT_VEL + 8: forward velocity

// The emitter's new records (sequence records): the fields of their kinds
// (fragments, billboards, groups) beyond the shared ones.
constexpr u32 EMITTED_SCALE_H = 36;   // s32 (billboard)
constexpr u32 EMITTED_FACTOR_V = 40;  // s32 (billboard)
constexpr u32 EMITTED_FACTOR_H = 44;  // s32 (billboard)
constexpr u32 EMITTED_TRAIL = 72;     // s32: trail kind, -1 none (fragments)
constexpr u32 EMITTED_TUMBLE = 116;   // three s16 (fragments)
constexpr u32 EMITTED_BLINK = 122;    // u16
constexpr u32 EMITTED_PARAMS = 124;   // u32: parameter list address
constexpr u32 EMITTED_FLOOR = 128;    // s32 (fragments)
constexpr u32 EMITTED_GRAVITY = 132;  // s32 (fragments)
constexpr u32 EMITTED_VEL = 136;      // three s32
constexpr u32 EMITTED_SWAY = 148;     // two s32 (billboard)
constexpr u32 EMITTED_SPIN = 156;     // three s16 (fragments)
constexpr u32 EMITTED_MODEL = 162;    // u16 (fragments)
constexpr u32 EMITTED_LIFE = 164;     // u16 (fragments: trail interval; billboard: life time)
constexpr u32 EMITTED_PERIOD = 166;   // u16 (billboard)
constexpr u32 EMITTED_PHASE = 168;    // u16 (billboard)
constexpr u32 EMITTED_GROUP_W = 170;  // u16 (groups)
constexpr u32 EMITTED_GROUP_A = 172;  // u16 (groups)
constexpr u32 EMITTED_GROUP_B = 174;  // u16 (groups)

// Sounding objects (the light objects among them): the code the object sound
// requests at the object's position while DRAWF_SOUND_ON is set.
constexpr u32 OBJECT_SOUND_CODE = 132;  // s16 over OBJ_COUNT16: the sound's code; negative stops all sounds

// The objects' script step routines (handed the state block): the spring
// that moves OBJ_COUNT16 toward a target, the eased value of OBJ_LOCAL_POS's
// x, the placement steps' point entry, the timed waits' pass count and the
// view transitions' goals and rates.
constexpr u32 SPRING_VELOCITY = 104;  // s32 over OBJ_SCRIPT_REGS + 20 (R5): the spring's velocity
constexpr u32 PLACEMENT_ENTRY =
    104;                            // s32 over OBJ_SCRIPT_REGS + 20 (R5): the point-table entry of the placement steps
constexpr u32 SPRING_TARGET = 108;  // s32 over OBJ_SCRIPT_REGS + 24 (R6): the spring's target
constexpr u32 EASE_TARGET =
    108;  // u32 over OBJ_SCRIPT_REGS + 24 (R6): bits 0-23 the eased value's target (s24), EASE_REACHED
constexpr u32 EASE_REACHED = 0x01000000u;  // bit of EASE_TARGET: the target is reached
constexpr u32 EASE_COPY = 112;             // s32 over OBJ_SCRIPT_REGS + 28 (R7): copy of the eased value
constexpr u32 PASS_COUNTER = 286;  // u16 over OBJ_TRACK_FRAME: high byte the count to reach, low byte passes counted
constexpr u32 VIEW_GOAL_A = 176;   // single over OBJ_PARTNER_ID: goal of view parameter A
constexpr u32 VIEW_GOAL_B = 180;   // single: goal of view parameter B
constexpr u32 VIEW_RATE_A = 184;   // single: added to A per step; 0 settled
constexpr u32 VIEW_RATE_B = 188;   // single: the same for B

// The object that scales the frame's projection.
constexpr u32 PROJECTION_FACTOR = 132;  // s16 over OBJ_COUNT16: 8192 = the default projection

// Amount popups (kind 13): a gain or loss shown in front of the camera.
constexpr u32 POP_REGISTERED = 14;  // s16 over REC_WORK: a negative popup's first run done
constexpr u32 POP_FRAMES = 20;      // s16 over REC_MODEL_FIRST: frames left, 40 at the start
constexpr u32 POP_VELOCITY = 24;    // single: x velocity of the spring
constexpr u32 POP_X = 32;           // single: x as a float
constexpr u32 POP_TARGET_X = 36;    // single
constexpr u32 POP_TARGET_Y = 40;    // single
constexpr u32 POP_MODEL = 100;      // s16: model drawn while above 0
constexpr u32 POP_POS = 116;        // three s32: screen x, y and depth

// Beam parts, and the target objects whose fire routine they call.
constexpr u32 BEAM_STARTED = 14;     // s16 over REC_WORK: 0 until the handler's first call
constexpr u32 BEAM_TARGET = 56;      // three s32: the target point
constexpr u32 BEAM_MUZZLE = 140;     // three s32 over PART_POINT: the muzzle's world position
constexpr u32 BEAM_SPIN = 268;       // s16: 0..4096
constexpr u32 BEAM_LEVEL = 270;      // s16: 0..4096
constexpr u32 BEAM_COUNTDOWN = 272;  // s16: fire countdown
constexpr u32 TARGET_FIRE_KIND =
    84;  // s32 over OBJ_SCRIPT_REGS (R0): the fire kind of a target with the firing handler

// Hinged parts, and the multi-part root that the hinged and root-posed parts read.
constexpr u32 HINGE_SWING = 14;          // u16 over REC_WORK: SWING_* bits; 0 = not set up yet
constexpr u32 HINGE_RATE = 16;           // s16 over REC_WORK: swing rate, angle units per call
constexpr u32 ROOT_LEAN = 132;           // s16 over OBJ_COUNT16: the root's lean value, an angle
constexpr u32 ROOT_MOTION_LENGTH = 286;  // u8 over OBJ_TRACK_FRAME: the length of the root's current motion
constexpr u32 ROOT_MOTION_FRAME = 287;   // u8 over OBJ_TRACK_FRAME + 1: the frame it has reached

// The three-anchor span parts (linked parts whose span model hangs between
// records found from their own REC_INDEX on).
constexpr u32 SPAN_ANCHORS = 84;  // word over PART_HIT_DATA: address of the anchor block (0 = none)

// The pulsing parts.
constexpr u32 PULSE_COUNTER = 14;  // s16 over REC_WORK: pulse counter, 0..63 (up by one per unpaused call)

// The view-facing part.
constexpr u32 VIEW_FACING_COUNTER = 14;  // u16 over REC_WORK: unpaused calls, up to 16

// Track-posed parts.
constexpr u32 TRACK_POSED_SCALE = 84;  // word over PART_HIT_DATA: address of three Q14 scale halfwords, or 0

// Cued animated parts, and the part with a secondary model (the secondary's
// point in the part's frame is PART_POINT, its world position PART_POINT_POS).
constexpr u32 PART_FLAG_SEEN = 14;    // s16 over REC_WORK: the root's DRAWF_SOUND_ON as last seen, 0 or 0x800
constexpr u32 PART_FLAG_FRAMES = 16;  // s16 over REC_WORK: frames in a row with the flag seen set
constexpr u32 SEC_SET_UP = 14;        // s16 over REC_WORK: 0 until the secondary is set up
constexpr u32 SEC_COUNTER = 16;       // u16 over REC_WORK: +1 per unpaused call; odd = drawn, bit 1 the row-2 scale
constexpr u32 SEC_ANGLES =
    208;                       // three s16 over PART_LOCAL_MATRIX: the secondary's angles; z flips a half turn per draw
constexpr u32 SEC_TURN = 228;  // nine s16 Q14 over PART_TURN_MATRIX: the rotation of SEC_ANGLES
constexpr u32 SEC_MATRIX = 248;  // nine s16 Q14: its draw matrix

// Effects spawned at an event (sequence records) that draw through angles.
constexpr u32 EFFECT_ANGLES = 76;     // three s16 over SEQ_MATRIX: the player-event effects' draw angles
constexpr u32 EFFECT_PARAM2 = 82;     // s16 over SEQ_MATRIX + 6
constexpr u32 EFFECT_ANGLES_B = 116;  // three s16: the screen-point effect's draw angles

// The name entry's board cells (part records).
constexpr u32 NAME_SET_UP = 14;         // s16 over REC_WORK: 0 until the first run
constexpr u32 NAME_CODE = 16;           // u16 over REC_WORK: the cell's code (the controller's countdown)
constexpr u32 NAME_BLINK = 18;          // u16 over REC_WORK: blink phase, 0-15
constexpr u32 NAME_FADE = 102;          // s16 over PART_MODEL_ALT: fade level, Q14
constexpr u32 NAME_AXIS = 140;          // three s32 over PART_POINT: the wobble axis
constexpr u32 NAME_WOBBLE = 208;        // s16 over PART_LOCAL_MATRIX: the wobble angle
constexpr u32 NAME_WOBBLE_SPEED = 210;  // s16: its step per frame

// Track objects, their anchored and envelope-carried kinds, and the track
// followers with their transitions.
constexpr u32 TRACK_BLINK = 14;            // four s16 over REC_WORK: the embedded blink timer
constexpr u32 TRACK_BLINK_THRESHOLD = 84;  // s32 over OBJ_SCRIPT_REGS (R0)
constexpr u32 TRACK_BLINK_LEVEL = 104;     // s32 over OBJ_SCRIPT_REGS + 20 (R5): blink records
constexpr u32 TRACK_ANCHOR_ID =
    176;  // s16 over OBJ_PARTNER_ID: the object id of the anchor (the follower's object to link)
constexpr u32 TRACK_TARGET_YAW = 330;  // s16
constexpr u32 TRACK_TARGET = 336;      // three s16 scale factors, or three s32 target position (over OBJ_MOVE_START)
constexpr u32 TRACK_HEADING = 361;     // u8 over OBJ_ACTION_SETUP_B: 1/256 turns
constexpr u32 ANCHOR_INDEX = 674;     // s16: the anchored records' anchor (the followers' linked record), negative none
constexpr u32 ENV_SEQ = 674;          // s16 over ANCHOR_INDEX: the envelope-carried records' last request number
constexpr u32 ENV_ACTIVE = 676;       // s16 over OBJ_KIND_STATE: the envelope runs
constexpr u32 ENV_ACTIVE_PREV = 678;  // s16: ENV_ACTIVE of the previous call
constexpr u32 ENV_IN_LEFT = 680;      // s16: rise frames left
constexpr u32 ENV_IN_LEN = 682;       // s16 over TRANSITION_SPAN: rise length
constexpr u32 ENV_OUT_LEFT = 684;     // s16: fall frames left
constexpr u32 ENV_OUT_LEN = 686;      // s16: fall length
constexpr u32 TRANSITION_SPAN = 682;  // s16: the followers' transition length
constexpr u32 ANCHOR_WEIGHT =
    688;  // single: the anchored records' own weight in the blend (the followers' transition ratio)
constexpr u32 ENV_LEVEL = 688;         // single over ANCHOR_WEIGHT: the envelope-carried records' level
constexpr u32 ENV_IN_REQ = 104;        // s32 over OBJ_SCRIPT_REGS + 20 (R5): the rise request
constexpr u32 ENV_OUT_REQ = 108;       // s32 over OBJ_SCRIPT_REGS + 24 (R6): the fall request
constexpr u32 ENV_CARRIER_BYTE = 134;  // u8 over OBJ_COUNT8, of the carrier: bit 7 = the envelope runs
constexpr u32 ENV_MSG = 176;           // word over OBJ_PARTNER_ID: request sequence (6 bits), in (13), out (13)
constexpr u32 FOLLOWER_READY = 14;     // s16 over REC_WORK: set-up done
constexpr u32 FOLLOWER_TIMER = 16;     // s16 over REC_WORK: life timer, sync counter
constexpr u32 FOLLOWER_STEPS = 18;     // s16 over REC_WORK: step counter
constexpr u32 FOLLOWER_SWITCH = 132;   // u16 over OBJ_COUNT16: transition word
// The linked track followers (kind 3) on the part layout.
constexpr u32 FOLLOWER_FRAME = 14;          // s16 over REC_WORK: the track frame shown by this run
constexpr u32 FOLLOWER_START_POS = 140;     // three s32 over PART_POINT: the spawning part's position
constexpr u32 FOLLOWER_START_MATRIX = 208;  // nine s16 over PART_LOCAL_MATRIX: the spawning part's orientation
constexpr u32 FOLLOWER_BLEND_MATRIX = 228;  // nine s16 over PART_TURN_MATRIX: the blended orientation of frames 0-29

// Records that read OBJ_TRACK_SELECT (+290) their own way, and the fields
// that go with that reading.
// The track mover (a system object that moves a published position).
constexpr u32 MOVER_START = 134;     // u8: the second hit counter; non-zero starts the move
constexpr u32 MOVER_POSITION = 192;  // s32
constexpr u32 MOVER_TARGET = 196;    // s32
constexpr u32 MOVER_SPEED = 200;     // s32
constexpr u32 MOVER_COUNTER = 248;   // s16: ramp frames
constexpr u32 MOVER_STATE = 290;     // u16 over OBJ_TRACK_SELECT: 0 waiting, 1 ramp, 2 cruise, 3 ease-in, 4 arrived
// The roots of the system objects' time display and sliding model.
constexpr u32 TIME_ROOT_FRAMES = 132;  // s16: the time display's frame count
constexpr u32 SLIDER_START_X = 192;    // s32: sliding model start x, y, end x (over OBJ_LOCAL_POS)
constexpr u32 SLIDER_Y = 196;
constexpr u32 SLIDER_END_X = 200;
constexpr u32 SLIDER_DURATION = 286;  // s16 over OBJ_TRACK_FRAME: frames of the slide
constexpr u32 SLIDER_MODEL = 290;     // s16 over OBJ_TRACK_SELECT: the model slid; 0 = not ready
// Light objects (hand their light to the player records).
constexpr u32 LIGHT_TURN_X = 14;       // u16 over REC_WORK: follows the elevation plus a quarter turn (mark light)
constexpr u32 LIGHT_TURN_Y = 16;       // u16 over REC_WORK: follows the heading (mark light)
constexpr u32 LIGHT_COLOUR = 176;      // word: bytes +177 red, +178 green, +179 blue
constexpr u32 LIGHT_INTENSITY2 = 286;  // s16 over OBJ_TRACK_FRAME, Q14
constexpr u32 LIGHT_INTENSITY1 = 290;  // s16 over OBJ_TRACK_SELECT, Q14
// Emitters.
constexpr u32 EMITTER_PARAMS = 176;   // u32: parameter list address; 0 or -1 = none
constexpr u32 EMITTER_FLOOR = 244;    // s32 over OBJ_ALT_HEIGHT: floor height of the fragments
constexpr u32 EMITTER_KIND = 290;     // u16 over OBJ_TRACK_SELECT: low 9 bits the kind
constexpr u32 EMITTER_NEW_KEY = 332;  // u16: value of the new record's REC_DESCRIPTOR
constexpr u32 EMITTER_MARKER = 644;   // u16 over OBJ_FRAME_STATE: spawn marker
// The spawning attachment.
constexpr u32 SPAWNER_VALID = 14;  // s16 over REC_WORK: world pose computed or copied at least once
constexpr u32 SPAWNER_KIND = 290;  // u16 over OBJ_TRACK_SELECT: bits 0-8 the kind to spawn
constexpr u32 SPAWNER_KEY = 332;   // u16: key of the spawned record
constexpr u32 SPAWNER_HOLD = 644;  // s16 over OBJ_FRAME_STATE: non-zero keeps the stored pose
// The record the breakaway turning parts follow.
constexpr u32 TURNED_ANGLE = 286;  // u16 over OBJ_TRACK_FRAME: the turning angle, full form
constexpr u32 TURNED_PACKED =
    290;  // u16 over OBJ_TRACK_SELECT: bits 0-9 the angle in 1/1024 turn, bits 10-15 other flags
constexpr u32 TURNED_VEL_X = 596;  // s16
constexpr u32 TURNED_VEL_Z = 600;  // s16
// The record a player event's effect kinds read.
constexpr u32 EVENT_FRAME = 290;  // u16 over OBJ_TRACK_SELECT: low 10 bits a frame number
constexpr u32 EVENT_SPAWN = 658;  // s16 over OBJ_DRAW_SELECT: negative forbids a model-point effect
// The parents that drawn records follow read OBJ_DRAW_FLAGS as signals.
constexpr u32 DRAWN_SIGNALS = 282;           // u16 over OBJ_DRAW_FLAGS: DRAWN_SIGNAL_* bits
constexpr u32 DRAWN_SIGNAL_FOLLOW = 0x0200;  // hand over to the follower
constexpr u32 DRAWN_SIGNAL_DETACH = 0x0400;  // the second follower detaches
// The results screens' objects.
constexpr u32 RESULTS_PHASE = 14;      // s16 over REC_WORK: 0 open on the next run, then 1 (caption: -1 taken down)
constexpr u32 RESULTS_DONE = 16;       // u16 over REC_WORK: one-shot requests already served, by request bit
constexpr u32 RESULTS_REQUESTS = 290;  // u16 over OBJ_TRACK_SELECT: request bits the object's script sets
// The ranking display's objects (director, scroll, rows).
constexpr u32 RANK_STEP = 14;  // s16 over REC_WORK: the director's and scroll's step, 0 until the first run
constexpr u32 RANK_COUNT =
    16;  // s16 over REC_WORK + 2: the scroll's unpaused frames in its step; a row's place index n (place n + 1)
constexpr u32 RANK_STOP = 18;  // s16 over REC_WORK + 4: the scroll's stop line (the table's pixel line it rolls to)

// ---- views of the kinds that ride on, aim, swing and draw with their objects ------------------
// (their own readings of the shared offsets, as the blocks above)

// Bit of OBJ_DRAW_FLAGS that the parts drawn beside the object's own model
// read (the flattened, object-model and stretched parts, the linked parts'
// span models): they leave out their draw.
constexpr u32 DRAWF_NO_PART_DRAW = 0x0010;
// The emitter's billboards (the camera-facing sequence records).
constexpr u32 EMITTED_SCALE_V = 32;  // s32 over SEQ_PARAM: the second row's scale, Q22 (>> 8 gives Q14)
// Bit of the spawning attachment's OBJ_STATE_FLAGS (OBJF_REMOVE releases it).
constexpr u32 SPAWNER_SPAWN =
    0x00000002u;  // over OBJF_START_ACTION: spawn request, one record of SPAWNER_KIND at the pose

// The record a shot hit (the shot resolution's anchor).
constexpr u32 OBJ_HIT_RESPONSE = 656;  // u16: the result of the response routine of the last hit

// Attached objects, hinged attachments and the owners of animated parts.
constexpr u32 HINGED_TABLE =
    176;  // word over OBJ_PARTNER_ID: a table of the program's data (the parts' definitions), 0 or -1 none
constexpr u32 HINGED_TARGET = 14;  // u16 over REC_WORK: target angle
constexpr u32 HINGED_AMP = 16;     // s16 over REC_WORK + 2: counter (turning) or amplitude (swing)
constexpr u32 HINGED_SPEED = 18;   // s16 over REC_WORK + 4: speed (turning) or phase (swing)
constexpr u32 HINGED_BOOST = 20;   // s16 over REC_MODEL_FIRST: boost timer
// Bits of their OBJ_STATE_FLAGS (OBJF_START_ACTION starts the track or path at
// its first frame, OBJF_REMOVE ends them, their parent's lets them go; their
// handler sets OBJF_LINK_WORD on every call before the object update).
constexpr u32 HINGED_HOLD = 0x80000000u;  // over OBJF_LINK_FED: the track frame (path time) is held
// Path followers.
constexpr u32 PATH_STARTED = 14;    // s16 over REC_WORK: 0 until the first run
constexpr u32 PATH_DELAY = 16;      // s16 over REC_WORK + 2: step delay
constexpr u32 PATH_KIND = 18;       // s16 over REC_WORK + 4: path kind
constexpr u32 PATH_START = 20;      // s16 over REC_MODEL_FIRST: start cell of the key search
constexpr u32 PATH_CODE = 84;       // s32 over OBJ_SCRIPT_REGS (R0): the key code it publishes
constexpr u32 PATH_HOLD = 108;      // s32 over OBJ_SCRIPT_REGS + 24 (R6): hold count
constexpr u32 PATH_TABLE = 112;     // word over OBJ_SCRIPT_REGS + 28 (R7): the path table
constexpr u32 PATH_TABLE_HI = 248;  // u16 over OBJ_LOCAL_ANGLES: the path table's high half, kept
constexpr u32 PATH_TABLE_LO = 250;  // u16 over OBJ_LOCAL_ANGLE_Y: its low half
constexpr u32 PATH_TABLE_X = 252;   // u16 over OBJ_LOCAL_ANGLE_Z: cleared with them
constexpr u32 PATH_CURRENT = 636;   // word over OBJ_TRACK_BANK: the current key's cell
// Animated parts (part records that follow their owner's animation on a
// constant-acceleration path; PART_NO the 1-based definition).
constexpr u32 ANIM_PART_OFFSET = 140;    // three s32 over PART_POINT: the path's start in the owner's frame
constexpr u32 ANIM_PART_VELOCITY = 152;  // three s32 over PART_POINT_POS
constexpr u32 ANIM_PART_ACCEL = 164;     // three s32
constexpr u32 ANIM_PART_LIST = 176;      // word: the frame list, 0 = a single model
constexpr u32 ANIM_PART_REPEAT = 180;    // s32: repeats of the frame list left
constexpr u32 ANIM_PART_DIVISOR = 184;   // s32: frames per list time unit, at least 1
constexpr u32 ANIM_PART_PARAM = 208;     // s16 over PART_LOCAL_MATRIX: the draw parameter
constexpr u32 ANIM_PART_MODE = 210;      // s16: the draw mode
constexpr u32 ANIM_PART_COUNTER = 212;   // s16: the frame counter

// Emitting parts: the bit of the owner's OBJ_DRAW_FLAGS they read beside
// DRAWF_SOUND_ON, and the lagging part (drawn one run late).
constexpr u32 EMITTING_NO_DUST = 0x0400;  // over DRAWF_RESET_AIM: the movement sound plays without the dust
constexpr u32 LAG_STARTED = 14;           // s16 over REC_WORK: a drawn pose is stored
constexpr u32 LAG_DRAWN_POSITION = 140;   // three s32 over PART_POINT: the position drawn on the next run
constexpr u32 LAG_DRAWN_MATRIX = 208;     // nine Q14 s16 over PART_LOCAL_MATRIX: the orientation drawn on the next run

// The linked aiming parts: the kick records, the two-target parts and the
// blended parts, and the owner's take-over they read.
constexpr u32 TWO_TARGET_KEY_B =
    16;  // s16 over PART_AIM_HELD: the two-target part's key of its second target, -1 none (its first is PART_TARGET_KEY)
constexpr u32 LINKED_KICK = 18;  // s16 over REC_WORK + 4: kick records 0 idle, 1..3 codes, else an angle
constexpr u32 LINKED_TAKEN_CONTACT =
    530;  // u16: the RECF_SHOT_CANDIDATE and RECF_SHOT_MODEL bits taken over from the blend source
constexpr u32 LINKED_TAKEOVER =
    676;  // s16 over OBJ_KIND_STATE, of the owner: non-zero while the parts take over their blend sources' shot bits
constexpr u32 LINKED_TAKEOVER_PREV = 678;  // s16, of the owner: LINKED_TAKEOVER of the previous call

// The switched parts (following their track or held on the parent).
constexpr u32 SWITCHED_FIRST_CALL =
    18;  // s16 over REC_WORK + 4: 0 until the per-frame routine's first call (also the swing speed)
constexpr u32 SWITCHED_RELATIVE =
    208;  // nine Q14 s16 over PART_LOCAL_MATRIX: the own orientation times the transpose of the parent's, captured when the part goes back to waiting on its parent

// Swinging objects (the swing groups' objects), the aiming objects and the
// attached aimed parts.
constexpr u32 SWINGING_STATE = 14;        // u16 over REC_WORK: SWINGING_* bits
constexpr u32 SWINGING_RATE = 16;         // s16 over REC_WORK + 2: angle units per frame
constexpr u32 SWINGING_REST = 18;         // u16 over REC_WORK + 4: the y angle the swing starts from and returns to
constexpr u32 SWINGING_OUT = 0x0001;      // bit of SWINGING_STATE: swung out, or swinging out
constexpr u32 SWINGING_MARK = 0x0010;     // bit of SWINGING_STATE: set in every value the command step writes
constexpr u32 SWINGING_MOVING = 0x0100;   // bit of SWINGING_STATE: a swing runs; commands wait
constexpr u32 SWINGING_SIDE = 0x1000;     // bit of SWINGING_STATE: out toward negative offsets from the rest angle
constexpr u32 AIMED_PART_FIRST_RUN = 14;  // s16 over REC_WORK: 0 until the attached aimed part's first call

// The timed attached part.
constexpr u32 TIMED_AGE = 14;  // s16 over REC_WORK: counted runs (it poses and draws for 120)

// Stretched draws (part records that draw a model between records found by id).
constexpr u32 STRETCHED_FIRST_RUN = 14;  // s16 over REC_WORK: 0 until the record's first run (the limit setters' phase)
constexpr u32 STRETCHED_IDS = 84;        // word over PART_HIT_DATA: address of the id block (0 = none)

// Tumbling copies (sequence records that draw a copy spinning and falling
// away from their position).
constexpr u32 COPY_DROP = 64;        // s32 over SEQ_OFFSET + 4: the copy's y offset
constexpr u32 COPY_SPIN = 116;       // u16 angle: the copy's spin
constexpr u32 COPY_TILT = 118;       // u16 angle: the copy's second angle
constexpr u32 COPY_HEADING = 120;    // u16 angle: the copy's third angle
constexpr u32 COPY_FALL = 140;       // s32: the copy's y speed
constexpr u32 COPY_SPIN_RATE = 156;  // u16: angle per frame added to COPY_SPIN

// The flag-driven swings.
constexpr u32 FLAG_SWING_STARTED = 14;  // s16 over REC_WORK: 0 until the first run
constexpr u32 FLAG_SWING_SEEN = 16;     // s16 over REC_WORK + 2: the module flag bit at the end of the previous run
constexpr u32 FLAG_SWING_RATE = 20;     // s16 over REC_MODEL_FIRST: the swing's angle step

// The height part of the requested part draws.
constexpr u32 HEIGHT_PART_STATE =
    14;  // s16 over REC_WORK: the height machine's state, 0 start, 1 armed, 2 tracked, 100 done

// Jointed parts that blend toward the next animation frame.
constexpr u32 JOINTED_NEXT_POS = 140;  // three s32 over PART_POINT: the world position at the next animation frame
constexpr u32 JOINTED_NEXT_MATRIX =
    208;  // nine Q14 s16 over PART_LOCAL_MATRIX: the orientation at the next animation frame

// Carrier-placed objects: the chain spawner and the variant drawer.
constexpr u32 CHAIN_SPAWN_DONE = 14;    // s16 over REC_WORK: the chain spawner's first run is over
constexpr u32 CHAIN_EXTRA = 134;        // u8 over OBJ_COUNT8: followers to spawn, minus 2
constexpr u32 VARIANT_MODEL_STEP = 14;  // u16 over REC_WORK: the variant drawer's model offset 0-2

// Slot followers and slot objects (records that follow a player's slot).
constexpr u32 SLOT_FOLLOWER_STARTED = 14;  // s16 over REC_WORK: 0 until the follower's first run
constexpr u32 SLOT_OBJECT_READY = 14;      // s16 over REC_WORK: 1 once the slot object's set-up succeeded
constexpr u32 RECF_SLOT_MARK = 0x0040;     // bit of REC_FLAGS: set on the records of the object a slot object takes

// Parts that cycle their model on the owner's cycle, and the track-driven
// parts' model cycle.
constexpr u32 CYCLE_PART_FIRST_RUN = 14;  // s16 over REC_WORK: 0 until the first run
constexpr u32 CYCLE_MODEL =
    286;  // u16 over OBJ_TRACK_FRAME, of the owner: the cycle's current model (the first twin's)
constexpr u32 PART_TRACK_FIRST_MODEL =
    20;  // s16 over REC_MODEL_FIRST: first model of the model cycle, 0 = not captured

// The swing handlers' records (the swinging, tipping and attached objects,
// the module counter and the selected player's model).
constexpr u32 SWINGER_FIRST_RUN =
    14;  // s16 over REC_WORK: 0 on a new record until the first run (the swinging objects then keep their target angle there)
// The state mailboxes' records (the request and state setters, the player event selector).
constexpr u32 MAILBOX_FIRST_RUN = 14;  // s16 over REC_WORK: 0 until the handler's first run, then 1
// The players a record's event or hit goes to, as its creator or behaviour
// set it (the player event selector, the player hit relays).
constexpr u32 PLAYER_CHOICE = 492;  // s32 over PART_ORDER_CODE: 2 both players, 3 player 0, 4 player 1, any other none

// Root-posed parts: the six-step parts and the morph-in and animated parts.
constexpr u32 STEP_STARTED = 14;           // s16 over REC_WORK: 0 until the first run
constexpr u32 STEP_COUNT = 16;             // u16 over REC_WORK + 2: steps taken (read as s16 for the position)
constexpr u32 STEP_REQUEST = 0x00000002u;  // over OBJF_START_ACTION, of the root: one step asked for
constexpr u32 MORPH_STATE = 14;            // s16 over REC_WORK: 0 waiting for the switch, 1 rising, 2 risen
constexpr u32 MORPH_RAMP = 16;             // s16 over REC_WORK + 2: frames of the rise, 0 to the length
constexpr u32 MORPH_FRAMES = 18;  // u16 over REC_WORK + 4: unpaused frames since the rise (the animation counter)
// Spinning and held parts, and the root they read.
constexpr u32 SPIN_FIRST = 14;         // s16 over REC_WORK: 0 until the first call with a non-zero pose state
constexpr u32 SPIN_COPY_MATRIX = 208;  // nine Q14 s16 over PART_LOCAL_MATRIX: the ghost copy's (or the local) rotation
constexpr u32 SPIN_HOLD_ANGLE_1 =
    84;  // word over OBJ_SCRIPT_REGS (R0), of the root: low halfword the angle b of the first held part
constexpr u32 SPIN_HOLD_ANGLE_2 =
    88;  // word over OBJ_SCRIPT_REGS + 4 (R1), of the root: the same of the second held part
constexpr u32 SPIN_RATE =
    132;  // s16 over OBJ_COUNT16, of the root: angle units the spin angle falls per unpaused frame
// Commanded (swinging and sliding) parts.
constexpr u32 COMMANDED_STARTED = 14;  // s16 over REC_WORK: 0 until the first call
constexpr u32 COMMANDED_BIT = 16;      // s16 over REC_WORK + 2: the command bit as read after the step
constexpr u32 COMMANDED_RATE = 20;     // s16 over REC_MODEL_FIRST: step per call of the range step

// Flying debris (kind 12), with the DEBRIS_* views above.
constexpr u32 DEBRIS_ZONE_REACHED =
    0x00010000u;  // over FLIGHT_FINISHED, bit of FLIGHT_STATE: the debris reached the player's zone

// Swinging parts (the object parts' swing and settle, set up by the linked pairs).
constexpr u32 SWINGING_PART_REST = 14;     // s16 over REC_WORK: rest angle
constexpr u32 SWINGING_PART_RATE = 16;     // s16 over REC_WORK + 2: speed change (swing) or amplitude (settle)
constexpr u32 SWINGING_PART_SPEED = 18;    // s16 over REC_WORK + 4: speed (swing) or phase (settle)
constexpr u32 SWINGING_PART_DRIVE = 20;    // s16 over REC_MODEL_FIRST: drive count
constexpr u32 SWINGING_PART_STATE = 488;   // word over PART_POINT_ENTRY: 2 swing, 3 settle
constexpr u32 SWINGING_PART_RIPPLE = 520;  // u16 over PART_ORDER_CODE_A: step ripple

// The save action's message object (the menus' note shown for a number of
// frames at a text cell).
constexpr u32 SAVE_MSG_FRAMES = 14;  // u16 over REC_WORK: frames left, 40 at the start
constexpr u32 SAVE_MSG_COLUMN = 16;  // s16 over REC_WORK + 2: the text column
constexpr u32 SAVE_MSG_ROW = 18;     // s16 over REC_WORK + 4: the text row
constexpr u32 SAVE_MSG_SPARE = 20;   // u16 over REC_MODEL_FIRST: cleared at the start

// The bottom-line message object.
constexpr u32 MSG_PHASE = 14;            // s16 over REC_WORK: 0 until the first frame, then 1
constexpr u32 MSG_LAST = 16;             // s16 over REC_WORK + 2: the posted byte last passed on, -1 none
constexpr u32 MSG_PANEL = 18;            // s16 over REC_WORK + 4: the centred panel's kind, -1 none
constexpr u32 MSG_PANEL_FLAGS = 20;      // u16 over REC_MODEL_FIRST: bit 0 the panel is drawn
constexpr u32 MSG_AGE = 132;             // u16 over OBJ_COUNT16: frames run unpaused
constexpr u32 MSG_COLOUR = 192;          // word over OBJ_LOCAL_POS: colour of posted bytes with bit 7 (low 24 bits)
constexpr u32 MSG_NUMBER = 286;          // u16 over OBJ_TRACK_FRAME: the message number (screen-mode table entry)
constexpr u32 MSG_POSTED = 0x00000002u;  // over OBJF_START_ACTION: cleared after every new posted byte

}  // namespace object_record
