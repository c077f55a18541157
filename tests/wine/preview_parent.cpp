// Test-only Windows program standing in for the Screen Saver Settings'
// preview: makes a 152x112 window (the size of the settings' little
// monitor at 96 dpi), starts the saver with `/p <that window>`, keeps the
// window for a while and closes it, then reports whether the saver ended.
//
//   preview_parent.exe SAVER.scr MILLISECONDS
//
// Prints "parent <HWND>" at once; before closing the window "saver child WxH"
// (the client size of the saver's child window) or "no child of the saver";
// then "saver ended <status>" or "saver still running" (waiting up to 5 s).
// Exits 0 when the saver ended with status 0, else 1. Built by
// tests/wine/windows_test.sh.

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

LRESULT CALLBACK ParentProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: preview_parent.exe SAVER.scr MILLISECONDS\n");
    return 2;
  }
  const DWORD keep = static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10));
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = ParentProcedure;
  window_class.hInstance = instance;
  window_class.hbrBackground = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  window_class.lpszClassName = L"PreviewParent";
  RegisterClassW(&window_class);
  RECT outer{0, 0, 152, 112};
  AdjustWindowRect(&outer, WS_OVERLAPPED | WS_CAPTION, FALSE);
  const HWND parent = CreateWindowW(L"PreviewParent", L"Preview parent", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE |
                                    WS_CLIPCHILDREN, 40, 40, outer.right - outer.left, outer.bottom - outer.top,
                                    nullptr, nullptr, instance, nullptr);
  if (parent == nullptr) return 1;
  std::printf("parent %llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(parent)));
  std::fflush(stdout);

  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\" /p " +
                         std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(parent)));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION saver{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver)) {
    std::printf("cannot start the saver\n");
    return 1;
  }

  const DWORD until = GetTickCount() + keep;
  while (GetTickCount() < until) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  // The saver's window: a child of ours, filling our client area.
  const HWND child = GetWindow(parent, GW_CHILD);
  DWORD child_process = 0;
  if (child != nullptr) GetWindowThreadProcessId(child, &child_process);
  RECT area{};
  if (child != nullptr && child_process == saver.dwProcessId && GetClientRect(child, &area)) {
    std::printf("saver child %ldx%ld\n", area.right, area.bottom);
  } else {
    std::printf("no child of the saver\n");
  }
  std::fflush(stdout);
  DestroyWindow(parent);

  const DWORD waited = WaitForSingleObject(saver.hProcess, 5000);
  DWORD status = 1;
  if (waited == WAIT_OBJECT_0 && GetExitCodeProcess(saver.hProcess, &status)) {
    std::printf("saver ended %lu\n", static_cast<unsigned long>(status));
  } else {
    std::printf("saver still running\n");
    TerminateProcess(saver.hProcess, 1);
    status = 1;
  }
  std::fflush(stdout);
  return status == 0 ? 0 : 1;
}
