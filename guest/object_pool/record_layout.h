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
constexpr u32 REC_HANDLER = 0;      // word: code address the object pass calls, a0 = the record
constexpr u32 REC_PREV = 4;         // s16: previous index on the record's list, -1 at the head
constexpr u32 REC_NEXT = 6;         // s16: next index on the record's list, -1 at the tail
constexpr u32 REC_FLAGS = 8;        // u16: RECF_* bits; the others belong to creators and handlers
constexpr u32 REC_KIND = 10;        // s16: KIND_*
constexpr u32 REC_INDEX = 12;       // s16: the record's own index
constexpr u32 REC_WORK = 14;        // four s16 (+14, +16, +18, +20) cleared by the creators
constexpr u32 REC_MODEL_FIRST = 20; // s16: the last of the four, a multi-part object's first model
constexpr u32 REC_BLOCK = 24;       // the state block of the objects that have one
constexpr u32 REC_DESCRIPTOR = 32;  // word: descriptor address (state block +8); the object update runs only while non-zero
constexpr u32 REC_ID = 154;         // s16: id of the lookup by id (state block +130)
// Flag bits of REC_FLAGS that the pool, the pass and the lookup by id test.
constexpr u32 RECF_FINDABLE = 0x0001;  // the lookup by id may find it
constexpr u32 RECF_DEFERRED = 0x4000;  // turned into RECF_RELEASE by the deferred-release marking
constexpr u32 RECF_RELEASE = 0x8000;   // on every free record; on an active one: released by the pass
// Record kinds (REC_KIND).
constexpr s32 KIND_OBJECT = 1;  // an object with a state block (or the head of a multi-part object)
constexpr s32 KIND_PART = 2;    // a further record of a multi-part object
constexpr s32 KIND_TYPED = 5;   // an object created by type

