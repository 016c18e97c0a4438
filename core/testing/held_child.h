// Another copy of the program as a forked child: it does its setup (opens
// and locks its files), says through a pipe how that went, and holds what it
// made until the test tells it to end, so that the test sees a copy that
// still runs.
#pragma once
#include <sys/types.h>

#include <functional>

struct held_child {
  pid_t pid = -1;
  int ready = -1;          // the child's word that its setup is done
  int done[2] = {-1, -1};  // the test's word that the child may end

  // Forks a child that runs `setup`, tells its result and waits to be told
  // to end. 1 when the setup went well; 0 when it did not, the child ended
  // before it said so, or it could not be started.
  int start(const std::function<bool()>& setup);
  // Tells the child to end and reaps it: 1 when it ended well (told to end,
  // exit code 0); 0 otherwise, or when no child runs.
  int end();
  // A child still running (the test stopped at a failed check) is ended.
  ~held_child();
};
