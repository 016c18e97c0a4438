// Guest data of the multi-part model objects: the fields of the part records
// and of their root object, the guest data the per-frame part routines read,
// the routines they call, and the steps those routines share (flag merge,
// reset, track open and evaluation, mirror, placement in the parent's frame,
// model choice and draw). Each routine describes itself with a `layout`: its
// stack frame, the registers that hold the records and the guest pcs of its
// steps and calls.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"

namespace multipart_models {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// No debris piece binds to a record whose OBJ_STATE_FLAGS has OBJF_REMOVE.

// ---- part record: the oscillation's OSC_* views, the PARTREQ_* bits of PART_REQUESTS ------------

// ---- root object record: DRAWF_NO_PART_DRAW leaves out the object-model parts -------------------
constexpr s32 kFirstModel = 128;  // model numbers below are not drawn

// ---- debris record: a kind-4 piece (PIECE_*) ---------------------------------------------------
using prog::kFreePiece;
using prog::kAttachedPiece;
using prog::kDefaultHandler;

// ---- guest data -------------------------------------------------------------------------------
using prog::kRestMatrix;
using prog::kSineTable;
using prog::kPause;

// ---- routines of other topics ----------------------------------------------------------------
using prog::kTrackOpen;
using prog::kTrackEval;
using prog::kModelPacket;       // model packet: (model, position, matrix)
using prog::kModelPacketAlt;    // the same, second packet kind
using prog::kModelPacketThird;  // the same with two prefix values: a3 and sp+16
using object_pool::kAlloc;      // v0 = new pool index or -1
using prog::kFloatSine;         // f0 = sin f12
using prog::kCos;
using prog::kRandomByte;

// ---- how a routine is laid out ----------------------------------------------------------------
using gx::saved_reg;  // a register the frame keeps

struct layout {
  // Stack frame: size, ra slot, registers kept (in saving order), the
  // halfword the track open fills, and the registers holding the records.
  u32 frame_size, ra_slot;
  saved_reg saves[8];
  int nsaves;
  u32 scratch;
  int part_reg, root_reg, parent_reg;
  u32 scale;  // single: matrix scale of the position transform
  // Guest pcs where the steps begin, and the last instruction.
  u32 start, related, merge, phase, reset, open, eval, mirror, parent, place, sines, compose, visible, draw, ret, last;
  // Call sites (the jal's address); third_call 0 when the routine has two builders.
  u32 open_call, eval_call, alt_call, third_call, draw_call;
};

enum flow { UNWIND, GO_ON, FINISH };

struct records {
  u32 part, root, parent;
};

// Where the parent frame comes from: three s32 position words and nine Q14
// halfwords (element (i, j) at +2 * (3j + i)).
struct parent_frame {
  u32 pos, matrix;
};

// The Q14 sine-table entry of an angle (its low 16 bits).
using sine_table::sine;
// A 32-bit product, wrapping: a MULT: counted for the charge check, its 3 cycles beyond the instruction charged here.
inline u32 mul(s32 a, s32 b) {
  gx::host_multiplies(1);
  g::charge(3);
  return u32(a) * u32(b);
}
// x >> 14, arithmetic.
inline s32 q14(u32 x) { return s32(x) >> 14; }

// Prologue and return.
gx::frame enter(const layout& L);
void leave(const layout& L, const gx::frame& fr);

// Steps 2 to 6: the related records, the flag merge (FINISH when the part is
// released), the phase test with the reset (FINISH) or the track open.
flow begin(const layout& L, records& rec, u32 sp);
// The same steps as the emitting and the requested parts make them: the
// merge stored once, a reset that zeroes offset and position and takes the
// matrix from the nine halfwords at `rest` (0: the identity), the track
// opened under command 1, any other command going on.
flow begin_zeroed(const layout& L, records& rec, u32 sp, u32 rest);
// Step 7: the track evaluation at the root's frame.
flow evaluate(const layout& L, const records& rec);
// Steps 8 to 12: mirror, parent frame, position transform, sines, matrix compose.
void place(const layout& L, const records& rec);
// Step 13: the model to draw, or -1 when nothing is drawn. `model_test`:
// the step tests the model number against 128.
s32 choose_model(const layout& L, const records& rec, bool model_test);
// Step 14: one packet of model m at the part's position and matrix.
bool draw(const layout& L, const records& rec, s32 m, u32 sp);

}  // namespace multipart_models
