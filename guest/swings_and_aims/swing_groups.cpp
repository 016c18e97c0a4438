// The eight swing groups. Each has a head routine that sets up its swinging
// object on the first call and then runs the command step (with the group's
// standing request bit) and the swinging object, and three routines that
// set or clear the request bit or post a one-shot swing out.
#include "guest/swings_and_aims/swings_and_aims.h"

using namespace swings_and_aims;

namespace {

struct group {
  u32 k;
  u32 start;  // the head routine's first instruction
  u16 state;  // initial swing state
  u16 rest;   // rest angle
};
constexpr group kGroups[8] = {
    {0, 0x801091D8u, 0x1010, 0x4000}, {1, 0x801092DCu, 0x1010, 0xC000}, {2, 0x801093E0u, 0x0010, 0xC000},
    {3, 0x801094E4u, 0x0010, 0xC000}, {4, 0x801095E4u, 0x0010, 0xE000}, {5, 0x801096E8u, 0x0010, 0xE000},
    {6, 0x801097ECu, 0x1010, 0x6000}, {7, 0x801098F0u, 0x1010, 0x6000},
};
// Group 3 reads its bit as the low bit of the word's top byte: one
// instruction less, and everything after it 4 bytes earlier.
int short_by(u32 k) { return k == 3 ? 1 : 0; }

void head(const group& G) {
  const int d = short_by(G.k);
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(4);  // the frame, s0 kept and the record into it
  g::pc(G.start + 0x10u);
  g::r(g::V0, u32(s32(g::rds16(rec + SWINGING_STATE))));
  const bool first = g::r(g::V0) == 0;
  g::r(g::V0, G.state);
  g::charge(3);
  if (first) {
    // First call: the object's swing state and rest angle, the group's
    // request bit and command entry reset.
    g::wr16(rec + SWINGING_STATE, G.state);
    g::wr16(rec + SWINGING_REST, G.rest);
    g::r(g::A0, prog::kGameState);
    g::wr32(kPartCommandWord, g::rd32(kPartCommandWord) & ~swing_request_bit(G.k));
    g::r(g::V1, swing_entry(G.k));
    g::r(g::V0, 0xFFFFFFFFu);
    g::wr32(swing_entry(G.k), u32(CMD_TAKEN));
    g::wr32(swing_entry(G.k) + 4, 0);
    g::charge(15);
  }
  const u32 bit = (g::rd32(kPartCommandWord) >> (27 - G.k)) & 1u;
  g::charge(5 - d);
  if (!gx::call_args(kSwingCommandStep, G.start + 0x6Cu - 4u * u32(d), 0, rec, bit, G.k, g::r(g::A3))) return;
  // a0 again from s0: the command step changed it.
  if (!gx::call_args(kSwingingObject, G.start + 0x74u - 4u * u32(d), 0, g::r(g::S0), g::r(g::A1), g::r(g::A2),
                     g::r(g::A3)))
    return;
  g::pc(G.start + 0x7Cu - 4u * u32(d));
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// The request-set and request-clear routines leave v0 = 0x802F4000, v1 the
// new word and a0 the mask they used.
void set_request(const group& G, u32 at) {
  g::pc(at);
  g::r(g::V0, prog::kGameState);
  g::r(g::V1, g::rd32(kPartCommandWord));
  g::r(g::A0, swing_request_bit(G.k));
  g::r(g::V1, g::r(g::V1) | g::r(g::A0));
  g::wr32(kPartCommandWord, g::r(g::V1));
  g::charge(5);
  g::ret();
}
void clear_request(const group& G, u32 at) {
  g::pc(at);
  g::r(g::V0, prog::kGameState);
  g::r(g::V1, g::rd32(kPartCommandWord));
  g::r(g::A0, ~swing_request_bit(G.k));
  g::r(g::V1, g::r(g::V1) & g::r(g::A0));
  g::wr32(kPartCommandWord, g::r(g::V1));
  g::charge(6);
  g::ret();
}
// The pulse: the request bit cleared and command 1 posted with hold count 2.
void pulse(const group& G, u32 at) {
  g::pc(at);
  g::r(g::A0, prog::kGameState);
  g::wr32(kPartCommandWord, g::rd32(kPartCommandWord) & ~swing_request_bit(G.k));
  g::r(g::V1, swing_entry(G.k));
  g::wr32(swing_entry(G.k), u32(CMD_OUT));
  g::r(g::V0, 2);
  g::wr32(swing_entry(G.k) + 4, 2);
  g::charge(12);
  // The last group's pulse ends the group routines: the twelve bytes after
  // its return, up to the next routine, hold no instruction and never run.
  if (G.k == 7) gx::skips(3);
  g::ret();
}

}  // namespace

#define SWING_GROUP(K, HEAD, HEAD_LAST, SET, SET_LAST, CLEAR, CLEAR_LAST, PULSE, PULSE_LAST) \
  GUEST_ROUTINE(HEAD, HEAD_LAST) { head(kGroups[K]); }                                       \
  GUEST_ROUTINE(SET, SET_LAST) { set_request(kGroups[K], 0x##SET##u); }                      \
  GUEST_ROUTINE(CLEAR, CLEAR_LAST) { clear_request(kGroups[K], 0x##CLEAR##u); }              \
  GUEST_ROUTINE(PULSE, PULSE_LAST) { pulse(kGroups[K], 0x##PULSE##u); }

SWING_GROUP(0, 801091D8, 80109264, 80109268, 80109280, 80109284, 801092A0, 801092A4, 801092D8)
SWING_GROUP(1, 801092DC, 80109368, 8010936C, 80109384, 80109388, 801093A4, 801093A8, 801093DC)
SWING_GROUP(2, 801093E0, 8010946C, 80109470, 80109488, 8010948C, 801094A8, 801094AC, 801094E0)
SWING_GROUP(3, 801094E4, 8010956C, 80109570, 80109588, 8010958C, 801095A8, 801095AC, 801095E0)
SWING_GROUP(4, 801095E4, 80109670, 80109674, 8010968C, 80109690, 801096AC, 801096B0, 801096E4)
SWING_GROUP(5, 801096E8, 80109774, 80109778, 80109790, 80109794, 801097B0, 801097B4, 801097E8)
SWING_GROUP(6, 801097EC, 80109878, 8010987C, 80109894, 80109898, 801098B4, 801098B8, 801098EC)
SWING_GROUP(7, 801098F0, 8010997C, 80109980, 80109998, 8010999C, 801099B8, 801099BC, 801099F0)
