// The per-frame routine of a part record that follows its owner's
// animation: pool flags taken over from the owners, reset or initialisation
// from the owner's part definition, its world matrix and its
// constant-acceleration path in the owner's frame, and its draw: a frame
// list (models over time, repeated, held or dropped) or a single model.
#include <initializer_list>

#include "guest/hinged_paths/hinged_paths.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

namespace {

using prog::kRestMatrix;
constexpr u32 kScale = 0x802C0AE8u;
constexpr u32 kDefinitionSize = 68;

s32 entry_time(u32 e) { return g::rds16(e); }
s32 entry_model(u32 e) { return g::rds16(e + 2); }

// Returns the definition's draw mode request.
u32 initialise(u32 s, u32 o) {
  g::pc(0x8006D690u);
  const u32 d = g::rd32(o + HINGED_TABLE) + kDefinitionSize * u32(s32(g::rds16(s + PART_NO)) - 1);
  for (u32 i = 0; i < 3; ++i) {
    g::wr32(s + ANIM_PART_OFFSET + 4 * i, g::rd32(d + 4 * i));
    g::wr16(s + PART_ANGLES + 2 * i, u16(g::rd32(d + 12 + 4 * i)));
    g::wr32(s + ANIM_PART_VELOCITY + 4 * i, g::rd32(d + 24 + 4 * i));
    g::wr32(s + ANIM_PART_ACCEL + 4 * i, g::rd32(d + 36 + 4 * i));
  }
  g::charge(40);
  s32 k = g::rds32(d + 48);
  u32 list = 0;
  if (valid_kind(k)) {
    if (k == 11 && (gx::io_rd16(kDipSwitches) & 0x40u) == 0) k = 13;
    list = g::rd32(kKindTable + 8u * u32(k));
    g::charge(10);
  }
  g::wr32(s + ANIM_PART_LIST, list);
  g::wr16(s + ANIM_PART_PARAM, u16(2u * g::rd32(d + 52)));
  g::wr32(s + ANIM_PART_REPEAT, g::rd32(d + 56));
  const s32 div = g::rds32(d + 60);
  g::wr32(s + ANIM_PART_DIVISOR, div <= 0 ? 1u : u32(div));
  const u32 m = g::rd32(d + 64);
  g::wr16(s + ANIM_PART_MODE, u16(m));
  g::charge(20);
  return m;
}

// The draw of frame entry e in the part's draw mode; false while an unwind passes.
bool draw_entry(u32 s, u32 e, u32 sp) {
  g::pc(0x8006DDE0u);
  if (g::rds16(prog::kPause) == 0) g::wr16(s + ANIM_PART_COUNTER, u16(g::rd16(s + ANIM_PART_COUNTER) + 1));
  const s32 mode = g::rds16(s + ANIM_PART_MODE);
  g::charge(8);
  u32 m;
  if (mode == 0) {
    m = s + PART_MATRIX;
  } else if (mode == 1) {
    m = kViewMatrix;
  } else if (mode == 2) {
    for (u32 i = 0; i < 9; ++i) {
      const u16 v = g::rd16(kViewMatrix + 2 * i);
      const bool keep = i % 3 == 1;
      g::wr16(sp + 16 + 2 * i, keep ? v : u16(0u - v));
    }
    g::charge(30);
    m = sp + 16;
  } else {
    return true;
  }
  return gx::call4(kModelPacketParam, 0x8006DE60u, u32(entry_model(e)), s + PART_POS, m,
                   u32(s32(g::rds16(s + ANIM_PART_PARAM))));
}

// The frame list at L; false while an unwind passes.
bool frame_list(u32 s, u32 list, u32 sp) {
  g::pc(0x8006DBF0u);
  const s32 c = g::rds16(s + ANIM_PART_COUNTER);
  const u32 d = g::rd32(s + ANIM_PART_DIVISOR);
  s32 q = gx::div_checked(u32(c), d, 0x8006DBF8u, 40);
  u32 e = list;
  g::pc(0x8006DC10u);
  g::charge(4);
  if (q < entry_time(e)) {
    if (g::rds16(prog::kPause) == 0) g::wr16(s + ANIM_PART_COUNTER, u16(c + 1));
    g::charge(4);
    return true;
  }
  bool restarted = false;
  for (;;) {
    g::pc(0x8006DC30u);
    g::charge(6);
    if (entry_model(e) >= 0) {
      if (entry_time(e) <= q && q < entry_time(e + 4)) return draw_entry(s, e, sp);
      e += 4;
      g::loop(4);
      continue;
    }
    // The end entry, by the repeat count.
    const s32 r = g::rds32(s + ANIM_PART_REPEAT);
    g::charge(4);
    if (r == 0) {
      if (e <= list) {
        g::wr32(s + ANIM_PART_LIST, 0);
        return true;
      }
      e -= 4;
      g::wr16(s + ANIM_PART_COUNTER, u16(d * u32(entry_time(e))));
      gx::host_multiplies(1);  // the divisor times the entry's time
      g::charge(8 + 3);
      return draw_entry(s, e, sp);
    }
    if (r > 0) {
      g::wr32(s + ANIM_PART_REPEAT, u32(r - 1));
      g::charge(4);
      if (r - 1 <= 0) {
        g::wr32(s + ANIM_PART_LIST, 0);
        return true;
      }
    } else if (restarted) {
      // An endless list whose end entry has no time meets that entry again
      // at once, without end: the run ends here.
      return true;
    }
    g::wr16(s + ANIM_PART_COUNTER, 0);
    g::charge(4);
    // The start test again, with counter 0, against the end entry.
    if (0 < entry_time(e)) {
      if (g::rds16(prog::kPause) == 0) g::wr16(s + ANIM_PART_COUNTER, 1);
      return true;
    }
    restarted = true;
    q = 0;
    g::loop(4);
  }
}

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = the part record.
GUEST_ROUTINE(8006D5A8, 8006DE9C) {
  gx::frame fr(104, 96);
  fr.keep(g::S1, 92);
  fr.keep(g::S0, 88);
  const u32 s = g::r(g::A0);
  g::r(g::S0, s);
  auto leave = [&] {
    g::pc(0x8006DE8Cu);
    fr.restore(g::S1, 92);
    fr.restore(g::S0, 88);
    g::charge(4);
    fr.pop();
    g::ret();
  };

  // Owners and flags.
  g::pc(0x8006D5B8u);
  u32 o, b;
  if (!object_pool::part_links(s, &o, &b)) return leave();  // hangs on nothing: left alone
  g::r(g::S1, o);
  const u16 flags = object_pool::merge_part_flags(
      s, o, b, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(22);
  if (flags & object_pool::RECF_RELEASE) return leave();

  const s32 state = g::rds16(o + OBJ_FRAME_STATE);
  g::charge(4);
  if (state == 0) {
    // Reset: no path, the reset matrix, no frame list; nothing drawn.
    g::pc(0x8006D640u);
    pose_maths::rest_pose(s, pose_maths::WORDS_DOWN, kRestMatrix);
    g::wr32(s + ANIM_PART_LIST, 0);
    g::charge(30);
    return leave();
  }
  if (state == 1) {
    const u32 m = initialise(s, o);
    g::pc(0x8006D7B8u);
    g::charge(2);
    if ((m & 0xFFFFu) >= 3u) {
      g::wr16(s + ANIM_PART_MODE, 2);
      if (!g::call(kRandomByte, 0x8006D7D0u)) return;
      g::pc(0x8006D7D8u);
      if (g::r(g::V0) & 4u) g::wr16(s + ANIM_PART_MODE, 1);
      g::charge(4);
    }
    g::wr16(s + ANIM_PART_COUNTER, 0);
    g::charge(2);
  }

  // World matrix: the local rotation times the owner's matrix.
  g::pc(0x8006D7F0u);
  pose_maths::compose_rotation(s + PART_ANGLES, o + OBJ_WORLD_MATRIX, s + PART_MATRIX,
                               {.rotation = pose_maths::ROTATION_PLAIN,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  g::charge(150 + pose_maths::kRotationProductCycles + pose_maths::kCompositionProductCycles);

  // Local position along the path, timed by the owner's frame counter.
  const s32 t = g::rds16(o + OBJ_TRACK_FRAME);
  for (u32 k = 0; k < 3; ++k) {
    const s32 a = mul(t, mul(t, g::rds32(s + ANIM_PART_ACCEL + 4 * k)));
    const s32 half = s32(u32(a) + (a < 0 ? 1u : 0u)) >> 1;
    const u32 v = u32(g::rds32(s + ANIM_PART_OFFSET + 4 * k)) +
                  (u32(mul(t, g::rds32(s + ANIM_PART_VELOCITY + 4 * k))) + u32(half));
    g::wr32(s + PART_OFFSET + 4 * k, v);
  }
  g::charge(45);

  // World position in the owner's frame.
  g::pc(0x8006DA80u);
  frame_position(s + PART_POS, s + PART_OFFSET, o + OBJ_WORLD_MATRIX, o + OBJ_WORLD_POS, kScale);

  const u32 list = g::rd32(s + ANIM_PART_LIST);
  g::charge(3);
  if (list != 0) {
    if (!frame_list(s, list, fr.sp())) return;
    return leave();
  }
  g::pc(0x8006DE70u);
  const s32 model = g::rds16(s + PART_MODEL);
  g::charge(4);
  if (model >= 128) {
    if (!gx::call3(kModelPacket, 0x8006DE80u, u32(model), s + PART_POS, s + PART_MATRIX)) return;
  }
  leave();
}
