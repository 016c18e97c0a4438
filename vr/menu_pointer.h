// The menu's pointer and stick input while the pause menu is open.
#pragma once
#include "core/types.h"

// One frame of menu input: the gun ray against the panel, buttons, sticks
// and the keyboard steps; runs the menu's update.
void menu_input(double time, u8 tracked, const float origin[3], const float direction[3], u8 press, u8 held, u8 release,
                float stick_x, float stick_y, u8 select, u8 back, s32 tab_step);
// The navigation stick: the more deflected of the two thumbsticks.
void menu_stick(float* x, float* y);
