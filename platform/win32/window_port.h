#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The platform's headers before <windows.h> (see windows_api.h).
#include "platform/kit/runner.h"
#include "platform/win32/tick_wait.h"
#include "platform/win32/windows_api.h"

// What the desktop window and the screen saver have in common as ports of
// the kit's runner: one window class whose procedure handles painting,
// sizing, DPI changes, Windows' modal loops and the end of a window the same
// way for both, the performance-counter clock and its wait, the message pump,
// and showing a canvas's rectangles with SetDIBitsToDevice. A host adds what
// is its own in Handle, opens its windows and returns Run().
class WindowPort : public RunnerPort {
 public:
  WindowPort(const WindowPort&) = delete;
  WindowPort& operator=(const WindowPort&) = delete;

 protected:
  WindowPort(const wchar_t* class_name, RunKind kind, const char* program);
  // Destroys the windows without asking the host (it is gone by then), the
  // owner, the class and the icons.
  ~WindowPort();

  // Registers the window class with these icons (which the port then owns;
  // either may be null). False on failure, with GetLastError telling why.
  bool RegisterWindowClass(HICON big_icon, HICON small_icon);
  // Creates the next window of the class (its number is the count of those
  // created before). Its messages reach Handle and the shared procedure; it
  // is no window of the runner until AddToRunner.
  HWND CreatePortWindow(DWORD ex_style, const std::wstring& caption, DWORD style, int x, int y, int width,
                        int height, HWND parent);
  // A hidden window of the class that owns the others, which keeps them off
  // the taskbar; its messages get the system's default handling.
  HWND CreateOwner();
  // Adds the earliest created window that is not yet the runner's for
  // `form`, with its client area's size and its monitor's twips, so the
  // runner numbers the windows as they were created. False when its pixels
  // could not be had (the run has then ended, with its line).
  bool AddToRunner(Form& form);
  // Keeps a form the port made itself until the runner's drivers are gone.
  Form& Adopt(std::unique_ptr<Form> form);

  // Null once the window is destroyed.
  HWND WindowHandle(std::size_t window) const { return windows_[window]; }
  HWND Owner() const { return owner_; }
  HINSTANCE Instance() const { return instance_; }
  Runner& TheRunner() { return runner_; }
  // The window is one of the runner's (messages sent while it is being
  // created arrive before that).
  bool InRunner(std::size_t window) const { return window < runner_.WindowCount(); }
  // Tells the runner the client area's size now.
  void ClientResized(std::size_t window);

  // Sees every message of a window first; returns the result when that is
  // all the message gets, nothing to go on to the shared handling.
  virtual std::optional<LRESULT> Handle(std::size_t window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
  // The window's monitor has a new DPI (the runner already has its twips);
  // Windows suggests `suggested` as its new outer rectangle.
  virtual void DpiChanged(std::size_t /*window*/, const RECT& /*suggested*/) {}

  // RunnerPort, the same for both hosts.
  std::int64_t Now() const override { return wait_.Now(); }
  void Wait(std::optional<std::int64_t> deadline) override { wait_.Until(deadline); }
  void Deliver(Runner& runner) override;
  void Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) override;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Shared(std::size_t window, UINT message, WPARAM wparam, LPARAM lparam);
  // Shows the part Windows asks to be painted from the canvas.
  void Paint(std::size_t window);

  const wchar_t* class_name_;
  HINSTANCE instance_;
  TickWait wait_;
  bool class_registered_ = false;
  HICON big_icon_ = nullptr;
  HICON small_icon_ = nullptr;
  HWND owner_ = nullptr;
  std::vector<HWND> windows_;
  // Before the runner, so the forms outlive the drivers that point at them.
  std::vector<std::unique_ptr<Form>> forms_;
  Runner runner_;
};

// The logical DPI the window is drawn at: its monitor's, as Windows 10 and
// later report it to a per-monitor aware program; the system's before that.
double WindowDpi(HWND window);
