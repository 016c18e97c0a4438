// The vocabulary of hand-written H8 routines (the sound CPU's and the I/O
// board's programs): one host coroutine per H8 routine, registered by its H8
// address. A routine touches the CPU record and the bus only through these
// helpers, charges the states of what it executes, and suspends where the CPU
// could be interrupted: at loop tick points, at waits, and at calls and
// returns that find the slice used up.
//
//   IO_ROUTINE(0x0348, 0x0374) {           // first and last address
//     const u8 v = h8r::rd8(0xC00A);
//     ...
//     if (!co_await h8r::call(0x0292, 0x0360)) co_return;   // JSR, return address
//     co_return h8r::rts();
//   }
//
// Rules: read memory again after every call, tick and wait (an interrupt may
// have changed it); return at once when a call reports false (the callee did
// not come back to its return address: the CPU continues elsewhere); charge
// every loop pass. Waits for a flag that only an interrupt or a peripheral
// event can change use `idle`: the rest of the slice is spent in whole passes
// and the routine suspends until the next slice, which the run loop ends at
// the next peripheral event.
#pragma once
#include <coroutine>
#include <exception>
#include <initializer_list>
#include <utility>
#include <vector>

#include "sound/h8_cpu.h"

enum : int { H8_SUB = 0, H8_IO = 1, H8_PROGRAMS = 2 };

