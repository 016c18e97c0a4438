// Pictures of a frame written to files: their names and the PPM writer.
#include "core/picture_files.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/file_replace.h"

#include "video/built_frame.h"

// Packs 32-bit pixels into RGB bytes and saves them as binary PPM. ppm_write converts, then
// picture_write_rgb hands write_ppm to the file replace as its callback. Building a name touches
// no file.
std::string picture_file(const std::string& folder, const char* prefix, u32 frame) {
  char name[40];
  // A prefix of up to 24 characters fits even with a ten-digit frame; longer names are cut.
  std::snprintf(name, sizeof name, "/%s%05u.ppm", prefix, frame);
  return folder + name;
}

namespace {

struct rgb_picture {
  const u8* rgb;
  int width, height;
};

// Returns 0 on success and nonzero on failure, the reverse of the public writers.
int write_ppm(std::FILE* f, const void* data) {
  const rgb_picture* p = static_cast<const rgb_picture*>(data);
  // Widened before multiplying, so large sizes don't overflow int.
  const size_t bytes = size_t(p->width) * size_t(p->height) * 3;
  if (std::fprintf(f, "P6\n%d %d\n255\n", p->width, p->height) <= 0) return 1;
  return std::fwrite(p->rgb, 1, bytes, f) != bytes;
}

}  // namespace

int picture_write_rgb(const char* path, const u8* rgb, int width, int height, char* why, size_t why_size) {
  const rgb_picture picture = {.rgb = rgb, .width = width, .height = height};
  const file_replace step = {
      .path = path,
      .write = write_ppm,
      .data = &picture,
      .keep_temp_after_failed_rename = 0,
      .lock = 0,
  };
  return vdl_file_replace_told(&step, why, why_size);
}

int ppm_write(const char* path, const u32* picture, char* why, size_t why_size) {
  std::vector<u8> rgb(size_t(PIC_W) * PIC_H * 3);
  u8* d = rgb.data();
  for (size_t i = 0; i < size_t(PIC_W) * PIC_H; ++i) {
    // The top byte is dropped: 0x00102030 becomes 10 20 30 in hex.
    const u32 c = picture[i];
    *d++ = u8(c >> 16);
    *d++ = u8(c >> 8);
    *d++ = u8(c);
  }
  return picture_write_rgb(path, rgb.data(), PIC_W, PIC_H, why, why_size);
}
