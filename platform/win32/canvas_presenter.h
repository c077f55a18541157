#pragma once

#include "platform/kit/event_driver.h"
#include "platform/kit/present_plan.h"
#include "platform/win32/windows_api.h"

// Shows a window's canvas on screen: the rectangles the present plan makes
// of its dirty ones, each copied to the window with SetDIBitsToDevice.
class CanvasPresenter {
 public:
  // Shows what the driver wants shown now, if anything, and tells it so.
  void Present(HWND window, EventDriver& driver);

 private:
  PresentPlan plan_;  // sized for plan_width_ x plan_height_
  int plan_width_ = 0;
  int plan_height_ = 0;
};

// The logical DPI the window is drawn at: its monitor's, as Windows 10 and
// later report it to a per-monitor aware program; the system's before that.
double WindowDpi(HWND window);
