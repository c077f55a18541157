#pragma once

// <windows.h> as every Win32 file includes it: no min/max macros, the wide
// calls, none of the rarely used parts. It defines BLACKNESS
// as macros and declares HDC, BitBlt and Ellipse, names the forms' gdi::
// calls share: a file includes the platform's own headers first and this
// after them (platform/form/gdi.h stops the build otherwise), and names
// nothing of gdi:: itself.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Newer than the headers of some mingw-w64 releases.
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
