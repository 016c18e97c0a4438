// The handler of pool records that must do nothing per frame (data stores of
// other objects, records of unknown kinds waiting for their release): it
// returns at once.
#include "guest/aimed_track_poses/aimed_track_poses.h"

GUEST_ROUTINE(8003A9F0, 8003A9F4) { g::ret(); }
