/*
 * Asks the X server for the monitor rectangles and for the strips docks reserve, and works out
 * which monitor a window is on and how much of it is free. Only the functions that take a display
 * talk to the server; the rest compute on the rectangles handed to them. The order of the monitor
 * list matters between them, since its first entry is the fallback when a window's monitor is
 * looked up. Struts are measured from the edges of the whole screen, so narrowing a monitor by
 * them needs the screen's rectangle too.
 */
#include "platform/x11/monitor_geometry.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

#include "platform/x11/x_properties.h"

std::vector<PixelRect> Monitors(_XDisplay* display) {
  std::vector<PixelRect> monitors;
  const Window root = DefaultRootWindow(display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // RandR 1.5's monitors: the outputs, or what `xrandr --setmonitor` made.
  if (XRRQueryExtension(display, &event_base, &error_base) && XRRQueryVersion(display, &major, &minor) &&
      (major > 1 || (major == 1 && minor >= 5))) {
    int count = 0;
    // True asks for active monitors only.
    if (XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count)) {
      for (int i = 0; i < count; ++i) {
        const PixelRect monitor{info[i].x, info[i].y, info[i].width, info[i].height};
        if (monitor.Empty()) continue;
        if (info[i].primary) {
          // Goes in front while the others keep their order: A, B (primary), C becomes B, A, C.
          monitors.insert(monitors.begin(), monitor);
        } else {
          monitors.push_back(monitor);
        }
      }
      XRRFreeMonitors(info);
    }
  }
  // Also tried when RandR answered but gave no usable rectangle.
  if (monitors.empty() && XineramaQueryExtension(display, &event_base, &error_base) && XineramaIsActive(display)) {
    int count = 0;
    if (XineramaScreenInfo* screens = XineramaQueryScreens(display, &count)) {
      for (int i = 0; i < count; ++i) {
        const PixelRect monitor{screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height};
        if (!monitor.Empty()) monitors.push_back(monitor);
      }
      XFree(screens);
    }
  }
  if (monitors.empty()) {
    // Keeps the result from ever being empty.
    monitors.push_back({0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))});
  }
  return monitors;
}

PixelRect MonitorOf(const std::vector<PixelRect>& monitors, const PixelRect& window) {
  if (monitors.empty()) return {};
  const int centre_x = window.x + window.width / 2;
  const int centre_y = window.y + window.height / 2;
  for (const PixelRect& monitor : monitors) {
    // The far edges are exclusive, so a centre at x 1920 belongs to the monitor starting there,
    // not to the one ending there.
    if (centre_x >= monitor.x && centre_x < monitor.Right() && centre_y >= monitor.y && centre_y < monitor.Bottom()) {
      return monitor;
    }
  }
  const PixelRect* most = &monitors.front();
  for (const PixelRect& monitor : monitors) {
    // Strictly greater, so a tie keeps the earlier monitor.
    if (Intersection(monitor, window).Area() > Intersection(*most, window).Area()) most = &monitor;
  }
  return *most;
}

PixelRect WorkAreaOn(const PixelRect& monitor, const std::optional<PixelRect>& desktop_area) {
  if (!desktop_area) return monitor;
  // A desktop area of 3840x1050 at 0,0 leaves a 1920x1080 monitor at x 1920 its top 1050 rows.
  const PixelRect area = Intersection(monitor, *desktop_area);
  return area.Empty() ? monitor : area;
}

PixelRect LessStruts(const PixelRect& monitor, const PixelRect& screen, const std::vector<Strut>& struts) {
  int left = monitor.x, top = monitor.y, right = monitor.Right(), bottom = monitor.Bottom();
  // Whether the stretch [start, end] of an edge meets [low, high).
  const auto meets = [](int start, int end, int low, int high) { return start < high && end >= low; };
  for (const Strut& strut : struts) {
    if (strut.left > 0 && meets(strut.left_start_y, strut.left_end_y, monitor.y, monitor.Bottom())) {
      // With the screen at x 0, a left strut of 50 gives 50, which changes nothing on a monitor
      // starting at 1920; one of 1970 takes 50 pixels off it. Taking the maximum means struts over
      // the same strip do not add up.
      left = std::max(left, screen.x + strut.left);
    }
    if (strut.right > 0 && meets(strut.right_start_y, strut.right_end_y, monitor.y, monitor.Bottom())) {
      right = std::min(right, screen.Right() - strut.right);
    }
    if (strut.top > 0 && meets(strut.top_start_x, strut.top_end_x, monitor.x, monitor.Right())) {
      top = std::max(top, screen.y + strut.top);
    }
    if (strut.bottom > 0 && meets(strut.bottom_start_x, strut.bottom_end_x, monitor.x, monitor.Right())) {
      bottom = std::min(bottom, screen.Bottom() - strut.bottom);
    }
  }
  const PixelRect area{left, top, right - left, bottom - top};
  return area.Empty() ? monitor : area;
}

namespace {

// Adds the struts of the viewable windows below `parent`, `depth` levels deep.
void CollectStruts(Display* display, Window parent, int depth, int screen_width, int screen_height,
                   std::vector<Strut>& struts) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) return;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // A child may be gone since the tree was read; the call then returns 0. Skipping an unviewable
    // window skips its subtree too, where nothing can be viewable.
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
    std::vector<unsigned long> values = PropertyLongs(display, children[i], "_NET_WM_STRUT_PARTIAL");
    if (values.size() < 12) {
      values = PropertyLongs(display, children[i], "_NET_WM_STRUT");
      if (values.size() >= 4) {
        // The older property: each strip along the whole edge.
        values.resize(4);
        // Start and end pairs for left, right, top and bottom; on a 1920x1080 screen 0 to 1079
        // twice, then 0 to 1919 twice.
        values.insert(values.end(), {0, static_cast<unsigned long>(screen_height - 1), 0,
                                     static_cast<unsigned long>(screen_height - 1), 0,
                                     static_cast<unsigned long>(screen_width - 1), 0,
                                     static_cast<unsigned long>(screen_width - 1)});
      }
    }
    if (values.size() >= 12) {
      const auto at = [&](int index) { return static_cast<int>(values[index]); };
      // Relies on Strut declaring its fields in the property's order.
      struts.push_back({at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11)});
    }
    if (depth > 1) CollectStruts(display, children[i], depth - 1, screen_width, screen_height, struts);
  }
  if (children != nullptr) XFree(children);
}

}  // namespace

std::vector<Strut> DockStruts(_XDisplay* display) {
  std::vector<Strut> struts;
  // Depth 2 reads the root's children and their children, then stops.
  CollectStruts(display, DefaultRootWindow(display), 2, DisplayWidth(display, DefaultScreen(display)),
                DisplayHeight(display, DefaultScreen(display)), struts);
  return struts;
}
