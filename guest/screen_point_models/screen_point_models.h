// Guest data of the objects that stand at a point of the screen: models
// drawn on the ray through the point at a fixed depth, the cue of the two
// that watch their point's y, and the marker that blinks on the local player
// while the player records' flags say so.
#pragma once
#include "guest/game_states/game_states.h"
#include "guest/gx.h"
#include "guest/object_bodies/object_bodies.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_sounds/object_sounds.h"
#include "guest/player_record.h"
#include "guest/player_records/player_records.h"
#include "guest/program_addresses.h"

namespace screen_point_models {

using namespace object_record;  // the object record's shared layout

// ---- routines of this topic ---------------------------------------------------------------------
constexpr u32 kStepOnly = 0x80103450u;      // (record): the object step, nothing drawn
constexpr u32 kSettingModel = 0x801034D4u;  // (record): a model picked by the screen setting
constexpr u32 kSettingModelFar = 0x80103618u;
constexpr u32 kSwitchedModel = 0x8010374Cu;  // (record): one of two models by the model switch
constexpr u32 kLabelledModel = 0x80103878u;  // (record): a setting model and the direction model under it, with the cue
constexpr u32 kPauseMarker = 0x80103A6Cu;    // (record): the model at the marker point while paused
constexpr u32 kPlayerMarker = 0x80103B94u;   // (record): the blinking marker on the local player
constexpr u32 kDirectionModel = 0x80103ED4u;  // (record): the turned direction model, with the cue

// ---- routines of other parts of the program --------------------------------------------------------
using prog::kModelDrawPrefixed;     // (model, x, y, z), angles at sp + 16..24, draw parameter at sp + 28
using prog::kSoundRequest;          // (code, &position words, delay, owner)
using object_sounds::kViewSoundD2;  // the fixed cue at the view position

// ---- globals and guest data -------------------------------------------------------------------------
using game_states::kPlayBSavedPause;              // s32: the pause halfword as it was before the halt was ORed in
using prog::kPause;                               // s16: non-zero while paused or halted
using prog::kScreenSetting;                       // byte: its low three bits pick a model offset
using player_records::kStandInput;                // s32: non-zero picks the first of the two models
using object_bodies::kMarkerPoint;                // two s32: the screen point of the count-down marker
using object_bodies::kMarkerCount;                // s32: its frames left
constexpr u32 kNearOffsets = 0x80135EB0u;         // eight u16: model offsets of kSettingModel
constexpr u32 kFarOffsets = 0x80135EC0u;          // eight u16: model offsets of kSettingModelFar and kLabelledModel
constexpr s32 kNearBase = 3050, kFarBase = 3046;  // subtracted from model + offset
constexpr u32 kDirectionOffsets = 0x80135ED0u;    // eight (dx, dy) s32 pairs by direction index
constexpr u32 kDirectionArrow = 0xBE5;            // the direction model
constexpr s32 kParkedY = -900;                    // y of a point set aside: no cue while it stays there

// ---- record fields ---------------------------------------------------------------------------------
// The screen point, its direction and the members' counters are the
// SCREEN_POINT_* views of the object record's layout; the switched model's
// second model is OBJ_MODEL_LAST, and the step clears OBJF_ONE_FRAME.

// ---- shared steps -------------------------------------------------------------------------------------
enum step_result { STEP_ON, STEP_ENDED, STEP_UNWIND };
// The object update and the end test; an ended object gets its release
// mark. `site` is the address of the update call.
step_result object_step(u32 rec, u32 site);
// The words of the object step after the pause gate: the update's tests and
// call, the flags' clear and the end test, the release with its jump.
constexpr int kStepWords = 6 + 3 + 8 + 4;
// The position component of screen value v at depth d: -((-(v * d)) / 773)
// in wrapping 32-bit arithmetic.
s32 screen_position(s32 v, s32 d);
// Draws `model` at the screen point (x, y) at depth d with the third angle
// and the draw parameter; the stack arguments go to `sp` + 16..28.
// `arg_words`: the instructions that set the stack arguments and the model
// besides the two positions and the four argument moves (the caller's form).
[[nodiscard]] bool screen_draw(u32 sp, u32 site, s32 model, s32 x, s32 y, s32 d, s32 angle, u32 param, int arg_words);
// -n eighths of a turn as a signed 16-bit angle, n the direction index.
s32 direction_angle(u32 direction);

}  // namespace screen_point_models
