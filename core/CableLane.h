#pragma once

#include <cstdint>

// The two ways a message goes from the sending thread onto the cable. The host's go out when they
// are due. The window's keep their own order, and a long one (any dump) goes onto the cable only
// when the cable is free and no host message is due, so that the host is held back by one window
// message at most, however dense it plays and however many dumps the window sends.
enum class CableLane : std::uint8_t
{
    host,
    window,
    windowTracked   // a window message whose leaving the output tracks (a bank transmit's dumps)
};
