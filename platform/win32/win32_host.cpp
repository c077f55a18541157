// The Windows desktop backend: one Win32 window made from the form's
// property table, its events turned into EventDriver calls, and the changed
// rectangles of the canvas shown by a CanvasPresenter.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

// The platform's headers before <windows.h> (see windows_api.h).
#include "platform/kit/desktop_backend.h"
#include "platform/kit/event_driver.h"
#include "platform/kit/startup_failure.h"
#include "platform/kit/units.h"
#include "platform/win32/canvas_presenter.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/system_text.h"
#include "platform/win32/tick_wait.h"
#include "platform/win32/windows_api.h"

namespace {

constexpr wchar_t kWindowClass[] = L"PlatformFormWindow";
// While Windows runs a modal loop of its own (the window being moved, its
// window menu open) our loop does not run; a window timer keeps the ticks
// coming meanwhile.
constexpr UINT_PTR kModalLoopTimer = 1;
// Posted to the window to maximize it again (see WM_SIZE).
constexpr UINT kMaximizeAgain = WM_APP + 1;

// The classic runtime's shift argument of KeyDown: 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState() {
  int shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= 1;
  if (GetKeyState(VK_CONTROL) < 0) shift |= 2;
  if (GetKeyState(VK_MENU) < 0) shift |= 4;
  return shift;
}

MONITORINFO MonitorOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    info.rcMonitor = info.rcWork = screen;
  }
  return info;
}

int Pixels(int twips, double twips_per_pixel) { return static_cast<int>(std::lround(twips / twips_per_pixel)); }

class Win32WindowRun {
 public:
  Win32WindowRun(Form& form, const char* program)
      : form_(form), program_(program), instance_(GetModuleHandleW(nullptr)) {}
  ~Win32WindowRun();
  Win32WindowRun(const Win32WindowRun&) = delete;
  Win32WindowRun& operator=(const Win32WindowRun&) = delete;

  int Run();

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

  bool OpenWindow();
  void PlaceWindow();
  void CoverMonitor();
  void RefreshFrame();
  void ClientResized();
  void Present();
  // One pass of the loop's own work: the tick if one is due, then the picture.
  void Step();
  std::int64_t Now() const { return wait_.Now(); }
  int Fail(StartupFailure kind, const std::string& detail) const;

  Form& form_;
  const char* program_;
  HINSTANCE instance_;
  TickWait wait_;
  // Made once the drawing area's size and units are known (OpenWindow).
  std::unique_ptr<EventDriver> driver_;
  HWND window_ = nullptr;
  HWND owner_ = nullptr;  // hidden; keeps a non-tool window off the taskbar
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  CanvasPresenter presenter_;
  bool class_registered_ = false;
  bool covers_monitor_ = false;
  bool wants_maximized_ = false;  // a framed window shown maximized
  bool shown_ = false;
  bool maximize_asked_again_ = false;
  bool closed_ = false;
};

Win32WindowRun::~Win32WindowRun() {
  if (window_ != nullptr) DestroyWindow(window_);
  if (owner_ != nullptr) DestroyWindow(owner_);
  if (class_registered_) UnregisterClassW(kWindowClass, instance_);
  if (big_icon_ != nullptr) DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
}

int Win32WindowRun::Fail(StartupFailure kind, const std::string& detail) const {
  return ReportStartupFailure(program_, kind, detail);
}

LRESULT CALLBACK Win32WindowRun::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    if (auto* run = static_cast<Win32WindowRun*>(create->lpCreateParams)) {
      run->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(run));
    }
  }
  auto* run = reinterpret_cast<Win32WindowRun*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (run == nullptr || run->window_ != window) return DefWindowProcW(window, message, wparam, lparam);
  return run->Handle(message, wparam, lparam);
}

