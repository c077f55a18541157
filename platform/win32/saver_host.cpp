// A screen saver (.scr) on Windows: the protocol Windows speaks to one,
// handled here (mingw-w64's scrnsave library is an empty archive). `/s`
// covers every monitor with a topmost borderless window of its own form and
// ends on a key, a click, a real move of the mouse or losing activation;
// `/p HWND` draws into a child filling the preview window HWND until that
// goes; `/c` and everything else say that there is nothing to set. The
// windows' events go to EventDriver through FormLink, as in win32_host.cpp.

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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/present_plan.h"
#include "platform/kit/units.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/saver_link.h"
#include "platform/win32/scr_arguments.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr wchar_t kSaverClass[] = L"PlatformScreenSaverWindow";
// How far the mouse may move from where it was when the saver started
// before that counts as the user coming back (Windows sends moves of no
// distance, and a table may shake a little).
constexpr int kMouseSlack = 4;

std::wstring Widen(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<std::size_t>(length - 1));
  return wide;
}

// The logical DPI of the window's monitor (Windows 10 and later), else the system's.
double WindowDpi(HWND window) {
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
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

BOOL CALLBACK CollectMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

class SaverRun;

// One window of the saver and the form drawn in it.
struct SaverView {
  SaverRun* run = nullptr;
  FormLink* link = nullptr;
  HWND window = nullptr;
  PresentPlan plan;
  int plan_width = 0;
  int plan_height = 0;
};

class SaverRun {
 public:
  SaverRun(SaverForms& forms, const char* program, const char* title)
      : forms_(forms), program_(program), title_(Widen(title)), instance_(GetModuleHandleW(nullptr)) {}
  ~SaverRun();
  SaverRun(const SaverRun&) = delete;
  SaverRun& operator=(const SaverRun&) = delete;

  int FullScreen();
  int Preview(HWND parent);
  int NoSettings(HWND owner);

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(SaverView& view, UINT message, WPARAM wparam, LPARAM lparam);
  // Handled only full screen: the user coming back ends the saver.
  bool UserInput(UINT message, WPARAM wparam, LPARAM lparam);

  bool Prepare();
  SaverView* OpenView(HWND parent, DWORD style, DWORD ex_style, const RECT& area);
  void Start(SaverView& view);
  void ClientResized(SaverView& view);
  void Present(SaverView& view);
  void Step();
  void WaitForEvent();
  int Loop();
  void End() { ending_ = true; }
  bool Ours(HWND window) const;
  std::int64_t Now() const;
  int Fail(const std::string& why) const;

  SaverForms& forms_;
  const char* program_;
  std::wstring title_;
  HINSTANCE instance_;
  LARGE_INTEGER frequency_{};
  HANDLE timer_ = nullptr;
  HICON icon_ = nullptr;
  bool class_registered_ = false;
  std::vector<std::unique_ptr<SaverView>> views_;
  bool full_screen_ = false;
  HWND preview_parent_ = nullptr;
  HWND owner_ = nullptr;  // hidden; keeps the full-screen windows off the taskbar
  POINT start_cursor_{};
  bool ending_ = false;
};

SaverRun::~SaverRun() {
  for (const auto& view : views_) {
    if (view->window != nullptr) DestroyWindow(view->window);
  }
  if (owner_ != nullptr) DestroyWindow(owner_);
  if (full_screen_) ShowCursor(TRUE);
  if (class_registered_) UnregisterClassW(kSaverClass, instance_);
  if (icon_ != nullptr) DestroyIcon(icon_);
  if (timer_ != nullptr) CloseHandle(timer_);
}

std::int64_t SaverRun::Now() const {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  const std::int64_t per_second = frequency_.QuadPart;
  return count.QuadPart / per_second * 1'000'000'000 + count.QuadPart % per_second * 1'000'000'000 / per_second;
}

int SaverRun::Fail(const std::string& why) const {
  std::fprintf(stderr, "%s: %s\n", program_, why.c_str());
  return 1;
}

bool SaverRun::Ours(HWND window) const {
  return window == owner_ || std::any_of(views_.begin(), views_.end(), [&](const auto& view) { return view->window == window; });
}

LRESULT CALLBACK SaverRun::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    if (auto* view = static_cast<SaverView*>(create->lpCreateParams)) {
      view->window = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view));
    }
  }
  auto* view = reinterpret_cast<SaverView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view == nullptr || view->window != window) return DefWindowProcW(window, message, wparam, lparam);
  return view->run->Handle(*view, message, wparam, lparam);
}

