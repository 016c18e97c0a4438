// The two H8 programs as hand-written routines: the registry of routines by H8
// address and the run loop that continues a suspended routine or enters the
// routine at the PC. A routine suspended at an instruction boundary is kept
// with the PC and stack pointer it stopped at; when the CPU comes back to that
// PC and stack pointer (after an interrupt handler's RTE, or in the next
// slice), it continues. A PC that neither continues a routine nor starts one
// stops the CPU as untranslated.
#include <algorithm>
#include <unordered_map>

#include "sound/h8_routine.h"

namespace h8r {

h8_cpu* cpu;
int prog;
std::coroutine_handle<> parked;

namespace {

// Interrupt nesting on these boards is shallow (a main loop and a handler);
// contexts beyond this many are abandoned ones and the oldest is dropped.
constexpr int kMaxContexts = 8;

struct context {
  std::coroutine_handle<> root;  // the routine entered by the run loop
  std::coroutine_handle<> leaf;  // the innermost suspended routine of its chain
  u32 pc;
  u32 sp;
};

struct runner {
  context ctx[kMaxContexts];
  int n;
};

runner runners[H8_PROGRAMS];

std::unordered_map<u32, routine>& table(int p) {
  static std::unordered_map<u32, routine> t[H8_PROGRAMS];
  return t[p];
}

void drop(runner& r, int k) {
  r.ctx[k].root.destroy();
  for (int i = k; i + 1 < r.n; ++i) r.ctx[i] = r.ctx[i + 1];
  --r.n;
}

int match(const runner& r, u32 pc, u32 sp) {
  for (int k = r.n - 1; k >= 0; --k)
    if (r.ctx[k].pc == pc && r.ctx[k].sp == sp) return k;
  return -1;
}

void exec(h8_cpu* c, int p) {
  if (c->budget <= 0) return;
  runner& r = runners[p];
  cpu = c;
  prog = p;
  while (c->budget > 0 && !c->sleeping) {
    if (c->hook) c->hook(c->user, c->pc);
    int k = match(r, c->pc, c->er[7]);
    std::coroutine_handle<> go;
    if (k >= 0) {
      while (r.n - 1 > k) drop(r, r.n - 1);
      go = r.ctx[k].leaf;
    } else {
      const routine fn = find(p, c->pc);
      if (!fn) {
        h8_untranslated(c);
        return;
      }
      if (r.n == kMaxContexts) drop(r, 0);
      task t = fn(c->pc);
      k = r.n++;
      r.ctx[k].root = std::exchange(t.h, nullptr);
      go = r.ctx[k].root;
    }
    parked = nullptr;
    go.resume();
    if (r.ctx[k].root.done()) {
      drop(r, k);
    } else {
      r.ctx[k].leaf = parked;
      r.ctx[k].pc = c->pc;
      r.ctx[k].sp = c->er[7];
    }
  }
}

}  // namespace

std::coroutine_handle<> task::promise_type::final_awaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  const std::coroutine_handle<> caller = h.promise().cont;
  if (!caller) return std::noop_coroutine();
  if (cpu->budget <= 0) {
    parked = caller;
    return std::noop_coroutine();
  }
  return caller;
}

bool call_awaiter::await_ready() {
  charge(cpu->advanced ? 10 : 8);
  h8_push_pc(cpu, ret);
  cpu->pc = target & cpu->addr_mask;
  const routine fn = find(prog, cpu->pc);
  if (!fn) {
    h8_untranslated(cpu);
    failed = true;
    return true;
  }
  child = fn(cpu->pc);
  return false;
}

std::coroutine_handle<> call_awaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
  child.h.promise().cont = parent;
  if (cpu->budget <= 0) {
    parked = child.h;
    return std::noop_coroutine();
  }
  return child.h;
}

bool go_awaiter::await_ready() {
  op(2);
  cpu->pc = target & cpu->addr_mask;
  const routine fn = find(prog, cpu->pc);
  if (!fn) {
    h8_untranslated(cpu);
    return true;
  }
  child = fn(cpu->pc);
  return false;
}

std::coroutine_handle<> go_awaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
  child.h.promise().cont = parent;
  if (cpu->budget <= 0) {
    parked = child.h;
    return std::noop_coroutine();
  }
  return child.h;
}

void push16(u16 v) {
  op(1);
  cpu->er[7] = (cpu->er[7] & 0xFFFF0000u) | ((cpu->er[7] - 2) & 0xFFFFu);
  wr16(cpu->er[7], v);
}

u16 pop16() {
  op(1);
  const u16 v = rd16(cpu->er[7]);
  cpu->er[7] = (cpu->er[7] & 0xFFFF0000u) | ((cpu->er[7] + 2) & 0xFFFFu);
  return v;
}

void push32(u32 v) {
  op(2);
  cpu->er[7] -= 4;
  wr16(cpu->er[7], u16(v >> 16));
  wr16(cpu->er[7] + 2, u16(v));
}

u32 pop32() {
  op(2);
  const u32 hi = rd16(cpu->er[7]);
  const u32 lo = rd16(cpu->er[7] + 2);
  cpu->er[7] += 4;
  return (hi << 16) | lo;
}

void add(int p, u32 addr, routine fn) {
  if (p < 0 || p >= H8_PROGRAMS) return;
  if (fn) {
    table(p)[addr] = fn;
  } else {
    table(p).erase(addr);
  }
}

routine find(int p, u32 addr) {
  const auto& t = table(p);
  const auto it = t.find(addr);
  return it == t.end() ? nullptr : it->second;
}

u32 count(int p) { return p >= 0 && p < H8_PROGRAMS ? u32(table(p).size()) : 0; }

std::vector<u32> entries(int p) {
  std::vector<u32> v;
  if (p < 0 || p >= H8_PROGRAMS) return v;
  for (const auto& e : table(p)) v.push_back(e.first);
  std::sort(v.begin(), v.end());
  return v;
}

void reset_program(int p) {
  if (p < 0 || p >= H8_PROGRAMS) return;
  runner& r = runners[p];
  while (r.n > 0) drop(r, r.n - 1);
}

registrar::registrar(int p, u32 first, u32 last, routine fn, std::initializer_list<u32> interior) {
  add(p, first, fn);
  for (const u32 a : interior)
    if (a > first && a <= last) add(p, a, fn);
}

}  // namespace h8r

void vdlsub_run(h8_cpu* cpu) { h8r::exec(cpu, H8_SUB); }
void vdlio_run(h8_cpu* cpu) { h8r::exec(cpu, H8_IO); }