LRESULT Win32WindowRun::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  const bool open = driver_ != nullptr;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // every pixel comes from the canvas
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(window_, &paint) == nullptr) return 0;
      const RECT area = paint.rcPaint;
      EndPaint(window_, &paint);
      if (open && !IsRectEmpty(&area)) {
        driver_->Exposed({area.left, area.top, area.right - area.left, area.bottom - area.top});
        Present();
      }
      return 0;
    }
    case WM_SIZE:
      // A window manager may take the maximized state away from a window
      // that was mapped with it and has no sizing border (openbox does, under
      // wine); once the window is on screen the same request is granted, so
      // it is made once more.
      if (wparam == SIZE_RESTORED && shown_ && wants_maximized_ && !maximize_asked_again_) {
        maximize_asked_again_ = true;
        PostMessageW(window_, kMaximizeAgain, 0, 0);
      }
      if (open && wparam != SIZE_MINIMIZED) {
        ClientResized();
        Present();
      }
      return 0;
    case kMaximizeAgain:
      ShowWindow(window_, SW_MAXIMIZE);
      return 0;
    case WM_MOVE:
      if (open) RefreshFrame();
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (open) {
        driver_->KeyDown(static_cast<int>(wparam), ShiftState(), Now());
        Present();
      }
      // The system keys keep their meaning (Alt+F4 closes, Alt+Space opens
      // the window menu).
      return message == WM_SYSKEYDOWN ? DefWindowProcW(window_, message, wparam, lparam) : 0;
    case WM_CLOSE:
      closed_ = true;
      return 0;
    case WM_DESTROY:
      closed_ = true;
      return 0;
    case WM_NCDESTROY: {
      const HWND window = window_;
      window_ = nullptr;
      return DefWindowProcW(window, message, wparam, lparam);
    }
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
      SetTimer(window_, kModalLoopTimer, USER_TIMER_MINIMUM, nullptr);
      return 0;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
      KillTimer(window_, kModalLoopTimer);
      return 0;
    case WM_TIMER:
      if (wparam == kModalLoopTimer) {
        if (open) Step();
        return 0;
      }
      break;
    case WM_DPICHANGED:
      if (open) {
        driver_->Window().twips_per_pixel = TwipsPerPixel(LOWORD(wparam));
        if (covers_monitor_) {
          CoverMonitor();
        } else {
          const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
          SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      return 0;
    case WM_DISPLAYCHANGE:
      if (covers_monitor_) CoverMonitor();
      break;
    default:
      break;  // the mouse and everything else: the system's default
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

bool Win32WindowRun::OpenWindow() {
  const FormProperties& properties = form_.Properties();
  const bool borderless = properties.border_style == BorderStyle::BSNone;
  const bool tool_window = properties.border_style == BorderStyle::FixedToolWindow;

  if (properties.icon) {
    // The icon resource, at the sizes the title bar and Alt+Tab ask for.
    const auto load = [&](int size_metric) {
      const int side = GetSystemMetrics(size_metric);
      return static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, side, side, 0));
    };
    big_icon_ = load(SM_CXICON);
    small_icon_ = load(SM_CXSMICON);
  }
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = &Win32WindowRun::WindowProcedure;
  window_class.hInstance = instance_;
  window_class.hIcon = big_icon_;
  window_class.hIconSm = small_icon_;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  if (RegisterClassExW(&window_class) == 0) {
    Fail(StartupFailure::NoWindowClass, Failure("RegisterClassEx", GetLastError()));
    return false;
  }
  class_registered_ = true;

  // A fixed tool window: a thin caption with the window menu's close box, no
  // sizing border, only the buttons the table asks for; a tool window has no
  // taskbar button. Without a border: a bare popup.
  DWORD style = WS_POPUP;
  DWORD ex_style = 0;
  if (!borderless) {
    style = WS_CAPTION | WS_SYSMENU;
    if (properties.min_button) style |= WS_MINIMIZEBOX;
    if (properties.max_button) style |= WS_MAXIMIZEBOX;
  }
  if (tool_window) ex_style |= WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
  if (!properties.show_in_taskbar && !tool_window) {
    // An owned window gets no taskbar button, as the classic runtime does it.
    owner_ = CreateWindowExW(0, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);
  }

  // The normal size at the usual 15 twips a pixel; PlaceWindow corrects it
  // for the monitor's DPI once the window exists.
  const double twips = TwipsPerPixel(96.0);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (borderless || properties.start_up_position == StartUpPosition::Manual) {
    x = Pixels(properties.left, twips);
    y = Pixels(properties.top, twips);
  }
  const std::wstring caption = Widen(properties.caption);
  const HWND created = CreateWindowExW(ex_style, kWindowClass, caption.c_str(), style, x, y,
                                       std::max(1, Pixels(properties.width, twips)),
                                       std::max(1, Pixels(properties.height, twips)), owner_, nullptr, instance_, this);
  if (created == nullptr) {
    Fail(StartupFailure::NoWindow, Failure("CreateWindowEx", GetLastError()));
    return false;
  }
  covers_monitor_ = borderless && properties.window_state == WindowState::Maximized;
  PlaceWindow();

  RECT client{};
  GetClientRect(window_, &client);
  driver_ = std::make_unique<EventDriver>(form_, std::max(1L, client.right), std::max(1L, client.bottom),
                                          TwipsPerPixel(WindowDpi(window_)));
  RefreshFrame();
  return true;
}

