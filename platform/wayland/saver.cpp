// The screen savers on Wayland: one layer-shell surface on the overlay layer
// of every output, anchored to all its edges and taking the keyboard, each
// with a form of its own, driven by the kit's runner. An output plugged in
// while it runs gets a surface and a form; a surface the compositor closes,
// or whose output is unplugged, is a window gone for the runner, and its
// form never ticks again (the runner ends the saver once all are gone).

#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_port.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace {

class SaverPort final : private WaylandPort {
 public:
  SaverPort(WaylandSession& session, MakeForm make_form, const char* program)
      : WaylandPort(session, program, RunKind::SaverShowingItself), make_form_(make_form) {}
  ~SaverPort();

  // Covers the outputs there are and runs; the exit status.
  int Start();

 private:
  // The layer surface over one output; its number is the runner's window.
  struct OutputCover {
    SaverPort* port = nullptr;
    std::size_t window = 0;
    std::uint32_t output_name = 0;
    wl_output* output = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    int scale = 120;  // in 120ths, as surface_scale.h counts
    int logical_width = 0;  // as the compositor configured it
    int logical_height = 0;
    bool configured = false;  // the compositor has configured its layer surface
    bool gone = false;  // its output went, or the compositor closed it
  };

  void Show(std::size_t window) override;
  // Each cover follows the scale the compositor asks of its surface.
  void AfterEvents() override;

  // SessionEvents: the user's input, posted to the runner, which ends the
  // saver on it.
  void KeyboardEnter(wl_surface* surface, const std::vector<int>& keys_down) override;
  void KeyboardLeave(wl_surface* surface) override;
  void Key(int key, bool pressed, int shift) override;
  void PointerEnter(wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, double x, double y) override;
  void PointerMotion(double x, double y) override;
  void PointerButton() override { TheRunner().Button(pointer_window_); }
  void PointerWheel() override { TheRunner().Wheel(pointer_window_); }
  void OutputReady(WaylandOutput& output) override;
  void OutputGone(WaylandOutput& output) override;

  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height);
  static void LayerClosed(void* data, zwlr_layer_surface_v1* layer);

  // A form and a window for `output`; shown at once once the run is going.
  void CoverOutput(const WaylandOutput& output);
  void ApplySize(OutputCover& cover);
  // The layer surface goes; the form stays, without ticks.
  void Uncover(OutputCover& cover);
  OutputCover* CoverOf(std::uint32_t output_name);
  // The runner's window shown on `surface`, if one is.
  std::optional<std::size_t> WindowOf(const wl_surface* surface) const;

  MakeForm make_form_;
  std::vector<std::unique_ptr<OutputCover>> covers_;
  // The window the pointer, and the keyboard, last entered.
  std::size_t pointer_window_ = 0;
  std::size_t keyboard_window_ = 0;
};

SaverPort::~SaverPort() {
  for (auto& cover : covers_) Uncover(*cover);
}

int SaverPort::Start() {
  for (const auto& output : Session().Outputs()) {
    if (output->done) CoverOutput(*output);
  }
  return Run();
}

void SaverPort::CoverOutput(const WaylandOutput& output) {
  auto cover = std::make_unique<OutputCover>();
  cover->port = this;
  cover->output_name = output.name;
  cover->output = output.output;
  cover->scale = output.scale * 120;
  // Until the compositor configures the surface: the output's mode.
  const int width = output.width > 0 ? output.width : 640;
  const int height = output.height > 0 ? output.height : 480;
  cover->logical_width = width / output.scale;
  cover->logical_height = height / output.scale;
  OutputCover& added = *cover;
  covers_.push_back(std::move(cover));
  added.window = covers_.size() - 1;
  // A window whose pixels cannot be had ends the run, with its line.
  TheRunner().AddWindow(Adopt(make_form_()), DeviceLength(added.logical_width, added.scale),
                        DeviceLength(added.logical_height, added.scale), TwipsPerDevicePixel(added.scale));
}

SaverPort::OutputCover* SaverPort::CoverOf(std::uint32_t output_name) {
  for (auto& cover : covers_) {
    if (!cover->gone && cover->output_name == output_name) return cover.get();
  }
  return nullptr;
}

