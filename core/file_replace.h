// Replacing a file whole: the new content goes to "<file>.tmp" beside it, is
// flushed to the disk and then renamed over the file in one step, so that a
// crash or a full disk in the middle leaves the old file whole. What stands
// at the path is never replaced unless it is a regular file that may be
// written: a folder, a named pipe, a device or a read-only file stays as it
// is. A link is followed: the file it leads to is replaced, the link stays.
#pragma once
#include <cstddef>
#include <cstdio>

enum : int {
  REPLACE_OK = 0,
  REPLACE_REFUSED = 1,        // no regular file, or a read-only one, at the path: left as it is
  REPLACE_NO_TEMP = 2,        // the temporary file could not be created
  REPLACE_WRITE_FAILED = 3,   // a write, the flush to the disk or the close failed (temporary file removed)
  REPLACE_RENAME_FAILED = 4,  // the finished temporary file could not take the file's place
};

struct file_replace {
  const char* path;
  // Writes the whole content; 0 when every write succeeded.
  int (*write)(std::FILE* f, const void* data);
  const void* data;
  // 1: after a failed rename the finished temporary file stays, for a later
  // try; 0: it is removed.
  int keep_temp_after_failed_rename;
};

struct file_replace_outcome {
  char temp[1200];  // the temporary file used ("<file>.tmp")
  char why[200];    // what stopped it: what stands at the path, or the system's error text
};

// 1 when the path may be replaced: nothing stands there, or a regular file
// that may be written. Otherwise 0 with why ("is read-only", "is a folder,
// not a regular file", ...).
int vdl_replace_allowed(const char* path, char* why, size_t why_size);
// Replaces the file; one of the REPLACE_ codes, the outcome filled in.
int vdl_file_replace(const file_replace* r, file_replace_outcome* out);
