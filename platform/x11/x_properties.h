#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/kit/running_window.h"

struct _XDisplay;

// Reading the window properties the X port goes by, and the one way it asks
// the window manager for something: a client message to the root window.

// A property of 32-bit items of `window` (at most `most` of them), empty when unset.
std::vector<unsigned long> PropertyLongs(_XDisplay* display, unsigned long window, const char* property,
                                         long most = 64);
// The frame a window manager says it has put (or will put) round `window`
// (_NET_FRAME_EXTENTS), if it has said.
std::optional<WindowFrame> FrameExtents(_XDisplay* display, unsigned long window);
// A list of atoms (a property's items) holds both `first` and `second`.
bool HasBothAtoms(_XDisplay* display, const std::vector<unsigned long>& atoms, const char* first, const char* second);

// Sends the client message `type` about `window` to the root window, where
// the window manager listens (EWMH), with `data` as its five longs.
void SendToManager(_XDisplay* display, unsigned long window, const char* type, const std::array<long, 5>& data);
