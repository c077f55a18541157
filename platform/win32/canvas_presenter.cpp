/*
 * Copies the changed parts of a driver's canvas to a window, and finds the DPI the window is drawn
 * at. Present asks the driver whether anything is due, has the plan turn the dirty rectangles into
 * copies, and reports back once they are done.
 */
#include "platform/win32/canvas_presenter.h"

void CanvasPresenter::Present(HWND window, EventDriver& driver) {
  if (window == nullptr || !driver.WantsPresent()) return;
  const Canvas& canvas = driver.TheCanvas();
  if (canvas.Width() != plan_width_ || canvas.Height() != plan_height_) {
    // Allocates: only when the drawing area has a new size.
    plan_.Resize(canvas.Width(), canvas.Height());
    plan_width_ = canvas.Width();
    plan_height_ = canvas.Height();
  }
  RECT client{};
  GetClientRect(window, &client);
  const PixelRect bounds = Intersection(canvas.Bounds(), {0, 0, client.right, client.bottom});
  HDC dc = GetDC(window);
  // Presented is not called here, so the driver is not told of a showing that did not happen.
  if (dc == nullptr) return;
  // Each rectangle is sent as a top-down bitmap of its own rows: canvas rows
  // are 0x00RRGGBB, which is a 32-bit DIB's blue, green, red, unused.
  BITMAPINFO bitmap{};
  bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
  bitmap.bmiHeader.biWidth = canvas.Width();
  bitmap.bmiHeader.biPlanes = 1;
  bitmap.bmiHeader.biBitCount = 32;
  bitmap.bmiHeader.biCompression = BI_RGB;
  for (const PixelRect& planned : plan_.Plan(canvas.Dirty())) {
    const PixelRect rect = Intersection(planned, bounds);
    if (rect.Empty()) continue;
    // A negative height marks the rows as top-down: 20 rows are given as -20.
    bitmap.bmiHeader.biHeight = -rect.height;
    // The row pointer already starts at rect.y, so the source y is 0, while x still counts from
    // the canvas's left edge.
    SetDIBitsToDevice(dc, rect.x, rect.y, static_cast<DWORD>(rect.width), static_cast<DWORD>(rect.height), rect.x, 0,
                      0, static_cast<UINT>(rect.height), canvas.Row(rect.y), &bitmap, DIB_RGB_COLORS);
  }
  ReleaseDC(window, dc);
  driver.Presented();
}

double WindowDpi(HWND window) {
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  // Looked up at run time, because a direct import would keep the program from starting where
  // user32 lacks the function.
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    if (FARPROC address = GetProcAddress(user32, "GetDpiForWindow")) {
      const auto get_dpi = reinterpret_cast<GetDpiForWindowCall>(reinterpret_cast<void*>(address));
      if (const UINT dpi = get_dpi(window); dpi != 0) return dpi;
    }
  }
  HDC dc = GetDC(window);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc != nullptr) ReleaseDC(window, dc);
  return dpi;
}
