// Replacing a file whole: the new content goes to a temporary file of its
// own beside it ("<file>.<process>-<n>.tmp", made new: never a file or a
// link that was there before, and locked by this copy while it writes it,
// vdl_temp_lock), is flushed to the disk and then renamed over the file in
// one step, so that a crash or a full disk in the middle leaves the old file
// whole. The rename happens only while the temporary name still leads to the
// file this copy wrote: another file put under that name meanwhile never
// takes the file's place. What stands at the path is never replaced unless it is
// a regular file that may be written: a folder, a named pipe, a device or a
// read-only file stays as it is. A link at the path is not followed and not
// replaced either, so that a link planted under the name cannot lead the
// write to a file elsewhere.
#pragma once
#include <cstddef>
#include <cstdio>

#include <sys/stat.h>

#include "core/file_kind.h"
#include "core/file_lock.h"

enum : int {
  REPLACE_OK = 0,
  REPLACE_REFUSED = 1,        // no regular file, or a read-only one, at the path: left as it is
  REPLACE_NO_TEMP = 2,        // the temporary file could not be created
  REPLACE_WRITE_FAILED = 3,   // a write, the flush to the disk or the close failed (temporary file removed)
  REPLACE_RENAME_FAILED = 4,  // the finished temporary file could not take the file's place
  REPLACE_IN_USE = 5,         // another copy of the program holds the file's lock, something else stands at
                              // the lock file's name (a folder, a named pipe, a link), or the lock file is
                              // one this copy may not open (FILE_LOCK_DENIED): left as it is
};

struct file_replace {
  const char* path;
  // Writes the whole content; 0 when every write succeeded (errno then
  // tells why not).
  int (*write)(std::FILE* f, const void* data);
  const void* data;
  // 1: after a failed rename the finished temporary file stays, for a later
  // try; 0: it is removed.
  int keep_temp_after_failed_rename;
  // 1: the file is this copy's for the run: the first replace takes its lock
  // (core/file_lock.h) and keeps it, and a file whose lock another copy holds
  // is not replaced (REPLACE_IN_USE); 0: no lock.
  int lock;
};

struct file_replace_outcome {
  char temp[VDL_PATH_MAX + 32];  // the temporary file used
  // What stopped it: what stands at the path, the holder of the lock, a name
  // too long for the system, or the system's error text.
  char why[sizeof file_lock_outcome::why + 200];
  int err;  // the system's error code behind why, 0 when there is none
  // 1: the temporary file is no longer there (removed from outside while it
  // was written, its folder with it perhaps, or another file put under its
  // name): what was written is lost.
  int temp_gone;
  // 1 (with temp_gone): another file stands at the temporary name now; it
  // stays as it is, and was not put in the file's place.
  int temp_replaced;
  // 1: the finished temporary file stays at out->temp, held by this copy
  // (a failed rename or a refusal at the rename, asked to keep it).
  int temp_kept;
};

// 1 when the path may be replaced: nothing stands there, or a regular file
// that may be written. Otherwise 0 with why ("is read-only", "is a folder,
// not a regular file", ...).
int vdl_replace_allowed(const char* path, char* why, size_t why_size);
// Replaces the file; one of the REPLACE_ codes, the outcome filled in. A
// path longer than the system takes is refused (REPLACE_REFUSED, err
// ENAMETOOLONG), never cut to another file's name.
int vdl_file_replace(const file_replace* r, file_replace_outcome* out);

// Why a replace or a stream gave no file, in words for a message after the
// file's name: "it is read-only", "it is a link (to x), and links are not
// followed", "it is in use by another copy of the program (...)", or the
// system's error text ("No space left on device").
void vdl_replace_failure(int code, const file_replace_outcome* out, char* why, size_t why_size);

// Where a capture or a save that could not take its file's place is, for a
// message after "it": "stays in <temporary file>", or, when that is gone
// too (temp_gone), "is lost: its temporary file <temporary file> was removed
// during the run" with the folder when that went too, or "... was replaced
// by another file during the run" (temp_replaced).
void vdl_replace_kept(const file_replace_outcome* out, char* text, size_t size);

// Replaces the file as the record asks: 1 when the new content took its
// place, 0 with the reason (as vdl_replace_failure tells it) in why, the file
// at the path then left as it was. For a caller that needs no more of the
// outcome than the reason.
int vdl_file_replace_told(const file_replace* r, char* why, size_t why_size);

// Replaces the file with the bytes (no lock): 1 when they all reached it, 0
// with the reason (as vdl_replace_failure tells it) in why, the file at the
// path then left as it was.
int vdl_file_write_whole(const char* path, const void* data, size_t size, char* why, size_t why_size);

