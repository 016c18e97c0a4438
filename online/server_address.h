// The lobby server's address as the player writes it (the ONLINE page's
// keyboard, "server=" of online.cfg), checked and written in its plain form.
#pragma once

// The text checked and normalised (host in lower case, an IPv4 address and
// the port without leading zeros, every digit read): the message of the first
// failed check ("The port must be from 1 to 65535."), or null with the result
// in out.
const char* online_check_server(const char* text, char out[64]);
