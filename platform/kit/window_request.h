#pragma once

#include "platform/form/form_properties.h"

// What a form's property table asks of its window, read once here so that
// every port places, sizes and decorates a window by the same rules.
enum class Placement {
  Normal,      // at its normal size, where the table or the system puts it
  Maximized,   // over the work area, with its frame
  FullScreen,  // over the whole monitor: maximized without a border
};
enum class Decorations {
  Frameless,   // no frame at all (not None: Xlib has a macro of that name)
  ToolWindow,  // a thin caption with the close box and the buttons asked for
};

struct WindowRequest {
  Placement placement = Placement::Normal;
  // The outer size when not maximized, in pixels at the desktop's DPI, at
  // least 1 each way.
  int normal_width = 1;
  int normal_height = 1;
  Decorations decorations = Decorations::ToolWindow;
};

WindowRequest ResolveWindow(const FormProperties& properties, double twips_per_pixel);
