// A child process without the administrator's rights, for the tests of what
// file permissions refuse.
#include "core/testing/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The ids of "nobody", 65534 where the system names no such user.
void nobody_ids(uid_t* uid, gid_t* gid) {
  *uid = 65534;
  *gid = 65534;
  if (const passwd* p = getpwnam("nobody")) {
    *uid = p->pw_uid;
    *gid = p->pw_gid;
  }
}

// A write may take only part of the text: if 4 of 10 bytes go out, the next starts at 4 with 6
// left. An interrupted write is tried again; any other failure drops the rest without a word.
void write_all(int fd, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += size_t(n);
  }
}

// Ends at end of file, which a pipe reports only once every copy of its write end is closed.
std::string read_all(int fd) {
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buf, size_t(n));
  }
}

int wait_child(pid_t child) {
  int st = 0;
  while (waitpid(child, &st, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  return WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
}

}  // namespace

int unprivileged_drop(std::string* why) {
  if (geteuid() != 0) return 1;
  uid_t uid;
  gid_t gid;
  nobody_ids(&uid, &gid);
  // The order matters: changing groups needs the administrator's rights, which setuid gives up, so
  // setuid comes last. The chain stops at the first failure, whose errno the message then names.
  if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
    *why = std::string("cannot become the user nobody: ") + std::strerror(errno);
    return 0;
  }
  // A process that may take the administrator's id back still has the
  // rights (a capability kept across the change).
  if (geteuid() == 0 || setuid(0) == 0) {
    *why = "the administrator's rights stay after the change to the user nobody";
    return 0;
  }
  return 1;
}

int unprivileged_give(const std::string& path) {
  if (geteuid() != 0) return 1;
  uid_t uid;
  gid_t gid;
  nobody_ids(&uid, &gid);
  namespace fs = std::filesystem;
  if (lchown(path.c_str(), uid, gid) != 0) return 0;
  std::error_code ec;
  // Like lchown, symlink_status looks at a link itself, so a link to a folder is not walked and
  // its target keeps its owner.
  if (!fs::is_directory(fs::symlink_status(path, ec))) return 1;
  for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
    if (lchown(it->path().c_str(), uid, gid) != 0) return 0;
  return ec ? 0 : 1;
}

int unprivileged_run(const std::function<std::string()>& body, std::string* out, std::string* why) {
  int fds[2];
  if (pipe(fds) != 0) {
    *why = std::string("no pipe: ") + std::strerror(errno);
    return 0;
  }
  const pid_t child = fork();
  if (child < 0) {
    *why = std::string("cannot fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return 0;
  }
  if (child == 0) {
    close(fds[0]);
    std::string reason;
    if (!unprivileged_drop(&reason)) {
      write_all(fds[1], reason);
      // _exit skips the exit handlers and stream buffers inherited from the parent, which would
      // otherwise run or be written twice. Code 2 marks the piped text as a reason, not a result.
      _exit(2);
    }
    write_all(fds[1], body());
    _exit(0);
  }
  // While the parent held its own write end open, read_all would never see the end.
  close(fds[1]);
  // Read before waiting: a child whose text overfills the pipe blocks until someone reads, and
  // waiting first would hang both.
  const std::string text = read_all(fds[0]);
  close(fds[0]);
  const int code = wait_child(child);
  if (code == 0) {
    *out = text;
    return 1;
  }
  *why = code == 2 ? text : "the child ended with " + std::to_string(code) + " before the end of its steps";
  return 0;
}

int unprivileged_shell_run(const std::string& command, std::string* why) {
  int fds[2];
  // O_CLOEXEC closes the child's write end when the shell starts, so an empty pipe tells the
  // parent that it did.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *why = std::string("no pipe: ") + std::strerror(errno);
    return -1;
  }
  const pid_t child = fork();
  if (child < 0) {
    *why = std::string("cannot fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  if (child == 0) {
    close(fds[0]);
    std::string reason;
    if (!unprivileged_drop(&reason)) {
      write_all(fds[1], reason);
      _exit(127);
    }
    // The pipe closes when the shell starts.
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    write_all(fds[1], std::string("cannot start the shell: ") + std::strerror(errno));
    _exit(127);
  }
  close(fds[1]);
  const std::string failed = read_all(fds[0]);
  close(fds[0]);
  const int code = wait_child(child);
  // The text, not the code, tells the cases apart: a command that itself exits with 127 leaves the
  // pipe empty and 127 is returned, while a shell that never started gives -1.
  if (!failed.empty()) {
    *why = failed;
    return -1;
  }
  return code;
}
