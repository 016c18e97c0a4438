// The player's side of play: the backup RAM's signature, the settings'
// factory defaults, the shots' response routines (lives, coin
// rules, sound levels and the gun's references), the constants of the
// segment step (the matrix factor and the end point's offset vector), and
// the player's key-framed tracks in the track-bank table that route nodes
// name by id: an approach track and the firing spot's track the record
// opens at the approach's end.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kSignature = 0x802C32D0u;     // 10 bytes that mark the backup RAM as formatted
constexpr u32 kDefaults = 0x802C24CCu;      // one byte per byte of the 22-byte settings block
constexpr u32 kBankTableB = 0x80152DD0u;    // 8-byte entries by track id: bank address, frame count
constexpr u32 kMatrixFactor = 0x802C1330u;  // float applied to each Q14 matrix element
constexpr u32 kEndOffset = 0x802C34A0u;     // three words: offset of the end point, turned by the angles
constexpr u32 kRayDepth = 0x802C1170u;      // float: depth of the screen plane of a shot's ray
constexpr u32 kRayScale = 0x802C1174u;      // float: scale of the ray's direction
constexpr u32 kResponses = 0x8011B6A0u;     // 32 words: the shot's response routine by class (2n, 2n + 1)
constexpr u32 kOrientedAngles = 0x802C0FB0u, kOrientedScale = 0x802C0FC8u, kDirectedAngles = 0x802C0FCCu;
constexpr u32 kFrameAngles = 0x802C1014u, kFrameScale = 0x802C102Cu;  // the spawner in a parent's frame
// Heading conversions of the heading-angle response and of the directed
// spawner's two wrappers (the heading they return while no spawn is made).
constexpr u32 kHeadingAngles[3] = {0x802C1034u, 0x802C1040u, 0x802C104Cu};
// Response routines by class n (entry 2n) and for an anchor with bit 15 of
// its second flag word (entry 2n + 1), classes 8-15 as 0-7: the hit-effect
// spawners' wrappers, the directed spawner's two wrappers and its
// message-only member, the heading angle of the ray, and the empty hooks
// behind the shot resolution.
constexpr u32 kEvenResponses[8] = {0x8008516Cu, 0x80085240u, 0x80085460u, 0x80085288u,
                                   0x80085324u, 0x80083C24u, 0x800850F4u, 0x800850E4u};
constexpr u32 kOddResponses[8] = {0x800851F0u, 0x800853C0u, 0x800850DCu, 0x800850ECu,
                                  0x800851F0u, 0x800853C0u, 0x800850DCu, 0x800850ECu};

// Per-frame table format: format -1, frame count, six table lengths in
// halfwords, then the tables (three of 32-bit positions, three of 16-bit
// angles).
constexpr u16 kTables = 0xFFFF;

struct pose {
  s32 x, y, z;
  s16 ax, ay, az;
};

// A bank of one track that runs linearly from `from` to `to` over `frames`
// frames, entered at `id` in the track-bank table.
void track(guest_image& img, u32 id, u16 frames, const pose& from, const pose& to) {
  const u32 size = 2 + 2 + 16 + frames * (3 * 4 + 3 * 2);
  const u32 bank = img.alloc(size);
  img.w16(bank + 0, 1);  // one track, which starts right after the offsets
  const u32 t = bank + 2;
  img.w16(t + 0, kTables);
  img.w16(t + 2, frames);
  for (u32 k = 0; k < 6; ++k) img.w16(t + 4 + 2 * k, u16(k < 3 ? 2 * frames : frames));
  const u32 words = t + 16, halves = words + 3u * 4u * frames;
  const s32 a[6] = {from.x, from.y, from.z, from.ax, from.ay, from.az};
  const s32 b[6] = {to.x, to.y, to.z, to.ax, to.ay, to.az};
  for (u32 k = 0; k < 6; ++k) {
    for (u32 f = 0; f < frames; ++f) {
      const s32 v = a[k] + (b[k] - a[k]) * s32(f) / s32(frames > 1 ? frames - 1 : 1);
      if (k < 3)
        img.w32(words + 4u * (k * frames + f), u32(v));
      else
        img.w16(halves + 2u * ((k - 3) * frames + f), u16(v));
    }
  }
  img.w32(kBankTableB + 8 * id, bank);
  img.w16(kBankTableB + 8 * id + 4, frames);
}
}  // namespace

