// Files of a test's own at /etc's names (a hosts file, a resolv.conf), seen
// by the calling process and what it starts from then on, and by nothing
// else on the machine. In a mount namespace of its own, its mounts kept
// from the machine's, a memory file system takes /etc's place; each entry
// of the machine's /etc but those the test gives is bound back over it, and
// the test's files are written into it. So a name that the machine's /etc
// lacks (a minimal system has no hosts file) is given all the same, and
// the machine's /etc is never written.
//
// Call it as root, or inside a user namespace where the process holds the
// rights, while the process has a single thread. A chroot whose / is no
// mount point of its own lets no mount be kept from the machine's (its
// mounts cannot be made private): the call then mounts nothing and says so.
#pragma once
#include <string>
#include <utility>
#include <vector>

// Each file's name in /etc and its text. "" when in place, else why not.
std::string own_etc_files(const std::vector<std::pair<std::string, std::string>>& files);
// Takes the memory file system off /etc again (the machine's entries show
// there once more); 1 when done.
int own_etc_files_undo();
