// The renderer ROMs: point-ROM pairs joined into 32-bit words, the tile map
// decoded into texel offsets and attributes, the texture files back to back,
// and the log and the ready flag when files are missing or short. The files
// are synthetic and sparse, in a fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/descriptor.h"
#include "video/render.h"
#include "video/render_roms.h"

namespace fs = std::filesystem;

namespace {

constexpr u64 MB = 1024 * 1024;

class RenderRomsTest : public ::testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    std::string pattern = testing::TempDir() + "render_roms_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    for (u32 i = 0; i < 6; ++i) make(vdl_game.point_roms[i], 4 * MB);
    make(vdl_game.map_tex_roms[0], 4 * MB);
    make(vdl_game.map_tex_roms[1], 2 * MB);
    for (u32 i = 2; i < 6; ++i) make(vdl_game.map_tex_roms[i], 8 * MB);
    poke(vdl_game.point_roms[0], 0, {0x34, 0x12, 0x01, 0x00});    // pair 0 high: words 0x1234, 0x0001
    poke(vdl_game.point_roms[1], 0, {0x78, 0x56});                // pair 0 low: word 0x5678
    poke(vdl_game.point_roms[4], 14, {0xCD, 0xAB});               // pair 2 high: word 7
    poke(vdl_game.point_roms[5], 14, {0x02, 0x01});               // pair 2 low: word 7
    poke(vdl_game.map_tex_roms[0], 8, {0x00, 0x00, 0x34, 0x12});  // tile-map words 4 and 5
    poke(vdl_game.map_tex_roms[1], 2, {0xA3});                    // nibbles of entries 4 and 5
    poke(vdl_game.map_tex_roms[4], 0, {0x77});                    // texture file 2
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string path(const char* name) const { return dir + "/" + name; }
  void make(const char* name, u64 size) {
    std::ofstream(path(name), std::ios::binary).close();
    fs::resize_file(path(name), size);
  }
  void poke(const char* name, u64 offset, std::vector<u8> bytes) {
    std::fstream f(path(name), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(std::streamoff(offset));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string init() {
    testing::internal::CaptureStderr();
    vdl_render_init(dir.c_str());
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(RenderRomsTest, LoadsAndDecodesAFullSet) {
  const std::string log = init();
  EXPECT_EQ(log, "[3D] point ROM, texture tiles and tile maps loaded (model table: 0 -> 12345678, 1 -> 010000)\n");
  ASSERT_EQ(roms_ok, 1);
  EXPECT_EQ(ptrom_limit, 1);
  EXPECT_EQ(ptrom[0], 0x12345678u);
  EXPECT_EQ(ptrom[2 * 0x200000 + 7], 0xABCD0102u);
  EXPECT_EQ(ptrom[3 * 0x200000], 0u);  // no fourth pair: zero
  EXPECT_EQ(ptrom[0x800100 - 1], 0u);
  EXPECT_EQ(tm_decoded[4], 0u);  // high nibble 0xA: tile bit 16 clear, attribute 5
  EXPECT_EQ(tattr_decoded[4], 5);
  EXPECT_EQ(tm_decoded[5], (0x10000u + 0x1234u) * 256);  // low nibble 3: tile bit 16 set, attribute 1
  EXPECT_EQ(tattr_decoded[5], 1);
  EXPECT_EQ(texrom[16 * MB], 0x77);

  const u8* tex;
  const u32* map;
  const u8* attr;
  vdl_render_assets(&tex, &map, &attr);
  EXPECT_EQ(tex, texrom);
  EXPECT_EQ(map, tm_decoded);
  EXPECT_EQ(attr, tattr_decoded);
}

TEST_F(RenderRomsTest, MissingOrShortFilesAreLoggedAndClearTheFlag) {
  struct bad_case {
    const char* name;
    u64 size;         // 0: remove the file
    const char* log;  // after the path
  };
  const bad_case cases[] = {
      {vdl_game.map_tex_roms[5], 0, nullptr},
      {vdl_game.map_tex_roms[1], 1000, ": 1000 of 2097152 bytes\n"},
      {vdl_game.map_tex_roms[1], 2097151, ": 2097151 of 2097152 bytes\n"},  // one byte short
      {vdl_game.point_roms[0], 0, nullptr},
  };
  for (const bad_case& c : cases) {
    TearDown();
    SetUp();
    if (c.size)
      fs::resize_file(path(c.name), c.size);
    else
      fs::remove(path(c.name));
    const std::string want = c.log ? "[3D] " + path(c.name) + c.log : "[3D] cannot read " + path(c.name) + "\n";
    EXPECT_EQ(init(), want) << c.name;
    EXPECT_EQ(roms_ok, 0) << c.name;
    const u8* tex;
    const u32* map;
    const u8* attr;
    vdl_render_assets(&tex, &map, &attr);
    EXPECT_EQ(tex, nullptr) << c.name;
  }
  // The files that were read are in place; the missing one left zeros.
  EXPECT_EQ(ptrom[0], 0x00005678u);
  EXPECT_EQ(texrom[16 * MB], 0x77);
}

TEST_F(RenderRomsTest, OneByteLongIsReadAsItsLengthAndALoadForgetsTheLastOne) {
  // A file longer than its ROM gives the ROM's length.
  fs::resize_file(path(vdl_game.map_tex_roms[1]), 2 * MB + 1);
  EXPECT_EQ(init(), "[3D] point ROM, texture tiles and tile maps loaded (model table: 0 -> 12345678, 1 -> 010000)\n");
  EXPECT_EQ(roms_ok, 1);
  EXPECT_EQ(tattr_decoded[4], 5);

  // Pair 1's high file and the last texture file missing at the next load:
  // pair 1 holds only its low words (not pair 0's high words), and nothing
  // of the texture file loaded before stays.
  poke(vdl_game.map_tex_roms[5], 0, {0x55});
  poke(vdl_game.point_roms[3], 0, {0x21, 0x43});  // pair 1 low: word 0x4321
  init();
  ASSERT_EQ(roms_ok, 1);
  EXPECT_EQ(texrom[24 * MB], 0x55);
  EXPECT_EQ(ptrom[0x200000], 0x00004321u);
  fs::remove(path(vdl_game.map_tex_roms[5]));
  fs::remove(path(vdl_game.point_roms[2]));
  const std::string log = init();
  EXPECT_NE(log.find("[3D] cannot read " + path(vdl_game.point_roms[2]) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[3D] cannot read " + path(vdl_game.map_tex_roms[5]) + "\n"), std::string::npos) << log;
  EXPECT_EQ(roms_ok, 0);
  EXPECT_EQ(texrom[24 * MB], 0);
  EXPECT_EQ(ptrom[0x200000], 0x00004321u);
  EXPECT_EQ(ptrom[0], 0x12345678u);
}

}  // namespace
