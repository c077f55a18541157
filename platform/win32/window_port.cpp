/*
 * Routes each window's messages to the host and the runner, and puts the runner's canvas on
 * screen. Creating a window passes the port itself along, so WindowProcedure can record the handle
 * in windows_ and find the port again for later messages; Handle sees them first and Shared takes
 * what it leaves. A window's index in windows_ is also its runner number, so AddToRunner takes the
 * windows in the order they were created. The runner calls back through Deliver to pump messages
 * and through Present to draw.
 */
#include "platform/win32/window_port.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/kit/units.h"

namespace {

// While Windows runs a modal loop of its own (a window being moved, its
// window menu open) the runner's loop does not run; a window timer keeps the
// ticks coming meanwhile.
constexpr UINT_PTR kModalLoopTimer = 1;

}  // namespace

WindowPort::WindowPort(const wchar_t* class_name, RunKind kind, const char* program)
    : class_name_(class_name), instance_(GetModuleHandleW(nullptr)), runner_(*this, kind, program) {}

WindowPort::~WindowPort() {
  for (const HWND window : windows_) {
    if (window == nullptr) continue;
    // The derived host is gone: its windows get the default handling now.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // DestroyWindow sends the window's last messages before it returns; with the pointer cleared
    // they neither reach the pure virtual Handle nor change windows_ during this loop.
    DestroyWindow(window);
  }
  if (owner_ != nullptr) DestroyWindow(owner_);
  // A class can be unregistered only once no window of it is left, so this follows the windows and
  // the owner.
  if (class_registered_) UnregisterClassW(class_name_, instance_);
  if (big_icon_ != nullptr) DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
}

bool WindowPort::RegisterWindowClass(HICON big_icon, HICON small_icon) {
  // Stored before the registration, so the destructor frees the icons even if it fails.
  big_icon_ = big_icon;
  small_icon_ = small_icon;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &WindowPort::WindowProcedure;
  window_class.hInstance = instance_;
  window_class.hIcon = big_icon;
  window_class.hIconSm = small_icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = class_name_;
  if (RegisterClassExW(&window_class) == 0) return false;
  class_registered_ = true;
  return true;
}

HWND WindowPort::CreatePortWindow(DWORD ex_style, const std::wstring& caption, DWORD style, int x, int y, int width,
                                  int height, HWND parent) {
  return CreateWindowExW(ex_style, class_name_, caption.c_str(), style, x, y, width, height, parent, nullptr, instance_,
                         this);
}

HWND WindowPort::CreateOwner() {
  // The null last argument keeps the owner out of windows_ and so out of the numbering.
  owner_ = CreateWindowExW(0, class_name_, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
  return owner_;
}

bool WindowPort::AddToRunner(Form& form) {
  const HWND window = windows_[runner_.WindowCount()];
  RECT client{};
  GetClientRect(window, &client);
  // An empty client area is passed on as 1 by 1, so the runner never starts a window with a zero
  // size.
  return runner_
      .AddWindow(form, std::max(1L, client.right), std::max(1L, client.bottom), TwipsPerPixel(WindowDpi(window)))
      .has_value();
}

Form& WindowPort::Adopt(std::unique_ptr<Form> form) {
  forms_.push_back(std::move(form));
  return *forms_.back();
}

void WindowPort::ClientResized(std::size_t window) {
  RECT client{};
  if (!GetClientRect(windows_[window], &client) || client.right <= 0 || client.bottom <= 0) return;
  runner_.SizeGranted(window, client.right, client.bottom);
}

LRESULT CALLBACK WindowPort::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Windows sends WM_NCCREATE before CreateWindowExW returns, so the handle is already recorded
  // when the later creation messages look for it.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    if (auto* port = static_cast<WindowPort*>(create->lpCreateParams)) {
      port->windows_.push_back(window);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(port));
    }
  }
  // The owner, and every window once its host is gone, has no port.
  auto* port = reinterpret_cast<WindowPort*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (port == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  const auto found = std::find(port->windows_.begin(), port->windows_.end(), window);
  if (found == port->windows_.end()) return DefWindowProcW(window, message, wparam, lparam);
  const auto number = static_cast<std::size_t>(found - port->windows_.begin());
  if (const auto handled = port->Handle(number, message, wparam, lparam)) return *handled;
  return port->Shared(number, message, wparam, lparam);
}

