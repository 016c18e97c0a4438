// The pictures of docs/: a screenshot of the program (a binary PPM file of
// the software picture) written as a PNG file, and a PNG file compared with
// a screenshot pixel by pixel. tools/docs-pictures.sh runs it.
//
//   vdl_docs_picture png SHOT.ppm PICTURE.png    writes the PNG file
//   vdl_docs_picture same SHOT.ppm PICTURE.png   0 when the two hold the same
//                                                pixels; 1, saying how many
//                                                differ and where, when not
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns a screenshot into a PNG file or checks an existing PNG file against one. Either way main
// first reads the screenshot into a picture, the one form that the readers fill and the writer and
// the comparison use: rows from the top, three bytes a pixel, no padding. The writer emits
// unfiltered RGB rows, while the PNG reader undoes all five row filters and drops alpha, so a PNG
// file recompressed by another tool still compares by its pixels. Readers return false with a
// reason in why, which main prints after the path.
struct picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;  // width * height * 3 bytes, rows from the top
};

// The constant false lets a reader store its reason and leave in one return statement.
bool fail(std::string* why, const char* text) {
  *why = text;
  return false;
}

bool read_file(const char* path, std::vector<unsigned char>* out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char chunk[65536];
  // A count of 0 ends the loop at the file's end and on an error alike; ferror below tells them
  // apart.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) out->insert(out->end(), chunk, chunk + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// A binary PPM file of 8-bit samples ("P6", maxval 255).
bool read_ppm(const char* path, picture* p, std::string* why) {
  std::vector<unsigned char> b;
  if (!read_file(path, &b)) return fail(why, "cannot read it");
  size_t at = 0;
  unsigned fields[3] = {0, 0, 0};
  if (b.size() < 2 || b[0] != 'P' || b[1] != '6') return fail(why, "no binary PPM file");
  at = 2;
  // Width, height and maxval in turn. A comment is skipped up to its newline, which the next pass
  // takes as a blank.
  for (unsigned& field : fields) {
    while (at < b.size() && (b[at] == ' ' || b[at] == '\n' || b[at] == '\r' || b[at] == '\t' || b[at] == '#')) {
      if (b[at] == '#')
        while (at < b.size() && b[at] != '\n') ++at;
      else
        ++at;
    }
    if (at >= b.size() || b[at] < '0' || b[at] > '9') return fail(why, "its header is cut short");
    // The bound stops a field at six digits, at most 999,999, so the unsigned value cannot
    // overflow.
    for (; at < b.size() && b[at] >= '0' && b[at] <= '9' && field < 100000; ++at) field = field * 10 + (b[at] - '0');
  }
  // Exactly one byte is skipped, since a pixel byte may itself look like a blank. If the header
  // ends the file, this steps past the end and the size test below refuses it.
  ++at;  // the one blank after the header
  if (fields[2] != 255) return fail(why, "its samples are not 8-bit");
  p->width = fields[0];
  p->height = fields[1];
  const size_t bytes = size_t(p->width) * p->height * 3;
  if (p->width == 0 || p->height == 0 || b.size() < at + bytes) return fail(why, "its pixels are cut short");
  p->rgb.assign(b.begin() + long(at), b.begin() + long(at + bytes));
  return true;
}

unsigned be32(const unsigned char* p) {
  return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
}

void put32(std::vector<unsigned char>& out, unsigned v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

void put_chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
  put32(out, unsigned(data.size()));
  // The checksum covers the type and the data but not the length, so its start is taken after the
  // length is written.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, unsigned(crc32(0, out.data() + start, uInt(out.size() - start))));
}

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// 8-bit RGB, no interlace, each row unfiltered, compressed at zlib's best.
bool write_png(const char* path, const picture& p) {
  std::vector<unsigned char> raw;
  raw.reserve(size_t(p.height) * (1 + p.width * 3));
  for (unsigned y = 0; y < p.height; ++y) {
    // Each row is led by its filter type, 0 for none.
    raw.push_back(0);
    raw.insert(raw.end(), p.rgb.begin() + long(size_t(y) * p.width * 3),
               p.rgb.begin() + long(size_t(y + 1) * p.width * 3));
  }
  // Holds the buffer's capacity going in and the compressed length coming out, hence the resize
  // after the call.
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9) != Z_OK) return false;
  packed.resize(packed_size);
  std::vector<unsigned char> out(kSignature, kSignature + 8), header;
  put32(header, p.width);
  put32(header, p.height);
  // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace methods 0: with the
  // two sizes, the 13 bytes of the header.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", {});
  // The file is written under a temporary name and renamed only when complete, so a failed write
  // leaves an earlier picture at path untouched.
  const std::string part = std::string(path) + ".part";
  std::FILE* f = std::fopen(part.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  if (std::fclose(f) != 0 || !ok || std::rename(part.c_str(), path) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}

// Picks whichever of left, up and upper left is nearest to a + b - c. For 10, 20 and 12 the
// estimate is 18, the distances 8, 2 and 6, and the result 20. Ties go to a, then b, an order the
// format fixes.
int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGB or RGBA PNG file without interlace (the alpha is dropped).
bool read_png(const char* path, picture* p, std::string* why) {
  std::vector<unsigned char> b;
  if (!read_file(path, &b)) return fail(why, "cannot read it");
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return fail(why, "no PNG file");
  std::vector<unsigned char> packed;
  unsigned channels = 0;
  for (size_t at = 8; at + 12 <= b.size();) {
    const unsigned len = be32(&b[at]);
    // The loop's condition leaves at least 12 bytes here, so the subtraction cannot wrap.
    if (len > b.size() - at - 12) return fail(why, "a chunk is cut short");
    const unsigned char* type = &b[at + 4];
    const unsigned char* data = &b[at + 8];
    if (std::memcmp(type, "IHDR", 4) == 0 && len >= 13) {
      p->width = be32(data);
      p->height = be32(data + 4);
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
        return fail(why, "not 8-bit RGB without interlace");
      channels = data[9] == 6 ? 4 : 3;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The data chunks are pieces of one zlib stream, so they are joined before unpacking.
      packed.insert(packed.end(), data, data + len);
    }
    at += 12 + size_t(len);
  }
  // Channels still 0 means that no header chunk was met. The limit on the sides keeps the buffer
  // below to about 1.07 billion bytes.
  if (!channels || p->width == 0 || p->height == 0 || p->width > 16384 || p->height > 16384)
    return fail(why, "no picture header");
  const size_t stride = size_t(p->width) * channels;
  std::vector<unsigned char> raw(size_t(p->height) * (1 + stride));
  uLongf raw_size = uLongf(raw.size());
  if (uncompress(raw.data(), &raw_size, packed.data(), uLong(packed.size())) != Z_OK || raw_size != raw.size())
    return fail(why, "its pixels do not unpack");
  // The row above the first counts as all zeros.
  std::vector<unsigned char> prior(stride, 0), row(stride);
  p->rgb.clear();
  for (unsigned y = 0; y < p->height; ++y) {
    const unsigned char* in = &raw[size_t(y) * (1 + stride)];
    const int filter = in[0];
    for (size_t i = 0; i < stride; ++i) {
      // Neighbours are taken one whole pixel back, so red is predicted from red; left of the first
      // pixel they are 0.
      const int a = i >= channels ? row[i - channels] : 0, up = prior[i], c = i >= channels ? prior[i - channels] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          add = 0;
          break;
        case 1:
          add = a;
          break;
        case 2:
          add = up;
          break;
        case 3:
          // The sum is an int and keeps its carry: 200 and 100 average to 150.
          add = (a + up) / 2;
          break;
        case 4:
          add = paeth(a, up, c);
          break;
        default:
          return fail(why, "a row has an unknown filter");
      }
      // Filters work modulo 256: 250 + 10 gives 4.
      row[i] = static_cast<unsigned char>(in[1 + i] + add);
    }
    for (unsigned x = 0; x < p->width; ++x) p->rgb.insert(p->rgb.end(), &row[x * channels], &row[x * channels] + 3);
    prior = row;
  }
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: vdl_docs_picture png SHOT.ppm PICTURE.png | same SHOT.ppm PICTURE.png\n");
  return 2;
}

}  // namespace

