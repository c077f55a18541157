#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/icon.h"
#include "platform/kit/event_driver.h"
#include "platform/kit/present_plan.h"
#include "platform/kit/startup_failure.h"
#include "platform/sdl/wayland_seat_probe.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/lost_display.h"
#include "platform/x11/x_resources.h"
#include "platform/kit/units.h"

namespace {

// A request about a window that no longer exists fails with a protocol
// error, and Xlib's default answer to any such error is to end the program.
// Such errors are harmless here: the window manager's frame windows come and
// go (a window manager restart), and SDL asks about them. They are ignored.
int IgnoreProtocolError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// How long a maximize request may take to arrive before the window is shown
// as it is (or, under a window manager, made to fill the work area).
constexpr std::int64_t kMaximizeWait = 2'000'000'000;
// How long the window manager may take to give the window the work area.
constexpr std::int64_t kFillWait = 1'000'000'000;

std::int64_t Now() {
  static const double kNanosecondsPerCount = 1e9 / static_cast<double>(SDL_GetPerformanceFrequency());
  return static_cast<std::int64_t>(static_cast<double>(SDL_GetPerformanceCounter()) * kNanosecondsPerCount);
}

// Logical DPI as the X desktop sets it (the Xft.dpi resource), or 0.
double DesktopDpi(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0.0;
  return XftDpi(info.info.x11.display);
}

// Why no desktop could be reached, in the user's terms.
std::string DisplayFailure() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  }
  std::string why = "no X11 or Wayland display answers";
  if (display != nullptr && *display != '\0') why += std::string(" (DISPLAY=") + display + ")";
  if (const char* detail = SDL_GetError(); detail != nullptr && *detail != '\0') why += std::string(": ") + detail;
  return why;
}

// Asks the window manager for what a fixed tool window has: a title bar with
// the caption, the window menu and a close box, no sizing handles and no
// minimize button. Resizing and maximizing stay among the functions until the
// window has its full size, since without them no window manager would
// maximize it; the size is fixed afterwards (WindowManager::FixSize).
void UseToolWindowDecorations(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  // The Motif window manager hints: flags, functions, decorations, input mode, status.
  // Minimizing is left out; maximizing and resizing stay among the functions,
  // since without them the window could not be maximized.
  constexpr long kFunctionsGiven = 1L << 0, kDecorationsGiven = 1L << 1;
  constexpr long kResize = 1L << 1, kMove = 1L << 2, kMaximize = 1L << 4, kClose = 1L << 5;
  constexpr long kBorder = 1L << 1, kTitle = 1L << 3, kMenu = 1L << 4;
  const long hints[5] = {kFunctionsGiven | kDecorationsGiven, kResize | kMove | kMaximize | kClose,
                         kBorder | kTitle | kMenu, 0, 0};
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, info.info.x11.window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hints), 5);
  XFlush(display);
}

SDL_Surface* MakeIcon() {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return nullptr;
  for (int y = 0; y < kIconSize; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < kIconSize; ++x) {
      const std::uint32_t grey = kIconGreyLevels[static_cast<std::size_t>(y * kIconSize + x)];
      row[x] = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    }
  }
  return icon;
}

class SdlWindowRun {
 public:
  SdlWindowRun(Form& form, const char* program) : form_(form), program_(program) {}
  ~SdlWindowRun();

  int Run();