// A file written as it grows (a capture that lasts the run) takes the same
// road: it is written under its temporary name and takes the file's place
// when it is finished, so that the file at the path (a second name of
// another file, a link, the user's own file) is untouched until then, and
// stays whole when the writing fails. A capture cut off by a kill stays
// under the temporary name.
struct file_stream {
  std::FILE* f;  // the temporary file being written; null when none is open
  int placed;    // 1: it stands at the path already (vdl_stream_place), and grows there
  int locked;    // 1: begun with the file's lock (core/file_lock.h)
  char path[VDL_PATH_MAX];
  char temp[VDL_PATH_MAX + 32];
  // The temporary file made (st_dev, st_ino): the file at its name is still
  // this one only while these match.
  unsigned long long temp_dev, temp_ino;
};
// Checks the path as a replace does (with the lock when `lock` is 1) and
// opens the temporary file: REPLACE_OK with s->f open, else one of the
// REPLACE_ codes with the outcome filled in and s->f null.
int vdl_stream_begin(file_stream* s, const char* path, int lock, file_replace_outcome* out);
// Flushes the temporary file to the disk, closes it and renames it over the
// path, after looking again at what stands there: one of the REPLACE_ codes.
// A failed write removes the temporary file; after a refusal or a failed
// rename it stays when `keep_temp_after_failed_rename` is 1 (out->temp names
// it), and this copy keeps holding its lock for the rest of the run, so that
// no other copy takes it for a leftover while this one runs.
int vdl_stream_finish(file_stream* s, int keep_temp_after_failed_rename, file_replace_outcome* out);
// Puts the file written so far in the path's place as finishing does, but
// keeps it open: what is written after it is added to the file at the path,
// and a later place or finish only brings it to the disk. On a failure the
// file stays open under its temporary name (a failed write: to be dropped),
// its lock held for the rest of the run as after a failed finish.
int vdl_stream_place(file_stream* s, file_replace_outcome* out);
// Gives up the file being written: its temporary file is removed, and what
// stands at the path stays as it was (a file placed already stays, closed).
void vdl_stream_drop(file_stream* s);
// Removes a temporary file that a failed finish kept (out->temp), while it is
// still the one kept, and lets go of its lock.
void vdl_replace_drop_kept(const char* temp);

// Removes what replaces of the file cut short left beside it:
// "<file>.<process>-<n>.tmp" whose lock nobody holds, and with `old_name` 1
// also "<file>.tmp", the temporary name of earlier versions. What decides is
// the temporary file's own lock (vdl_temp_lock), taken here without waiting:
// a copy that still writes the file, or that kept it after a failed rename,
// holds it, in whatever process namespace or on whatever machine it runs,
// and the number in the name decides nothing. A file whose lock cannot be
// looked at (one this user may not read, a file system without locks) stays
// too, and so does a finished one that its caller keeps
// (vdl_replace_clear_leftovers_keeping). Only regular files of exactly these names go; a link or a folder of
// such a name stays. Each file removed, or that is left because it cannot be
// looked at or removed, gets a log line under the tag ("[NV]", ...). The
// number of files removed.
int vdl_replace_clear_leftovers(const char* path, int old_name, const char* tag);

// What a caller keeps of the leftovers: a finished file that a copy kept on
// purpose (a save whose rename failed) is whole, and no save cut short.
struct replace_keep {
  // Called for each leftover that nobody holds, with the file open for
  // reading at its start and locked by this copy, and its status; 1: it is a
  // whole file of the caller's and stays where it is (the caller decides
  // what becomes of it), 0: it goes as a save cut short.
  int (*whole)(int fd, const struct stat& st, const char* name, void* ctx);
  void* ctx;
};
// vdl_replace_clear_leftovers, but each leftover that `keep` finds whole
// stays.
int vdl_replace_clear_leftovers_keeping(const char* path, int old_name, const char* tag, const replace_keep* keep);
// Takes up a finished temporary file that an earlier run kept (a leftover
// that `keep` found whole) as this copy's own kept file: its lock is held for
// the rest of the run, so that no other copy takes it for a leftover, and
// vdl_replace_drop_kept removes it once a newer one took its place. 1 when
// its lock is held now; 0 when it cannot be (the file stays as it is).
int vdl_replace_hold_kept(const char* temp);

// The two steps every temporary file of the program takes, for a writer
// that names its temporary files itself (the ROM unpack's). Creates the
// temporary file at that name new for writing (never a file or a link that
// was there before) and takes its lock (vdl_temp_lock) before anything is
// written to it, for as long as the file stays open. Null with errno when
// it cannot be made; EEXIST also when a copy that clears leftovers took it
// before its lock was taken: another name is to be tried.
std::FILE* vdl_temp_make(const char* temp);
// Removes one leftover of `what` ("a save", "a capture", "an unpack") at the
// path when nobody writes it any more: only a regular file, only while this
// copy can take its lock without waiting, and while the name still leads to
// the file locked, which is removed before the lock is let go of. The line
// in the log under the tag names the process number `pid` of the name (0:
// "of an earlier version"); a file whose lock cannot be looked at stays,
// with a line. 1 when it went.
int vdl_temp_remove_leftover(const char* path, long pid, const char* tag, const char* what);

// The same for a file written as it grows (a capture), called as it starts:
// a run that was killed left its capture under "<file>.<process>-<n>.tmp",
// and these do not pile up run after run. A copy that runs keeps its own;
// each file removed gets a log line that names it as a capture's.
int vdl_stream_clear_leftovers(const char* path, const char* tag);

// A fault that tests make happen in every replace while it is set: the step
// that fails and the system's error code it fails with (ENOSPC for a full
// disk, EACCES, ...). The temporary file is made and written as always
// before a fault at the write, so what is left behind is what a real fault
// leaves.
enum : int {
  REPLACE_FAULT_NONE = 0,
  REPLACE_FAULT_TEMP = 1,    // making the temporary file
  REPLACE_FAULT_WRITE = 2,   // the writes and the flush to the disk
  REPLACE_FAULT_RENAME = 3,  // the rename over the file
};
struct file_replace_fault {
  int at;
  int err;
};
extern file_replace_fault vdl_replace_fault;
// Set by tests: run on the finished temporary file's name right before it
// would be renamed over the file, as something outside the program that
// removes it or puts another file under its name. Null: nothing.
extern void (*vdl_replace_before_rename)(const char* temp);
