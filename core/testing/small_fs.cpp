// A small file system over a folder, in a mount namespace of its own.
#include "core/testing/small_fs.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int put(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  const bool whole = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return whole ? 1 : 0;
}

// A mount namespace of its own; for a user who is no administrator inside a
// user namespace where the user keeps its own ids.
int own_mount_namespace() {
  if (geteuid() == 0) return unshare(CLONE_NEWNS) == 0;
  const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 0;
  return put("/proc/self/setgroups", "deny") && put("/proc/self/uid_map", uid + " " + uid + " 1\n") &&
         put("/proc/self/gid_map", gid + " " + gid + " 1\n");
}

// What the shell command's probe printed, its lines joined.
std::string probe_output(const char* command) {
  std::string text;
  if (FILE* p = popen(command, "r")) {
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  for (char& c : text)
    if (c == '\n') c = ' ';
  return text;
}

}  // namespace

int small_fs_mount(const std::string& dir, size_t bytes) {
  if (!own_mount_namespace()) return 0;
  // Mounts made here must not reach the rest of the machine.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 0;
  const std::string size = "size=" + std::to_string(bytes);
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

int small_fs_unmount(const std::string& dir) { return umount2(dir.c_str(), MNT_DETACH) == 0; }

namespace {

// `command` run through "unshare -m sh -c" after the mount steps `mounts`,
// in a mount namespace of its own; "" where this machine allows no mount
// there, with the reason in *why when given.
std::string in_own_mounts(const std::string& mounts, const std::string& command, std::string* why) {
  static const std::string unshare = geteuid() == 0 ? "unshare -m" : "unshare -U -r -m";
  static std::string refused;
  static const int can = [] {
    const std::string probe = unshare +
                              " sh -c 'd=$(mktemp -d) && mount -t tmpfs -o size=4096 tmpfs \"$d\" "
                              "&& umount \"$d\"; s=$?; rmdir \"$d\"; exit $s' 2>&1 && echo mounted";
    const std::string said = probe_output(probe.c_str());
    if (said.size() >= 7 && said.compare(said.size() - 7, 7, "mounted") == 0) return 1;
    refused = "\"" + unshare + "\" with a tmpfs mount failed here: " + (said.empty() ? "no reason given" : said);
    return 0;
  }();
  if (!can) {
    if (why) *why = refused;
    return "";
  }
  std::string quoted;
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return unshare + " sh -c 'mount --make-rprivate / && " + mounts + " && " + quoted + "'";
}

}  // namespace

std::string small_fs_command(const std::string& dir, size_t bytes, const std::string& command, std::string* why) {
  return in_own_mounts("mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs " + dir, command, why);
}

std::string read_only_command(const std::string& dir, const std::string& command, std::string* why) {
  return in_own_mounts("mount --bind " + dir + " " + dir + " && mount -o remount,bind,ro " + dir, command, why);
}

std::string bound_file_command(const std::string& file, const std::string& command, std::string* why) {
  return in_own_mounts("mount --bind " + file + " " + file, command, why);
}