namespace h8r {

// ---- the coroutine type of a routine ---------------------------------------------
struct task {
  struct promise_type {
    std::coroutine_handle<> cont;  // the calling routine, null at the root
    task get_return_object() noexcept { return task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct final_awaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    final_awaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  std::coroutine_handle<promise_type> h;
  task() = default;
  explicit task(std::coroutine_handle<promise_type> x) : h(x) {}
  task(task&& o) noexcept : h(std::exchange(o.h, nullptr)) {}
  task& operator=(task&& o) noexcept {
    if (this != &o) {
      if (h) h.destroy();
      h = std::exchange(o.h, nullptr);
    }
    return *this;
  }
  task(const task&) = delete;
  task& operator=(const task&) = delete;
  ~task() {
    if (h) h.destroy();
  }
};

typedef task (*routine)(u32 entry);

// ---- registry ----------------------------------------------------------------------
// Makes entry at `addr` of program `prog` run `fn` (replacing what was there;
// tests use it for stubs). A null `fn` removes the entry.
void add(int prog, u32 addr, routine fn);
routine find(int prog, u32 addr);
// Forgets every suspended routine of a program (its CPU was reset).
void reset_program(int prog);
// Registered entries of a program.
u32 count(int prog);
// Their addresses, ascending.
std::vector<u32> entries(int prog);

struct registrar {
  registrar(int prog, u32 first, u32 last, routine fn, std::initializer_list<u32> interior);
};

// ---- state of the running program -------------------------------------------------
extern h8_cpu* cpu;                     // the CPU whose program runs
extern int prog;                        // its program
extern std::coroutine_handle<> parked;  // the routine that suspended last

// ---- time ----------------------------------------------------------------------------
inline void charge(s32 n) {
  cpu->budget -= n;
  cpu->states += n;
}
// Instruction words fetched (2 states each); memory accesses charge their own.
inline void op(int words) { charge(2 * words); }
// A conditional branch (4 states, taken or not).
inline void br() { charge(4); }

// ---- registers -----------------------------------------------------------------------
inline u16 r(int n) { return u16(cpu->er[n]); }
inline void r(int n, u16 v) { cpu->er[n] = (cpu->er[n] & 0xFFFF0000u) | v; }
inline u8 rl(int n) { return u8(cpu->er[n]); }
inline void rl(int n, u8 v) { cpu->er[n] = (cpu->er[n] & 0xFFFFFF00u) | v; }
inline u8 rh(int n) { return u8(cpu->er[n] >> 8); }
inline void rh(int n, u8 v) { cpu->er[n] = (cpu->er[n] & 0xFFFF00FFu) | (u32(v) << 8); }
inline u32 er(int n) { return cpu->er[n]; }
inline void er(int n, u32 v) { cpu->er[n] = v; }
inline u32 sp() { return cpu->er[7] & cpu->addr_mask; }

// ---- memory: every access through the bus, 2 states each ----------------------------
inline u8 rd8(u32 a) {
  charge(2);
  return h8_rd8(cpu, a);
}
inline u16 rd16(u32 a) {
  charge(2);
  return h8_rd16(cpu, a);
}
inline void wr8(u32 a, u8 v) {
  charge(2);
  h8_wr8(cpu, a, v);
}
inline void wr16(u32 a, u16 v) {
  charge(2);
  h8_wr16(cpu, a, v);
}
// BSET / BCLR / BTST #n on a memory byte (read, then write back).
inline void bset(u32 a, int n) {
  op(2);
  const u8 v = rd8(a);
  wr8(a, u8(v | (1u << n)));
}
inline void bclr(u32 a, int n) {
  op(2);
  const u8 v = rd8(a);
  wr8(a, u8(v & ~(1u << n)));
}
inline bool btst(u32 a, int n) {
  op(2);
  return (rd8(a) >> n) & 1u;
}
// MOV #imm then MOV to memory, the common register-set form.
inline void set8(u32 a, u8 v) {
  op(2);
  wr8(a, v);
}
inline void set16(u32 a, u16 v) {
  op(3);
  wr16(a, v);
}
// Read-modify-write counters.
inline void inc8(u32 a) {
  op(3);
  wr8(a, u8(rd8(a) + 1));
}
inline void inc16(u32 a) {
  op(4);
  wr16(a, u16(rd16(a) + 1));
}

// ---- stack -----------------------------------------------------------------------
void push16(u16 v);  // PUSH.W (normal mode: SP -= 2)
u16 pop16();
void push32(u32 v);  // PUSH.L (advanced mode)
u32 pop32();

// ---- flow --------------------------------------------------------------------------
// JSR to `target` with return address `ret`. True when the callee came back
// to `ret`; false when the CPU continues elsewhere (the caller returns at once).
struct call_awaiter {
  u32 target, ret;
  task child;
  bool failed = false;
  bool await_ready();
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  bool await_resume() const noexcept { return !failed && cpu->pc == ret && !cpu->sleeping; }
};
inline call_awaiter call(u32 target, u32 ret) { return call_awaiter{target, ret, task{}, false}; }

// A jump into another routine (JMP, or falling through into the next
// routine): it runs in place of the rest of this one and returns to this
// one's caller; the routine ends with `co_return` after it.
struct go_awaiter {
  u32 target;
  task child;
  bool await_ready();
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
  void await_resume() const noexcept {}
};
inline go_awaiter go(u32 target) { return go_awaiter{target, task{}}; }

// A loop's back edge at address `pc`: suspends when the slice is used up.
struct tick_awaiter {
  u32 pc;
  bool await_ready() const noexcept { return cpu->budget > 0; }
  void await_suspend(std::coroutine_handle<> h) noexcept {
    cpu->pc = pc;
    parked = h;
  }
  void await_resume() const noexcept {}
};
inline tick_awaiter tick(u32 pc) { return tick_awaiter{pc}; }

// A wait loop at `pc` whose condition was just found false and cannot change
// before the slice ends: the rest of the slice goes by in passes of `pass`
// states, then the routine suspends and checks again in the next slice.
struct idle_awaiter {
  u32 pc;
  s32 pass;
  bool await_ready() const noexcept {
    if (cpu->budget > 0) charge(((cpu->budget + pass - 1) / pass) * pass);
    return false;
  }
  void await_suspend(std::coroutine_handle<> h) noexcept {
    cpu->pc = pc;
    parked = h;
  }
  void await_resume() const noexcept {}
};
inline idle_awaiter idle(u32 pc, s32 pass) { return idle_awaiter{pc, pass}; }

// RTS, RTE, JMP: set the PC; the routine then ends with `co_return`.
inline void rts() {
  charge(cpu->advanced ? 10 : 8);
  cpu->pc = h8_pop_pc(cpu);
}
inline void rte() {
  charge(10);
  h8_rte(cpu);
}
inline void jump(u32 target) {
  op(2);
  cpu->pc = target & cpu->addr_mask;
}
// ORC / ANDC on the CCR (the interrupt mask bits among them).
inline void orc(u8 v) {
  op(1);
  cpu->ccr |= v;
}
inline void andc(u8 v) {
  op(1);
  cpu->ccr &= v;
}

}  // namespace h8r

#define H8_CAT2(a, b) a##b
#define H8_CAT(a, b) H8_CAT2(a, b)
// One routine of program PROG from FIRST to LAST; further arguments are
// interior addresses at which it may also be entered.
#define H8_ROUTINE(PROG, FIRST, LAST, ...)                              \
  static h8r::task H8_CAT(h8_routine_, __LINE__)(u32 entry);            \
  static const h8r::registrar H8_CAT(h8_registrar_, __LINE__){          \
      PROG, FIRST, LAST, H8_CAT(h8_routine_, __LINE__), {__VA_ARGS__}}; \
  static h8r::task H8_CAT(h8_routine_, __LINE__)([[maybe_unused]] u32 entry)
#define IO_ROUTINE(FIRST, LAST, ...) H8_ROUTINE(H8_IO, FIRST, LAST, __VA_ARGS__)
#define SUB_ROUTINE(FIRST, LAST, ...) H8_ROUTINE(H8_SUB, FIRST, LAST, __VA_ARGS__)
