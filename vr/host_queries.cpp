// Queries about the front end's state, and its hooks that have nothing to do.
#include "vr/host_queries.h"

#include "vr/front_end_internal.h"
#include "vr/xr_state.h"

void pz31_out_close() {}

int pz31_host_active() { return xr.active; }

int pz31_host_restart() { return 0; }

int pz31_host_open_headless() { return 0; }

int pz31_host_pointer(float* nx, float* ny, int* on_picture) {
  if (nx) *nx = fe.nx;
  if (ny) *ny = fe.ny;
  if (on_picture) *on_picture = fe.aim_valid;
  return xr.active;
}

void pz31_host_shot() {}
