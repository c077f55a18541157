// A screen saver (.scr) on Windows: the protocol Windows speaks to one,
// handled here (mingw-w64's scrnsave library is an empty archive). `/s`
// covers every monitor with a topmost borderless window of its own form and
// posts the user's input and the loss of the focus to the runner, which ends
// the saver on them; `/p HWND` draws into a child filling the preview window
// HWND until that goes (a message box says so when HWND is none); `/c` and
// everything else say that there is nothing to set. Each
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
#include "platform/kit/startup_failure.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/scr_arguments.h"
#include "platform/win32/scr_messages.h"
#include "platform/win32/system_text.h"
#include "platform/win32/window_port.h"
#include "platform/win32/windows_api.h"

namespace {

constexpr wchar_t kSaverClass[] = L"PlatformScreenSaverWindow";
BOOL CALLBACK CollectMonitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

class Win32SaverPort final : private WindowPort {
 public:
  Win32SaverPort(MakeForm make_form, const char* program, const char* title, RunKind kind)
      : WindowPort(kSaverClass, kind, program),
        make_form_(make_form),
        program_(program),
        name_(title),
        title_(Widen(title)) {}
  ~Win32SaverPort();
  Win32SaverPort(const Win32SaverPort&) = delete;
  Win32SaverPort& operator=(const Win32SaverPort&) = delete;

  int FullScreen();
  int Preview(HWND parent);
  int NoSettings(const ScrCommand& command);

