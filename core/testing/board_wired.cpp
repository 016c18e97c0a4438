// Test programs of the whole board run with the board wired into the runtime
// and the devices, as start-up does first: the tick's devices, the frame
// hook, the memory map's device regions, the stop actions and the devices'
// views of the front end.
#include "core/device_hooks.h"
#include "core/startup.h"

namespace {

[[maybe_unused]] const bool wired = [] {
  vdl_device_hooks_register();
  vdl_board_wire();
  return true;
}();

}  // namespace
