// The desktop windows on Wayland, driven by the kit's runner: one xdg-shell
// toplevel, framed by the compositor where it offers xdg-decoration, else
// decorated through libdecor (its cairo frame); a window without a border is
// a plain toplevel with no frame at all. libdecor is started only where the
// compositor draws no frame: the plugin it loads (cairo, pango, glib) adds
// some 6 MB to the process for a frame the compositor would draw.

#include <libdecor.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/icon.h"
#include "platform/kit/startup_failure.h"
#include "platform/kit/units.h"
#include "platform/kit/window_request.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_port.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#ifdef HAVE_XDG_TOPLEVEL_ICON
#include "xdg-toplevel-icon-v1-client-protocol.h"
#endif

namespace {

class DesktopPort final : private WaylandPort {
 public:
  DesktopPort(WaylandSession& session, Form& form, const char* program)
      : WaylandPort(session, program, RunKind::Desktop), form_(form) {
    decor_interface_.error = DecorError;
    frame_interface_.configure = Configure;
    frame_interface_.close = Close;
    frame_interface_.commit = CommitRequest;
  }
  ~DesktopPort();

  // Opens the window and runs it; the exit status.
  int Start();

 private:
  void Show(std::size_t window) override;
  // The window's one surface; null before it is shown.
  ShmSurface* TheSurface() const { return SurfaceOf(0); }
  void AfterEvents() override;

  // SessionEvents
  void KeyboardEnter(wl_surface* surface, const std::vector<int>& keys_down) override;
  void KeyboardLeave(wl_surface* surface) override;
  void Key(int key, bool pressed, int shift) override;
  void OutputReady(WaylandOutput& output) override;

  // libdecor
  static void DecorError(libdecor* context, libdecor_error error, const char* message);
  static void Configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
  static void Close(libdecor_frame* frame, void* data);
  static void CommitRequest(libdecor_frame* frame, void* data);

  // libdecor and its round trip; what failed, or empty.
  std::optional<std::string> StartDecor();
  // The window in libdecor's frame.
  void ShowDecorated();
  // The compositor would not frame the window: it goes into libdecor's.
  void FrameRefused();
  static void DecorationConfigure(void* data, zxdg_toplevel_decoration_v1* decoration, std::uint32_t mode);

  void Configured(libdecor_configuration* configuration);
  // The window has its size in surface units (0: its own).
  void Sized(int width, int height);
  // A window without a border: a toplevel of the xdg shell itself.
  void ShowPlain();
  static void PlainSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void PlainToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width, std::int32_t height,
                                     wl_array* states);
  static void PlainToplevelClose(void* data, xdg_toplevel* toplevel);
  // The drawing area at the scale the compositor asks for (ShmSurface::Scale).
  void ApplySize();
  // The compositor asks for another scale (a new one for the output, or the
  // window moved to another output).
  void FollowScale();
  // A fixed window that asked to be maximized, framed by the compositor:
  // its size once the compositor has granted the maximized one, and
  // maximized again when unmaximized. (In libdecor's frame the limits go
  // out only with its next configure's commit: such a window stays
  // resizable.)
  void KeepFixed(bool maximized);
  void SetSizeLimits(int width, int height);
  // The program's 16x16 icon on `toplevel`, where the compositor offers
  // toplevel icons (taskbars and switchers show it); else nothing.
  void SetIcon(xdg_toplevel* toplevel);

  Form& form_;
  libdecor_interface decor_interface_{};
  libdecor_frame_interface frame_interface_{};
  libdecor* decor_ = nullptr;
  libdecor_frame* frame_ = nullptr;
  xdg_surface* plain_surface_ = nullptr;
  xdg_toplevel* plain_toplevel_ = nullptr;
  // Where the compositor frames the window: its decoration object, and
  // whether it answered that it would not.
  bool compositor_frames_ = false;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  bool frame_refused_ = false;
  int plain_width_ = 0;  // of the toplevel configure awaiting its xdg_surface configure
  int plain_height_ = 0;
  // The drawing area in surface units (logical pixels), as last configured.
  int logical_width_ = 0;
  int logical_height_ = 0;
  int scale_ = 120;  // in 120ths, as surface_scale.h counts
  bool configured_ = false;
  bool plain_maximized_ = false;  // of the toplevel configure awaiting its xdg_surface configure
  // The size is fixed at the granted maximized one (min = max); a compositor
  // that unmaximizes a window for that (no configure came between) is not
  // asked again.
  bool fixed_ = false;
  int fixed_width_ = 0;
  int fixed_height_ = 0;
  bool fixed_unanswered_ = false;
  bool fixing_refused_ = false;
  ShmBuffer icon_{};  // the icon's pixels, kept while the window is
};

