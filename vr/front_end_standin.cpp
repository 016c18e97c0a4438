// Stand-in for the front end's window, headset and frame loop until they are
// built: a front end that cannot open (runs without a window only), and the
// headset layer's outputs, which do nothing without a session.
#include "core/log.h"
#include "vr/front_end.h"
#include "vr/neighbours.h"

int vdl_vr_open() {
  vdl_log("[VDLVR] no VR front end in this build: run with --headless\n");
  return 0;
}
int pz31_host_frame() { return 0; }
void pz31_host_close() {}

void xr_haptic_pulse(u32) {}
void xr_haptic_stop(u32) {}
void xr_set_performance(int) {}