// The normal position and size in this monitor's pixels; a borderless
// maximized window instead covers the monitor it is on.
void Win32WindowRun::PlaceWindow() {
  if (covers_monitor_) {
    CoverMonitor();
    return;
  }
  const FormProperties& properties = form_.Properties();
  const double twips = TwipsPerPixel(WindowDpi(window_));
  const int width = std::max(1, Pixels(properties.width, twips));
  const int height = std::max(1, Pixels(properties.height, twips));
  RECT now{};
  GetWindowRect(window_, &now);
  int x = now.left, y = now.top;
  if (properties.start_up_position == StartUpPosition::CenterScreen) {
    const RECT work = MonitorOf(window_).rcWork;
    x = work.left + (work.right - work.left - width) / 2;
    y = work.top + (work.bottom - work.top - height) / 2;
  } else if (properties.start_up_position == StartUpPosition::Manual) {
    x = Pixels(properties.left, twips);
    y = Pixels(properties.top, twips);
  }
  SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowRun::CoverMonitor() {
  const RECT area = MonitorOf(window_).rcMonitor;
  SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame is what the outer rectangle has beyond the drawing area.
void Win32WindowRun::RefreshFrame() {
  RECT outer{}, client{};
  POINT origin{0, 0};
  if (!GetWindowRect(window_, &outer) || !GetClientRect(window_, &client) || !ClientToScreen(window_, &origin)) return;
  driver_->SetFrame({origin.x - outer.left, origin.y - outer.top, outer.right - (origin.x + client.right),
                     outer.bottom - (origin.y + client.bottom)});
}

void Win32WindowRun::ClientResized() {
  RECT client{};
  if (!GetClientRect(window_, &client) || client.right <= 0 || client.bottom <= 0) return;
  driver_->Resized(client.right, client.bottom);
  RefreshFrame();
}

void Win32WindowRun::Present() {
  if (driver_ != nullptr) presenter_.Present(window_, *driver_);
}

void Win32WindowRun::Step() {
  driver_->TickIfDue(Now());
  Present();
}

int Win32WindowRun::Run() {
  if (!OpenWindow()) return 1;

  driver_->Load(Now());
  if (driver_->UnloadRequested()) return 0;
  wants_maximized_ = form_.Properties().window_state == WindowState::Maximized && !covers_monitor_;
  ShowWindow(window_, wants_maximized_ ? SW_SHOWMAXIMIZED : SW_SHOW);
  shown_ = true;
  if (covers_monitor_) SetForegroundWindow(window_);
  ClientResized();
  driver_->Shown(Now());
  Present();

  while (!closed_ && !driver_->UnloadRequested()) {
    wait_.Until(driver_->NextTick());
    MSG message;
    while (!closed_ && !driver_->UnloadRequested() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        closed_ = true;
        break;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!closed_) Step();
  }
  return 0;
}

}  // namespace

int RunInDesktopWindow(Form& form, const char* program_name) {
  Win32WindowRun run(form, program_name);
  return run.Run();
}
