// The shared library the test programs link holds the whole program, taken
// from the subsystems' static libraries; this file only gives the library a
// source of its own (a library target needs one).