 private:
  bool OpenWindow();
  void HandleEvent(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleNativeEvent(const SDL_SysWMmsg& message);
  void MaybeActivate(std::int64_t now);
  bool SettlePlacement(std::int64_t now);
  void PlaceNormally(double twips_per_pixel);
  PixelRect OuterRect() const;
  void FillWorkArea();
  void KeepFilling();
  void FocusGained();
  void RefreshFrame();
  void FetchSurface();
  void Present();
  int WaitTimeout(std::int64_t now) const;

  Form& form_;
  const char* program_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<EventDriver> driver_;
  bool x11_ = false;
  bool closed_ = false;
  bool shown_ = false;
  bool wants_maximize_ = false;
  bool maximized_arrived_ = false;
  std::int64_t shown_at_ = 0;
  int normal_width_ = 0;
  int normal_height_ = 0;
  // A maximized tool window under an X11 window manager: once maximized (or,
  // where the window manager will not, made to fill the work area itself) it
  // is fixed at that size and kept there.
  std::optional<WindowManager> wm_;
  bool fixes_size_ = false;
  enum class Placement { AwaitingMaximize, AwaitingFill, Fixed };
  Placement placement_ = Placement::AwaitingMaximize;
  std::int64_t fill_asked_at_ = 0;
  PixelRect work_area_;
  // The outer rectangle last acted on, so that one the window manager
  // insists on is not asked again and again.
  PixelRect outer_acted_on_;
  bool native_expose_seen_ = false;
  PresentPlan plan_;
  std::vector<SDL_Rect> update_rects_;  // sized with the surface, filled per update
};

SdlWindowRun::~SdlWindowRun() {
  driver_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlWindowRun::OpenWindow() {
  const FormProperties& properties = form_.Properties();
  const bool borderless = properties.border_style == BorderStyle::BSNone;
  const bool maximized = properties.window_state == WindowState::Maximized;

  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!properties.show_in_taskbar) flags |= SDL_WINDOW_SKIP_TASKBAR;
  if (properties.border_style == BorderStyle::FixedToolWindow) flags |= SDL_WINDOW_UTILITY;
  if (borderless) flags |= SDL_WINDOW_BORDERLESS;
  // Without a border, maximized means the whole screen. A window that is to
  // be maximized must stay resizable for the window manager, which otherwise
  // refuses to grow it (see UseToolWindowDecorations).
  if (borderless && maximized) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!borderless && maximized) flags |= SDL_WINDOW_RESIZABLE;

  // The normal size before the desktop's DPI is known: the usual 15 twips a
  // pixel. PlaceNormally puts the real one in before the window is shown.
  const double twips = TwipsPerPixel(96.0);
  normal_width_ = std::max(1, static_cast<int>(std::lround(properties.width / twips)));
  normal_height_ = std::max(1, static_cast<int>(std::lround(properties.height / twips)));
  int x = SDL_WINDOWPOS_UNDEFINED;
  int y = SDL_WINDOWPOS_UNDEFINED;
  if (properties.start_up_position == StartUpPosition::CenterScreen) {
    x = y = SDL_WINDOWPOS_CENTERED;
  } else if (properties.start_up_position == StartUpPosition::Manual) {
    x = static_cast<int>(std::lround(properties.left / twips));
    y = static_cast<int>(std::lround(properties.top / twips));
  }
  window_ = SDL_CreateWindow(properties.caption, x, y, normal_width_, normal_height_, flags);
  if (window_ == nullptr) {
    ReportStartupFailure(program_, StartupFailure::NoWindow, SDL_GetError());
    return false;
  }
  if (properties.icon) {
    if (SDL_Surface* icon = MakeIcon()) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }

  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    wm_.emplace(info.info.x11.display, info.info.x11.window);
  }
  const double twips_per_pixel = TwipsPerPixel(DesktopDpi(window_));
  if (!borderless) PlaceNormally(twips_per_pixel);

  // The drawing area as it will be when shown: the whole display for a
  // full-screen window, so Load already sees the final size.
  int width = normal_width_;
  int height = normal_height_;
  SDL_Rect display{};
  if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 &&
      SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
    width = display.w;
    height = display.h;
  }
  driver_ = std::make_unique<EventDriver>(form_, width, height, twips_per_pixel);
  wants_maximize_ = maximized && !borderless;
  fixes_size_ = wants_maximize_ && properties.border_style == BorderStyle::FixedToolWindow && wm_ && wm_->Present();
  if (properties.border_style == BorderStyle::FixedToolWindow) UseToolWindowDecorations(window_);
  return true;
}