// ---- objects with a state block (kind 1 and the heads of multi-part objects) --------------------
constexpr u32 OBJ_STATE_FLAGS = 24;    // u32: the state block's first word, OBJF_* bits
constexpr u32 OBJ_NAME = 28;           // word: address of the object's name string (descriptor +4)
constexpr u32 OBJ_BOUND_INDEX = 156;   // s16: pool index the object is bound to, -1 none (resolved from the id at +158)
constexpr u32 OBJ_BOUND_ID = 158;      // s16: id whose pool index the object update stores in OBJ_BOUND_INDEX
constexpr u32 OBJ_PARENT_INDEX = 160;  // s16: pool index of the object whose frame this one follows; negative = none
constexpr u32 OBJ_PARENT_PART = 162;   // s16: pool index of the part record whose frame is used instead; negative = none
constexpr u32 OBJ_LOCAL_POS = 192;     // three s32: position in the parent's frame (the world position when unattached)
constexpr u32 OBJ_WORLD_POS = 204;     // three s32: world position
constexpr u32 OBJ_ALT_HEIGHT = 244;    // s32: height used in place of the world y while DRAWF_ALT_HEIGHT is set
constexpr u32 OBJ_LOCAL_ANGLES = 248;  // three 16-bit angles of the local rotation (0x10000 a full turn)
constexpr u32 OBJ_LOCAL_ANGLE_Y = 250; // the second of them, the angle about y
constexpr u32 OBJ_WORLD_ANGLES = 254;  // three 16-bit angles derived from OBJ_WORLD_MATRIX
constexpr u32 OBJ_WORLD_ANGLE_Y = 256; // the second of them, the angle about y (the heading)
constexpr u32 OBJ_DRAW_FLAGS = 282;    // u16: DRAWF_* bits
constexpr u32 OBJ_TRACK_FRAME = 286;   // s16: the track's current frame
constexpr u32 OBJ_FRAME_COUNT = 288;   // s16: the track's frame count
constexpr u32 OBJ_BUILDER_FLAGS = 290; // u16: bit 0x1000 draws the parts with the third packet builder
constexpr u32 OBJ_TARGET_ID = 348;     // s16: id of the object aimed at; negative = a player is the target
constexpr u32 OBJ_TRACK_STATE = 368;   // the track state (its first halfword cleared by the creators)
constexpr u32 OBJ_LOCAL_MATRIX = 564;  // nine Q14 s16, row-major: the rotation of OBJ_LOCAL_ANGLES
constexpr u32 OBJ_WORLD_MATRIX = 584;  // nine Q14 s16, row-major: element (i, j) at +584 + 6i + 2j
constexpr u32 OBJ_TRACK_BANK = 636;    // word: address of the object's track bank
constexpr u32 OBJ_MODEL = 640;         // s16: model number; drawn only from 128 up
constexpr u32 OBJ_MODEL_LAST = 642;    // s16: last model of a multi-part object
constexpr u32 OBJ_FRAME_STATE = 644;   // s16: 0 rest (the track not yet opened), 1 open the track, else evaluate it
constexpr u32 OBJ_PART_CONTROL = 652;  // u16: PARTC_* control bits the parts read
constexpr u32 OBJ_DRAW_SELECT = 658;   // s16: < 0 not drawn, 0 the model, > 0 the alternative models allowed
constexpr u32 OBJ_SKIP_UPDATE = 668;   // s16: non-zero = the next object update is skipped (and the flag cleared)
// Bits of OBJ_STATE_FLAGS.
constexpr u32 OBJF_NO_DRAW = 0x04000000u;  // the object is not drawn
constexpr u32 OBJF_REMOVE = 0x08000000u;   // removal bit: the object's handler releases the record
// Bits of OBJ_PART_CONTROL.
constexpr u32 PARTC_MIRRORED = 0x0002;  // the parts use PART_TRACK_MIRROR in place of PART_NO
// Bits of OBJ_DRAW_FLAGS.
constexpr u32 DRAWF_TARGET_1 = 0x0004;    // target-player bit of player value 1
constexpr u32 DRAWF_TARGET_2 = 0x0008;    // target-player bit of player value 2
constexpr u32 DRAWF_ALT_HEIGHT = 0x0020;  // parts and pieces take OBJ_ALT_HEIGHT as the object's height
constexpr u32 DRAWF_ALT_BUILDER = 0x0200; // draw with the second packet builder

// ---- part records (kind 2) -------------------------------------------------------------------
constexpr u32 PART_ROUTINE = 88;       // word: the part's own routine, called with a0 = the part; 0 = none
constexpr u32 PART_OWNER = 96;         // s16: index of the multi-part object's head record
constexpr u32 PART_PARENT = 98;        // s16: index of the record the part hangs from
constexpr u32 PART_MODEL = 100;        // s16: the part's model
constexpr u32 PART_MODEL_ALT = 102;    // s16: the part's second model
constexpr u32 PART_SPAWN_MODEL = 104;  // word: its low halfword is the model of a piece the part spawns
constexpr u32 PART_REQUESTS = 108;     // u16: request bits; bit 0 asks for one call of PART_ROUTINE
constexpr u32 PART_ANGLES = 110;       // three s16: local angles x, y, z
constexpr u32 PART_OFFSET = 116;       // three s32: local offset x, y, z in the parent's axes
constexpr u32 PART_POS = 128;          // three s32: the part's world position
constexpr u32 PART_MATRIX = 188;       // nine Q14 s16: the part's world rotation
constexpr u32 PART_TURN_MATRIX = 228;  // nine Q14 s16: the aiming parts' first turn
constexpr u32 PART_NO = 288;           // s16: the part's number within its object (its track number)
constexpr u32 PART_TRACK_MIRROR = 290; // s16: the track number used while the head record is mirrored
constexpr u32 PART_TRACK_STATE = 292;  // the part's track state
constexpr u32 PART_TARGET_KEY = 524;   // s16: the aim's target: -1 none, 0/1 a player record, id + 2 an object

}  // namespace object_record