 private:
  std::optional<LRESULT> Handle(std::size_t window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void Show(std::size_t window) override;
  void Deliver(Runner& runner) override;
  // Posts the user's input in `window` to the runner; true when the message was input.
  bool UserInput(std::size_t window, UINT message, LPARAM lparam);

  bool RegisterSaverClass();
  // A window of its own form over `area`, added to the runner.
  bool OpenWindow(HWND parent, DWORD style, DWORD ex_style, const RECT& area);
  // The preview's window went with its parent, Windows' way of telling a
  // preview to end (the runner's table says what that means).
  void PreviewEnded() { TheRunner().WindowGone(0, "of the preview"); }
  int Fail(StartupFailure kind, const std::string& detail) const;
  // Shows `message` in a box owned by `owner` (none when null) until the
  // user closes it.
  void Tell(const ScrMessage& message, HWND owner) const;

  MakeForm make_form_;
  const char* program_;
  std::string name_;  // the saver's name, its windows' title
  std::wstring title_;
  bool full_screen_ = false;
  HWND preview_parent_ = nullptr;
};

Win32SaverPort::~Win32SaverPort() {
  if (full_screen_) ShowCursor(TRUE);
}

int Win32SaverPort::Fail(StartupFailure kind, const std::string& detail) const {
  return ReportStartupFailure(program_, kind, detail);
}

bool Win32SaverPort::UserInput(std::size_t window, UINT message, LPARAM lparam) {
  Runner& runner = TheRunner();
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      runner.KeyDown(window, 0, 0);
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      runner.Button(window);
      return true;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      runner.Wheel(window);
      return true;
    case WM_MOUSEMOVE:
      // In the window's client pixels: the low and high words are signed.
      runner.PointerMoved(window, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
      return true;
    default:
      return false;
  }
}

std::optional<LRESULT> Win32SaverPort::Handle(std::size_t window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages sent while a window is being made come before it is the runner's.
  if (!InRunner(window)) return std::nullopt;
  // A preview's input is its host's: it goes on to the default handling.
  if (UserInput(window, message, lparam) && full_screen_) return 0;
  switch (message) {
    case WM_SETFOCUS:
      TheRunner().FocusGained(window, {});
      break;
    case WM_KILLFOCUS:
      TheRunner().FocusLost(window);
      break;
    case WM_ACTIVATEAPP:
      // Another program took the focus.
      if (wparam == FALSE) TheRunner().FocusLost(window);
      break;
    case WM_DESTROY:
      if (preview_parent_ != nullptr) {
        PreviewEnded();
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (full_screen_) {
        SetCursor(nullptr);
        return TRUE;
      }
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

void Win32SaverPort::Deliver(Runner& runner) {
  WindowPort::Deliver(runner);
  // A preview's parent may go without its child hearing of it first.
  if (preview_parent_ != nullptr && !IsWindow(preview_parent_)) PreviewEnded();
}

bool Win32SaverPort::RegisterSaverClass() {
  return RegisterWindowClass(
      static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)),
      nullptr);
}

bool Win32SaverPort::OpenWindow(HWND parent, DWORD style, DWORD ex_style, const RECT& area) {
  Form& form = Adopt(make_form_());
  const HWND created = CreatePortWindow(ex_style, title_, style, area.left, area.top,
                                        std::max(1, static_cast<int>(area.right - area.left)),
                                        std::max(1, static_cast<int>(area.bottom - area.top)), parent);
  return created != nullptr && AddToRunner(form);
}

// After every window's Load: shown, at the size it got; a host's window is
// on screen once ShowWindow returns. Full screen, the first window then
// takes the focus, so that input reaches the saver.
void Win32SaverPort::Show(std::size_t window) {
  ShowWindow(WindowHandle(window), SW_SHOW);
  ClientResized(window);
  TheRunner().Shown(window);
  if (full_screen_ && window + 1 == TheRunner().WindowCount() && WindowHandle(0) != nullptr) {
    SetForegroundWindow(WindowHandle(0));
  }
}

int Win32SaverPort::FullScreen() {
  if (!RegisterSaverClass()) return Fail(StartupFailure::NoWindowClass, Failure("RegisterClassEx", GetLastError()));
  full_screen_ = true;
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
    if (!OpenWindow(Owner(), WS_POPUP, WS_EX_TOPMOST, monitor)) {
      if (TheRunner().Ended()) return TheRunner().Run();  // the memory refused: the runner tells it
      return Fail(StartupFailure::NoWindow, Failure("CreateWindowEx", GetLastError()));
    }
  }
  ShowCursor(FALSE);
  return TheRunner().Run();
}

int Win32SaverPort::Preview(HWND parent) {
  if (!IsWindow(parent)) {
    const auto number = reinterpret_cast<std::uintptr_t>(parent);
    // The line for a caller that reads it, the box for a user who started
    // the saver by hand and sees no console.
    const int status =
        Fail(StartupFailure::NotAWindow, "the preview window " + std::to_string(number) + " is not a window");
    Tell(PreviewFailure(name_, number), nullptr);
    return status;
  }
  if (!RegisterSaverClass()) return Fail(StartupFailure::NoWindowClass, Failure("RegisterClassEx", GetLastError()));
  RECT area{};
  GetClientRect(parent, &area);
  preview_parent_ = parent;
  if (!OpenWindow(parent, WS_CHILD, 0, area)) {
    if (TheRunner().Ended()) return TheRunner().Run();  // the memory refused: the runner tells it
    return Fail(StartupFailure::NoWindow, Failure("CreateWindowEx", GetLastError()));
  }
  return TheRunner().Run();
}

int Win32SaverPort::NoSettings(const ScrCommand& command) {
  const HWND owner = reinterpret_cast<HWND>(command.window);
  const bool owner_exists = owner != nullptr && IsWindow(owner);
  Tell(SettingsNote(name_, command, owner_exists), owner_exists ? owner : nullptr);
  return 0;
}

void Win32SaverPort::Tell(const ScrMessage& message, HWND owner) const {
  const std::wstring text = Widen(message.text.c_str());
  MessageBoxW(owner, text.c_str(), title_.c_str(), MB_OK | (message.error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

int RunInSaverWindow(MakeForm make_form, const char* program_name, const char* title, int argc, char** argv) {
  const ScrCommand command = ParseScrArguments(argc, argv);
  Win32SaverPort port(make_form, program_name, title,
               command.mode == ScrCommand::Mode::Preview ? RunKind::SaverInWindowsPreview : RunKind::SaverShowingItself);
  const HWND window = reinterpret_cast<HWND>(command.window);
  switch (command.mode) {
    case ScrCommand::Mode::Run:
      return port.FullScreen();
    case ScrCommand::Mode::Preview:
      return port.Preview(window);
    case ScrCommand::Mode::Configure:
      break;
  }
  return port.NoSettings(command);
}
