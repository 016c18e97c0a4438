// Pictures of a frame written to files: their names and the PPM writer.
#include "core/picture_files.h"

#include <cstdio>
#include <vector>

#include "video/built_frame.h"

std::string picture_file(const std::string& folder, const char* prefix, u32 frame) {
  char name[40];
  std::snprintf(name, sizeof name, "/%s%05u.ppm", prefix, frame);
  return folder + name;
}

int picture_write_rgb(const char* path, const u8* rgb, int width, int height) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  const size_t bytes = size_t(width) * size_t(height) * 3;
  const bool ok = std::fwrite(rgb, 1, bytes, f) == bytes;
  return (std::fclose(f) == 0) && ok;
}

int ppm_write(const char* path, const u32* picture) {
  std::vector<u8> rgb(size_t(PIC_W) * PIC_H * 3);
  u8* d = rgb.data();
  for (size_t i = 0; i < size_t(PIC_W) * PIC_H; ++i) {
    const u32 c = picture[i];
    *d++ = u8(c >> 16);
    *d++ = u8(c >> 8);
    *d++ = u8(c);
  }
  return picture_write_rgb(path, rgb.data(), PIC_W, PIC_H);
}
