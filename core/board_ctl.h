// Between the board modules: the control block's part of the power-on reset.
#pragma once

// Serial input shifters and the lamp latch back to zero, player inputs idle.
void vdl_ctl_reset();