void put_player_tables(guest_image& img) {
  // The backup RAM's signature (the set's own text): a new board's empty
  // backup RAM lacks it, so the store is formatted and the settings block
  // read back from its defaults below.
  img.bytes(kSignature, "DEMO-NVRAM", 10);
  // Settings defaults: which values a set ships with is its own. This set
  // leaves them 0 (the coin rules then take their fixed two credits a
  // start and one a continue) but for three lives.
  u8 bytes[22] = {};
  bytes[4] = 3;
  for (u32 i = 0; i < 22; ++i) img.w8(kDefaults + i, bytes[i]);
  // The gun's references: the I/O board's raw reading at the picture's
  // centre (horizontal 457, line 161; the vertical reference is twice the
  // line), and 97 % vertical scales so that the board's 247 lines span the
  // 480-line picture.
  img.w16(kDefaults + 0x0C, 457);
  img.w16(kDefaults + 0x0E, 2 * 161);
  img.w16(kDefaults + 0x12, 97);
  img.w16(kDefaults + 0x14, 97);

  // The shots' responses (a set's own choice): each response class n
  // spawns a hit effect through one of the five wrappers or answers
  // nothing through an empty hook, its odd entry (the anchor's bit 15) the
  // next routine in the list.
  for (u32 n = 0; n < 16; ++n) {
    img.w32(kResponses + 8 * n, kEvenResponses[n % 8]);
    img.w32(kResponses + 8 * n + 4, kOddResponses[n % 8]);
  }
  // A shot's ray: the screen point relative to the centre at the depth of
  // the screen plane, turned by the view matrix, whose Q14 factor the scale
  // takes out. The depth is the focal distance of the set's 60-degree view
  // across the 640 pixels (320 / tan 30 degrees); without it every ray has
  // the direction 0 and meets nothing.
  img.wf(kRayDepth, 554.256258f);
  img.wf(kRayScale, 1.0f / 16384.0f);
  // The spawners the wrappers call turn arctangents into 16-bit angles
  // (angle x 32768 / pi, less 2^31 from 2^31 on, the compiler's
  // single-to-unsigned bound) and scale Q14 elements to 1.0: the oriented
  // spawner's two conversions and its element scale, then the directed
  // spawner's five conversions.
  for (u32 i = 0; i < 7; ++i) {
    const u32 at = i < 2 ? kOrientedAngles + 12 * i : kDirectedAngles + 12 * (i - 2);
    img.wf(at, 32768.0f);
    img.wf(at + 4, 3.14159274f);
    img.wf(at + 8, 2147483648.0f);
  }
  img.wf(kOrientedScale, 1.0f / 16384.0f);
  // The same two conversions and element scale for the spawner with a
  // random orientation in the parent's frame.
  for (u32 i = 0; i < 2; ++i) {
    img.wf(kFrameAngles + 12 * i, 32768.0f);
    img.wf(kFrameAngles + 12 * i + 4, 3.14159274f);
    img.wf(kFrameAngles + 12 * i + 8, 2147483648.0f);
  }
  img.wf(kFrameScale, 1.0f / 16384.0f);
  for (u32 at : kHeadingAngles) {
    img.wf(at, 32768.0f);
    img.wf(at + 4, 3.14159274f);
    img.wf(at + 8, 2147483648.0f);
  }

  // The segment step: Q14 matrix elements scaled to 1.0, and an end point
  // 256 units ahead of the pose at the firing spot's last frame.
  img.wf(kMatrixFactor, 1.0f / 16384.0f);
  img.w32(kEndOffset + 0, 0);
  img.w32(kEndOffset + 4, 0);
  img.w32(kEndOffset + 8, 256);

  // The approach: 60 frames forward along z, turning a little; the firing
  // spot: 20 frames out of cover to the side (played forward while the
  // player stands, back into cover while the pedal is released).
  track(img, kPlayerApproachTrack, 60, {0, -160, -1024, 0, 0, 0}, {0, -160, -512, 0, 0x0800, 0});
  track(img, kPlayerSpotTrack, 20, {0, -160, -512, 0, 0x0800, 0}, {192, -192, -512, 0, 0x0400, 0});
}

}  // namespace demo