void SaverPort::Show(std::size_t window) {
  OutputCover& cover = *covers_[window];
  // Named member by member, as every listener of the port (newer headers
  // add events).
  static const zwlr_layer_surface_v1_listener kLayerListener = [] {
    zwlr_layer_surface_v1_listener listener{};
    listener.configure = LayerConfigure;
    listener.closed = LayerClosed;
    return listener;
  }();
  ShmSurface& surface = MakeSurface(window);
  cover.layer = zwlr_layer_shell_v1_get_layer_surface(Session().LayerShell(), surface.Surface(), cover.output,
                                                      ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, Program());
  zwlr_layer_surface_v1_add_listener(cover.layer, &kLayerListener, &cover);
  // The whole output, over panels' reserved edges too, with the keyboard.
  zwlr_layer_surface_v1_set_size(cover.layer, 0, 0);
  zwlr_layer_surface_v1_set_anchor(cover.layer,
                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_exclusive_zone(cover.layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(cover.layer,
                                                   ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  wl_surface_commit(surface.Surface());
}

void SaverPort::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                               std::uint32_t height) {
  auto& cover = *static_cast<OutputCover*>(data);
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  if (width > 0 && height > 0) {
    cover.logical_width = static_cast<int>(width);
    cover.logical_height = static_cast<int>(height);
  }
  cover.configured = true;
  if (const int scale = cover.port->SurfaceOf(cover.window)->Scale(); scale > 0) cover.scale = scale;
  cover.port->ApplySize(cover);
  // The runner paints it whole; that first buffer maps the surface.
  cover.port->TheRunner().Shown(cover.window);
}

void SaverPort::LayerClosed(void* data, zwlr_layer_surface_v1* /*layer*/) {
  auto& cover = *static_cast<OutputCover*>(data);
  cover.port->Uncover(cover);
  cover.port->TheRunner().WindowGone(cover.window, "on output " + std::to_string(cover.output_name));
}

void SaverPort::ApplySize(OutputCover& cover) {
  if (cover.gone) return;
  WaylandPort::ApplySize(cover.window, cover.logical_width, cover.logical_height, cover.scale);
}

void SaverPort::Uncover(OutputCover& cover) {
  if (cover.layer != nullptr) zwlr_layer_surface_v1_destroy(cover.layer);
  cover.layer = nullptr;
  DropSurface(cover.window);
  cover.gone = true;
}

void SaverPort::OutputReady(WaylandOutput& output) {
  if (OutputCover* cover = CoverOf(output.name)) {
    // A new scale: the next buffers are drawn in its device pixels. What the
    // compositor says of the surface itself comes first (AfterEvents); the
    // output's whole scale counts only where it says nothing.
    const ShmSurface* surface = SurfaceOf(cover->window);
    const int said = surface != nullptr ? surface->Scale() : 0;
    const int scale = said > 0 ? said : output.scale * 120;
    if (cover->scale != scale) {
      cover->scale = scale;
      ApplySize(*cover);
    }
    return;
  }
  CoverOutput(output);
}

void SaverPort::AfterEvents() {
  for (auto& cover : covers_) {
    if (cover->gone || !cover->configured) continue;
    const int scale = SurfaceOf(cover->window)->Scale();
    if (scale > 0 && scale != cover->scale) {
      cover->scale = scale;
      ApplySize(*cover);
    }
  }
}

void SaverPort::OutputGone(WaylandOutput& output) {
  if (OutputCover* cover = CoverOf(output.name)) {
    Uncover(*cover);
    TheRunner().WindowGone(cover->window, "on output " + std::to_string(output.name));
  }
}

std::optional<std::size_t> SaverPort::WindowOf(const wl_surface* surface) const {
  for (const auto& cover : covers_) {
    const ShmSurface* shown = SurfaceOf(cover->window);
    if (shown != nullptr && shown->Surface() == surface) return cover->window;
  }
  return std::nullopt;
}

void SaverPort::KeyboardEnter(wl_surface* surface, const std::vector<int>& keys_down) {
  if (const auto window = WindowOf(surface)) {
    keyboard_window_ = *window;
    TheRunner().FocusGained(*window, keys_down);
  }
}

void SaverPort::KeyboardLeave(wl_surface* surface) {
  if (const auto window = WindowOf(surface)) TheRunner().FocusLost(*window);
}

void SaverPort::Key(int key, bool pressed, int shift) {
  if (pressed) {
    TheRunner().KeyDown(keyboard_window_, key, shift);
  } else {
    TheRunner().KeyUp(keyboard_window_, key);
  }
}

void SaverPort::PointerEnter(wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, double x, double y) {
  // No cursor over the picture.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  if (const auto window = WindowOf(surface)) pointer_window_ = *window;
  TheRunner().PointerMoved(pointer_window_, x, y);
}

void SaverPort::PointerMotion(double x, double y) { TheRunner().PointerMoved(pointer_window_, x, y); }

}  // namespace

int RunWaylandSaver(MakeForm make_form, const char* program_name, std::string& why) {
  WaylandSession session;
  if (const auto status = session.Start(program_name, WaylandSession::Role::Overlay, why)) return *status;
  SaverPort port(session, make_form, program_name);
  return port.Start();
}
