// The stage's models as the demonstration set makes them, for the generator
// and for the tests that check the stage's picture: each class of model has
// a colour bank of its own, and every one of them is textured with the same
// four tiles, whose texels are the pens 1 to 4 (one tile each, in the
// model's quarters), so that a model shows four colours of its bank.
#pragma once
#include "core/types.h"

namespace demo_stage {

// The model classes: the boxes (models 0-15, growing in size), the tile
// grid's cells (models 16-271, the scenery's ground tiles) and every other
// model number (upright squares of eight sizes, by the number modulo 8).
enum : u32 { kBoxModels = 16, kGridFirst = 16, kGridModels = 256, kSquareKinds = 8 };
// Colour banks: box m draws with bank kBoxBank + m, the grid's cells with
// kGridBank, the other models m with kSquareBank + m % 8. The start-up
// palette (the data ROM's bank A) holds the colours of banks kBoxBank to
// kBoxBank + kBanks - 1.
enum : u32 { kBoxBank = 32, kGridBank = 48, kSquareBank = 56, kBanks = 32 };
constexpr u32 bank_of_model(u32 m) {
  return m < kBoxModels ? kBoxBank + m
                        : (m < kGridFirst + kGridModels ? u32(kGridBank) : kSquareBank + m % kSquareKinds);
}
// The pens the textures use.
enum : u32 { kFirstPen = 1, kPens = 4 };
// The colour of pen p (1-4) of bank b (32-63), 0x00RRGGBB: red rises with
// the bank, green with the pen, blue falls with the bank, so that no two
// of them are alike and none is grey.
constexpr u32 pen_colour(u32 b, u32 p) {
  const u32 k = b - kBoxBank;
  const u32 r = 0x30 + 6 * k, g = 0x18 + 0x38 * p, bl = 0xF8 - 6 * k;
  return r << 16 | g << 8 | bl;
}
// The texture: header bits 24-27 of every model polygon select texel rows
// from kTextureRows on (texture base 1), where the tile map names tiles
// kFirstTile .. kFirstTile + 3 (pens 1-4) for the 2 x 2 tiles a polygon's
// texture coordinates (0-31 on both axes) cover.
enum : u32 { kTextureBase = 1, kFirstTile = 0x100 };

}  // namespace demo_stage
