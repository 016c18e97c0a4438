// The I/O trace ("VDL_IOLOG"): one text line per device access, shared-RAM
// read and write that the address decode passes on, for comparing runs. The
// trace is written under a temporary name beside its file and takes the
// file's place when it is first flushed, at the end of the run
// (core/file_replace.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/env.h"
#include "core/file_replace.h"
#include "core/file_notice.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/screen.h"

namespace {

constexpr u64 IO_DEFAULT_MAX = 2000000;
constexpr int IO_SKIP_MAX = 8;

int io_ready;  // the settings have been read
file_stream io_stream;
FILE* io_log;  // the trace's temporary file (io_stream.f); null: nothing is traced
u32 io_from;   // first frame traced
u64 io_max = IO_DEFAULT_MAX;
u32 io_skip[IO_SKIP_MAX];  // skipped 16-byte blocks
int io_skip_n;
u64 io_lines;

// A whole unsigned number in the given base (0: automatic), else -1.
int parse_whole(const char* text, int base, u64* out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, base);
  if (end == text || *end != '\0' || errno == ERANGE || std::strchr(text, '-')) return -1;
  *out = v;
  return 0;
}

void io_setup() {
  io_ready = 1;
  const char* path = vdl_env("VDL_IOLOG");
  if (!path) return;
  // What traces of runs that were killed left beside the file goes first.
  vdl_stream_clear_leftovers(path, "[VDL]");
  // Only a regular file is replaced, never through a link, and a named pipe
  // is never waited on.
  file_replace_outcome out;
  const int r = vdl_stream_begin(&io_stream, path, 0, &out);
  if (r != REPLACE_OK) {
    char why[sizeof out.why + 8];
    vdl_replace_failure(r, &out, why, sizeof why);
    vdl_file_notice(path, "[VDL] cannot open %s (%s)\n", path, why);
    return;
  }
  io_log = io_stream.f;
  std::atexit(vdl_io_flush);
  if (const char* s = vdl_env("VDL_IOLOG_FROM")) {
    u64 v;
    if (parse_whole(s, 10, &v) < 0 || v > 0xFFFFFFFFu) {
      vdl_log("[VDL] VDL_IOLOG_FROM: '%s' is not a frame number, tracing from frame 0\n", s);
    } else {
      io_from = u32(v);
    }
  }
  if (const char* s = vdl_env("VDL_IOLOG_MAX")) {
    u64 v;
    if (parse_whole(s, 0, &v) < 0) {
      vdl_log("[VDL] VDL_IOLOG_MAX: '%s' is not a number, keeping %llu lines\n", s, (unsigned long long)IO_DEFAULT_MAX);
    } else {
      io_max = v;
    }
  }
  if (const char* s = vdl_env("VDL_IOLOG_SKIP")) {
    // Hexadecimal addresses, each followed by one separator character.
    const char* at = s;
    while (*at && io_skip_n < IO_SKIP_MAX) {
      char* end = nullptr;
      const unsigned long v = std::strtoul(at, &end, 16);
      if (end == at) break;
      io_skip[io_skip_n++] = u32(v) & 0x0FFFFFF0u;
      if (*end == '\0') {
        at = end;
        break;
      }
      at = end + 1;
    }
    if (*at) vdl_log("[VDL] VDL_IOLOG_SKIP: ignoring '%s'\n", at);
  }
}

// A trace that stopped reaching the disk ends there and is dropped (its
// temporary file goes, so that the disk has room for the run's saves), said
// on the console once with the folder and the system's reason; what stood at
// its name stays as it was.
void trace_ends() {
  const int err = errno ? errno : EIO;
  const char* path = io_stream.path;
  char folder[1200];
  vdl_file_folder(path, folder, sizeof folder);
  if (io_stream.placed)
    vdl_file_notice(path, "[VDL] cannot write the I/O trace %s in the folder %s (%s): the trace ends at frame %u\n",
                    path, folder, std::strerror(err), kq_frame);
  else
    vdl_file_notice(path,
                    "[VDL] cannot write the I/O trace %s in the folder %s (%s): the trace ends at frame %u and is "
                    "dropped, and %s is left as it was\n",
                    path, folder, std::strerror(err), kq_frame, path);
  vdl_stream_drop(&io_stream);
  io_log = nullptr;
}

}  // namespace

void vdl_io_trace(const char* tag, u32 addr, int size, u32 value) {
  if (!io_ready) io_setup();
  if (!io_log || kq_frame < io_from) return;
  const u32 block = addr & 0x0FFFFFF0u;
  for (int i = 0; i < io_skip_n; ++i)
    if (io_skip[i] == block) return;
  if (io_lines++ >= io_max) return;
  if (std::fprintf(io_log, "%u %s %08X %d %08X pc %08X line %u cyc %llu\n", kq_frame, tag, addr, size, value, kq_pc,
                   vdl_vpos_dbg(), (unsigned long long)vdl_cycles_now()) < 0)
    trace_ends();
}

void vdl_io_flush() {
  if (!io_log) return;
  file_replace_outcome out;
  const int r = vdl_stream_place(&io_stream, &out);
  if (r == REPLACE_OK) return;
  io_log = nullptr;
  char folder[1200];
  vdl_file_folder(io_stream.path, folder, sizeof folder);
  char why[sizeof out.why + 8];
  vdl_replace_failure(r, &out, why, sizeof why);
  if (r == REPLACE_WRITE_FAILED)
    vdl_file_notice(io_stream.path,
                    "[VDL] cannot write the I/O trace %s in the folder %s (%s): the trace ends at frame %u and is "
                    "dropped, and %s is left as it was\n",
                    io_stream.path, folder, why, kq_frame, io_stream.path);
  else {
    char kept[sizeof out.temp + 200];
    vdl_replace_kept(&out, kept, sizeof kept);
    vdl_file_notice(io_stream.path,
                    "[VDL] the I/O trace cannot take the place of %s in the folder %s (%s): it ends at frame %u and "
                    "%s\n",
                    io_stream.path, folder, why, kq_frame, kept);
  }
  if (r == REPLACE_WRITE_FAILED) {
    vdl_stream_drop(&io_stream);
  } else {
    // Whole under its temporary name: kept there for the user.
    std::fclose(io_stream.f);
    io_stream.f = nullptr;
  }
}