// The size and place when not maximized are the outer ones, frame and title
// bar included, in twips at the desktop's DPI: the client area is what is left
// inside the frame the window manager says it will add.
void SdlWindowRun::PlaceNormally(double twips_per_pixel) {
  const FormProperties& properties = form_.Properties();
  const int outer_width = std::max(1, static_cast<int>(std::lround(properties.width / twips_per_pixel)));
  const int outer_height = std::max(1, static_cast<int>(std::lround(properties.height / twips_per_pixel)));
  WindowFrame frame;
  if (wm_) wm_->AskFrame(frame);
  normal_width_ = std::max(1, outer_width - frame.left - frame.right);
  normal_height_ = std::max(1, outer_height - frame.top - frame.bottom);
  SDL_Rect display{};
  SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display);
  int outer_x = display.x + (display.w - outer_width) / 2;
  int outer_y = display.y + (display.h - outer_height) / 2;
  if (properties.start_up_position == StartUpPosition::Manual) {
    outer_x = static_cast<int>(std::lround(properties.left / twips_per_pixel));
    outer_y = static_cast<int>(std::lround(properties.top / twips_per_pixel));
  } else if (properties.start_up_position != StartUpPosition::CenterScreen) {
    SDL_SetWindowSize(window_, normal_width_, normal_height_);
    return;
  }
  if (wm_) {
    wm_->Place(outer_x, outer_y, normal_width_, normal_height_);
  } else {
    SDL_SetWindowSize(window_, normal_width_, normal_height_);
    SDL_SetWindowPosition(window_, outer_x + frame.left, outer_y + frame.top);
  }
}

// The window's outer rectangle as last reported: the client area and the frame.
PixelRect SdlWindowRun::OuterRect() const {
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &width, &height);
  const WindowFrame& frame = driver_->Window().frame;
  return {x - frame.left, y - frame.top, width + frame.left + frame.right, height + frame.top + frame.bottom};
}

// Gives the window the work area, frame included, and fixes it at that size.
void SdlWindowRun::FillWorkArea() {
  const WindowFrame& frame = driver_->Window().frame;
  const int width = work_area_.width - frame.left - frame.right;
  const int height = work_area_.height - frame.top - frame.bottom;
  wm_->FixSize(width, height);
  wm_->Place(work_area_.x, work_area_.y, width, height);
}

// Puts the window back over the work area when it has left it: a window
// manager that drops the maximized state once the size is fixed moves the
// window to where it was before; the frame may change with the state; the
// screen may change size.
void SdlWindowRun::KeepFilling() {
  const PixelRect outer = OuterRect();
  if (outer == outer_acted_on_) return;
  outer_acted_on_ = outer;
  if (outer != work_area_) FillWorkArea();
}

// True once the window has its final place: Activate waits for it, so the
// first frame already sees the final size.
bool SdlWindowRun::SettlePlacement(std::int64_t now) {
  if (!fixes_size_) return maximized_arrived_ || now - shown_at_ >= kMaximizeWait;
  switch (placement_) {
    case Placement::AwaitingMaximize:
      // Some window managers never maximize a tool window; they say so in
      // the actions they allow it.
      if (!maximized_arrived_ && wm_->AllowsMaximize() && now - shown_at_ < kMaximizeWait) return false;
      work_area_ = wm_->WorkArea();
      wm_->WatchWorkArea();
      RefreshFrame();
      FillWorkArea();
      outer_acted_on_ = OuterRect();
      placement_ = Placement::AwaitingFill;
      fill_asked_at_ = now;
      return false;
    case Placement::AwaitingFill:
      if (OuterRect() != work_area_ && now - fill_asked_at_ < kFillWait) return false;
      placement_ = Placement::Fixed;
      return true;
    case Placement::Fixed:
      return true;
  }
  return true;
}

void SdlWindowRun::RefreshFrame() {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
    driver_->SetFrame({left, top, right, bottom});
  }
}

void SdlWindowRun::FetchSurface() {
  // A resize invalidates the window surface; it is fetched again each time.
  surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) return;
  driver_->Resized(surface_->w, surface_->h);
  plan_.Resize(surface_->w, surface_->h);
  update_rects_.resize((static_cast<std::size_t>(surface_->w) / PresentPlan::kCell + 1) *
                       (static_cast<std::size_t>(surface_->h) / PresentPlan::kCell + 1));
}