// libdecor's error callback carries no user data: the one port of the
// process that uses libdecor is found here.
DesktopPort* g_decor_owner = nullptr;

DesktopPort::~DesktopPort() {
  DestroyShmBuffer(icon_);
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (plain_toplevel_ != nullptr) xdg_toplevel_destroy(plain_toplevel_);
  if (plain_surface_ != nullptr) xdg_surface_destroy(plain_surface_);
  if (frame_ != nullptr) libdecor_frame_unref(frame_);
  DropSurface(0);
  if (decor_ != nullptr) libdecor_unref(decor_);
  g_decor_owner = nullptr;
}

void DesktopPort::DecorError(libdecor* /*context*/, libdecor_error /*error*/, const char* message) {
  if (g_decor_owner == nullptr) return;
  g_decor_owner->Fail(std::string("libdecor: ") + (message != nullptr ? message : "error"));
}

std::optional<std::string> DesktopPort::StartDecor() {
  decor_ = libdecor_new(Session().Display(), &decor_interface_);
  g_decor_owner = this;
  if (decor_ == nullptr) return "libdecor cannot start";
  // libdecor learns the shell's globals in a round trip of its own; a
  // frame made before that has no toplevel yet.
  if (wl_display_roundtrip(Session().Display()) < 0) return Session().LostWhy();
  return std::nullopt;
}

int DesktopPort::Start() {
  const FormProperties& properties = form_.Properties();
  // libdecor (and the plugin it loads) only for a window with a frame the
  // compositor does not draw.
  if (properties.border_style != BorderStyle::BSNone) {
    compositor_frames_ = Session().DecorationManager() != nullptr;
    if (!compositor_frames_) {
      if (const auto why = StartDecor()) return ReportStartupFailure(Program(), StartupFailure::NoWindow, *why);
    }
  }

  // Before the compositor has said anything about the window: the scale of
  // the first output, and the normal size (a full-screen window: that
  // output's size), so Load already sees sizes close to the final ones.
  const WaylandOutput* first = Session().Outputs().empty() ? nullptr : Session().Outputs().front().get();
  const int output_scale = first != nullptr ? first->scale : 1;
  scale_ = output_scale * 120;
  const WindowRequest request = ResolveWindow(properties, TwipsPerPixel(96.0));
  if (request.placement == Placement::FullScreen && first != nullptr && first->width > 0) {
    logical_width_ = first->width / output_scale;
    logical_height_ = first->height / output_scale;
  } else {
    logical_width_ = request.normal_width;
    logical_height_ = request.normal_height;
  }
  // A window whose pixels cannot be had ends the run at once, with its line.
  TheRunner().AddWindow(form_, DeviceLength(logical_width_, scale_), DeviceLength(logical_height_, scale_),
                        TwipsPerDevicePixel(scale_));
  return Run();
}

void DesktopPort::Show(std::size_t /*window*/) {
  const FormProperties& properties = form_.Properties();
  MakeSurface(0);
  if (properties.border_style == BorderStyle::BSNone || compositor_frames_) {
    ShowPlain();
    return;
  }
  ShowDecorated();
}

