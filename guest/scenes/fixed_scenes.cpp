// Fixed scenes: the same models at the same places on every call, a few of
// them moving with the frame clock (swaying models, markers, a model that
// steps through an animation), some with the effect particles drawn after.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr u32 kSwayA = 0x80232CA4u;     // three swaying-model records
constexpr u32 kMarkersA = 0x80232CD4u;  // four marker records
constexpr u32 kSwayB = 0x80232D14u;     // four swaying-model records
constexpr u32 kMarkersB = 0x80232D54u;  // eighteen marker records
constexpr u32 kGridPair = 0x8014223Cu;  // two consecutive tile grids
constexpr u32 kOneMarker = 0x80232B94u;
constexpr u32 kHalfSize = 0x2000;

void leave(const gx::frame& fr, u32 at) {
  g::pc(at);
  g::charge(6);
  fr.pop();
  g::ret();
}

// Each member runs straight through its range. `rest` is the words of its
// range the steps do not charge, charged with the frame: their place there
// is an estimate (the members that scale a matrix's rows by a fraction of
// 100 hold the most of them). The steps follow the frame and those words,
// each where the words before it end (`at`), and the frame's close after
// them.

// The three members with swaying models, markers and a phase model drawn by
// matrix at half size.
void sway_marker_phase(u32 first, u32 yaw, s32 num, s32 den, s32 x, s32 z, int rest, u32 start) {
  gx::frame fr(72, 68);
  g::charge(5 + rest);
  u32 at = start + 4u * u32(5 + rest);
  if (!sway_set(kSwayB, 4, 0x813, 4, 4, kHalfSize, at)) return;
  if (!marker_run(kMarkersB, 18, true, at)) return;
  const u32 model = phase_model(0x832, 4, 15, at);
  if (!phase_by_matrix(model, yaw, num, den, x, z, fr.sp() + 32, at)) return;
  if (!fixed_models({first, 0x80F, 0x804}, at)) return;
  leave(fr, at);
}

// Trio first, then a phase model drawn by matrix, then maybe the effect pass.
void trio_phase(std::initializer_list<u32> trio, u32 base, s32 period, u32 yaw, s32 num, s32 den, s32 x, s32 z,
                bool effect, int rest, u32 start) {
  gx::frame fr(64, 56);
  g::charge(4 + rest);
  u32 at = start + 4u * u32(4 + rest);
  if (!fixed_models(trio, at)) return;
  const u32 model = phase_model(base, 4, period, at);
  if (!phase_by_matrix(model, yaw, num, den, x, z, fr.sp() + 24, at)) return;
  if (effect && !effect_pass(0xFFFECE00u, at)) return;
  leave(fr, at);
}

// A phase model of the 30-step animation drawn by angles, the fixed model,
// maybe the effect pass.
void angles_phase(u32 yaw, s32 x, s32 z, bool effect, u32 start) {
  gx::frame fr(40, 32);
  g::charge(4 + 5);  // the frame and 5 words the steps do not charge
  u32 at = start + 4u * (4 + 5);
  const u32 model = phase_model(0x850, 4, 30, at);
  if (!phase_by_angles(model, yaw, x, z, at)) return;
  if (!fixed_models({0x804}, at)) return;
  if (effect && !effect_pass(0xFFFEC780u, at)) return;
  leave(fr, at);
}
}  // namespace

GUEST_ROUTINE(8009388C, 800939EC) {
  gx::frame fr(48, 44);
  g::charge(5 + 7);  // the frame and 7 words the steps do not charge
  u32 at = 0x8009388Cu + 4u * (5 + 7);
  if (!sway_set(kSwayA, 3, 0x813, 4, 4, 0, at)) return;
  if (!marker_run(kMarkersA, 4, true, at)) return;
  if (!fixed_models({0x807, 0x804, 0x80E}, at)) return;
  leave(fr, at);
}

GUEST_ROUTINE(800939F0, 80093C74) { sway_marker_phase(0x808, 0x1DDE, 1, 2, 0x79E00, 0x5AA00, 20, 0x800939F0u); }

GUEST_ROUTINE(80093C78, 80093F64) { sway_marker_phase(0x80A, 0xE39, 85, 100, -0x92E00, -0x13EC00, 46, 0x80093C78u); }

GUEST_ROUTINE(80093F68, 80094044) {
  trio_phase({0x809, 0x810, 0x806}, 0x850, 30, 0x18E4, 1, 0, 0x128E00, 0x138800, false, 6, 0x80093F68u);
}

GUEST_ROUTINE(80094048, 80094260) {
  trio_phase({0x809, 0x810, 0x804}, 0x850, 30, 0x1C72, 90, 100, 0x64000, 0x2BC00, true, 44, 0x80094048u);
}

GUEST_ROUTINE(80094264, 800943E4) {
  trio_phase({0x809, 0x810, 0x804}, 0x832, 15, 0xAAA, 1, 2, 0x5DC00, 0x83400, false, 11, 0x80094264u);
}

GUEST_ROUTINE(800943E8, 800944BC) {
  gx::frame fr(48, 40);
  // The frame and the words of its range the steps below do not charge (8):
  // the range runs straight, their place here is an estimate.
  g::charge(4 + 8);
  u32 at = 0x800943E8u + 4u * (4 + 8);
  if (!fixed_models({0x80B, 0x810, 0x806}, at)) return;
  const u32 model = phase_model(0x832, 4, 15, at);
  if (!phase_by_angles(model, 0xE38, 0x16A800, 0xBB800, at)) return;
  leave(fr, at);
}

// The two tile grids of the program's data, then one marker; the selector is
// left at 4.
GUEST_ROUTINE(800944C0, 80094540) {
  gx::frame fr(24, 16);
  g::charge(3 + 5);  // the frame and 5 words the steps do not charge
  u32 at = 0x800944C0u + 4u * (3 + 5);
  // Each grid: its two moves and the call's pair.
  if (!gx::call2(kTileGrid, at + 8, kGridPair, 56)) return;
  if (!gx::call2(kTileGrid, at + 24, kGridPair + 28, 56)) return;
  at += 32;
  if (!marker_run(kOneMarker, 1, false, at)) return;
  leave(fr, at);
}

GUEST_ROUTINE(80094544, 8009473C) {
  gx::frame fr(64, 56);
  // The frame and the words of its range the steps below do not charge (47):
  // the range runs straight, their place here is an estimate.
  g::charge(4 + 47);
  u32 at = 0x80094544u + 4u * (4 + 47);
  const u32 model = phase_model(0x850, 3, 30, at);
  if (!gx::call1(kSelect, at + 4, 4)) return;  // its move and the call's pair
  at += 12;
  if (!phase_by_matrix(model, 0x2123, 3, 10, -14080, -47360, fr.sp() + 24, at)) return;
  if (!gx::call1(kSelect, at + 4, 2)) return;
  at += 12;
  if (!fixed_models({0x804}, at)) return;
  leave(fr, at);
}

GUEST_ROUTINE(80094740, 800947F4) { angles_phase(0x27D2, -145920, -266240, true, 0x80094740u); }

GUEST_ROUTINE(800947F8, 80094898) { angles_phase(0x2AAA, -142720, -355840, false, 0x800947F8u); }

GUEST_ROUTINE(8009489C, 8009493C) { angles_phase(0x1111, 304640, -189440, false, 0x8009489Cu); }

GUEST_ROUTINE(80094940, 800949E0) { angles_phase(0x0666, -51200, -291840, false, 0x80094940u); }
