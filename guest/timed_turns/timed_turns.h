// Guest data of the timed turns: angle fields that step routines turn over a
// number of calls, with the step state they keep in the record.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/record_layout.h"

namespace timed_turns {

// The routines get the object's state block in a0 and reach its fields at
// block + in_block(FIELD): the flag word OBJ_STATE_FLAGS (OBJF_WAITING),
// the step state TIMED_START, TIMED_END and TIMED_LEFT, and the angle turned:
// OBJ_LOCAL_ANGLE_Y (the timed angle turn), TURNED_ANGLE or the packed 10-bit
// TURNED_PACKED (the third turns).
using namespace object_record;  // the object record's shared layout

constexpr s32 kThird = 21845;  // 0x5555: a third of a turn, three make 65535

}  // namespace timed_turns
