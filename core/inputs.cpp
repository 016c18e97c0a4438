// The game inputs shared by the front end, the frame step and the I/O board,
// and the input layouts that hand a switch word to them. The gun starts at
// the centre of the descriptor's gun range.
#include "core/inputs.h"

#include "core/descriptor.h"

u16 vdl_inputs;
u16 g_pz31_gun_x, g_pz31_gun_y;
u8 g_pz31_gun_off;
u16 vdl_analog_in[8];

namespace {
struct gun_centre {
  gun_centre() {
    g_pz31_gun_x = u16(vdl_game.gun_x0 + vdl_game.gun_x_span / 2);
    g_pz31_gun_y = u16(vdl_game.gun_y0 + vdl_game.gun_y_span / 2);
  }
} gun_centre_at_start;
}  // namespace

void vdl_send_inputs(u16 bits) { vdl_inputs = bits; }
void wx_send_inputs(u16 bits) { vdl_inputs = bits; }

const input_game vdl_input_game = {vdl_send_inputs};
const input_game wx_input_game = {wx_send_inputs};
