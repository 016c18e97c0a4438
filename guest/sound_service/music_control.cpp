// Music control: the game names the track the per-frame sound service is to
// play, or releases the music so that it ends by itself and the service
// leaves channel 0 alone until the next track is named.
#include "guest/sound_service/sound_service.h"

using namespace sound_service;

// Names the track to play: a0 = track (low 16 bits, signed; -1 none).
GUEST_ROUTINE(800A0140, 800A01A4) {
  // The split between the steps is an estimate: the description gives only
  // the range: the frame and the track's test 7, the new track's stop and
  // store 5, the stop word's test 3, the stop's 8, ra's reload 1, the return;
  // the places laid out from these, word after word.
  gx::frame fr(24, 16);
  const s16 track = s16(g::r(g::A0));
  g::charge(7);
  if (track != g::rds16(kRequestedTrack)) {
    if (!call1(kChannelStop, 0x800A0160u, 0)) return;  // channel 0 := 0
    g::pc(0x800A0168u);
    g::wr16(kRequestedTrack, u16(track));
    g::charge(2);
  } else {
    gx::skips(5);  // the stop and the new track's store
  }
  g::pc(0x800A0170u);
  g::charge(3);
  if (g::rd32(kMusicStop) != 0) {
    g::wr16(kCurrentTrack, u16(g::rd16(kRequestedTrack) + 1));
    g::charge(4);
    if (!call1(kChannelStop, 0x800A0190u, 0)) return;
    g::pc(0x800A0198u);
    g::wr32(kMusicStop, 0);
    g::charge(1);
  } else {
    gx::skips(8);  // the next track, the stop and the word's clearing
  }
  g::charge(1);
  fr.pop();
  g::ret();
}

// Releases the music: bit 0x2000 on channel 0, no track requested, the
// service's music step held off.
GUEST_ROUTINE(800A027C, 800A02AC) {
  // The frame 2 before the call, the two stores with their values and
  // addresses 5 and ra's reload 1 after it (an estimate: the description
  // gives only the range).
  gx::frame fr(24, 16);
  g::charge(2);
  if (!call1(kChannelRelease, 0x800A0288u, 0)) return;
  g::pc(0x800A0290u);
  g::wr16(kRequestedTrack, 0xFFFFu);
  g::wr32(kMusicStop, 1);
  g::charge(6);
  fr.pop();
  g::ret();
}
