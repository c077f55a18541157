// The screen savers on Wayland: one layer-shell surface on the overlay layer
// of every output, anchored to all its edges and taking the keyboard, each
// with a form of its own, driven by the kit's runner. An output plugged in
// while it runs gets a surface and a form; one unplugged loses its surface,
// and its form never ticks again.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/runner.h"
#include "platform/kit/startup_failure.h"
#include "platform/kit/units.h"
#include "platform/wayland/shm_surface.h"
#include "platform/wayland/wayland_backend.h"
#include "platform/wayland/wayland_session.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace {

// How far the pointer may move, in surface units, before it ends the saver:
// a jolt of the desk is no wish to stop it.
constexpr double kPointerSlack = 4.0;

class SaverPort final : private RunnerPort, private SessionEvents {
 public:
  SaverPort(WaylandSession& session, MakeForm make_form, const char* program)
      : session_(session), make_form_(make_form), program_(program) {}
  ~SaverPort();

  int Run();

 private:
  // One output's surface and form; its number is the runner's window.
  struct Cover {
    SaverPort* port = nullptr;
    std::size_t window = 0;
    std::uint32_t output_name = 0;
    wl_output* output = nullptr;
    std::unique_ptr<Form> form;
    std::unique_ptr<ShmSurface> surface;
    zwlr_layer_surface_v1* layer = nullptr;
    int scale = 1;
    int logical_width = 0;  // as the compositor configured it
    int logical_height = 0;
    bool gone = false;  // its output went, or the compositor closed it
  };

  // RunnerPort
  std::int64_t Now() const override { return WaylandSession::Now(); }
  void Show(std::size_t window) override;
  void Wait(std::optional<std::int64_t> deadline) override { session_.Wait(deadline); }
  void Deliver(Runner& runner) override;
  bool CanDraw(std::size_t window) const override { return !covers_[window]->gone; }
  void Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) override;
  void Flush() override { session_.Flush(); }
  std::size_t MostRectangles(std::size_t /*window*/) const override { return BufferRing::kDamageRectangles; }

  // SessionEvents: any key, any button or a move of the pointer ends it.
  void KeyboardEnter(wl_surface* /*surface*/, const std::vector<int>& /*keys_down*/) override {}
  void Key(int /*key*/, bool pressed, int /*shift*/) override {
    if (pressed) runner_.End(0);
  }
  void PointerEnter(wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, double x, double y) override;
  void PointerMotion(double x, double y) override;
  void PointerButton() override { runner_.End(0); }
  void OutputReady(WaylandOutput& output) override;
  void OutputGone(WaylandOutput& output) override;

  static void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                             std::uint32_t height);
  static void LayerClosed(void* data, zwlr_layer_surface_v1* layer);

  // A form and a window for `output`; shown at once once the run is going.
  void AddCover(const WaylandOutput& output);
  void ApplySize(Cover& cover);
  // The surface goes; the form stays, without ticks.
  void Retire(Cover& cover);
  Cover* CoverOf(std::uint32_t output_name);

  WaylandSession& session_;
  MakeForm make_form_;
  const char* program_;
  Runner runner_{*this};
  std::vector<std::unique_ptr<Cover>> covers_;
  bool pointer_known_ = false;
  double pointer_x_ = 0;
  double pointer_y_ = 0;
  bool failed_ = false;
  std::string failure_;
};

SaverPort::~SaverPort() {
  session_.SetEvents(nullptr);
  for (auto& cover : covers_) Retire(*cover);
}

int SaverPort::Run() {
  for (const auto& output : session_.Outputs()) {
    if (output->done) AddCover(*output);
  }
  session_.SetEvents(this);
  const int status = runner_.Run();
  if (failed_) {
    std::fprintf(stderr, "%s: lost the Wayland display: %s\n", program_, failure_.c_str());
    return 1;
  }
  return status;
}

void SaverPort::AddCover(const WaylandOutput& output) {
  auto cover = std::make_unique<Cover>();
  cover->port = this;
  cover->output_name = output.name;
  cover->output = output.output;
  cover->form = make_form_();
  cover->scale = output.scale;
  // Until the compositor configures the surface: the output's mode.
  const int width = output.width > 0 ? output.width : 640;
  const int height = output.height > 0 ? output.height : 480;
  cover->logical_width = width / cover->scale;
  cover->logical_height = height / cover->scale;
  Cover& added = *cover;
  covers_.push_back(std::move(cover));
  added.window = covers_.size() - 1;
  runner_.AddWindow(*added.form, added.logical_width * added.scale, added.logical_height * added.scale,
                    TwipsPerPixel(96.0) / added.scale);
}

SaverPort::Cover* SaverPort::CoverOf(std::uint32_t output_name) {
  for (auto& cover : covers_) {
    if (!cover->gone && cover->output_name == output_name) return cover.get();
  }
  return nullptr;
}

