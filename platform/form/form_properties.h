#pragma once

#include <optional>

#include "common/color.h"

// The design-time property table of a window. Each value keeps the number a
// window's table gives it (BorderStyle 0 none and 4 fixed tool window,
// WindowState 2 maximized, ScaleMode 3 pixels, ...), so a table reads as the
// window was designed.

// No border is BSNone: a plain None would meet Xlib's macro of that name.
enum class BorderStyle { BSNone = 0, FixedToolWindow = 4 };
enum class WindowState { Normal = 0, Maximized = 2 };
enum class StartUpPosition { CenterScreen = 2, WindowsDefault = 3 };
enum class ScaleMode { Twips = 1, Pixels = 3 };
enum class FillStyle { Solid = 0, Transparent = 1 };

struct FormProperties {
  const char* caption = "";
  BorderStyle border_style = BorderStyle::FixedToolWindow;
  // The title bar's maximize and minimize buttons. Wayland's shells have no
  // way to take the maximize command away, so there only min_button counts.
  bool max_button = false;
  bool min_button = false;
  WindowState window_state = WindowState::Normal;
  bool show_in_taskbar = true;
  StartUpPosition start_up_position = StartUpPosition::WindowsDefault;
  // Outer position and size when not maximized, in twips.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // No value: the platform's default, the desktop's window face colour.
  std::optional<ColorValue> back_color;
  ColorValue fore_color = 0x00000000;
  ColorValue fill_color = 0x00000000;
  FillStyle fill_style = FillStyle::Transparent;
  ScaleMode scale_mode = ScaleMode::Twips;
  // True: a persistent off-screen image that Refresh and repaints show.
  // False: drawing shows at once and a repaint shows the background only.
  bool auto_redraw = false;
  // The programs' grey-scale icon.
  bool icon = true;
};
