// Handlers of part records that run a multi-part model step for their part
// and then do one thing more: draw a further model at the part's local offset
// turned by its y angle, or publish the part's point (world x and z with the
// object's height) into one of the global point slots.
#include "guest/multipart_placement/multipart_placement.h"

namespace multipart_placement {

namespace {

// Publishing: point slot = (part x, object height, part z).
void publish(u32 start, u32 step_routine, u32 slot) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, g::r(g::A0));
  g::charge(3);
  if (!g::call(step_routine, start + 0x0Cu)) return;  // multi-part step of the part
  g::pc(start + 0x14u);
  const u32 part = g::r(g::S0);
  u32 obj = 0;
  if (part_owner(part, &obj)) {
    g::wr32(slot, g::rd32(part + PART_POS));
    g::wr32(slot + 4, g::rd32(obj + OBJ_WORLD_POS + 4));
    g::wr32(slot + 8, g::rd32(part + PART_POS + 8));
    g::charge(22);
    if (g::rd16(obj + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
      g::wr32(slot + 4, g::rd32(obj + OBJ_ALT_HEIGHT));
      g::charge(2);
    } else {
      gx::skips(2);  // the other height's copy
    }
  } else {
    g::charge(4);
    gx::skips(20);  // the rest of the record's address, the copies and the flag's test
  }
  g::pc(start + 0x74u);
  fr.restore(g::S0, 16);
  g::charge(2);  // s0 and ra back; the return's pair up to + 0x80 charged by the call
  fr.pop();
  g::ret();
}

// Drawing: the extra model at the part's offset (x, 0, z) in the object's
// frame, with the object's orientation turned about y by the part's angle.
// `second`: the model and its flags come from the second object record.
// The split of the words between the steps is an estimate: the frame 3 up
// to the step's call; the object record's address 11; the tests 3, 4, 4, 4
// (the second record's: 3, 5, its address and model test 11, 4); the offset,
// the angle and the drawn matrix 167 and the other height's copy 2, the
// model's three arguments; s0 and ra back 2. The twins' ranges differ by the
// second record's tests.
struct drawing_wrapper {
  gx::required<u32> start, last, step_routine, scale;
  gx::required<bool> second;
  gx::required<u32> turn_products;  // products of the turn about y, in the guest's multiplier
};
constexpr int kOwnerAddress = 11, kHeightCopy = 2, kDrawn = 167 + kHeightCopy, kModelCall = 3 + 2;
void draw_extra(const drawing_wrapper& w) {
  const u32 start = w.start, last = w.last, step_routine = w.step_routine, scale = w.scale;
  const bool second = w.second;
  const int tests = second ? 3 + 5 + 11 + 4 : 3 + 4 + 4 + 4;
  gx::frame fr(88, 84);
  fr.keep(g::S0, 80);
  const u32 sp = fr.sp();
  g::r(g::S0, g::r(g::A0));
  g::charge(3);
  if (!g::call(step_routine, start + 0x0Cu)) return;  // multi-part step of the part
  g::pc(start + 0x14u);
  const u32 part = g::r(g::S0);
  u32 obj = 0;
  const bool owned = part_owner(part, &obj);
  g::charge(kOwnerAddress);
  u32 src = obj;  // gives the model number and the two flag bits
  int tested = 0;
  // One test of step 4, its words charged; false where it refuses the model.
  auto test = [&](int words, bool pass) {
    g::charge(words);
    tested += words;
    return pass;
  };
  bool draw = false;
  if (!owned) {
    draw = false;
  } else if (!second) {
    draw = test(3, g::rds16(obj + OBJ_DRAW_SELECT) >= 0) && test(4, g::rds16(part + PART_MODEL) >= 128) &&
           test(4, g::rds16(obj + OBJ_MODEL) >= 128) && test(4, !(g::rd16(obj + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW));
  } else {
    // Drawn only for an object record in the pool that carries no part of
    // another (an index outside the pool is none).
    const s32 x = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_INDEX));
    draw = test(3, x >= 0);
    if (draw) {
      const s32 y = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_PART));
      draw = test(5, y == x || y < 0);
    }
    if (draw) {
      src = record(x);
      draw =
          test(11, g::rds16(src + OBJ_MODEL) >= 128) && test(4, !(g::rd16(src + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW));
    }
  }

  if (draw) {
    const fs x = fs::cvt(g::rds32(part + PART_OFFSET)), z = fs::cvt(g::rds32(part + PART_OFFSET + 8));
    const fs k = g::rdf(scale);
    const u32 m = obj + OBJ_WORLD_MATRIX;
    for (u32 j = 0; j < 3; ++j) {
      const fs a = fs::cvt(g::rds16(m + 2 * j)) * k;
      const fs b = fs::cvt(g::rds16(m + 6 + 2 * j)) * k;
      const fs c = fs::cvt(g::rds16(m + 12 + 2 * j)) * k;
      const fs t0 = x * a;
      const fs t1 = t0 + (zero() * b);
      const fs t2 = t1 + (z * c);
      const fs p = t2 + fs::cvt(g::rds32(obj + OBJ_WORLD_POS + 4 * j));
      g::wr32(sp + 32 + 4 * j, u32(fs::trunc(p)));
    }
    if (g::rd16(src + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
      g::wr32(sp + 36, g::rd32(src + OBJ_ALT_HEIGHT));
      g::charge(kHeightCopy);
    } else {
      gx::skips(kHeightCopy);  // the other height's copy
    }

    // Turn about y: rows (cs, 0, -sn), (0, 1, 0), (sn, 0, cs) times M.
    const s32 a = g::rds16(part + PART_ANGLES + 2);
    const s32 sn = sine(a), cs = cosine(a);
    const s32 n = s16(-sn);
    for (u32 c = 0; c < 3; ++c) {
      const s32 m0 = g::rds16(m + 2 * c), m1 = g::rds16(m + 6 + 2 * c), m2 = g::rds16(m + 12 + 2 * c);
      g::wr16(sp + 48 + 2 * c, u16(q14(mul(m0, cs) + mul(m2, n))));
      g::wr16(sp + 54 + 2 * c, u16(m1));
      g::wr16(sp + 60 + 2 * c, u16(q14(mul(m0, sn) + mul(m2, cs))));
    }
    gx::host_multiplies(w.turn_products);
    g::charge(kDrawn - kHeightCopy + 3 * int(w.turn_products));
    if (!gx::call3(kModelPacket, last - 0x14u, u32(g::rds16(src + OBJ_MODEL)), sp + 32, sp + 48))
      return;  // model packet
  } else {
    gx::skips(tests - tested + kDrawn + kModelCall);  // the tests not reached and the model
  }
  g::pc(last - 0x0Cu);
  fr.restore(g::S0, 80);
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

// Drawing wrappers: the object's own model after the multi-part routine, and
// the second object's model after the neighbouring family's step.
GUEST_ROUTINE(80062334, 80062674) {
  draw_extra({.start = 0x80062334u,
              .last = 0x80062674u,
              .step_routine = kPartStep,
              .scale = 0x802C07A0u,
              .second = false,
              .turn_products = 12});
}
GUEST_ROUTINE(80060588, 800608E8) {
  draw_extra({.start = 0x80060588u,
              .last = 0x800608E8u,
              .step_routine = kBlendedPart,
              .scale = 0x802C0764u,
              .second = true,
              .turn_products = 12});
}

// Publishing wrappers: slot 3 and slot 1, after either step.
GUEST_ROUTINE(80062678, 800626F8) { publish(0x80062678u, kPartStep, kPointSlot3); }
GUEST_ROUTINE(800626FC, 8006277C) { publish(0x800626FCu, kPartStep, kPointSlot1); }
GUEST_ROUTINE(800608EC, 8006096C) { publish(0x800608ECu, kBlendedPart, kPointSlot3); }
GUEST_ROUTINE(80060970, 800609F0) { publish(0x80060970u, kBlendedPart, kPointSlot1); }

}  // namespace multipart_placement
