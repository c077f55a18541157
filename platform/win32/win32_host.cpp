// The Windows desktop backend: one Win32 window made from the form's
// property table, a port of the kit's runner (the window procedure, painting
// and presenting it shares with the screen saver through WindowPort). What
// is its own: placing the window from the table, keeping it maximized (its
// window menu offering no way out, and a restore or minimize that comes
// anyway undone), its frame, and posting the focus, the keys and the close
// command to the runner.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The platform's headers before <windows.h> (see windows_api.h).
#include "platform/kit/desktop_backend.h"
#include "platform/kit/key_shift.h"
#include "platform/kit/startup_failure.h"
#include "platform/kit/units.h"
#include "platform/kit/window_request.h"
#include "platform/win32/resources/resource_ids.h"
#include "platform/win32/system_text.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window_commands.h"
#include "platform/win32/window_port.h"
#include "platform/win32/windows_api.h"

namespace {

constexpr wchar_t kWindowClass[] = L"PlatformFormWindow";
// Posted to the window to bring it back to the state it keeps (see WM_SIZE
// and WM_SYSCOMMAND).
constexpr UINT kShowAgain = WM_APP + 1;

// The system command of a WM_SYSCOMMAND, or nothing for those the table has
// no say in (the menu's own keys, the screen saver, ...).
std::optional<WindowCommand> CommandOf(WPARAM wparam) {
  switch (wparam & 0xFFF0) {
    case SC_RESTORE:
      return WindowCommand::Restore;
    case SC_MOVE:
      return WindowCommand::Move;
    case SC_SIZE:
      return WindowCommand::Size;
    case SC_MINIMIZE:
      return WindowCommand::Minimize;
    case SC_MAXIMIZE:
      return WindowCommand::Maximize;
    case SC_CLOSE:
      return WindowCommand::Close;
    default:
      return std::nullopt;
  }
}

// Wine's own export, which Windows' ntdll does not have.
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A window over its monitor is a popup the size of it, which Windows calls
// restored: for it only a minimize leaves its state.
SeenState SeenStateOf(WPARAM size_type, bool covers_monitor) {
  if (size_type == SIZE_MINIMIZED) return SeenState::Minimized;
  if (size_type == SIZE_MAXIMIZED || covers_monitor) return SeenState::Maximized;
  return SeenState::Normal;
}

// KeyDown's shift argument from the keys held now.
int ShiftHeld() { return KeyShift(GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0); }

// The keys down now, in the runner's codes (the mouse buttons left out):
// those held when the focus arrives are no presses until released.
std::vector<int> KeysHeld() {
  std::vector<unsigned> held;
  for (int key = 0x08; key <= 0xFE; ++key) {
    if ((GetAsyncKeyState(key) & 0x8000) != 0) held.push_back(static_cast<unsigned>(key));
  }
  return KeyCodesHeld(held);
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


class Win32DesktopPort final : private WindowPort {
 public:
  Win32DesktopPort(Form& form, const char* program)
      : WindowPort(kWindowClass, RunKind::Desktop, program),
        form_(form),
        program_(program),
        commands_(CommandsOf(form.Properties(), UnderWine() ? CommandSource::WindowManager : CommandSource::Windows)),
        keeper_(commands_.keeps_maximized) {}

  int Run();

 private:
  std::optional<LRESULT> Handle(std::size_t window, UINT message, WPARAM wparam, LPARAM lparam) override;
  void DpiChanged(std::size_t window, const RECT& suggested) override;
  void Show(std::size_t window) override;

  struct Styles {
    DWORD style;
    DWORD ex_style;
  };
  Styles StylesOf(const FormProperties& properties) const;
  bool RegisterClassWithIcon();
  bool OpenWindow();
  HWND Window() const { return WindowHandle(0); }
  void PlaceWindow();
  void TrimWindowMenu();
  void ShowAgain();
  void CoverMonitor();
  void RefreshFrame();
  int Fail(StartupFailure kind, const std::string& detail) const;

  Form& form_;
  const char* program_;
  WindowRequest request_;  // the property table as the kit reads it, at 96 DPI
  WindowCommands commands_;
  MaximizedKeeper keeper_;
  bool covers_monitor_ = false;
  bool wants_maximized_ = false;  // a framed window shown maximized
  bool shown_ = false;
};

int Win32DesktopPort::Fail(StartupFailure kind, const std::string& detail) const {
  return ReportStartupFailure(program_, kind, detail);
}

std::optional<LRESULT> Win32DesktopPort::Handle(std::size_t /*window*/, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool open = InRunner(0);
  switch (message) {
    case WM_SIZE:
      // Restored or minimized by what the window cannot refuse: another
      // program's ShowWindow on Windows; under wine a window manager that
      // takes the maximized state away from a window mapped with it (openbox
      // does), or iconifies it from its own menu.
      if (shown_) {
        const auto now_ms = static_cast<std::int64_t>(GetTickCount64());
        if (keeper_.AskAgain(SeenStateOf(wparam, covers_monitor_), now_ms)) PostMessageW(Window(), kShowAgain, 0, 0);
      }
      if (open && wparam != SIZE_MINIMIZED) RefreshFrame();
      return std::nullopt;  // the new size and the picture: the shared handling
    case WM_SYSCOMMAND:
      // A command the table does not offer is refused, whoever sends it,
      // unless it reports what a window manager has done already.
      if (const auto command = CommandOf(wparam); command && !commands_.Takes(*command)) return 0;
      return std::nullopt;
    case kShowAgain:
      ShowAgain();
      return 0;
    case WM_MOVE:
      if (open) RefreshFrame();
      return 0;
    case WM_SETFOCUS:
      if (open) TheRunner().FocusGained(0, KeysHeld());
      return 0;
    case WM_KILLFOCUS:
      if (open) TheRunner().FocusLost(0);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Bit 30: the key was down before this message (its auto-repeat).
      if (open) TheRunner().KeyDown(0, KeyCodeOfVirtualKey(static_cast<unsigned>(wparam)), ShiftHeld(), (lparam & (1L << 30)) != 0);
      // The system keys keep their meaning (Alt+F4 closes, Alt+Space opens
      // the window menu).
      return message == WM_SYSKEYDOWN ? DefWindowProcW(Window(), message, wparam, lparam) : 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (open) TheRunner().KeyUp(0, KeyCodeOfVirtualKey(static_cast<unsigned>(wparam)));
      return message == WM_SYSKEYUP ? DefWindowProcW(Window(), message, wparam, lparam) : 0;
    case WM_CLOSE:
      // The close box and the system's close command.
      TheRunner().CloseAsked(0);
      return 0;
    case WM_DISPLAYCHANGE:
      if (covers_monitor_) CoverMonitor();
      return std::nullopt;
    default:
      return std::nullopt;  // the mouse and everything else: the system's default
  }
}

void Win32DesktopPort::DpiChanged(std::size_t /*window*/, const RECT& suggested) {
  if (covers_monitor_) {
    CoverMonitor();
  } else {
    SetWindowPos(Window(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

bool Win32DesktopPort::RegisterClassWithIcon() {
  HICON big_icon = nullptr, small_icon = nullptr;
  if (form_.Properties().icon) {
    // The icon resource, at the sizes the title bar and Alt+Tab ask for.
    const auto load = [&](int size_metric) {
      const int side = GetSystemMetrics(size_metric);
      return static_cast<HICON>(LoadImageW(Instance(), MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, side, side, 0));
    };
    big_icon = load(SM_CXICON);
    small_icon = load(SM_CXSMICON);
  }
  return RegisterWindowClass(big_icon, small_icon);
}

// A fixed tool window: a thin caption with the window menu's close box, no
// sizing border, only the buttons the table asks for; a tool window has no
// taskbar button. Without a border: a bare popup.
Win32DesktopPort::Styles Win32DesktopPort::StylesOf(const FormProperties& properties) const {
  Styles styles{WS_POPUP, 0};
  if (properties.border_style != BorderStyle::BSNone) {
    styles.style = WS_CAPTION | WS_SYSMENU;
    if (commands_.minimize_box) styles.style |= WS_MINIMIZEBOX;
    if (properties.max_button) styles.style |= WS_MAXIMIZEBOX;
  }
  if (properties.border_style == BorderStyle::FixedToolWindow) styles.ex_style |= WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE;
  return styles;
}

bool Win32DesktopPort::OpenWindow() {
  const FormProperties& properties = form_.Properties();
  // The normal size at the usual 15 twips a pixel; PlaceWindow corrects it
  // for the monitor's DPI once the window exists.
  const double twips = TwipsPerPixel(96.0);
  request_ = ResolveWindow(properties, twips);
  const bool borderless = request_.decorations == Decorations::Frameless;
  if (!RegisterClassWithIcon()) {
    Fail(StartupFailure::NoWindowClass, Failure("RegisterClassEx", GetLastError()));
    return false;
  }
  // A window without a taskbar button that is no tool window is owned by a
  // hidden one: Windows gives an owned window no taskbar button.
  if (!properties.show_in_taskbar && properties.border_style != BorderStyle::FixedToolWindow) CreateOwner();

  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (borderless) {
    x = PixelsOfTwips(properties.left, twips);
    y = PixelsOfTwips(properties.top, twips);
  }
  const Styles styles = StylesOf(properties);
  const HWND created = CreatePortWindow(styles.ex_style, Widen(properties.caption), styles.style, x, y,
                                        request_.normal_width, request_.normal_height, Owner());
  if (created == nullptr) {
    Fail(StartupFailure::NoWindow, Failure("CreateWindowEx", GetLastError()));
    return false;
  }
  covers_monitor_ = request_.placement == Placement::FullScreen;
  TrimWindowMenu();
  PlaceWindow();
  if (!AddToRunner(form_)) return false;
  RefreshFrame();
  return true;
}

// The normal position and size in this monitor's pixels; a borderless
// maximized window instead covers the monitor it is on.
void Win32DesktopPort::PlaceWindow() {
  if (covers_monitor_) {
    CoverMonitor();
    return;
  }
  const FormProperties& properties = form_.Properties();
  const double twips = TwipsPerPixel(WindowDpi(Window()));
  const WindowRequest at_dpi = ResolveWindow(properties, twips);
  const int width = at_dpi.normal_width;
  const int height = at_dpi.normal_height;
  RECT now{};
  GetWindowRect(Window(), &now);
  int x = now.left, y = now.top;
  if (properties.start_up_position == StartUpPosition::CenterScreen) {
    const RECT work = MonitorOf(Window()).rcWork;
    x = work.left + (work.right - work.left - width) / 2;
    y = work.top + (work.bottom - work.top - height) / 2;
  }
  SetWindowPos(Window(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window menu without the commands the table does not offer: deleted,
// not greyed, since Windows enables Restore again each time it shows the
// menu of a maximized window.
void Win32DesktopPort::TrimWindowMenu() {
  HMENU menu = GetSystemMenu(Window(), FALSE);
  if (menu == nullptr) return;  // a borderless window has none
  const struct {
    UINT id;
    WindowCommand command;
  } items[] = {{SC_RESTORE, WindowCommand::Restore},
               {SC_SIZE, WindowCommand::Size},
               {SC_MINIMIZE, WindowCommand::Minimize},
               {SC_MAXIMIZE, WindowCommand::Maximize}};
  for (const auto& item : items) {
    if (!commands_.Offers(item.command)) DeleteMenu(menu, item.id, MF_BYCOMMAND);
  }
}

// Back to the state the window keeps: maximized with its frame, or over its
// monitor.
void Win32DesktopPort::ShowAgain() {
  if (covers_monitor_) {
    if (!IsIconic(Window())) return;
    ShowWindow(Window(), SW_RESTORE);
    CoverMonitor();
  } else if (wants_maximized_ && !IsZoomed(Window())) {
    ShowWindow(Window(), SW_MAXIMIZE);
  }
}

void Win32DesktopPort::CoverMonitor() {
  const RECT area = MonitorOf(Window()).rcMonitor;
  SetWindowPos(Window(), nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The frame is what the outer rectangle has beyond the drawing area.
void Win32DesktopPort::RefreshFrame() {
  RECT outer{}, client{};
  POINT origin{0, 0};
  if (!GetWindowRect(Window(), &outer) || !GetClientRect(Window(), &client) || !ClientToScreen(Window(), &origin)) {
    return;
  }
  TheRunner().FrameChanged(0, {origin.x - outer.left, origin.y - outer.top, outer.right - (origin.x + client.right),
                               outer.bottom - (origin.y + client.bottom)});
}

// After Load: shown maximized (a framed window) or over its monitor, with
// the drawing area's size it got; ShowWindow returns with the window on
// screen.
void Win32DesktopPort::Show(std::size_t window) {
  wants_maximized_ = request_.placement == Placement::Maximized;
  ShowWindow(Window(), wants_maximized_ ? SW_SHOWMAXIMIZED : SW_SHOW);
  shown_ = true;
  SetForegroundWindow(Window());
  ClientResized(window);
  RefreshFrame();
  TheRunner().Shown(window);
}

int Win32DesktopPort::Run() {
  // A failure the runner was told of (the memory refused) it reports itself.
  if (!OpenWindow()) return TheRunner().Ended() ? TheRunner().Run() : 1;
  return TheRunner().Run();
}

}  // namespace

int RunInDesktopWindow(Form& form, const char* program_name) {
  Win32DesktopPort port(form, program_name);
  return port.Run();
}