bool SaverRun::UserInput(UINT message, WPARAM wparam, LPARAM /*lparam*/) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
      return true;
    case WM_MOUSEMOVE: {
      // Measured from where the cursor was at the start, on the screen:
      // Windows sends moves that go nowhere (the first one above all).
      POINT now{};
      if (!GetCursorPos(&now)) return false;
      return std::abs(now.x - start_cursor_.x) > kMouseSlack || std::abs(now.y - start_cursor_.y) > kMouseSlack;
    }
    case WM_ACTIVATEAPP:
      return wparam == FALSE;
    default:
      return false;
  }
}

LRESULT SaverRun::Handle(SaverView& view, UINT message, WPARAM wparam, LPARAM lparam) {
  if (full_screen_ && UserInput(message, wparam, lparam)) {
    End();
    return 0;
  }
  const bool open = view.link->IsOpen();
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // every pixel comes from the canvas
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(view.window, &paint) == nullptr) return 0;
      const RECT area = paint.rcPaint;
      EndPaint(view.window, &paint);
      if (open && !IsRectEmpty(&area)) {
        view.link->Exposed({area.left, area.top, area.right - area.left, area.bottom - area.top});
        Present(view);
      }
      return 0;
    }
    case WM_SIZE:
      if (open && wparam != SIZE_MINIMIZED) {
        ClientResized(view);
        Present(view);
      }
      return 0;
    case WM_SETCURSOR:
      if (full_screen_) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // Another program's window came to the front (one of ours taking the
      // focus from another of ours is no reason to stop).
      if (full_screen_ && LOWORD(wparam) == WA_INACTIVE && !Ours(reinterpret_cast<HWND>(lparam))) End();
      break;
    case WM_SYSCOMMAND:
      // While running, the system's own "start the screen saver" and "close"
      // commands are not for us.
      if (full_screen_ && ((wparam & 0xFFF0) == SC_SCREENSAVE || (wparam & 0xFFF0) == SC_CLOSE)) return 0;
      break;
    case WM_DPICHANGED:
      if (open) view.link->SetTwipsPerPixel(TwipsPerPixel(LOWORD(wparam)));
      return 0;
    case WM_DESTROY:
      // A preview's parent went and took its children along; a full-screen
      // window closed by someone else ends the saver too.
      End();
      return 0;
    case WM_NCDESTROY: {
      const HWND window = view.window;
      view.window = nullptr;
      return DefWindowProcW(window, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(view.window, message, wparam, lparam);
}

bool SaverRun::Prepare() {
  QueryPerformanceFrequency(&frequency_);
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (timer_ == nullptr) timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
  icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &SaverRun::WindowProcedure;
  window_class.hInstance = instance_;
  window_class.hIcon = icon_;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kSaverClass;
  if (RegisterClassExW(&window_class) == 0) return false;
  class_registered_ = true;
  return true;
}

SaverView* SaverRun::OpenView(HWND parent, DWORD style, DWORD ex_style, const RECT& area) {
  auto view = std::make_unique<SaverView>();
  view->run = this;
  view->link = &forms_.Add();
  SaverView* raw = view.get();
  views_.push_back(std::move(view));
  const HWND created = CreateWindowExW(ex_style, kSaverClass, title_.c_str(), style, area.left, area.top,
                                       std::max(1L, area.right - area.left), std::max(1L, area.bottom - area.top),
                                       parent, nullptr, instance_, raw);
  if (created == nullptr) return nullptr;
  RECT client{};
  GetClientRect(created, &client);
  raw->link->Open(std::max(1L, client.right), std::max(1L, client.bottom), TwipsPerPixel(WindowDpi(created)));
  return raw;
}

// Load, then on screen: Activate and the whole window painted.
void SaverRun::Start(SaverView& view) {
  view.link->Load(Now());
  ShowWindow(view.window, SW_SHOW);
  ClientResized(view);
  view.link->Shown(Now());
  view.link->Exposed(view.link->TheCanvas().Bounds());
  Present(view);
}

void SaverRun::ClientResized(SaverView& view) {
  RECT client{};
  if (!GetClientRect(view.window, &client) || client.right <= 0 || client.bottom <= 0) return;
  view.link->Resized(client.right, client.bottom);
}

void SaverRun::Present(SaverView& view) {
  if (view.window == nullptr || !view.link->IsOpen() || !view.link->WantsPresent()) return;
  const Canvas& canvas = view.link->TheCanvas();
  if (canvas.Width() != view.plan_width || canvas.Height() != view.plan_height) {
    // Allocates: only when the drawing area has a new size.
    view.plan.Resize(canvas.Width(), canvas.Height());
    view.plan_width = canvas.Width();
    view.plan_height = canvas.Height();
  }
  RECT client{};
  GetClientRect(view.window, &client);
  const PixelRect bounds = Intersection(canvas.Bounds(), {0, 0, client.right, client.bottom});
  HDC dc = GetDC(view.window);
  if (dc == nullptr) return;
  // Canvas rows are 0x00RRGGBB: a 32-bit DIB's blue, green, red, unused.
  BITMAPINFO bitmap{};
  bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
  bitmap.bmiHeader.biWidth = canvas.Width();
  bitmap.bmiHeader.biPlanes = 1;
  bitmap.bmiHeader.biBitCount = 32;
  bitmap.bmiHeader.biCompression = BI_RGB;
  for (const PixelRect& planned : view.plan.Plan(canvas.Dirty())) {
    const PixelRect rect = Intersection(planned, bounds);
    if (rect.Empty()) continue;
    bitmap.bmiHeader.biHeight = -rect.height;
    SetDIBitsToDevice(dc, rect.x, rect.y, static_cast<DWORD>(rect.width), static_cast<DWORD>(rect.height), rect.x, 0,
                      0, static_cast<UINT>(rect.height), canvas.Row(rect.y), &bitmap, DIB_RGB_COLORS);
  }
  ReleaseDC(view.window, dc);
  view.link->Presented();
}

void SaverRun::Step() {
  // A preview's parent may go without its child hearing of it first.
  if (preview_parent_ != nullptr && !IsWindow(preview_parent_)) End();
  for (const auto& view : views_) {
    if (view->window == nullptr) continue;
    view->link->TickIfDue(Now());
    Present(*view);
  }
}

// Sleeps until a message arrives or the earliest next tick falls due.
void SaverRun::WaitForEvent() {
  std::optional<std::int64_t> next;
  for (const auto& view : views_) {
    if (const auto tick = view->link->NextTick()) next = next ? std::min(*next, *tick) : *tick;
  }
  if (!next) {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return;
  }
  const std::int64_t wait = *next - Now();
  if (wait <= 0) return;
  if (timer_ != nullptr) {
    LARGE_INTEGER due;
    due.QuadPart = -((wait + 99) / 100);  // relative, in 100 ns units, rounded up
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      return;
    }
  }
  const auto milliseconds = static_cast<DWORD>(std::min<std::int64_t>((wait + 999'999) / 1'000'000, 1'000'000));
  MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

int SaverRun::Loop() {
  while (!ending_) {
    WaitForEvent();
    MSG message;
    while (!ending_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        End();
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!ending_) Step();
  }
  return 0;
}

int SaverRun::FullScreen() {
  if (!Prepare()) return Fail("RegisterClassEx failed");
  full_screen_ = true;
  GetCursorPos(&start_cursor_);
  std::vector<RECT> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    monitors.push_back({GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                        GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                        GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
  }
  // Topmost and borderless over each monitor. Owned by a hidden window, so
  // they have no taskbar button and, unlike tool windows, take the focus when
  // started (wine's tool windows do not get it from the window manager).
  owner_ = CreateWindowExW(0, kSaverClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
  for (const RECT& monitor : monitors) {
    if (OpenView(owner_, WS_POPUP, WS_EX_TOPMOST, monitor) == nullptr) {
      return Fail("CreateWindowEx failed");
    }
  }
  ShowCursor(FALSE);
  for (const auto& view : views_) Start(*view);
  SetForegroundWindow(views_.front()->window);
  return Loop();
}

int SaverRun::Preview(HWND parent) {
  if (!IsWindow(parent)) return Fail("the preview window is not a window");
  if (!Prepare()) return Fail("RegisterClassEx failed");
  RECT area{};
  GetClientRect(parent, &area);
  preview_parent_ = parent;
  SaverView* view = OpenView(parent, WS_CHILD, 0, area);
  if (view == nullptr) return Fail("CreateWindowEx failed");
  Start(*view);
  return Loop();
}

int SaverRun::NoSettings(HWND owner) {
  const std::wstring text = title_ + L" has no settings to change.";
  MessageBoxW(IsWindow(owner) ? owner : nullptr, text.c_str(), title_.c_str(), MB_OK | MB_ICONINFORMATION);
  return 0;
}

}  // namespace

int RunWin32Saver(SaverForms& forms, const char* program_name, const char* title, int argc, char** argv) {
  const ScrCommand command = ParseScrArguments(argc, argv);
  SaverRun run(forms, program_name, title);
  const HWND window = reinterpret_cast<HWND>(command.window);
  switch (command.mode) {
    case ScrCommand::Mode::Run:
      return run.FullScreen();
    case ScrCommand::Mode::Preview:
      return run.Preview(window);
    case ScrCommand::Mode::Configure:
      break;
  }
  return run.NoSettings(window);
}