void SdlWindowRun::Present() {
  if (surface_ == nullptr || !driver_->WantsPresent()) return;
  const Canvas& canvas = driver_->TheCanvas();
  const PixelRect bounds = Intersection(canvas.Bounds(), {0, 0, surface_->w, surface_->h});
  const bool same_format = surface_->format->format == SDL_PIXELFORMAT_RGB888;
  if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
  int count = 0;
  for (const PixelRect& planned : plan_.Plan(canvas.Dirty())) {
    const PixelRect rect = Intersection(planned, bounds);
    if (rect.Empty()) continue;
    auto* target = static_cast<std::uint8_t*>(surface_->pixels) + rect.y * surface_->pitch +
                   rect.x * surface_->format->BytesPerPixel;
    const std::uint32_t* source = canvas.Row(rect.y) + rect.x;
    if (same_format) {
      for (int row = 0; row < rect.height; ++row) {
        std::memcpy(target + row * surface_->pitch, source + row * canvas.Width(), rect.width * 4u);
      }
    } else {
      SDL_ConvertPixels(rect.width, rect.height, SDL_PIXELFORMAT_RGB888, source, canvas.Width() * 4,
                        surface_->format->format, target, surface_->pitch);
    }
    update_rects_[static_cast<std::size_t>(count++)] = {rect.x, rect.y, rect.width, rect.height};
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  // One update a tick: SDL sends each rectangle and then waits for the
  // window system once.
  if (count > 0) SDL_UpdateWindowSurfaceRects(window_, update_rects_.data(), count);
  driver_->Presented();
}

void SdlWindowRun::MaybeActivate(std::int64_t now) {
  if (!shown_ || driver_->Activated()) return;
  if (wants_maximize_ && !SettlePlacement(now)) return;
  FetchSurface();
  RefreshFrame();
  driver_->Shown(now);
}

// SDL reports the keys that are down when the focus arrives as if they had
// just been pressed (after its state has taken them in). They are handed to
// the driver, which does not count them as presses.
void SdlWindowRun::FocusGained() {
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  std::vector<int> down;
  for (int scancode = 0; scancode < count; ++scancode) {
    if (state[scancode] != 0) down.push_back(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
  }
  driver_->FocusArrived(down);
}

void SdlWindowRun::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
      shown_ = true;
      // A Wayland compositor puts a window on screen, and only then gives it
      // its maximized size, once it has shown something: the background,
      // until the window is activated.
      if (!x11_ && surface_ == nullptr) {
        FetchSurface();
        driver_->Exposed(driver_->TheCanvas().Bounds());
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (wants_maximize_ && (event.data1 != normal_width_ || event.data2 != normal_height_)) {
        maximized_arrived_ = true;
      }
      FetchSurface();
      RefreshFrame();
      break;
    case SDL_WINDOWEVENT_MOVED:
      RefreshFrame();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // On X11 the uncovered rectangles came as native events already.
      if (!native_expose_seen_) driver_->Exposed(driver_->TheCanvas().Bounds());
      native_expose_seen_ = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      // A fixed tool window is not minimized: it comes straight back.
      if (fixes_size_) wm_->Restore();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      FocusGained();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      closed_ = true;
      break;
    default:
      break;
  }
}

void SdlWindowRun::HandleNativeEvent(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (fixes_size_ && wm_->IsWorkAreaChange(&event)) {
    work_area_ = wm_->WorkArea();
    outer_acted_on_ = {};
    return;
  }
  if (event.type != Expose) return;
  driver_->Exposed({event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
  native_expose_seen_ = true;
}

void SdlWindowRun::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_SYSWMEVENT:
      HandleNativeEvent(*event.syswm.msg);
      break;
    case SDL_KEYDOWN:
      // SDL names the window that had the keyboard focus; keys that went
      // down while none had it (before the window was shown) are no presses.
      if (event.key.windowID == SDL_GetWindowID(window_)) {
        driver_->KeyDown(event.key.keysym.sym, event.key.keysym.mod, Now());
      }
      break;
    case SDL_KEYUP:
      driver_->KeyUp(event.key.keysym.sym);
      break;
    default:
      break;  // mouse and everything else: nothing
  }
}

int SdlWindowRun::WaitTimeout(std::int64_t now) const {
  std::int64_t wake = INT64_MAX;
  if (const auto next = driver_->NextTick()) wake = *next;
  if (shown_ && !driver_->Activated()) wake = std::min(wake, now + 10'000'000);
  if (wake == INT64_MAX) return -1;
  if (wake <= now) return 0;
  // Round up, so the wait never ends just before the deadline and spins.
  return static_cast<int>(std::min<std::int64_t>((wake - now + 999'999) / 1'000'000, 1'000'000));
}

int SdlWindowRun::Run() {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  setenv("SDL_VIDEO_X11_WMCLASS", program_, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", program_, 0);
  // Without a Wayland socket named, only X11 is worth trying; probing
  // Wayland anyway makes libwayland print complaints of its own.
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  if ((wayland_display == nullptr || *wayland_display == '\0') && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  // SDL 2.26 crashes inside SDL_Init on a Wayland compositor that offers no
  // input seat. Where X11 may serve instead, only X11 is tried; otherwise the
  // program says why it cannot start.
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  const bool tries_wayland = wayland_display != nullptr && *wayland_display != '\0' &&
                             (requested == nullptr || std::string_view(requested).find("wayland") != std::string_view::npos);
  std::string no_seat;
  if (tries_wayland && ProbeWaylandSeat() == WaylandSeat::kMissing) {
    no_seat = std::string("the Wayland compositor at WAYLAND_DISPLAY=") + wayland_display +
              " offers no input seat (wl_seat)";
    const char* x11_display = std::getenv("DISPLAY");
    if (requested != nullptr || x11_display == nullptr || *x11_display == '\0') {
      return ReportStartupFailure(program_, StartupFailure::NoDisplay, no_seat);
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  const auto report_no_display = [&] {
    const std::string why = no_seat.empty() ? DisplayFailure() : DisplayFailure() + "; " + no_seat;
    ReportStartupFailure(program_, StartupFailure::NoDisplay, why);
  };
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    report_no_display();
    return 1;
  }
  // SDL falls back to an invisible driver when no desktop answers; only a
  // real one will do.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view name = driver != nullptr ? driver : "";
  if (name != "x11" && name != "wayland") {
    report_no_display();
    return 1;
  }
  x11_ = name == "x11";
  // On X11 a shared-memory image updated rectangle by rectangle, rather
  // than a texture re-uploaded and redrawn whole for every update.
  if (x11_) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  if (x11_) {
    // The X server going away leaves nothing to draw on: one line says so.
    ReportLostDisplay(program_);
    XSetErrorHandler(IgnoreProtocolError);
  }

  if (!OpenWindow()) return 1;

  driver_->Load(Now());
  if (driver_->UnloadRequested()) return 0;
  SDL_ShowWindow(window_);
  if (wants_maximize_) SDL_MaximizeWindow(window_);
  shown_at_ = Now();

  while (!closed_ && !driver_->UnloadRequested()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, WaitTimeout(Now())) != 0) {
      HandleEvent(event);
      while (!closed_ && SDL_PollEvent(&event) != 0) HandleEvent(event);
    }
    const std::int64_t now = Now();
    MaybeActivate(now);
    // The window manager may report its frame at any time, with no event of
    // SDL's; the outer size read by a frame is the one it has then.
    RefreshFrame();
    if (fixes_size_ && placement_ != Placement::AwaitingMaximize) KeepFilling();
    driver_->TickIfDue(now);
    Present();
  }
  return 0;
}

}  // namespace

int RunSdlDesktopWindow(Form& form, const char* program_name) {
  SdlWindowRun run(form, program_name);
  return run.Run();
}
