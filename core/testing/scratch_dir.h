// Scratch folders for tests. A folder is made under the test temporary
// folder and removed with all it holds by scratch_dir_remove, or when the
// process that made it ends through exit() (the child of a death test leaves
// that way and never reaches its fixture's TearDown).
#pragma once
#include <string>

// Makes "<temp>/<prefix>XXXXXX"; returns its path, or "" when it can't.
std::string scratch_dir_make(const char* prefix);
// Removes the folder and everything in it.
void scratch_dir_remove(const std::string& dir);