void DesktopPort::ShowDecorated() {
  const FormProperties& properties = form_.Properties();
  frame_ = libdecor_decorate(decor_, TheSurface()->Surface(), &frame_interface_, this);
  if (frame_ == nullptr) {
    Fail(std::string(Wording(StartupFailure::NoWindow)) + ": libdecor cannot decorate it");
    return;
  }
  libdecor_frame_set_title(frame_, properties.caption);
  libdecor_frame_set_app_id(frame_, Program());
  if (properties.border_style == BorderStyle::FixedToolWindow) {
    // No full-screen or minimize command it did not ask for. It stays
    // resizable: libdecor fixes a window without that capability at its
    // present size (min = max), which a compositor takes for a dialog and
    // neither maximizes nor tiles.
    libdecor_frame_unset_capabilities(frame_, LIBDECOR_ACTION_FULLSCREEN);
    if (!properties.min_button) libdecor_frame_unset_capabilities(frame_, LIBDECOR_ACTION_MINIMIZE);
  }
  // Asked before the first commit, so the first configure already has the
  // maximized or full-screen size.
  if (properties.window_state == WindowState::Maximized) libdecor_frame_set_maximized(frame_);
  libdecor_frame_map(frame_);
  SetIcon(libdecor_frame_get_xdg_toplevel(frame_));
}

void DesktopPort::SetIcon([[maybe_unused]] xdg_toplevel* toplevel) {
#ifdef HAVE_XDG_TOPLEVEL_ICON
  xdg_toplevel_icon_manager_v1* manager = Session().ToplevelIconManager();
  if (manager == nullptr || toplevel == nullptr) return;
  if (icon_.buffer == nullptr) {
    icon_ = MakeShmBuffer(Session().Shm(), kIconSize, kIconSize, WL_SHM_FORMAT_ARGB8888);
    if (icon_.buffer == nullptr) return;  // no memory: the desktop entry's icon
    for (std::size_t i = 0; i < kIconGreyLevels.size(); ++i) {
      const std::uint32_t grey = kIconGreyLevels[i];
      icon_.pixels[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
  }
  xdg_toplevel_icon_v1* icon = xdg_toplevel_icon_manager_v1_create_icon(manager);
  xdg_toplevel_icon_v1_add_buffer(icon, icon_.buffer, 1);
  xdg_toplevel_icon_manager_v1_set_icon(manager, toplevel, icon);
  // The toplevel keeps the icon set; the object itself is no longer needed.
  xdg_toplevel_icon_v1_destroy(icon);
#endif
}

void DesktopPort::ShowPlain() {
  const FormProperties& properties = form_.Properties();
  // Listeners named member by member, so that newer protocol headers with
  // more events still compile; the shell is bound at version 1, so the
  // toplevel's later events (bounds, capabilities) never come.
  static const xdg_surface_listener kSurfaceListener = [] {
    xdg_surface_listener listener{};
    listener.configure = PlainSurfaceConfigure;
    return listener;
  }();
  static const xdg_toplevel_listener kToplevelListener = [] {
    xdg_toplevel_listener listener{};
    listener.configure = PlainToplevelConfigure;
    listener.close = PlainToplevelClose;
    return listener;
  }();
  plain_surface_ = xdg_wm_base_get_xdg_surface(Session().WmBase(), TheSurface()->Surface());
  xdg_surface_add_listener(plain_surface_, &kSurfaceListener, this);
  plain_toplevel_ = xdg_surface_get_toplevel(plain_surface_);
  xdg_toplevel_add_listener(plain_toplevel_, &kToplevelListener, this);
  xdg_toplevel_set_title(plain_toplevel_, properties.caption);
  xdg_toplevel_set_app_id(plain_toplevel_, Program());
  SetIcon(plain_toplevel_);
  if (compositor_frames_) {
    static const zxdg_toplevel_decoration_v1_listener kDecorationListener = [] {
      zxdg_toplevel_decoration_v1_listener listener{};
      listener.configure = DecorationConfigure;
      return listener;
    }();
    decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(Session().DecorationManager(), plain_toplevel_);
    zxdg_toplevel_decoration_v1_add_listener(decoration_, &kDecorationListener, this);
    zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    if (properties.window_state == WindowState::Maximized) xdg_toplevel_set_maximized(plain_toplevel_);
  } else if (properties.window_state == WindowState::Maximized) {
    // Maximized without a border is the whole screen: full screen on the
    // output the compositor chooses.
    xdg_toplevel_set_fullscreen(plain_toplevel_, nullptr);
  }
  wl_surface_commit(TheSurface()->Surface());
}

void DesktopPort::DecorationConfigure(void* data, zxdg_toplevel_decoration_v1* /*decoration*/, std::uint32_t mode) {
  // The compositor may frame some windows and not others; it tells so
  // before the surface's first configure. A window already shown keeps its
  // surface (one with a buffer cannot take another toplevel) and stays
  // unframed if the compositor changes its mind.
  auto* self = static_cast<DesktopPort*>(data);
  if (mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE && !self->TheRunner().IsOnScreen(0)) {
    self->frame_refused_ = true;
  }
}

void DesktopPort::FrameRefused() {
  // Nothing has been shown yet (the configure was not acknowledged), so the
  // surface can take libdecor's toplevel instead.
  frame_refused_ = false;
  compositor_frames_ = false;
  zxdg_toplevel_decoration_v1_destroy(decoration_);
  decoration_ = nullptr;
  xdg_toplevel_destroy(plain_toplevel_);
  plain_toplevel_ = nullptr;
  xdg_surface_destroy(plain_surface_);
  plain_surface_ = nullptr;
  if (const auto why = StartDecor()) {
    Fail(std::string(Wording(StartupFailure::NoWindow)) + ": " + *why);
    return;
  }
  ShowDecorated();
}

void DesktopPort::AfterEvents() {
  if (frame_refused_) FrameRefused();
  FollowScale();
}

void DesktopPort::PlainToplevelConfigure(void* data, xdg_toplevel* /*toplevel*/, std::int32_t width,
                                         std::int32_t height, wl_array* states) {
  auto* self = static_cast<DesktopPort*>(data);
  self->plain_width_ = width;
  self->plain_height_ = height;
  self->plain_maximized_ = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) self->plain_maximized_ = true;
  }
}

