// The two H8 processors of the board (the sound sub-CPU in advanced mode, the
// I/O-board CPU in normal mode): the CPU record, the helpers that carry the
// instruction set's flag rules and stack forms, the untranslated-address stop
// and `run_to`, which runs a CPU in slices against its on-chip peripherals and
// enters its interrupts.
#pragma once
#include "core/types.h"

struct h8_periph;

struct h8_cpu {
  u32 er[8];      // ER0-ER7; ER7 is the stack pointer
  u32 pc;         // 24 bits used in advanced mode, 16 in normal mode
  u8 ccr;         // I UI H U N Z V C, bit 7 first
  u32 advanced;   // 1 advanced mode (sound CPU), 0 normal mode (I/O CPU)
  u32 addr_mask;  // 0xFFFFFF or 0xFFFF, applied to every bus address
  s64 states;     // states executed since power-on: the CPU's clock
  s32 budget;     // states left in the current slice
  u32 sleeping;   // non-zero: executes nothing, the clock still runs
  u8 (*read8)(void* user, u32 addr);
  u16 (*read16)(void* user, u32 addr);
  void (*write8)(void* user, u32 addr, u8 value);
  void (*write16)(void* user, u32 addr, u16 value);
  void* user;
  void (*hook)(void* user, u32 pc);
};

enum : u8 {
  CCR_I = 0x80,
  CCR_UI = 0x40,
  CCR_H = 0x20,
  CCR_U = 0x10,
  CCR_N = 0x08,
  CCR_Z = 0x04,
  CCR_V = 0x02,
  CCR_C = 0x01,
};

// Interrupts taken per vector number: row 0 the sound CPU, row 1 the I/O CPU.
extern u32 n_irq[2][64];
// Untranslated-stop reports so far, both CPUs together.
extern u32 vdl_h8_untranslated;

// Runs the CPU from `pc` until its budget is used up or it sleeps.
typedef void (*h8_program)(h8_cpu* cpu);

// The two programs (hand-written routines looked up by H8 address).
void vdlsub_run(h8_cpu* cpu);
void vdlio_run(h8_cpu* cpu);

void run_to(h8_cpu* cpu, h8_periph* p, s64 target, h8_program program);
void h8_untranslated(h8_cpu* cpu);
// Reset: I set (other CCR bits kept), PC from vector 0, awake. The general
// registers keep their values.
void h8_reset(h8_cpu* cpu);

// ---- bus accesses in the CPU's address forms --------------------------------------
inline u8 h8_rd8(h8_cpu* c, u32 a) { return c->read8(c->user, a & c->addr_mask); }
inline void h8_wr8(h8_cpu* c, u32 a, u8 v) { c->write8(c->user, a & c->addr_mask, v); }
inline u16 h8_rd16(h8_cpu* c, u32 a) { return c->read16(c->user, a & c->addr_mask & 0xFFFFFEu); }
inline void h8_wr16(h8_cpu* c, u32 a, u16 v) { c->write16(c->user, a & c->addr_mask & 0xFFFFFEu, v); }
u32 h8_rl(h8_cpu* c, u32 a);
void h8_wl(h8_cpu* c, u32 a, u32 v);

// ---- flag rules and stack forms -------------------------------------------------
u32 h8_add(h8_cpu* c, u32 a, u32 b, int bits, u32 carry_in, int extended);
u32 h8_sub(h8_cpu* c, u32 a, u32 b, int bits);
// One-bit shift or rotate: 'l' SHLL, 'a' SHAL, 's' SHLR, 'r' SHAR, 'L' ROTL,
// 'R' ROTR, 'X' ROTXL, anything else ROTXR.
u32 h8_shift(h8_cpu* c, char op, u32 value, int bits);
void h8_push_pc(h8_cpu* c, u32 ret);
u32 h8_pop_pc(h8_cpu* c);
void h8_rte(h8_cpu* c);
// N and Z from a result, V cleared (MOV, AND, OR, XOR, NOT).
void h8_logic_flags(h8_cpu* c, u32 result, int bits);
