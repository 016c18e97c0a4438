// The game's input word and gun coordinates (once per emulated frame).
#pragma once

// Writes vdl_inputs and the gun coordinates from the front end's input
// state; writes nothing while recorded or scripted inputs drive the game.
void pz31_input_update();
// A coin request: the coin bit closes four times over the next 48 frames.
void fe_coin_request();
