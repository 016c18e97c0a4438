// The board's hooks into the runtime, empty until the board wires itself.
#include "core/board_hooks.h"

vdl_board_hooks vdl_board;
