// A screen saver (.scr) on Windows: the protocol Windows speaks to one,
// handled here (mingw-w64's scrnsave library is an empty archive). `/s`
// covers every monitor with a topmost borderless window of its own form and
// ends on a key, a click, a real move of the mouse or losing activation;
// `/p HWND` draws into a child filling the preview window HWND until that
// goes; `/c` and everything else say that there is nothing to set. Each
// window has a form of its own; the windows are a port of the kit's runner,
// which starts them (every Load, stopping if one unloaded, then each shown,
// painted whole and activated) and runs their ticks, through the window
// procedure, painting and presenting shared with the desktop window
// (WindowPort).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The platform's headers before <windows.h> (see windows_api.h).
#include "platform/kit/saver_backend.h"
#include "platform/kit/saver_input.h"
#include "platform/kit/startup_failure.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/scr_arguments.h"
#include "platform/win32/system_text.h"
#include "platform/win32/window_port.h"
#include "platform/win32/windows_api.h"

namespace {

constexpr wchar_t kSaverClass[] = L"PlatformScreenSaverWindow";
BOOL CALLBACK CollectMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

class SaverRun final : private WindowPort {
 public:
  SaverRun(MakeForm make_form, const char* program, const char* title)
      : WindowPort(kSaverClass), make_form_(make_form), program_(program), title_(Widen(title)) {}
  ~SaverRun();
  SaverRun(const SaverRun&) = delete;
  SaverRun& operator=(const SaverRun&) = delete;

  int FullScreen();
  int Preview(HWND parent);
  int NoSettings(HWND owner);

 private:
  std::optional<LRESULT> Handle(std::size_t window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void Show(std::size_t window) override;
  void Deliver(Runner& runner) override;
  // Full screen: hands the user's input to the rule that ends the saver;
  // true when the message was input.
  bool UserInput(UINT message);

  bool RegisterSaverClass();
  // A window of its own form over `area`, added to the runner.
  bool OpenView(HWND parent, DWORD style, DWORD ex_style, const RECT& area);
  void End() { TheRunner().End(0); }
  int Fail(StartupFailure kind, const std::string& detail) const;

  MakeForm make_form_;
  const char* program_;
  std::wstring title_;
  bool full_screen_ = false;
  HWND preview_parent_ = nullptr;
  SaverInput input_{TheRunner()};
};

SaverRun::~SaverRun() {
  if (full_screen_) ShowCursor(TRUE);
}

int SaverRun::Fail(StartupFailure kind, const std::string& detail) const {
  return ReportStartupFailure(program_, kind, detail);
}

bool SaverRun::UserInput(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      input_.Key();
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
      input_.Button();
      return true;
    case WM_MOUSEMOVE: {
      // On the screen, where the cursor was when the saver started.
      POINT now{};
      if (GetCursorPos(&now)) input_.PointerAt(now.x, now.y);
      return true;
    }
    default:
      return false;
  }
}

std::optional<LRESULT> SaverRun::Handle(std::size_t /*window*/, UINT message, WPARAM wparam, LPARAM lparam) {
  if (full_screen_ && UserInput(message)) return 0;
  // Another program taking the focus ends it too.
  if (full_screen_ && message == WM_ACTIVATEAPP && wparam == FALSE) {
    End();
    return 0;
  }
  switch (message) {
    case WM_SETCURSOR:
      if (full_screen_) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // Another program's window came to the front (one of ours taking the
      // focus from another of ours is no reason to stop).
      if (full_screen_ && LOWORD(wparam) == WA_INACTIVE && !IsOurs(reinterpret_cast<HWND>(lparam))) End();
      break;
    case WM_SYSCOMMAND:
      // While running, the system's own "start the screen saver" and "close"
      // commands are not for us.
      if (full_screen_ && ((wparam & 0xFFF0) == SC_SCREENSAVE || (wparam & 0xFFF0) == SC_CLOSE)) return 0;
      break;
    default:
      break;
  }
  return std::nullopt;  // painting, sizing, the end of the window: shared
}

void SaverRun::Deliver(Runner& runner) {
  WindowPort::Deliver(runner);
  // A preview's parent may go without its child hearing of it first.
  if (preview_parent_ != nullptr && !IsWindow(preview_parent_)) End();
}

bool SaverRun::RegisterSaverClass() {
  return RegisterWindowClass(
      static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)),
      nullptr);
}

bool SaverRun::OpenView(HWND parent, DWORD style, DWORD ex_style, const RECT& area) {
  Form& form = Adopt(make_form_());
  const HWND created = CreatePortWindow(ex_style, title_, style, area.left, area.top,
                                        std::max(1, static_cast<int>(area.right - area.left)),
                                        std::max(1, static_cast<int>(area.bottom - area.top)), parent);
  if (created == nullptr) return false;
  AddToRunner(form);
  return true;
}

// After every window's Load: shown, at the size it got; a host's window is
// on screen once ShowWindow returns. Full screen, the first window then
// takes the focus, so that input reaches the saver.
void SaverRun::Show(std::size_t window) {
  ShowWindow(WindowHandle(window), SW_SHOW);
  ClientResized(window);
  TheRunner().OnScreen(window);
  if (full_screen_ && window + 1 == TheRunner().WindowCount() && WindowHandle(0) != nullptr) {
    SetForegroundWindow(WindowHandle(0));
  }
}

int SaverRun::FullScreen() {
  if (!RegisterSaverClass()) return Fail(StartupFailure::NoWindowClass, Failure("RegisterClassEx", GetLastError()));
  full_screen_ = true;
  if (POINT start{}; GetCursorPos(&start)) input_.PointerAt(start.x, start.y);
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
  CreateOwner();
  for (const RECT& monitor : monitors) {
    if (!OpenView(Owner(), WS_POPUP, WS_EX_TOPMOST, monitor)) {
      return Fail(StartupFailure::NoWindow, Failure("CreateWindowEx", GetLastError()));
    }
  }
  ShowCursor(FALSE);
  return TheRunner().Run();
}

int SaverRun::Preview(HWND parent) {
  if (!IsWindow(parent)) {
    return Fail(StartupFailure::NotAWindow,
                "the preview window " + std::to_string(reinterpret_cast<std::uintptr_t>(parent)) + " is not a window");
  }
  if (!RegisterSaverClass()) return Fail(StartupFailure::NoWindowClass, Failure("RegisterClassEx", GetLastError()));
  RECT area{};
  GetClientRect(parent, &area);
  preview_parent_ = parent;
  if (!OpenView(parent, WS_CHILD, 0, area)) return Fail(StartupFailure::NoWindow, Failure("CreateWindowEx", GetLastError()));
  return TheRunner().Run();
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
