// Screenshots: the settings and the choice of frames; picture_files.cpp
// names and writes the files.
#include "core/screenshots.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/file_notice.h"
#include "core/log.h"
#include "core/scan_text.h"
#include "video/built_frame.h"
#include "video/render.h"

namespace {

// Decides for each frame whether a picture is wanted and writes it. The first shots_frame call has
// load parse the settings into the state below; later calls test the frame number against that
// state. The picture is fetched once per wanted frame and shared by the writes, which go through
// ppm_write directly for the single shot and through write_shot for the two series. shots_reset
// clears the state.
struct frame_range {
  u32 lo, hi;  // inclusive
};

bool loaded;
bool shot_on;  // "VDL_SHOT": path and frame
std::string shot_path;
u64 shot_frame;
bool shots_on;  // "VDL_SHOTS": folder and period
std::string shots_folder;
// Set when VDL_SHOTS holds a colon, even if its period is refused; listed shots then go to that
// folder.
bool shots_folder_known;
u32 shots_period;
bool list_on;  // "VDL_SHOTLIST": folder and frames
std::string list_folder;
std::vector<frame_range> list;

// Frames and ranges; a bad entry is reported and skipped. Ranges are kept as
// their two ends, so a range of any length costs the same.
void parse_list(const char* text) {
  const char* p = text;
  for (;;) {
    const char* q = p;
    frame_range r;
    bool ok = scan_u32(&q, 10, &r.lo) != 0;
    r.hi = r.lo;
    if (ok && scan_lit(&q, '-')) ok = scan_u32(&q, 10, &r.hi) != 0;
    q += std::strspn(q, " \t");
    // The entry must end here, so "12x" is refused, as is a reversed range such as "9-5". A lone
    // "10" becomes 10 to 10.
    if (ok && r.lo <= r.hi && (*q == ',' || *q == 0)) {
      list.push_back(r);
    } else {
      const char* s = p + std::strspn(p, " \t");
      const size_t len = std::strcspn(s, ",");
      if (len) vdl_log("[VDL] VDL_SHOTLIST: \"%.*s\" is no frame or range; skipped\n", int(len > 64 ? 64 : len), s);
    }
    // Searched from the entry's start, not from where the scan stopped, so a bad entry is passed
    // over whole. In "10,x,20-25" the x is reported and 20-25 still counts.
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
}

// A shot of a series that could not be written is logged with the reason,
// and said on the console the first time in its folder: a series on a full
// disk tells the player once, not at every shot.
void write_shot(const std::string& folder_name, u32 frame, const u32* picture) {
  const std::string path = picture_file(folder_name, "f", frame);
  char why[600];
  if (ppm_write(path.c_str(), picture, why, sizeof why)) return;
  char folder[1200];
  vdl_file_folder(path.c_str(), folder, sizeof folder);
  // Frame 0's name is the key for the whole folder, whichever frame failed; the message itself
  // carries the real path.
  vdl_file_notice(picture_file(folder_name, "f", 0).c_str(),
                  "[VDL] frame %u: cannot write the shot %s in the folder %s (%s)\n", frame, path.c_str(), folder, why);
}

void load() {
  loaded = true;
  char why[320];
  if (const char* v = vdl_env("VDL_SHOT")) {
    // The last colon splits, so the path may hold colons itself: "a:b.ppm:120" gives a:b.ppm and
    // frame 120.
    const char* colon = std::strrchr(v, ':');
    if (colon && colon != v) {
      shot_path.assign(v, colon);
      shot_on = vdl_parse_whole(colon + 1, &shot_frame) != 0;
      if (!shot_on)
        vdl_log("[VDL] VDL_SHOT \"%s\": \"%s\" is no frame number; no shot is taken\n", v, colon + 1);
      else if (!vdl_path_writable(shot_path.c_str(), why, sizeof why))
        vdl_log("[VDL] VDL_SHOT \"%s\": the shot cannot be written (%s)\n", v, why);
    } else {
      vdl_log("[VDL] VDL_SHOT \"%s\" needs PATH:FRAME; no shot is taken\n", v);
    }
  }
  if (const char* v = vdl_env("VDL_SHOTS")) {
    const char* colon = std::strrchr(v, ':');
    u64 n = 0;
    if (colon && !scan_decimal(colon + 1, &n)) n = 0;
    // A larger period would be cut to 32 bits; 4294967296 would become 0 and divide by zero in
    // shots_frame.
    if (n > 0xFFFFFFFFu) n = 0;
    if (colon) {
      shots_folder.assign(v, colon);
      shots_folder_known = true;
    }
    if (n > 0) {
      shots_period = u32(n);
      shots_on = true;
      if (!vdl_path_writable(picture_file(shots_folder, "f", 0).c_str(), why, sizeof why))
        vdl_log("[VDL] VDL_SHOTS \"%s\": the shots cannot be written (%s)\n", v, why);
    } else {
      vdl_log("[VDL] VDL_SHOTS \"%s\" needs FOLDER:PERIOD with a period above 0; no periodic shots\n", v);
    }
  }
  if (const char* v = vdl_env("VDL_SHOTLIST")) {
    const char* colon = std::strchr(v, ':');
    if (colon) {
      list_folder.assign(v, colon);
      parse_list(colon + 1);
      list_on = !list.empty();
      if (list_on && !vdl_path_writable(picture_file(list_folder, "f", 0).c_str(), why, sizeof why))
        vdl_log("[VDL] VDL_SHOTLIST \"%s\": the shots cannot be written (%s)\n", v, why);
    } else {
      vdl_log("[VDL] VDL_SHOTLIST \"%s\" needs FOLDER:LIST; no listed shots\n", v);
    }
  }
}

bool listed(u32 frame) {
  for (const frame_range& r : list)
    if (frame >= r.lo && frame <= r.hi) return true;
  return false;
}

}  // namespace

void shots_frame(u32 frame) {
  if (!loaded) load();
  const bool single = shot_on && frame == shot_frame;
  // shots_on is tested first because the period is 0 while it is off. Frame 0 is a multiple of any
  // period, so it is shot too.
  const bool periodic = shots_on && frame % shots_period == 0;
  const bool in_list = list_on && listed(frame);
  if (!single && !periodic && !in_list) return;
  std::vector<u32> picture(size_t(PIC_W) * PIC_H);
  vdl_frame_rgba_wait(picture.data());
  if (single) {
    char why[600];
    if (ppm_write(shot_path.c_str(), picture.data(), why, sizeof why)) {
      vdl_log("[VDL] frame %u -> %s\n", frame, shot_path.c_str());
    } else {
      char folder[1200];
      vdl_file_folder(shot_path.c_str(), folder, sizeof folder);
      vdl_file_notice(shot_path.c_str(), "[VDL] frame %u: cannot write the shot %s in the folder %s (%s)\n", frame,
                      shot_path.c_str(), folder, why);
    }
  }
  if (periodic) write_shot(shots_folder, frame, picture.data());
  if (in_list) {
    const std::string& folder = shots_folder_known ? shots_folder : list_folder;
    // A periodic frame was already written to this folder under the same name, so a listed one is
    // not written twice: with period 60, listed frame 120 gives one file.
    if (!periodic || folder != shots_folder) write_shot(folder, frame, picture.data());
  }
}

void shots_reset() {
  loaded = false;
  shot_on = shots_on = list_on = false;
  shots_folder_known = false;
  shot_path.clear();
  shots_folder.clear();
  list_folder.clear();
  // parse_list appends, so ranges left here would be kept beside those of the next load.
  list.clear();
  shot_frame = 0;
  shots_period = 0;
}