void DesktopPort::PlainToplevelClose(void* data, xdg_toplevel* /*toplevel*/) {
  static_cast<DesktopPort*>(data)->TheRunner().CloseAsked(0);
}

void DesktopPort::PlainSurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* self = static_cast<DesktopPort*>(data);
  if (self->frame_refused_) return;  // the window moves into libdecor's frame after the events
  xdg_surface_ack_configure(surface, serial);
  self->Sized(self->plain_width_, self->plain_height_);
  self->KeepFixed(self->plain_maximized_);
}

void DesktopPort::Configure(libdecor_frame* /*frame*/, libdecor_configuration* configuration, void* data) {
  static_cast<DesktopPort*>(data)->Configured(configuration);
}

void DesktopPort::Close(libdecor_frame* /*frame*/, void* data) {
  static_cast<DesktopPort*>(data)->TheRunner().CloseAsked(0);
}

void DesktopPort::CommitRequest(libdecor_frame* /*frame*/, void* data) {
  auto* self = static_cast<DesktopPort*>(data);
  if (self->TheSurface() != nullptr) wl_surface_commit(self->TheSurface()->Surface());
}

void DesktopPort::Configured(libdecor_configuration* configuration) {
  int width = 0;
  int height = 0;
  // No size: the window keeps the one it has.
  if (!libdecor_configuration_get_content_size(configuration, frame_, &width, &height) || width <= 0 ||
      height <= 0) {
    width = logical_width_;
    height = logical_height_;
  }
  libdecor_state* state = libdecor_state_new(width, height);
  libdecor_frame_commit(frame_, state, configuration);
  libdecor_state_free(state);
  // libdecor 0.1 decides on its own frame in that commit, so the content
  // size it gave before may not have left room for it yet: asked again, and
  // committed again when it changed.
  int framed_width = 0;
  int framed_height = 0;
  if (libdecor_configuration_get_content_size(configuration, frame_, &framed_width, &framed_height) &&
      framed_width > 0 && framed_height > 0 && (framed_width != width || framed_height != height)) {
    width = framed_width;
    height = framed_height;
    state = libdecor_state_new(width, height);
    libdecor_frame_commit(frame_, state, nullptr);  // acked once already
    libdecor_state_free(state);
  }
  Sized(width, height);
}

