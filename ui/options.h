// The player's options record, its text file "quest-options.cfg", and the
// cover detector that turns the head height into the cover pedal in DUCK mode.
#pragma once
#include "core/types.h"

// The front end's settings, one field a setting; "Accepted values" of each
// field are those of its line in the file.
struct qoptions {
  u8 laser_enabled;      // aim guide: laser sight (wins over the tracer)
  u8 physical_crouch;    // cover: 0 GRIP, 1 DUCK
  u8 left_handed;        // the gun starts in the left hand
  s32 gun_pitch;         // degrees, -60..60, + raises the barrel
  s32 world_scale;       // percent, 25..400, 100 is life size
  s32 view_distance;     // centimetres, 0..100
  u8 tracer_enabled;     // aim guide: a streak on each shot
  s32 gun_offset_y_mm;   // -200..200, + raises the gun
  s32 gun_offset_z_mm;   // -200..200, + pulls it towards the player
  s32 player_side;       // 1 P1 left cabinet, 2 P2 right cabinet (next start)
  u8 texture_filtering;  // smooth world textures
  s32 resolution;        // per-eye preset 0..5 (next start)
  s32 game_volume;       // percent, 0..100
  u8 skip_startup;       // a shot runs through the arcade's start-up
};

// Per-eye resolution presets; entry 0 (0 x 0) follows the headset.
struct qres_preset {
  u32 width, height;
};
extern const qres_preset resolution_presets[6];

// Cover detector state; all zero at start.
struct qcover {
  float upright;  // upright head height, metres
  u8 calibrated;
  u8 crouched;
};

// Fills the record with the defaults, then overlays every valid line of the
// file. A missing file leaves the defaults. Each line that is ignored, and
// each key set a second time, is logged with its line number.
void qoptions_load(const char* path, qoptions* o);
// Writes the whole record through a temporary file renamed over the old one;
// true only when the new file is complete and in place.
bool qoptions_save(const char* path, const qoptions* o);

// Stores a finite head height as the upright height (not crouched).
void qcover_calibrate(qcover* c, float head_height);
// The pedal for this head height: true standing (out of cover), false
// crouched; false and unchanged when disabled, uncalibrated or not finite.
bool qcover_pedal(qcover* c, float head_height, bool enabled);
