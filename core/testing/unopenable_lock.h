// A lock file this copy may not open, for the tests of a file the program
// refuses to save to when it cannot tell whether another copy uses it: one
// made unreadable, or one of another user, held by a copy of that user. The
// copy that meets it runs without the administrator's rights
// (core/testing/unprivileged.h).
#pragma once
#include <string>

// The two kinds of such a lock file, each test's cases.
struct unopenable_lock_kind {
  const char* what;
  int held;  // 1: of another user's copy that holds it; 0: made unreadable
};
extern const unopenable_lock_kind unopenable_lock_kinds[2];

// 1 when this run can show the kind; 0, with a line that says it is skipped,
// for another user's copy in a run that is not the administrator's (only
// the administrator can start a copy of another user).
int unopenable_lock_shown(const unopenable_lock_kind& kind);

// Makes "<file>.lock" in the working folder: with held 0 one nobody may
// read (mode 0); with held 1 one of this process, readable by all, with this
// process's number in it and its lock held (which only a test run by the
// administrator can show as another user's). Its open file goes to *fd (the
// caller closes it, and the lock goes with it); what the program then says
// of the lock file goes to *why, e.g. "s.cfg.lock may not be opened by this
// user: Permission denied". 1 when made; 0 when the system refused a step
// (*fd then -1).
int unopenable_lock_make(const std::string& file, int held, int* fd, std::string* why);
