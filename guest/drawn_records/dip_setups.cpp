// One-shot set-ups of drawn records: rescale the record's matrix by two fixed
// factors, let DIP-switch bit 0x0040 choose between two model sequences, then
// install the steady handler (draw, follow or parent watch) and run it once.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {
namespace {

// A rescaling factor (x * m) >> shift, the product formed as the program
// forms it, by shifts and adds: each step shifts the sum so far left and adds
// x (3x: one step of 1; 13x: steps of 1 and 2; 21x: steps of 2 and 2). An
// element takes its load, one shift and one add for each step, the final
// shift and its store.
struct factor {
  bool scales;
  int steps;    // shift-and-add steps, 0 to 2
  int step[2];  // each step's left shift
  int shift;    // the final arithmetic shift right
};
constexpr factor kKeep{false, 0, {0, 0}, 0};
constexpr int element_cost(const factor& f) { return 3 + 2 * f.steps; }

struct dip_setup {
  factor first;   // m0 .. m5
  factor second;  // m6 .. m8
  u32 handler;
  u32 dip_at;  // the DIP test's first instruction
};

void rescale(u32 rec, u32 from, u32 to, const factor& f) {
  if (!f.scales) return;
  for (u32 off = from; off <= to; off += 2) {
    const s32 x = g::rds16(rec + off);
    u32 v = u32(x);
    for (int k = 0; k < f.steps; ++k) v = (v << f.step[k]) + u32(x);
    g::wr16(rec + off, u16(s32(v) >> f.shift));
    g::charge(element_cost(f));
  }
}

void run_setup(const dip_setup& s) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::charge(2);
  rescale(rec, SEQ_MATRIX, SEQ_MATRIX + 10, s.first);
  rescale(rec, SEQ_MATRIX + 12, SEQ_MATRIX + 16, s.second);
  g::pc(s.dip_at);
  g::charge(5);
  if (g::rd32(rec + SEQ_TABLE) == kDipSeqDefault) {
    g::pc(s.dip_at + 20);
    const u16 dsw = gx::io_rd16(kDipSwitches);
    g::charge(4);
    if ((dsw & 0x0040u) == 0) {
      g::wr32(rec + SEQ_TABLE, kDipSeqAlternate);
      g::charge(4);
    }
  }
  // Install the steady handler (the store sits in the call's delay slot) and
  // run it at once.
  g::r(g::V0, s.handler);
  g::wr32(rec + REC_HANDLER, s.handler);
  g::charge(2);
  if (!g::call(s.handler, s.dip_at + 60)) return;
  g::pc(s.dip_at + 68);
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

constexpr factor k21_32{true, 2, {2, 2}, 5}, k13_64{true, 2, {1, 2}, 6}, k1_4{true, 0, {0, 0}, 2},
    k13_16{true, 2, {1, 2}, 4}, k3_32{true, 1, {1, 0}, 5}, k1_8{true, 0, {0, 0}, 3}, k3_4{true, 1, {1, 0}, 2},
    k1_2{true, 0, {0, 0}, 1};

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

GUEST_ROUTINE(80085F1C, 8008601C) { run_setup({k21_32, kKeep, kSequenceDraw, 0x80085FCCu}); }
GUEST_ROUTINE(80086020, 80086120) { run_setup({k21_32, kKeep, kFollower, 0x800860D0u}); }
GUEST_ROUTINE(80086124, 80086248) { run_setup({k13_64, k1_4, kFollower, 0x800861F8u}); }
GUEST_ROUTINE(8008624C, 80086340) { run_setup({k1_4, k13_16, kParentWatch, 0x800862F0u}); }
GUEST_ROUTINE(80086344, 80086438) { run_setup({k3_32, k1_8, kFollower, 0x800863E8u}); }
GUEST_ROUTINE(8008643C, 80086548) { run_setup({k3_4, k3_4, kFollower, 0x800864F8u}); }
GUEST_ROUTINE(8008654C, 80086610) { run_setup({k1_2, k1_2, kFollower, 0x800865C0u}); }
