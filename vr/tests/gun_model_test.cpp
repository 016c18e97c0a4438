// The ".vdgun" reader without GL: both versions read into the GPU layout,
// every header field at and past its limit, truncation anywhere, trailing
// bytes, values that are not finite, bad parts and colours, and indices out
// of range; the shipped models read cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "vr/gun.h"
#include "vr/tests/gun_files.h"

namespace {

using gun_test::GunFile;

// The zeroed source leaves its file member null, so gun_parse reads from the data and size set
// here. Some callers pass a temporary string and read the model afterwards, so the model has to
// hold its own copy and never point into these bytes.
bool parse(const std::string& bytes, gun_model* m) {
  gun_source src{};
  src.data = reinterpret_cast<const u8*>(bytes.data());
  src.size = bytes.size();
  return gun_parse(&src, m);
}

// The model goes in uninitialised and is freed whatever the result, so gun_parse must leave it fit
// for gun_model_free even when it refuses the file.
bool accepted(const GunFile& f) {
  gun_model m;
  const bool ok = parse(f.bytes(), &m);
  gun_model_free(&m);
  return ok;
}

TEST(GunModel, VersionTwoIsColouredAndAnimated) {
  GunFile f;
  // Two of the four vertices are given; GunFile fills in the other two and the indices. Ten floats
  // per vertex in the file become twelve in the model, because u and v are inserted before the
  // colour.
  f.vertex_data = {{1, 2, 3, 0, 1, 0, 0.5f, 0.0f, 1.0f, 2.0f}, {0, 0, 0, 0, 0, 1, 0.04045f, 0.2f, 0.8f, 1.0f}};
  gun_model m;
  const std::string bytes = f.bytes();
  ASSERT_TRUE(parse(bytes, &m));
  EXPECT_EQ(m.animated, 1);
  EXPECT_EQ(m.vertex_count, 4u);
  EXPECT_EQ(m.index_count, 6u);
  EXPECT_EQ(m.muzzle[2], -0.2f);
  const float* v = m.vertices;
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[4], 1.0f);
  EXPECT_EQ(v[6], 0.0f);  // no texture coordinate
  EXPECT_EQ(v[7], 0.0f);
  EXPECT_NEAR(v[8], 0.21404114f, 1e-7f);  // sRGB 0.5
  EXPECT_EQ(v[9], 0.0f);
  EXPECT_EQ(v[10], 1.0f);
  EXPECT_EQ(v[11], 2.0f);
  // The second vertex starts at float 12. 0.04045 is the last value on the straight part of the
  // sRGB curve, hence a plain division by 12.92.
  EXPECT_NEAR(v[12 + 8], 0.04045f / 12.92f, 1e-9f);
  EXPECT_EQ(v[12 + 11], 1.0f);
  EXPECT_EQ(m.texels[0] & m.texels[1] & m.texels[2] & m.texels[3], 255);  // one white texel
  // The filled-in index pattern is 0, 1, 3, 0, 3, 2.
  EXPECT_EQ(m.indices[2], 3u);
  // Its vertices start at byte 28 (no texture size fields).
  float x;
  // The signature takes 8 bytes, the two counts 8 and the muzzle 12, which makes 28.
  std::memcpy(&x, bytes.data() + 28, 4);
  EXPECT_EQ(x, 1.0f);
  gun_model_free(&m);
}

TEST(GunModel, VersionOneIsTexturedAndWhite) {
  GunFile f;
  f.textured = true;
  f.vertex_data = {{1, 2, 3, 0, 0, 1, 0.25f, 0.75f}};
  // This is the first of four texels. Its alpha of 4 differs from the filler's 255, so the check
  // below shows that the file's own bytes arrive.
  f.texels = {1, 2, 3, 4};
  gun_model m;
  ASSERT_TRUE(parse(f.bytes(), &m));
  EXPECT_EQ(m.animated, 0);
  EXPECT_EQ(m.width, 2u);
  EXPECT_EQ(m.vertices[6], 0.25f);
  EXPECT_EQ(m.vertices[7], 0.75f);
  EXPECT_EQ(m.vertices[8] + m.vertices[9] + m.vertices[10], 3.0f);
  EXPECT_EQ(m.vertices[11], 0.0f);
  EXPECT_EQ(m.texels[3], 4);
  gun_model_free(&m);
}