void SaverPort::Show(std::size_t window) {
  Cover& cover = *covers_[window];
  static const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};
  cover.surface = std::make_unique<ShmSurface>(session_);
  cover.layer = zwlr_layer_shell_v1_get_layer_surface(session_.LayerShell(), cover.surface->Surface(), cover.output,
                                                      ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, program_);
  zwlr_layer_surface_v1_add_listener(cover.layer, &kLayerListener, &cover);
  // The whole output, over panels' reserved edges too, with the keyboard.
  zwlr_layer_surface_v1_set_size(cover.layer, 0, 0);
  zwlr_layer_surface_v1_set_anchor(cover.layer,
                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                       ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  zwlr_layer_surface_v1_set_exclusive_zone(cover.layer, -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(cover.layer,
                                                   ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
  wl_surface_commit(cover.surface->Surface());
}

void SaverPort::LayerConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width,
                               std::uint32_t height) {
  auto& cover = *static_cast<Cover*>(data);
  SaverPort& self = *cover.port;
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  if (width > 0 && height > 0) {
    cover.logical_width = static_cast<int>(width);
    cover.logical_height = static_cast<int>(height);
  }
  self.ApplySize(cover);
  if (!self.runner_.IsOnScreen(cover.window)) {
    cover.surface->CommitPending(self.runner_.Driver(cover.window).TheCanvas());
    self.runner_.OnScreen(cover.window);
  }
}

void SaverPort::LayerClosed(void* data, zwlr_layer_surface_v1* /*layer*/) {
  auto& cover = *static_cast<Cover*>(data);
  cover.port->Retire(cover);
}

void SaverPort::ApplySize(Cover& cover) {
  if (cover.gone || !cover.surface) return;
  EventDriver& driver = runner_.Driver(cover.window);
  const int width = cover.logical_width * cover.scale;
  const int height = cover.logical_height * cover.scale;
  driver.Window().twips_per_pixel = TwipsPerPixel(96.0) / cover.scale;
  if (width != driver.TheCanvas().Width() || height != driver.TheCanvas().Height()) {
    runner_.Resized(cover.window, width, height);
  }
  cover.surface->SetSize(width, height, cover.scale);
}

void SaverPort::Retire(Cover& cover) {
  if (cover.layer != nullptr) zwlr_layer_surface_v1_destroy(cover.layer);
  cover.layer = nullptr;
  cover.surface.reset();
  cover.gone = true;
}

void SaverPort::OutputReady(WaylandOutput& output) {
  if (Cover* cover = CoverOf(output.name)) {
    // A new scale: the next buffers are drawn in its device pixels.
    if (cover->scale != output.scale) {
      cover->scale = output.scale;
      ApplySize(*cover);
    }
    return;
  }
  AddCover(output);
}

void SaverPort::OutputGone(WaylandOutput& output) {
  if (Cover* cover = CoverOf(output.name)) Retire(*cover);
}

void SaverPort::PointerEnter(wl_pointer* pointer, std::uint32_t serial, wl_surface* /*surface*/, double x, double y) {
  // No cursor over the picture.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  pointer_known_ = true;
  pointer_x_ = x;
  pointer_y_ = y;
}

void SaverPort::PointerMotion(double x, double y) {
  if (!pointer_known_) {
    pointer_known_ = true;
    pointer_x_ = x;
    pointer_y_ = y;
    return;
  }
  if (std::hypot(x - pointer_x_, y - pointer_y_) > kPointerSlack) runner_.End(0);
}

void SaverPort::Deliver(Runner& runner) {
  if (!session_.Dispatch()) {
    failed_ = true;
    failure_ = session_.LostWhy();
    runner.End(1);
    return;
  }
  if (session_.Signalled()) runner.End(0);
  for (auto& cover : covers_) {
    if (!cover->gone && cover->surface && runner.IsOnScreen(cover->window)) {
      cover->surface->CommitPending(runner.Driver(cover->window).TheCanvas());
    }
  }
}

void SaverPort::Present(std::size_t window, const Canvas& canvas, const std::vector<PixelRect>& rects) {
  Cover& cover = *covers_[window];
  if (cover.gone || !cover.surface) return;
  cover.surface->Present(canvas, rects);
  if (!cover.surface->Healthy()) {
    failed_ = true;
    failure_ = "cannot make a shared-memory buffer";
    runner_.End(1);
  }
}

}  // namespace

int RunWaylandSaver(MakeForm make_form, const char* program_name, std::string& why) {
  WaylandSession session;
  if (const auto status = session.Start(program_name, WaylandSession::Role::Overlay, why)) return *status;
  SaverPort port(session, make_form, program_name);
  return port.Run();
}