void DesktopPort::SetSizeLimits(int width, int height) {
  xdg_toplevel_set_min_size(plain_toplevel_, width, height);
  xdg_toplevel_set_max_size(plain_toplevel_, width, height);
  fixed_width_ = width;
  fixed_height_ = height;
}

void DesktopPort::KeepFixed(bool maximized) {
  // xdg-shell has no fixed size of its own, and a compositor maximizes no
  // window whose minimum and maximum sizes are equal (libdecor takes that
  // for a window without the resize command): so the window asks to be
  // maximized resizable, and is fixed at the size granted. An unmaximize
  // takes the limits away and asks again, as a fixed window goes back
  // maximized on X11.
  const FormProperties& properties = form_.Properties();
  if (plain_toplevel_ == nullptr || properties.border_style == BorderStyle::BSNone ||
      properties.window_state != WindowState::Maximized || fixing_refused_) {
    return;
  }
  const bool answer_to_fixing = fixed_unanswered_;
  fixed_unanswered_ = false;
  if (maximized) {
    // A new maximized size (the output's changed) is fixed anew.
    if (!fixed_ || fixed_width_ != logical_width_ || fixed_height_ != logical_height_) {
      SetSizeLimits(logical_width_, logical_height_);
      fixed_ = true;
      fixed_unanswered_ = true;
    }
    return;
  }
  if (!fixed_) return;
  // Unmaximized: by the user, or by a compositor that keeps no fixed window
  // maximized (then the window stays resizable and maximized from now on).
  fixed_ = false;
  fixing_refused_ = answer_to_fixing;
  SetSizeLimits(0, 0);
  xdg_toplevel_set_maximized(plain_toplevel_);
  // The limits go with the next commit, before the compositor's answer.
  wl_surface_commit(TheSurface()->Surface());
}

void DesktopPort::Sized(int width, int height) {
  if (width > 0 && height > 0) {
    logical_width_ = width;
    logical_height_ = height;
  }
  configured_ = true;
  if (const int scale = TheSurface()->Scale(); scale > 0) scale_ = scale;
  ApplySize();
  // The runner paints it whole; that first buffer maps the window.
  TheRunner().Shown(0);
}

void DesktopPort::ApplySize() {
  // The frame libdecor draws round the drawing area, where it draws one:
  // the title bar above it and borders of equal width on the other sides;
  // a frame the compositor draws is unknown to the window and counts 0.
  int left = 0;
  int top = 0;
  if (frame_ != nullptr) libdecor_frame_translate_coordinate(frame_, 0, 0, &left, &top);
  const int side = DeviceLength(left, scale_);
  TheRunner().FrameChanged(0, {side, DeviceLength(top, scale_), side, side});
  WaylandPort::ApplySize(0, logical_width_, logical_height_, scale_);
}

void DesktopPort::FollowScale() {
  if (!configured_) return;
  const int scale = TheSurface()->Scale();
  if (scale <= 0 || scale == scale_) return;
  scale_ = scale;
  ApplySize();
}

void DesktopPort::KeyboardEnter(wl_surface* surface, const std::vector<int>& keys_down) {
  if (TheSurface() == nullptr || surface != TheSurface()->Surface()) return;
  TheRunner().FocusGained(0, keys_down);
}

void DesktopPort::KeyboardLeave(wl_surface* surface) {
  if (TheSurface() != nullptr && surface == TheSurface()->Surface()) TheRunner().FocusLost(0);
}

void DesktopPort::Key(int key, bool pressed, int shift) {
  if (pressed) {
    TheRunner().KeyDown(0, key, shift);
  } else {
    TheRunner().KeyUp(0, key);
  }
}

void DesktopPort::OutputReady(WaylandOutput& /*output*/) { FollowScale(); }

}  // namespace

int RunWaylandDesktopWindow(Form& form, const char* program_name, std::string& why) {
  WaylandSession session;
  if (const auto status = session.Start(program_name, WaylandSession::Role::Window, why)) return *status;
  DesktopPort port(session, form, program_name);
  return port.Start();
}
