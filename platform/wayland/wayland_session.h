#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/end_signals.h"

struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;
struct xdg_toplevel_icon_manager_v1;
class WaylandSession;

// One output the compositor lists, with what the saver and the scale rules
// need of it.
struct WaylandOutput {
  std::uint32_t name = 0;  // the registry's name for it
  wl_output* output = nullptr;
  std::uint32_t version = 0;
  int scale = 1;
  int width = 0;  // the current mode, in device pixels
  int height = 0;
  bool done = false;  // every property has arrived at least once
  WaylandSession* session = nullptr;
};

// What the session hears from the compositor's seat and outputs, for a port
// to act on. Keys are the runner's key codes (key_codes.h), translated
// from the Linux input codes wl_keyboard sends; the shift mask is KeyDown's
// (1 Shift, 2 Ctrl, 4 Alt).
class SessionEvents {
 public:
  virtual void KeyboardEnter(wl_surface* surface, const std::vector<int>& keys_down) = 0;
  virtual void KeyboardLeave(wl_surface* /*surface*/) {}
  virtual void Key(int key, bool pressed, int shift) = 0;
  virtual void PointerEnter(wl_pointer* /*pointer*/, std::uint32_t /*serial*/, wl_surface* /*surface*/, double /*x*/,
                            double /*y*/) {}
  virtual void PointerMotion(double /*x*/, double /*y*/) {}
  virtual void PointerButton() {}
  // The wheel (or a finger on a touchpad) scrolled.
  virtual void PointerWheel() {}
  // An output's properties arrived or changed (scale, mode).
  virtual void OutputReady(WaylandOutput& /*output*/) {}
  // The output is about to go (its wl_output is still valid during the call).
  virtual void OutputGone(WaylandOutput& /*output*/) {}

 protected:
  ~SessionEvents() = default;
};

// The connection to a compositor and the globals both ports use: the
// compositor (version 4, for damage in buffer pixels; up to 6, where the
// headers know wl_surface.preferred_buffer_scale), shared memory, the
// seat's keyboard and pointer, the outputs, the xdg shell and, where
// offered, layer shell, the compositor's own window frames
// (xdg-decoration), fractional scale and viewports;
// and the descriptor the end signals (SIGTERM, SIGINT, SIGHUP) make readable
// (posix/end_signals.h), so one poll waits for the next tick, the compositor
// and a signal.
class WaylandSession {
 public:
  WaylandSession() = default;
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;
  ~WaylandSession();

  // What a port's surfaces are: toplevel windows (xdg shell) or overlays
  // covering the outputs (layer shell).
  enum class Role { Window, Overlay };
  // Everything a port does before its first surface: Connect, the globals
  // every surface and `role` need, the end signals. Empty to go on; else the
  // status to end with: kNoCompositor with `why` set and nothing printed
  // when no compositor answers, 1 after one line on stderr for what is
  // lacking.
  std::optional<int> Start(const char* program_name, Role role, std::string& why);
  void SetEvents(SessionEvents* events) { events_ = events; }

  // Sends what is queued and sleeps until `deadline` (nanoseconds of Now();
  // none: no limit), the compositor's next events or an end signal.
  void Wait(std::optional<std::int64_t> deadline);
  // Dispatches every event that has arrived; false once the connection has
  // failed (LostWhy says how).
  bool Dispatch();
  void Flush() { wl_display_flush(display_); }
  std::string LostWhy() const;
  // True once an end signal has arrived.
  bool Signalled() const { return signalled_; }

  static std::int64_t Now();
  // "WAYLAND_DISPLAY=<name>", for what is told to the user.
  static std::string DisplayNaming();

  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  // The version wl_compositor is bound at (its surfaces have the same).
  std::uint32_t CompositorBound() const { return compositor_bound_; }
  wl_shm* Shm() const { return shm_; }
  zwlr_layer_shell_v1* LayerShell() const { return layer_shell_; }
  xdg_wm_base* WmBase() const { return wm_base_; }
  zxdg_decoration_manager_v1* DecorationManager() const { return decoration_manager_; }
  // Null where not offered; surfaces are drawn at fractional scales only
  // where both are.
  wp_fractional_scale_manager_v1* FractionalScaleManager() const { return fractional_scale_manager_; }
  wp_viewporter* Viewporter() const { return viewporter_; }
  // Null where not offered, or where the build's protocols lack it.
  xdg_toplevel_icon_manager_v1* ToplevelIconManager() const { return toplevel_icon_manager_; }
  const std::vector<std::unique_ptr<WaylandOutput>>& Outputs() const { return outputs_; }
  WaylandOutput* OutputOf(wl_output* output) const;

 private:
  // Start's steps.
  // Connects to the compositor at WAYLAND_DISPLAY and learns its globals and
  // outputs; false with `why` when none answers there.
  bool Connect(std::string& why);
  // What the compositor lacks that every window needs, or empty.
  std::string Missing() const;
  // Takes the descriptor of the end signals' watch; false with `why`.
  bool WatchSignals(std::string& why);
  void AddOutput(std::uint32_t name, std::uint32_t version);
  void ReleaseKeyboard();
  void ReleasePointer();
  void DropOutput(std::size_t index);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  std::uint32_t compositor_version_ = 0;
  std::uint32_t compositor_bound_ = 0;
  wl_shm* shm_ = nullptr;
  wl_seat* seat_ = nullptr;
  std::uint32_t seat_version_ = 0;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  zwlr_layer_shell_v1* layer_shell_ = nullptr;
  xdg_wm_base* wm_base_ = nullptr;
  zxdg_decoration_manager_v1* decoration_manager_ = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale_manager_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  xdg_toplevel_icon_manager_v1* toplevel_icon_manager_ = nullptr;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
  SessionEvents* events_ = nullptr;
  int shift_ = 0;
  bool num_lock_ = false;  // the keypad gives its digits
  std::optional<EndSignals> signals_;  // once Start has taken them
  bool signalled_ = false;
  bool read_failed_ = false;

  friend struct RegistryListener;
  friend struct OutputListener;
  friend struct SeatListener;
  friend struct KeyboardListener;
  friend struct PointerListener;
};
