// I/O ports of the H8 on-chip peripherals: the pins driven out from the data
// and direction registers, and reads that mix the output latches with the
// input pins.
#include "sound/h8_periph.h"
#include "sound/h8_periph_units.h"

namespace h8pu {

const port_row ports3002[] = {{4, 0xC5, 0xC7}, {6, 0xC9, 0xCB},  {7, -1, 0xCE},   {8, 0xCD, 0xCF},
                              {9, 0xD0, 0xD2}, {10, 0xD1, 0xD3}, {11, 0xD4, 0xD6}};
const port_row ports3334[] = {{1, 0xB0, 0xB2}, {2, 0xB1, 0xB3}, {3, 0xB4, 0xB6}, {4, 0xB5, 0xB7}, {5, 0xB8, 0xBA},
                              {6, 0xB9, 0xBB}, {7, -1, 0xBE},   {8, 0xBD, 0xBF}, {9, 0xC0, 0xC1}};

void port_out_dr(h8_periph* p, int c) {
  if (p->port_out) p->port_out(p->user, c, u8((~p->ddr[c] | p->dr[c]) & ~p->fixed[c]), u8(p->ddr[c] & ~p->fixed[c]));
}

u8 port_read(h8_periph* p, int c) {
  u8 v = u8((p->dr[c] & p->ddr[c]) | p->fixed[c]);
  if (u8(p->ddr[c] | p->fixed[c]) != 0xFF) {
    const u8 pins = p->port_in ? p->port_in(p->user, c) : 0xFF;
    v = u8(v | (pins & ~p->ddr[c]));
  }
  return v;
}

}  // namespace h8pu

void h8p_port_changed(h8_periph*) {}
