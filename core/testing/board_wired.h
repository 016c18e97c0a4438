// Included by a test whose routines run against the board's device models
// through the memory map, the tick or the vertical blank (the guest program's
// boot, its device drivers and memory tests on the real chips): its test
// program links the whole board, wired into the runtime before the test
// starts as start-up wires it (core/testing/board_wired.cpp).
#pragma once
