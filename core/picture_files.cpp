// Pictures of a frame written to files: their names and the PPM writer.
#include "core/picture_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/file_kind.h"

#include "video/built_frame.h"

std::string picture_file(const std::string& folder, const char* prefix, u32 frame) {
  char name[40];
  std::snprintf(name, sizeof name, "/%s%05u.ppm", prefix, frame);
  return folder + name;
}

int picture_write_rgb(const char* path, const u8* rgb, int width, int height, char* why, size_t why_size) {
  int err = 0;
  const char* kind = nullptr;
  FILE* f = vdl_open_write(path, &err, &kind);
  if (!f) {
    vdl_open_failure(err, kind, why, why_size);
    return 0;
  }
  errno = 0;
  bool ok = std::fprintf(f, "P6\n%d %d\n255\n", width, height) > 0;
  const size_t bytes = size_t(width) * size_t(height) * 3;
  ok = ok && std::fwrite(rgb, 1, bytes, f) == bytes;
  ok = std::fflush(f) == 0 && ok;
  err = errno;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::snprintf(why, why_size, "%s", std::strerror(err ? err : errno ? errno : EIO));
    std::remove(path);  // a picture cut short is no picture
  }
  return ok;
}

int ppm_write(const char* path, const u32* picture, char* why, size_t why_size) {
  std::vector<u8> rgb(size_t(PIC_W) * PIC_H * 3);
  u8* d = rgb.data();
  for (size_t i = 0; i < size_t(PIC_W) * PIC_H; ++i) {
    const u32 c = picture[i];
    *d++ = u8(c >> 16);
    *d++ = u8(c >> 8);
    *d++ = u8(c);
  }
  return picture_write_rgb(path, rgb.data(), PIC_W, PIC_H, why, why_size);
}
