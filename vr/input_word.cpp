// The game's input word and gun coordinates, written once for every emulated
// frame the frame loop lets run: the fire bit with its release and pending
// shot rules, the pedal, the coin sequence, and the aim point in the I/O
// board's gun units.
#include "core/descriptor.h"
#include "core/inputs.h"
#include "vr/front_end_internal.h"
#include "vr/input_word.h"

namespace {

// 0..1; a value that is no number counts as 0, so nothing outside the range
// ever reaches the integer conversion.
float unit_clamp(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

u16 gun_units(float aim, u16 origin, u16 span) { return u16(s32(unit_clamp(aim) * float(span) + float(origin))); }

}  // namespace

void pz31_input_update() {
  if (fe.replay_input) return;
  u16 word = 0;
  if (fe.focused && !fe.paused) {
    if (fe.shot_needs_release) {
      fe.shot_needs_release = 0;
    } else if (fe.shot_pending) {
      fe.shot_pending = 0;
      word |= IN_TRIGGER;
    } else if (fe.trigger > 0.55f) {
      word |= IN_TRIGGER;
    }
    if (fe.pedal > 0.55f) word |= IN_PEDAL;
    if (fe.coin_frames != 0) {
      // Four closures of six frames, each after at least one open frame.
      if (fe.coin_frames % 12 > 5) word |= IN_COIN;
      --fe.coin_frames;
    }
  }
  fe.fire_output_down = (word & IN_TRIGGER) ? 1 : 0;
  g_pz31_gun_off = fe.aim_valid ? 0 : 1;
  g_pz31_gun_x = gun_units(fe.nx, vdl_game.gun_x0, vdl_game.gun_x_span);
  g_pz31_gun_y = gun_units(fe.ny, vdl_game.gun_y0, vdl_game.gun_y_span);
  vdl_inputs = word;
}

void fe_coin_request() { fe.coin_frames = 48; }