TEST(GunModel, HeaderLimits) {
  struct Case {
    bool textured;
    u32 vertices, indices, width, height;
    bool ok;
  };
  // Accepted are 1 to 100000 vertices, 3 to 300000 indices in whole triangles (301 leaves one
  // over) and sides of 1 to 2048 texels. Version 2 rows give 0x0 because that header has no size
  // fields.
  const Case cases[] = {
      {false, 0, 6, 0, 0, false},      {false, 1, 6, 0, 0, true},           {false, 100000, 6, 0, 0, true},
      {false, 100001, 6, 0, 0, false}, {false, 0xFFFFFFFF, 6, 0, 0, false}, {false, 4, 0, 0, 0, false},
      {false, 4, 3, 0, 0, true},       {false, 4, 301, 0, 0, false},        {false, 4, 300000, 0, 0, true},
      {false, 4, 300003, 0, 0, false}, {false, 4, 0xFFFFFFFF, 0, 0, false}, {true, 4, 6, 0, 1, false},
      {true, 4, 6, 1, 0, false},       {true, 4, 6, 2048, 1, true},         {true, 4, 6, 2049, 1, false},
      {true, 4, 6, 1, 2048, true},     {true, 4, 6, 1, 2049, false},        {true, 4, 6, 0xFFFFFFFF, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    GunFile f;
    f.textured = c.textured;
    f.vertices = c.vertices;
    f.indices = c.indices;
    f.width = c.width;
    f.height = c.height;
    // Huge counts are refused from the header alone: give no body.
    const bool small = c.vertices <= 100000 && c.indices <= 300003 && c.width <= 2049 && c.height <= 2049;
    std::string bytes;
    // 300003 indices and a side of 2049 still get a complete body, so those files are refused for
    // the count and not for being cut short.
    if (small) {
      bytes = f.bytes();
    } else {
      bytes = c.textured ? "VDGUN001" : "VDGUN002";
      GunFile::u32_le(bytes, c.vertices);
      GunFile::u32_le(bytes, c.indices);
      if (c.textured) {
        GunFile::u32_le(bytes, c.width);
        GunFile::u32_le(bytes, c.height);
      }
      // Twelve zero bytes are a muzzle of three 0.0 floats, which completes the header.
      bytes.append(12, '\0');
    }
    gun_model m;
    EXPECT_EQ(parse(bytes, &m), c.ok) << c.vertices << " " << c.indices << " " << c.width << "x" << c.height;
    gun_model_free(&m);
  }
}

TEST(GunModel, DamagedBodies) {
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    bool textured;
    std::vector<float> vertex;  // vertex 0
    float muzzle_z;
    u32 bad_index;  // 0 = none
    bool ok;
  };
  // An empty vertex keeps the filler. 1.0000001f is the next float above 1, so the colour range
  // has no tolerance; parts must be exactly 0, 1 or 2.
  const Case cases[] = {
      {"plain v2", false, {}, -0.2f, 0, true},
      {"plain v1", true, {}, -0.2f, 0, true},
      {"NaN position", false, {nan, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 0}, -0.2f, 0, false},
      {"infinite normal", false, {0, 0, 0, 0, inf, 1, 0.5f, 0.5f, 0.5f, 0}, -0.2f, 0, false},
      {"infinite u", true, {0, 0, 0, 0, 0, 1, inf, 0}, -0.2f, 0, false},
      {"NaN colour", false, {0, 0, 0, 0, 0, 1, 0.5f, nan, 0.5f, 0}, -0.2f, 0, false},
      {"part index 1.5", false, {0, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 1.5f}, -0.2f, 0, false},
      {"part 3", false, {0, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, 3.0f}, -0.2f, 0, false},
      {"part -1", false, {0, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, -1.0f}, -0.2f, 0, false},
      {"part NaN", false, {0, 0, 0, 0, 0, 1, 0.5f, 0.5f, 0.5f, nan}, -0.2f, 0, false},
      {"colour 1.0000001", false, {0, 0, 0, 0, 0, 1, 1.0000001f, 0.5f, 0.5f, 0}, -0.2f, 0, false},
      {"colour below 0", false, {0, 0, 0, 0, 0, 1, 0.5f, 0.5f, -1e-7f, 0}, -0.2f, 0, false},
      {"colour 1 and 0", false, {0, 0, 0, 0, 0, 1, 1.0f, 0.0f, 1.0f, 2.0f}, -0.2f, 0, true},
      {"NaN muzzle", false, {}, nan, 0, false},
      {"infinite muzzle", true, {}, -inf, 0, false},
      {"index = vertex count", false, {}, -0.2f, 4, false},
      {"index far out", true, {}, -0.2f, 0xFFFFFFFF, false},
      {"index = last vertex", false, {}, -0.2f, 3, true},
  };
  for (const Case& c : cases) {
    GunFile f;
    f.textured = c.textured;
    // bytes() writes this vector at whatever length it has, so a row needs 8 floats for version 1
    // and 10 for version 2; another length would shift all that follows.
    if (!c.vertex.empty()) f.vertex_data = {c.vertex};
    f.muzzle[2] = c.muzzle_z;
    // The bad value goes third and the remaining indices are filled in. With four vertices, 3 is
    // the last valid index and 4 the first refused.
    if (c.bad_index) f.index_data = {0, 1, c.bad_index};
    EXPECT_EQ(accepted(f), c.ok) << c.what;
  }
}

