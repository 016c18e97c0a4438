// Steps of a test that the file permissions must refuse: the administrator
// passes every permission, so when the suite runs as the administrator the
// steps run in a forked child that has given those rights up for good (the
// user and group "nobody", 65534) before it starts them. Run as any other
// user, the child keeps that user.
#pragma once
#include <functional>
#include <string>

// In a child process: gives the administrator's rights up when this process
// has them. 1 when the process now runs as a user the permissions bind; 0
// with the reason in why (the system refused the change of user, or the
// rights are still there after it).
int unprivileged_drop(std::string* why);
// Gives the file or folder, and all a folder holds, to the user the child
// runs as, so that it may work there as its owner; 1 when done (nothing to
// do for a user that is no administrator).
int unprivileged_give(const std::string& path);
// Runs `body` in a forked child that gave the rights up; the text the body
// returns comes back in *out. 1 when the body ran to its end; 0 with the
// reason in why when the rights could not be given up or the child ended
// otherwise.
int unprivileged_run(const std::function<std::string()>& body, std::string* out, std::string* why);
// The command line run through the shell in such a child: its exit code, or
// 128 + the number of the signal that ended it (as shell_run); -1 with the
// reason in why when the rights could not be given up.
int unprivileged_shell_run(const std::string& command, std::string* why);
