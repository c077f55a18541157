// Test-only: Velorin's window, run as velorin.exe runs it, with a second
// thread that does to it what another program can: reads its window menu,
// then three times over restores and minimizes it with ShowWindow and sends
// it the window menu's Restore, Minimize and Size commands, and reports after
// each whether the window is maximized again. Then it closes the window.
// Run by windows_test.sh under wine; on Windows the same program shows what
// a user's shell can do to the window.
//
// Prints, on stderr: "menu: <item> <item> ..." (restore, move, size,
// minimize, maximize, close, separator, or the number of another item), one
// "<action> <round>: maximized" or "<action> <round>: left zoomed=Z iconic=I
// visible=V" line per action, and "ended <status>" at the end.

#include <cstdio>
#include <string>
#include <thread>

// The platform's headers before <windows.h> (see windows_api.h).
#include "platform/kit/desktop_backend.h"
#include "velorin/frm_velorin.h"
#include "platform/win32/windows_api.h"

namespace {

void Say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

HWND FindOwnWindow() {
  for (int tries = 0; tries < 200; ++tries) {
    HWND window = FindWindowW(L"PlatformFormWindow", L" Velorin 1.0");
    DWORD process = 0;
    if (window != nullptr) GetWindowThreadProcessId(window, &process);
    if (window != nullptr && process == GetCurrentProcessId() && IsWindowVisible(window)) return window;
    Sleep(100);
  }
  return nullptr;
}

bool Maximized(HWND window) { return IsZoomed(window) && !IsIconic(window) && IsWindowVisible(window); }

// Waits up to `ms` for the window to be maximized and shown.
bool WaitMaximized(HWND window, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (Maximized(window)) return true;
    Sleep(50);
  }
  return Maximized(window);
}

std::string MenuItems(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return "none";
  std::string items;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT id = GetMenuItemID(menu, i);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    std::string name;
    if ((state & MF_SEPARATOR) != 0) name = "separator";
    else if (id == SC_RESTORE) name = "restore";
    else if (id == SC_MOVE) name = "move";
    else if (id == SC_SIZE) name = "size";
    else if (id == SC_MINIMIZE) name = "minimize";
    else if (id == SC_MAXIMIZE) name = "maximize";
    else if (id == SC_CLOSE) name = "close";
    else name = std::to_string(id);
    items += " " + name;
  }
  return items;
}

void Probe() {
  const HWND window = FindOwnWindow();
  if (window == nullptr || !WaitMaximized(window, 10000)) {
    Say(window == nullptr ? "no window" : "not maximized at start");
    if (window != nullptr) PostMessageW(window, WM_CLOSE, 0, 0);
    return;
  }
  Sleep(500);  // past the window manager's first answers
  Say("menu:" + MenuItems(window));
  const struct {
    const char* name;
    int show;            // a ShowWindow command, or
    WPARAM system_command;  // a WM_SYSCOMMAND
  } actions[] = {
      {"ShowWindow(SW_RESTORE)", SW_RESTORE, 0},
      {"ShowWindow(SW_MINIMIZE)", SW_MINIMIZE, 0},
      {"ShowWindow(SW_SHOWMINNOACTIVE)", SW_SHOWMINNOACTIVE, 0},
      {"SC_RESTORE", -1, SC_RESTORE},
      {"SC_MINIMIZE", -1, SC_MINIMIZE},
      {"SC_SIZE", -1, SC_SIZE},
  };
  for (int round = 1; round <= 3; ++round) {
    for (const auto& action : actions) {
      if (action.show >= 0) {
        ShowWindow(window, action.show);
      } else {
        // Bounded: a size command carried out would wait for the mouse.
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_SYSCOMMAND, action.system_command, 0, SMTO_NORMAL, 3000, &result);
      }
      std::string line = std::string(action.name) + " " + std::to_string(round) + ": ";
      if (WaitMaximized(window, 3000)) {
        line += "maximized";
      } else {
        line += "left zoomed=" + std::to_string(IsZoomed(window) ? 1 : 0) +
                " iconic=" + std::to_string(IsIconic(window) ? 1 : 0) +
                " visible=" + std::to_string(IsWindowVisible(window) ? 1 : 0);
      }
      Say(line);
      Sleep(500);
    }
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace

int main() {
  frmVelorin form;
  std::thread probe(Probe);
  const int status = RunInDesktopWindow(form, "velorin");
  probe.join();
  Say("ended " + std::to_string(status));
  return status;
}
