// Start-up pieces shared by the start-up, the actions and the menu layer.
#pragma once
#include "core/types.h"

// Creates the action set, actions, bindings and aim spaces; 1 on success.
u8 actions_init();
// Creates the menu's quad-layer swapchain in the eye format (or no layer).
void menu_layer_open(s64 format);
void menu_layer_close();
// The preference read from "refresh-rate.txt" (120 when missing or unusable).
float xr_rate_preference();
// The eye size from the runtime's recommendation and limits, the GL limits
// (texture/renderbuffer limit and viewport dimensions) and the preset.
void xr_eye_size(u32 rw, u32 rh, u32 mw, u32 mh, s32 limit, s32 vw, s32 vh, s32 preset, u32* w, u32* h);
extern const u32 qresolution_sizes[6][2];