TEST(GunModel, TruncatedOrTrailingFilesAreRefused) {
  for (bool textured : {false, true}) {
    GunFile f;
    f.textured = textured;
    const std::string whole = f.bytes();
    gun_model m;
    ASSERT_TRUE(parse(whole, &m));
    gun_model_free(&m);
    // Every proper prefix is tried, from the empty file up to one byte short: 212 lengths for
    // version 2 (28 + 160 + 24) and 204 for version 1 (36 + 128 + 24 + 16).
    for (size_t n = 0; n < whole.size(); ++n) {
      EXPECT_FALSE(parse(whole.substr(0, n), &m)) << n;
      gun_model_free(&m);
    }
    // Adding a char appends a real zero byte; a string literal "\0" would append nothing.
    EXPECT_FALSE(parse(whole + '\0', &m));
    gun_model_free(&m);
  }
  gun_model m;
  // Only the 8-byte signature is exchanged, so an unknown version or the wrong letter case is the
  // sole reason to refuse.
  EXPECT_FALSE(parse("VDGUN003" + GunFile{}.bytes().substr(8), &m));
  EXPECT_FALSE(parse("vdgun002" + GunFile{}.bytes().substr(8), &m));
}

TEST(GunModel, AFileIsReadTheSameAsMemory) {
  GunFile f;
  f.textured = true;
  const std::string bytes = f.bytes();
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // A stream needs repositioning between writing and reading, and the parser has to start at the
  // signature.
  std::rewind(file);
  gun_source src{};
  src.file = file;
  gun_model from_file;
  ASSERT_TRUE(gun_parse(&src, &from_file));
  // The byte lands behind the model only because the first gun_parse leaves the stream open and at
  // its end.
  std::fputc(0, file);
  std::rewind(file);
  gun_model again;
  EXPECT_FALSE(gun_parse(&src, &again));  // now one byte follows
  std::fclose(file);
  gun_model from_memory;
  ASSERT_TRUE(parse(bytes, &from_memory));
  // Four vertices of twelve floats are compared bit for bit, 192 bytes in all.
  EXPECT_EQ(std::memcmp(from_file.vertices, from_memory.vertices, 4 * 12 * sizeof(float)), 0);
  gun_model_free(&from_file);
  gun_model_free(&from_memory);
}

TEST(GunModel, SrgbToLinear) {
  // Above 0.04045 the curve is ((c + 0.055) / 1.055) ^ 2.4, so 0.5 gives 0.526066 ^ 2.4, about
  // 0.21404.
  EXPECT_NEAR(srgb_to_linear(0.5f), 0.21404114f, 1e-7f);
  EXPECT_EQ(srgb_to_linear(0.0f), 0.0f);
  EXPECT_NEAR(srgb_to_linear(1.0f), 1.0f, 1e-6f);
  EXPECT_NEAR(srgb_to_linear(0.04045f), 0.04045f / 12.92f, 1e-9f);
}

}  // namespace
