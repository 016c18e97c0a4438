// The network client and LAN host live here.
