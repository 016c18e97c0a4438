// Two copies of the program that would share a file are told apart: a copy
// takes the lock of a file it writes and keeps it for the rest of its run,
// and a second copy that finds the lock held leaves the file to the first.
// The lock of a file replaced by renames is "<file>.lock" beside it (the
// file itself changes with every replace, its lock file does not), held with
// flock and holding the number of the process that holds it. The system lets
// go of the lock when its holder ends, however it ends, so a lock file left
// by a copy that was killed locks nothing. A lock file removed or replaced
// under its holder (by hand, or by a tool that cleans folders) locks nothing
// either: the holder looks at the file at the name before each use of the
// lock, and a copy that takes a lock looks at it after taking it, so that
// two copies never both hold the file. The holder takes the lock again at
// its next use, unless another copy holds the lock file at the name now, or
// the guarded file changed since the holder last saw it (another copy held
// the lock meanwhile and may have saved to it).
#pragma once
#include <cstddef>

#include "core/file_kind.h"

enum : int {
  FILE_LOCK_TAKEN = 0,   // this copy holds it (now or since earlier)
  FILE_LOCK_IN_USE = 1,  // another copy of the program holds it
  FILE_LOCK_FAILED = 2,  // the lock file cannot be made or used: nothing is known
  // The lock file is there, but this copy may not open it (another user's
  // file, or one made unreadable): another copy may hold it, and this one
  // cannot tell, so the file it guards is not replaced in this run.
  FILE_LOCK_DENIED = 3,
};

struct file_lock_outcome {
  char lock[VDL_PATH_MAX];  // the lock file ("<file>.lock"); "" when its name is too long for the system
  // FILE_LOCK_IN_USE, FILE_LOCK_DENIED: the holder's process number, 0 when
  // it is not known (or, denied, when nobody holds it)
  long holder;
  // 1: this copy held the lock, and the lock file at its name was removed or
  // replaced since: the lock it held locked nothing any more. The copy then
  // takes the lock of the file that stands at the name now when it can (the
  // code says whether it did: FILE_LOCK_TAKEN, said once in the log).
  int lost;
  // 1 (FILE_LOCK_FAILED, with lost): the file the lock guards changed since
  // this copy last saw it, so another copy held the lock meanwhile and may
  // have saved to it: the lock stays the others' for the rest of the run,
  // and this copy never replaces the file again.
  int changed;
  // FILE_LOCK_FAILED, FILE_LOCK_DENIED: the system's reason, or what stands
  // at the lock file's name: the whole lock file's name and the words after
  // it, for the longest name that fits in `lock`.
  char why[sizeof lock + 200];
  // FILE_LOCK_FAILED: the system's error code, 0 when something else stands
  // there; FILE_LOCK_DENIED: the system's error code (EACCES, EPERM).
  int err;
};

// Takes the lock of the file at the path for the rest of the run; one of
// the FILE_LOCK_ codes, the outcome filled in. A lock this copy holds
// already is looked at again: it counts only while the lock file at its name
// is still the one it locked. A path too long for the system to take with
// ".lock" after it gives FILE_LOCK_FAILED with ENAMETOOLONG.
int vdl_file_lock(const char* path, file_lock_outcome* out);
// The file the lock guards was just replaced by this copy (while it held the
// lock): what stands at the path now is this copy's own, and a lock taken
// again later counts only while the file is still this one.
void vdl_file_lock_saw(const char* path);
// Lets go of the lock of the file, when this copy holds it, and removes its
// lock file while it is still the one this copy locked.
void vdl_file_unlock(const char* path);
// Lets go of every lock this copy holds (at exit; also run by exit()).
void vdl_file_unlock_all();

// The lock of a file written in place (the log), on the open file itself:
// 1 when taken, 0 when another copy holds it, -1 when the system cannot lock
// it (errno tells why).
int vdl_fd_lock(int fd);
// 1 when another process holds the lock of the file at the path itself, so
// that it must not be moved away (a log in use by a copy that runs).
int vdl_file_in_use(const char* path);
// Moves a file written in place (a log of an earlier run) to its previous
// name, which it replaces, unless a copy that runs still holds it or it is
// empty. A second copy that rotates the same file at the same time moves
// nothing of its own: the file is moved only while this copy holds its lock
// and the name still leads to it, so the first copy's move is never undone
// by the second, and the new, empty log the first copy makes is never taken
// for an earlier run's. 1 when the file was moved.
int vdl_file_rotate(const char* path, const char* previous);

// The lock of a temporary file while it is written ("<file>.<process>-<n>.tmp",
// core/file_replace.h), held on the open file itself for as long as its
// writer keeps it open. What tells a live writer is this lock, which the
// writer holds, and never the number in the name: a copy in another process
// namespace (a container) or on another machine that shares the folder has
// numbers of its own, and one of them may be free here. The lock is an
// open-file lock (fcntl F_OFD_SETLK) where the system has one: it belongs to
// the open file, not to a process, so the kernel shows it to every process
// whatever its namespace, a second open of the file in the same process is
// refused it too, and on NFS it is taken on the server, where a copy on
// another machine sees it. Elsewhere it is flock. The system lets go of it
// when the writer closes the file or ends, however it ends. `exclusive` 1:
// the writer's (the file open for writing); 0: a copy that looks at a
// leftover (the file open for reading). The two exclude each other. 1 when
// taken, 0 when another open file holds it, -1 when the system cannot lock
// the file (errno tells why).
int vdl_temp_lock(int fd, int exclusive);
