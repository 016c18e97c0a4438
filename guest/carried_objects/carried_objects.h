// Guest data of the carried objects: the handlers of pool objects that hang
// on a carrier and draw their model, blink a marker model, blend their pose
// with an anchor's, stay upright on their carrier or run a rise-and-fall
// envelope shared with the other cabinet. They use the pool record's fields
// of the track objects and the steps those share.
#pragma once
#include "guest/track_objects/track_objects.h"
#include "guest/program_addresses.h"

namespace carried_objects {

using object_record::OBJ_TRACK_SELECT;
using object_record::TRACKSEL_THIRD_BUILDER;  // the blink phase: set in a frame whose blink model was drawn
using object_record::TRACKSEL_ANCHORED;

using namespace track_objects;

// ---- routines of this topic ----------------------------------------------------------------------
constexpr u32 kBlinkTimer = 0x80041308u;         // (record, blink timer)
constexpr u32 kAttachedObject = 0x80041480u;     // handler
constexpr u32 kBlinkObject = 0x80042304u;        // handler
constexpr u32 kBlinkScreenObject = 0x80042484u;  // handler
constexpr u32 kUprightObject = 0x80042618u;      // handler
constexpr u32 kModelObject = 0x80042BFCu;        // handler
constexpr u32 kEnvelopeObject = 0x80042C48u;     // handler
using prog::kAnchoredBlend;

// Model-draw packet builders of other parts of the program.
using prog::kModelPacket;       // (model, &position, &matrix)
using prog::kModelPacketThird;  // the same, a3 and the fifth argument as parameters
using prog::kModelPacketAlt;    // the same with its own prefix

// ---- blink timer (four halfwords) ------------------------------------------------------------------
enum : u32 { BT_ON = 0, BT_SEEN = 2, BT_COUNT = 4, BT_PERIOD = 6 };
constexpr s16 kBlinkDefaultPeriod = 20;
constexpr u32 kBlinkModel = 0x14F0;
using object_record::DRAWF_ALT_BUILDER;  // the blink records also hold their blink count at -1 under it
constexpr s16 kFirstModel = 128;         // models below are not drawn

// The blink step on the timer at `b` of record `rec`: the period default,
// the start and stop against the threshold, the countdown, and the view
// model drawn (call at `draw_site`) in the frames that leave the count
// negative. `div_at` is the place of its division. False while an unwind
// passes.
bool blink_step(u32 rec, u32 b, u32 div_at, u32 draw_site);

// ---- the track object's gates ----------------------------------------------------------------------
// The gates of the track object that the upright object and the anchored
// blend make before their own steps, none while paused: a record marked for
// release goes with its companion and the routine leaves; a frame held off
// the update (OBJ_SKIP_UPDATE) ends there with the field cleared; a record
// with a behaviour runs the generic object update (the call at
// `update_site`). GATE_PAUSED: the pause halfword held them all back.
enum gate_flow { GATE_UNWIND, GATE_LEAVE, GATE_PAUSED, GATE_ON };
gate_flow track_gates(u32 rec, u32 update_site);

// ---- float literals ------------------------------------------------------------------------------
// Attached object: matrix units and the world-angle conversions (two copies,
// each four sites of S, D, T: vertical y, y, x, z).
constexpr u32 kAttachedParentK = 0x802C00A0u;
constexpr u32 kAttachedParentConv = 0x802C00A4u;
constexpr u32 kAttachedPartK = 0x802C00D4u;
constexpr u32 kAttachedPartConv = 0x802C00D8u;
// Upright object: heading from row 0, from row 2.
constexpr u32 kUprightRow0 = 0x802C0108u;
constexpr u32 kUprightRow2 = 0x802C0114u;
// Envelope: K0..K8.
constexpr u32 kEnvelopeK = 0x802C0138u;
// Anchored blend: K15C..K190.
constexpr u32 kBlendK = 0x802C015Cu;

// ---- envelope records: the ENV_* view of record_layout.h -------------------------------------------
constexpr s16 kNoCarrier = -99;

}  // namespace carried_objects
