/*
 * Turns a form's border style, window state and twip size into the placement, decorations and
 * pixel size a port asks for.
 */
#include "platform/kit/window_request.h"

#include <algorithm>

#include "platform/kit/units.h"

WindowRequest ResolveWindow(const FormProperties& properties, double twips_per_pixel) {
  WindowRequest request;
  const bool borderless = properties.border_style == BorderStyle::BSNone;
  // Any other state keeps the default Placement::Normal.
  if (properties.window_state == WindowState::Maximized) {
    request.placement = borderless ? Placement::FullScreen : Placement::Maximized;
  }
  request.decorations = borderless ? Decorations::Frameless : Decorations::ToolWindow;
  // At 15 twips per pixel, a width of 5 rounds to 0 and is raised to 1.
  request.normal_width = std::max(1, PixelsOfTwips(properties.width, twips_per_pixel));
  request.normal_height = std::max(1, PixelsOfTwips(properties.height, twips_per_pixel));
  return request;
}
