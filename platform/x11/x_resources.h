#pragma once

// The logical DPI an X desktop sets in its resource database (the Xft.dpi
// line of the text XResourceManagerString returns), or 0 when the text is
// missing or sets none. The text is read without an X call, so the reading
// is tested without a display.
double XftDpiFromResources(const char* resources);

struct _XDisplay;

// The same for the desktop of an open display, or 0.
double XftDpi(_XDisplay* display);
