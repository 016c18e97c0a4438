// A small file system over a folder, in a mount namespace of its own.
#include "core/testing/small_fs.h"

#include <sched.h>
#include <sys/mount.h>

#include <cstdlib>

int small_fs_mount(const std::string& dir, size_t bytes) {
  if (unshare(CLONE_NEWNS) != 0) return 0;
  // Mounts made here must not reach the rest of the machine.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 0;
  const std::string size = "size=" + std::to_string(bytes);
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

int small_fs_unmount(const std::string& dir) { return umount2(dir.c_str(), MNT_DETACH) == 0; }

std::string small_fs_command(const std::string& dir, size_t bytes, const std::string& command) {
  static const int can = std::system(
                             "unshare -m sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=4096 tmpfs \"$d\" "
                             "&& umount \"$d\"; s=$?; rmdir \"$d\"; exit $s' >/dev/null 2>&1") == 0;
  if (!can) return "";
  std::string quoted;
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return "unshare -m sh -c 'mount --make-rprivate / && mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs " +
         dir + " && " + quoted + "'";
}