void WindowPort::Paint(std::size_t window) {
  PAINTSTRUCT paint;
  // BeginPaint validates the update region; without it WM_PAINT would keep coming. Only the
  // rectangle is taken from it, and EndPaint comes before the drawing because Present gets a
  // device context of its own.
  if (BeginPaint(windows_[window], &paint) == nullptr) return;
  const RECT area = paint.rcPaint;
  EndPaint(windows_[window], &paint);
  if (InRunner(window) && !IsRectEmpty(&area)) {
    runner_.Exposed(window, {area.left, area.top, area.right - area.left, area.bottom - area.top});
    runner_.PresentNow(window);
  }
}

LRESULT WindowPort::Shared(std::size_t window, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND handle = windows_[window];
  const bool open = InRunner(window);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // every pixel comes from the canvas
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_SIZE:
      if (open && wparam != SIZE_MINIMIZED) {
        ClientResized(window);
        runner_.PresentNow(window);
      }
      return 0;
    case WM_DPICHANGED:
      if (open) {
        // The runner learns the new scale before the host resizes the window, so a WM_SIZE sent by
        // that resize is handled at the new twips.
        runner_.TwipsPerPixelChanged(window, TwipsPerPixel(LOWORD(wparam)));
        DpiChanged(window, *reinterpret_cast<const RECT*>(lparam));
      }
      return 0;
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
      SetTimer(handle, kModalLoopTimer, USER_TIMER_MINIMUM, nullptr);
      return 0;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
      KillTimer(handle, kModalLoopTimer);
      return 0;
    case WM_TIMER:
      if (wparam == kModalLoopTimer) {
        if (open) runner_.Step();
        return 0;
      }
      break;
    case WM_DESTROY:
      // Destroyed by another program, or taken along by its parent.
      if (open) runner_.WindowGone(window, std::to_string(reinterpret_cast<std::uintptr_t>(handle)));
      return 0;
    case WM_NCDESTROY:
      // The slot is cleared, not erased, so later windows keep their numbers; the handle saved
      // above still serves the default call.
      windows_[window] = nullptr;
      return DefWindowProcW(handle, message, wparam, lparam);
    default:
      break;
  }
  return DefWindowProcW(handle, message, wparam, lparam);
}

void WindowPort::Deliver(Runner& runner) {
  // Once the run has ended (a form unloaded in a handler) the messages
  // after it are not for it.
  MSG message;
  while (!runner.Ended() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      runner.EndSignal();
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void WindowPort::Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) {
  const HWND handle = windows_[window];
  if (handle == nullptr) return;
  RECT client{};
  GetClientRect(handle, &client);
  // The canvas and the client area can differ in size, so drawing is clipped to what both have.
  const PixelRect bounds = Intersection(canvas.Bounds(), {0, 0, client.right, client.bottom});
  HDC dc = GetDC(handle);
  if (dc == nullptr) return;
  // Each rectangle is sent as a top-down bitmap of its own rows: canvas rows
  // are 0x00RRGGBB, which is a 32-bit DIB's blue, green, red, unused.
  BITMAPINFO bitmap{};
  bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
  bitmap.bmiHeader.biWidth = canvas.Width();
  bitmap.bmiHeader.biPlanes = 1;
  bitmap.bmiHeader.biBitCount = 32;
  bitmap.bmiHeader.biCompression = BI_RGB;
  for (const PixelRect& planned : rects) {
    const PixelRect rect = Intersection(planned, bounds);
    if (rect.Empty()) continue;
    // A negative height marks the rows as top-down. For a 30 by 5 rectangle at (10, 20) the bitmap
    // is the 5 rows starting at canvas row 20, and column 10 is the source's left edge; biWidth
    // stays the canvas's width, so the step from row to row is a full canvas row.
    bitmap.bmiHeader.biHeight = -rect.height;
    SetDIBitsToDevice(dc, rect.x, rect.y, static_cast<DWORD>(rect.width), static_cast<DWORD>(rect.height), rect.x, 0,
                      0, static_cast<UINT>(rect.height), canvas.Row(rect.y), &bitmap, DIB_RGB_COLORS);
  }
  ReleaseDC(handle, dc);
}

double WindowDpi(HWND window) {
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    // Looked up at run time because older Windows versions lack the function, and a direct import
    // would keep the program from loading there. Without it, or when it returns 0, the device
    // context's vertical DPI is used.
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
