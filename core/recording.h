// Input recording and replay. In window mode every session's inputs go to
// "<prefix><instance>_last.rec" (the one before is kept as "..._prev.rec"),
// one "F" line per frame whose inputs changed; "VDL_REPLAY" names such a file
// to play back instead, in any mode.
#pragma once
#include <cstddef>
#include "core/types.h"

// One frame line: "F frame inputs gunx guny off".
struct rec_line {
  u32 frame;
  u16 inputs;
  u16 gun_x, gun_y;
  u8 off;
};

// The per-frame step, run after the front end wrote the inputs for the next
// frame. At the first call it starts the replay ("VDL_REPLAY") or, in window
// mode, the recording.
void rec_frame(u32 frame, int window);
// Closes any file and forgets the settings read (next frame starts anew).
void rec_reset();
// The end of the session's recording, at the program's end: its file is
// closed and its lock goes with it (a copy started anew records into the
// same file); nothing is recorded after it.
void rec_end();

// Starts a recording into `last` after moving an existing `last` to `prev`;
// 0 when `last` cannot be created.
int rec_start_recording(const char* last, const char* prev);
// Starts a replay of the file; 0 (with the log line) when it cannot be read.
int rec_start_replay(const char* path);
// Starts a replay of lines held in memory (the buffer must outlive it).
void rec_replay_mem(const u8* data, size_t len);
// 1 while a replay is running.
int rec_replaying();

// 1 when `path` names a regular file that can be read and is a recording of
// this version: it begins with the header line the recorder writes and holds
// a frame line (or only blank lines) after it, or it begins with a frame
// line. 0 otherwise, with the reason in `why` (what stands at the path, the
// system's error text, another version's header, no frame line, or what the
// file holds instead). Opens nothing that is not a regular file, so a named
// pipe cannot block the start.
int rec_check_file(const char* path, char* why, size_t size);

// 1 with the fields when the line is a frame line with all five fields.
int rec_parse_line(const char* line, rec_line* out);
