// A full disk for tests: a file system of a few pages mounted over a folder,
// seen only by the calling process and its children (a mount namespace of
// its own), so that it goes away with them. Meant for the child of a death
// test or for a forked child. A user who is no administrator gets the mount
// namespace inside a user namespace of its own, where the system allows
// one (Debian 12 does): the process then holds that namespace's rights,
// which reach no file but its own user's.
#pragma once
#include <cstddef>
#include <string>

// Mounts a file system of `bytes` (whole pages) over the folder; 1 when done,
// 0 when this machine does not allow it (no right to mount).
int small_fs_mount(const std::string& dir, size_t bytes);
// Unmounts what small_fs_mount mounted over the folder, so that the folder
// can be removed; 1 when done.
int small_fs_unmount(const std::string& dir);
// The shell's way to the same for a command line: "unshare -m sh -c '...'"
// around `command` ("unshare -U -r -m" for a user who is no administrator:
// the command then runs as the administrator of its user namespace), run
// with the file system mounted over `dir` (relative to the command's folder
// is fine); "" when this machine does not allow it, with the reason in
// *why when given.
std::string small_fs_command(const std::string& dir, size_t bytes, const std::string& command,
                             std::string* why = nullptr);
// The same with the folder itself made read-only for the command (a
// read-only view of it mounted over it): what it holds stays on its own
// disk, so nothing is copied and nothing takes memory.
std::string read_only_command(const std::string& dir, const std::string& command, std::string* why = nullptr);
// The same with the file bound over itself (a mount point of its own, as a
// container binds a file in): what it holds stays, and nothing can be
// renamed over it (EBUSY).
std::string bound_file_command(const std::string& file, const std::string& command, std::string* why = nullptr);
