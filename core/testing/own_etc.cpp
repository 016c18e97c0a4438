// Files of a test's own at /etc's names, in a mount namespace of its own.
#include "core/testing/own_etc.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string with_cause(const std::string& what, int e) { return what + " (" + std::strerror(e) + ")"; }

bool write_new(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool whole = write(fd, text.data(), text.size()) == ssize_t(text.size());
  return close(fd) == 0 && whole;
}

// The file's text ("" when it cannot be read).
std::string read_all(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(fd);
  return text;
}

// The machine's entry /etc/<name> at the same name under `to`: a symbolic
// link copied, anything else bound over a stand-in of its kind.
std::string bind_back(const std::string& name, const std::string& to) {
  const std::string from = "/etc/" + name, at = to + "/" + name;
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) return with_cause("cannot read " + from, errno);
  if (S_ISLNK(st.st_mode)) {
    std::string target(size_t(st.st_size) + 1, '\0');
    const ssize_t n = readlink(from.c_str(), target.data(), target.size());
    if (n < 0 || size_t(n) >= target.size()) return "cannot read the link " + from;
    target.resize(size_t(n));
    return symlink(target.c_str(), at.c_str()) == 0 ? "" : with_cause("cannot copy the link " + from, errno);
  }
  const bool stand_in = S_ISDIR(st.st_mode) ? mkdir(at.c_str(), 0755) == 0 : write_new(at, "");
  if (!stand_in) return with_cause("cannot make a stand-in for " + from, errno);
  if (mount(from.c_str(), at.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
    return with_cause("cannot bind " + from + " back", errno);
  return "";
}

// The new /etc built in the memory file system mounted at `to`.
std::string build(const std::string& to, const std::vector<std::pair<std::string, std::string>>& files) {
  if (mount("tmpfs", to.c_str(), "tmpfs", 0, "mode=0755,size=1m") != 0)
    return with_cause("cannot mount a memory file system for its /etc", errno);
  DIR* d = opendir("/etc");
  if (!d) return with_cause("cannot read /etc", errno);
  std::string why;
  int bound = 0;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    bool given = false;
    for (const auto& f : files) given = given || f.first == name;
    if (given) continue;
    why = bind_back(name, to);
    if (!why.empty()) break;
    ++bound;
  }
  closedir(d);
  if (!why.empty()) return why;
  if (bound == 0) return "the machine's /etc holds nothing";
  for (const auto& f : files)
    if (!write_new(to + "/" + f.first, f.second)) return with_cause("cannot write its " + f.first, errno);
  if (mount(to.c_str(), "/etc", nullptr, MS_MOVE, nullptr) != 0)
    return with_cause("cannot move its /etc over the machine's", errno);
  // What a program started now reads at those names.
  for (const auto& f : files)
    if (read_all("/etc/" + f.first) != f.second) return "/etc/" + f.first + " does not read as the test's own";
  return "";
}

}  // namespace

std::string own_etc_files(const std::vector<std::pair<std::string, std::string>>& files) {
  if (unshare(CLONE_NEWNS) != 0) return with_cause("no mount namespace of its own", errno);
  // Mounts made from here on must not reach the rest of the machine.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    const int e = errno;
    return e == EINVAL ? with_cause(
                             "cannot keep its mounts from the machine's: / is no mount point of its own, as "
                             "in a chroot, and a mount made here would reach the machine's",
                             e)
                       : with_cause("cannot keep its mounts from the machine's", e);
  }
  char folder[] = "/tmp/vdl-etc-XXXXXX";
  if (!mkdtemp(folder)) return with_cause("cannot make a folder for its /etc", errno);
  const std::string why = build(folder, files);
  // On a failure the folder may still hold the memory file system, seen in
  // this namespace only: taken off before the folder goes.
  if (!why.empty()) umount2(folder, MNT_DETACH);
  rmdir(folder);
  return why;
}

int own_etc_files_undo() { return umount2("/etc", MNT_DETACH) == 0; }
