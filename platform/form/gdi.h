#pragma once

#include <cstdint>

#include "common/color.h"

class FormWindow;

// <windows.h> defines BLACKNESS as a macro, which would turn the
// declaration below into nonsense: a Win32 file includes the platform's
// headers first and <windows.h> after them (platform/win32/windows_api.h),
// and names nothing of gdi:: itself.
#if defined(BLACKNESS)
#error "platform/form/gdi.h must come before <windows.h>"
#endif

// The drawing calls a window makes through its device context (BitBlt,
// Ellipse), with the names and arguments the programs call them by, done on
// the platform's canvas so they behave the same on every system. In a namespace of their own, so they can meet the system's
// calls of the same names. A device context is a window's drawing surface
// with the pen and brush its form last set.
namespace gdi {

struct DeviceContext {
  FormWindow* window = nullptr;  // the window whose drawing area it draws on
  ColorValue pen = 0;
  ColorValue brush = 0;
  bool hollow_brush = true;  // a transparent fill style: outlines only
};
using HDC = DeviceContext*;

// The raster operation that needs no source and that the programs use.
inline constexpr std::uint32_t BLACKNESS = 0x00000042;

// Fills the rectangle at (x, y), width by height pixels, clipped, in black
// for BLACKNESS; the source is not read. Returns nonzero when done,
// 0 for an operation it does not know.
int BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x, int source_y,
           std::uint32_t raster_operation);

// The ellipse in the box [left, right) x [top, bottom), outlined with the pen
// and filled with the brush (see Canvas::Ellipse). Returns nonzero.
int Ellipse(HDC dc, int left, int top, int right, int bottom);

}  // namespace gdi
