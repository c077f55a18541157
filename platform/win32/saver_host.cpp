// A screen saver (.scr) on Windows: the protocol Windows speaks to one,
// handled here (mingw-w64's scrnsave library is an empty archive). `/s`
// covers every monitor with a topmost borderless window of its own form and
// ends on a key, a click, a real move of the mouse or losing activation;
// `/p HWND` draws into a child filling the preview window HWND until that
// goes; `/c` and everything else say that there is nothing to set. Each
// window has a form of its own and its EventDriver, as in win32_host.cpp.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The platform's headers before <windows.h> (see windows_api.h).
#include "platform/kit/event_driver.h"
#include "platform/kit/saver_backend.h"
#include "platform/kit/startup_failure.h"
#include "platform/kit/units.h"
#include "platform/win32/canvas_presenter.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/scr_arguments.h"
#include "platform/win32/system_text.h"
#include "platform/win32/tick_wait.h"
#include "platform/win32/windows_api.h"

namespace {

constexpr wchar_t kSaverClass[] = L"PlatformScreenSaverWindow";
// How far the mouse may move from where it was when the saver started
// before that counts as the user coming back (Windows sends moves of no
// distance, and a table may shake a little).
constexpr int kMouseSlack = 4;

BOOL CALLBACK CollectMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

class SaverRun;

// One window of the saver and the form drawn in it.
struct SaverView {
  SaverRun* run = nullptr;
  std::unique_ptr<Form> form;
  // Made once the window's size and units are known (OpenView).
  std::unique_ptr<EventDriver> driver;
  HWND window = nullptr;
  CanvasPresenter presenter;
};

class SaverRun {
 public:
  SaverRun(MakeForm make_form, const char* program, const char* title)
      : make_form_(make_form), program_(program), title_(Widen(title)), instance_(GetModuleHandleW(nullptr)) {}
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
  int Loop();
  void End() { ending_ = true; }
  bool Ours(HWND window) const;
  std::int64_t Now() const { return wait_.Now(); }
  int Fail(StartupFailure kind, const std::string& detail) const;

  MakeForm make_form_;
  const char* program_;
  std::wstring title_;
  HINSTANCE instance_;
  TickWait wait_;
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
}

int SaverRun::Fail(StartupFailure kind, const std::string& detail) const {
  return ReportStartupFailure(program_, kind, detail);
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
  const bool open = view.driver != nullptr;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // every pixel comes from the canvas
    case WM_PAINT: {
      PAINTSTRUCT paint;
      if (BeginPaint(view.window, &paint) == nullptr) return 0;
      const RECT area = paint.rcPaint;
      EndPaint(view.window, &paint);
      if (open && !IsRectEmpty(&area)) {
        view.driver->Exposed({area.left, area.top, area.right - area.left, area.bottom - area.top});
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
      if (open) view.driver->Window().twips_per_pixel = TwipsPerPixel(LOWORD(wparam));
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
  view->form = make_form_();
  SaverView* raw = view.get();
  views_.push_back(std::move(view));
  const HWND created = CreateWindowExW(ex_style, kSaverClass, title_.c_str(), style, area.left, area.top,
                                       std::max(1L, area.right - area.left), std::max(1L, area.bottom - area.top),
                                       parent, nullptr, instance_, raw);
  if (created == nullptr) return nullptr;
  RECT client{};
  GetClientRect(created, &client);
  raw->driver = std::make_unique<EventDriver>(*raw->form, std::max(1L, client.right), std::max(1L, client.bottom),
                                              TwipsPerPixel(WindowDpi(created)));
  return raw;
}

// Load, then on screen: Activate and the whole window painted.
void SaverRun::Start(SaverView& view) {
  view.driver->Load(Now());
  ShowWindow(view.window, SW_SHOW);
  ClientResized(view);
  view.driver->Shown(Now());
  view.driver->Exposed(view.driver->TheCanvas().Bounds());
  Present(view);
}

void SaverRun::ClientResized(SaverView& view) {
  RECT client{};
  if (!GetClientRect(view.window, &client) || client.right <= 0 || client.bottom <= 0) return;
  view.driver->Resized(client.right, client.bottom);
}

void SaverRun::Present(SaverView& view) {
  if (view.driver != nullptr) view.presenter.Present(view.window, *view.driver);
}

void SaverRun::Step() {
  // A preview's parent may go without its child hearing of it first.
  if (preview_parent_ != nullptr && !IsWindow(preview_parent_)) End();
  for (const auto& view : views_) {
    if (view->window == nullptr) continue;
    view->driver->TickIfDue(Now());
    Present(*view);
  }
}

int SaverRun::Loop() {
  while (!ending_) {
    // Until a message arrives or the earliest next tick falls due.
    std::optional<std::int64_t> next;
    for (const auto& view : views_) {
      if (const auto tick = view->driver->NextTick()) next = next ? std::min(*next, *tick) : *tick;
    }
    wait_.Until(next);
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
  if (!Prepare()) return Fail(StartupFailure::NoWindowClass, Failure("RegisterClassEx", GetLastError()));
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
      return Fail(StartupFailure::NoWindow, Failure("CreateWindowEx", GetLastError()));
    }
  }
  ShowCursor(FALSE);
  for (const auto& view : views_) Start(*view);
  SetForegroundWindow(views_.front()->window);
  return Loop();
}

int SaverRun::Preview(HWND parent) {
  if (!IsWindow(parent)) {
    return Fail(StartupFailure::NotAWindow,
                "the preview window " + std::to_string(reinterpret_cast<std::uintptr_t>(parent)) + " is not a window");
  }
  if (!Prepare()) return Fail(StartupFailure::NoWindowClass, Failure("RegisterClassEx", GetLastError()));
  RECT area{};
  GetClientRect(parent, &area);
  preview_parent_ = parent;
  SaverView* view = OpenView(parent, WS_CHILD, 0, area);
  if (view == nullptr) return Fail(StartupFailure::NoWindow, Failure("CreateWindowEx", GetLastError()));
  Start(*view);
  return Loop();
}

int SaverRun::NoSettings(HWND owner) {
  const std::wstring text = title_ + L" has no settings to change.";
  MessageBoxW(IsWindow(owner) ? owner : nullptr, text.c_str(), title_.c_str(), MB_OK | MB_ICONINFORMATION);
  return 0;
}

}  // namespace

int RunInSaverWindow(MakeForm make_form, const char* program_name, const char* title, int argc, char** argv) {
  const ScrCommand command = ParseScrArguments(argc, argv);
  SaverRun run(make_form, program_name, title);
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
