#pragma once

#include <optional>
#include <vector>

#include "platform/kit/pixel_rect.h"

struct _XDisplay;

// Where the monitors are on the root window and what of them the desktop's
// docks and bars leave to windows. Rectangles are pixels on the root.

// The screen's monitors, the primary one first: RandR's monitors, else
// Xinerama's screens, else the whole screen as one.
std::vector<PixelRect> Monitors(_XDisplay* display);
// Of `monitors` (the primary first), the one that holds the centre of
// `window`, else the one it overlaps most, else the primary.
PixelRect MonitorOf(const std::vector<PixelRect>& monitors, const PixelRect& window);
// The area windows may cover on `monitor`: the desktop's work area (EWMH
// has one rectangle for all monitors together) within the monitor; the
// whole monitor where none is published or the two do not meet.
PixelRect WorkAreaOn(const PixelRect& monitor, const std::optional<PixelRect>& desktop_area);

// The strip a dock or bar reserves along the screen's edges
// (_NET_WM_STRUT_PARTIAL): its widths from the left, right, top and bottom
// edge of the screen, and the stretch of each edge it covers (first and
// last pixel, on the root).
struct Strut {
  int left = 0, right = 0, top = 0, bottom = 0;
  int left_start_y = 0, left_end_y = 0, right_start_y = 0, right_end_y = 0;
  int top_start_x = 0, top_end_x = 0, bottom_start_x = 0, bottom_end_x = 0;
};
// What is left of `monitor` on a screen of `screen` where `struts` are
// reserved: each strip that reaches into the monitor takes its side off.
PixelRect LessStruts(const PixelRect& monitor, const PixelRect& screen, const std::vector<Strut>& struts);
// The struts of the viewable windows on the root and one level below (a
// window manager may reparent a dock, as i3 does).
std::vector<Strut> DockStruts(_XDisplay* display);
