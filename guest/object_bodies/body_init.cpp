// Puts a freshly allocated object body into its starting state: the script
// starts at the object's set-up entry, the id comes from the entry, every
// link, binding, position and countdown field gets its "none" value.
#include <initializer_list>

#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

GUEST_ROUTINE(800B5A78, 800B5BC4) {
  gx::frame fr(32, 28);
  fr.keep(g::S2, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::pc(0x800B5A88u);
  const u32 k = g::rd32(b + B_KEY);
  g::wr32(b + B_SCRIPT, k);
  g::wr32(b + B_SCRIPT2, 0xFFFFFFFFu);
  g::wr16(b + B_ID, g::rd16(k));
  g::wr32(b + B_ENTRY4, g::rd32(k + 4));
  g::wr16(b + B_262, 1);
  g::wr32(b + B_FLAGS, 0);
  g::wr16(b + B_COUNT16, 0);
  g::wr8(b + B_COUNT8, 0);
  g::wr8(b + B_DEPTH, 0);
  g::wr8(b + B_CCR, 0);
  g::wr16(b + B_AGE, 0);
  g::wr16(b + B_PAIR_FLAGS, 0);
  g::wr16(b + B_260, 0);
  g::wr16(b + B_REMOVAL, 4);
  for (u32 off : {B_SUBSCRIPT, B_REACTION, B_276, B_280}) g::wr32(b + off, 0xFFFFFFFFu);
  g::wr16(b + B_LINK_INDEX, 0xFFFF);
  g::wr16(b + B_LINK_ID, 0xFFFF);
  g::charge(30);
  // The binding is cleared through the bind-by-index routine with index -1.
  g::r(g::S0, b);
  if (!gx::call3(kBindByIndex, 0x800B5B08u, b, 0xFFFFFFFFu, 0)) return;
  g::pc(0x800B5B10u);
  g::wr32(b + B_PARTNER, 0xFFFFFFFFu);  // +152 and +154 in one store
  for (u32 off : {176u, 172u, 168u}) g::wr32(b + off, 0);
  for (u32 off : {228u, 226u, 224u}) g::wr16(b + off, 0);
  for (u32 off : {188u, 184u, 180u, 212u, 208u, 204u, 216u}) g::wr32(b + off, 0);
  for (u32 off : {234u, 232u, 230u}) g::wr16(b + off, 0);
  g::wr32(b + B_248, 0xFFFFFFFFu);
  g::wr32(b + B_244, 0xFFFFFFFFu);
  g::wr16(b + B_ANNOUNCE, 0);
  g::wr16(b + B_OBJ_FLAGS, 0);
  g::wr16(b + B_308, 0x4000);
  g::wr16(b + B_324, 0xFFFF);
  g::wr32(b + B_284, 0);
  g::wr32(b + B_288, 0);
  for (u32 off : {B_304, B_330, B_328, B_326, B_332}) g::wr16(b + off, 0);
  g::wr16(b + B_EXTRA_ANNOUNCE, 0xFFFF);
  g::wr8(b + B_338, 0);
  g::wr8(b + B_339, 0xFF);
  g::wr8(b + B_340, 0);
  g::wr8(b + B_COUNTDOWN_BITS, 0);
  g::wr8(b + B_COUNTDOWN, 0);
  g::wr8(b + B_ASK_AGAIN, 0);
  g::charge(44);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  fr.pop();
  g::ret();
}
