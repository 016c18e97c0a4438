// The H8's serial channel bits: status (SSR), control (SCR) and mode (SMR),
// as the peripheral model keeps them and the sound CPU's program tests them.
#pragma once
#include "core/types.h"

enum : u8 {
  SSR_TDRE = 0x80,
  SSR_RDRF = 0x40,
  SSR_ORER = 0x20,
  SSR_FER = 0x10,
  SSR_PER = 0x08,
  SSR_TEND = 0x04,
  SCR_TIE = 0x80,
  SCR_RIE = 0x40,
  SCR_TE = 0x20,
  SCR_RE = 0x10,
  SCR_TEIE = 0x04,
  SCR_CKE1 = 0x02,
  SMR_CLOCKED = 0x80,
};
