// A forked copy that holds its setup until it is told to end.
#include "core/testing/held_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

int read_byte(int fd, char* c) {
  ssize_t n;
  while ((n = read(fd, c, 1)) < 0 && errno == EINTR) {
  }
  return n == 1;
}

int write_byte(int fd, char c) {
  ssize_t n;
  while ((n = write(fd, &c, 1)) < 0 && errno == EINTR) {
  }
  return n == 1;
}

}  // namespace

int held_child::start(const std::function<bool()>& setup) {
  int r[2], d[2];
  if (pipe(r) != 0) return 0;
  if (pipe(d) != 0) {
    close(r[0]);
    close(r[1]);
    return 0;
  }
  const pid_t child = fork();
  if (child < 0) {
    for (int fd : {r[0], r[1], d[0], d[1]}) close(fd);
    return 0;
  }
  if (child == 0) {
    // The word to end, or the close of the done pipe's writing end when
    // the test itself ends.
    close(r[0]);
    close(d[1]);
    const char said = setup() ? 'y' : 'n';
    if (!write_byte(r[1], said)) _exit(2);
    char told;
    _exit(read_byte(d[0], &told) ? 0 : 3);
  }
  // The ready pipe's writing end only in the child: a child that ends before
  // its word is an end of file here, no wait for ever.
  close(r[1]);
  pid = child;
  ready = r[0];
  done[0] = d[0];
  done[1] = d[1];
  char said = 0;
  return read_byte(ready, &said) && said == 'y';
}

int held_child::end() {
  if (pid <= 0) return 0;
  // The done pipe's reading end is held here too, so the word is no broken
  // pipe for a child that ended already.
  const int told = write_byte(done[1], 'e');
  for (int fd : {ready, done[0], done[1]}) close(fd);
  ready = done[0] = done[1] = -1;
  int status = 0;
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  const int reaped = got == pid;
  pid = -1;
  return told && reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

held_child::~held_child() { end(); }
