// The front end's frame loop, window, headset session and desktop mode: the
// state they share beyond the common front-end record, and the services they
// call through one table so that tests can stand in for the clock, the sleep,
// the online layer and the per-frame rendering.
#pragma once
#include "core/types.h"
#include "online/session.h"     // the online entries the frame loop calls
#include "video/gl_renderer.h"  // qvdl_draw: the board picture into a framebuffer

// One headset frame as the frame loop sees it.
struct host_xr_frame {
  s64 display_time;    // predicted display time, ns
  s64 display_period;  // predicted display period, ns
};

struct host_services {
  void (*sleep_ms)(u32 ms);
  void (*online_service)();
  bool (*online_may_advance)();
  // Window and headset events; 0 = quit now.
  u8 (*events)();
  // One headset frame (wait, begin, locate, controllers, eyes, end); 0 when a
  // frame call failed and the loop is to end.
  u8 (*headset_frame)(host_xr_frame* out);
  // One desktop frame: -1 quit, 0 nothing drawn (window too small), 1 drawn.
  int (*desktop_frame)();
};
extern host_services host_svc;
host_services host_services_default();

// Frame-loop state of its own (the common state is in front_end_internal.h).
struct host_state {
  s64 last_display_time;  // display time of the last waited headset frame
  u8 last_tracking;       // the last located views were valid
  u64 wall_deadline;      // counter value when the next frame is due (no session)
  u64 desktop_deadline;   // counter value of the desktop pacing
  u32 desktop_frame_number;
  u8 was_down;  // left mouse button down (with focus) last desktop frame
};
extern host_state host;
void host_state_reset();

// Frame period and re-anchoring threshold in headset time.
constexpr s64 HOST_FRAME_NS = 16692818;
constexpr s64 HOST_REANCHOR_NS = 250000000;

// The deadline rule against display time t: 1 when the next emulated frame
// is due, and then the deadline has been advanced (re-anchored on t after a
// gap of more than 250 ms either way).
u8 host_deadline_due(s64 t);
// The counter ticks of one emulated frame: frequency x 1000 / 59906.
u64 host_wall_period(u64 frequency);

// The modules behind the default services.
u8 host_events();                         // window and headset events
u8 xr_headset_frame(host_xr_frame* out);  // one headset frame
int desktop_frame();                      // one desktop frame