// Exits with 0 on success, 1 on a failure or a difference, 2 on wrong usage.
int main(int argc, char** argv) {
  if (argc != 4) return usage();
  const std::string mode = argv[1];
  picture shot;
  std::string why;
  if (!read_ppm(argv[2], &shot, &why)) {
    std::fprintf(stderr, "vdl_docs_picture: %s: %s\n", argv[2], why.c_str());
    return 1;
  }
  if (mode == "png") {
    if (write_png(argv[3], shot)) return 0;
    std::fprintf(stderr, "vdl_docs_picture: cannot write %s\n", argv[3]);
    return 1;
  }
  if (mode != "same") return usage();
  picture doc;
  if (!read_png(argv[3], &doc, &why)) {
    std::fprintf(stderr, "vdl_docs_picture: %s: %s\n", argv[3], why.c_str());
    return 1;
  }
  // Sizes must agree first, because the loop below indexes both pictures with the screenshot's
  // width.
  if (doc.width != shot.width || doc.height != shot.height) {
    std::printf("%s is %u x %u, the screenshot %u x %u\n", argv[3], doc.width, doc.height, shot.width, shot.height);
    return 1;
  }
  // The bounds start inside out, so the first differing pixel sets all four. Differences at (5, 3)
  // and (9, 2) report x 5-9, y 2-3.
  unsigned differ = 0, x0 = shot.width, y0 = shot.height, x1 = 0, y1 = 0;
  for (unsigned y = 0; y < shot.height; ++y)
    for (unsigned x = 0; x < shot.width; ++x) {
      const size_t at = (size_t(y) * shot.width + x) * 3;
      if (std::memcmp(&doc.rgb[at], &shot.rgb[at], 3) == 0) continue;
      ++differ;
      if (x < x0) x0 = x;
      if (y < y0) y0 = y;
      if (x > x1) x1 = x;
      if (y > y1) y1 = y;
    }
  if (differ == 0) return 0;
  std::printf("%s differs from the screenshot in %u of %u pixels, within x %u-%u, y %u-%u\n", argv[3], differ,
              shot.width * shot.height, x0, x1, y0, y1);
  return 1;
}
