// The input-backend entry points over the front end's input state.
#include "vr/input_backend.h"

#include "vr/front_end_internal.h"

// Passes backend calls straight to the shared fe state and its service table, keeping no state of
// its own.
void pz31_input_neutral() { fe_inputs_neutral(); }

int pz31_input_init() {
  fe.replay_input = fe_inputs_given();
  return fe.replay_input;
}

int pz31_input_page() { return 0; }

void pz31_input_event(const void*) {}

void pz31_input_motor(int, int) {}

void pz31_input_close() {}

int pz31_input_aim(float* nx, float* ny) {
  if (nx) *nx = fe.nx;
  if (ny) *ny = fe.ny;
  return fe.aim_valid;
}

void pz31_input_rumble(u16 strength, u32 duration_ms) {
  if (!fe.focused || !fe.running) return;
  // The widening to s64 comes first: 5000 ms is 5000000000 ns, which 32 bits cannot hold.
  fe_svc.haptic_vibrate(fe.active_weapon_hand, float(strength) / 65535.0f, s64(duration_ms) * 1000000);
}
