/*
 * Connects to the compositor that WAYLAND_DISPLAY names, binds the globals it offers, and turns
 * input and output events into calls on one SessionEvents receiver. Start comes first: it
 * connects, checks that the globals its role needs were bound, and takes over the end signals.
 * From then on Wait only reads the socket into libwayland's queue, and Dispatch runs the listeners
 * on what was read, so the two are called in turn. The listeners reach the session through their
 * data pointer and keep devices, modifiers and outputs up to date even while no receiver is set.
 * When the connection fails or breaks, WhyNoCompositor and LostWhy put the reason into words.
 */
#include "platform/wayland/wayland_session.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/kit/key_shift.h"
#include "platform/kit/startup_failure.h"
#include "platform/posix/display_wait.h"
#include "platform/posix/steady_time.h"
#include "platform/wayland/evdev_key_codes.h"
#include "platform/wayland/wayland_backend.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#ifdef HAVE_XDG_TOPLEVEL_ICON
#include "xdg-toplevel-icon-v1-client-protocol.h"
#endif

namespace {

// KeyDown's shift argument from the modifiers a compositor reports. Without
// a keymap library the modifier bits are taken as every keymap xkbcommon
// compiles lays them out: Shift 1, Control 4, Mod1 (Alt) 8, and Mod2 (Num
// Lock, among the locked ones) 16.
int ShiftOfModifiers(std::uint32_t depressed) {
  // Only held modifiers are passed in, so a latched or locked Shift does not count. A mask of 5 (1
  // + 4) gives Shift and Control without Alt.
  return KeyShift((depressed & 1u) != 0, (depressed & 4u) != 0, (depressed & 8u) != 0);
}
// Tests the one bit, so other locks do not disturb it: 18 (16 + 2) is still Num Lock on.
bool NumLockOf(std::uint32_t locked) { return (locked & 16u) != 0; }

}  // namespace

namespace {
// The highest wl_compositor version bound: 6 brings
// wl_surface.preferred_buffer_scale, which older headers (libwayland 1.21)
// do not know, so their surfaces stay at 4.
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
constexpr std::uint32_t kCompositorVersion = 6;
#else
constexpr std::uint32_t kCompositorVersion = 4;
#endif
}  // namespace

namespace {
// Valid only for listeners that were added with the session as their data. The output listeners
// get a WaylandOutput instead and reach the session through its `session` member.
WaylandSession& SessionOf(void* data) { return *static_cast<WaylandSession*>(data); }
}  // namespace

// The listeners of the session's objects, one group an object, with access
// to its state.

// Where the pointer enters and moves, and its buttons, for the port's events.
struct PointerListener {
  // The serial goes along because Wayland's set_cursor request has to quote the one from the
  // latest enter. The surface is null when the client destroyed it while the event was under way,
  // and such an enter is dropped. Coordinates are fixed-point with 8 fraction bits, so a raw 384
  // arrives as 1.5.
  static void PointerEnter(void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
                           wl_fixed_t y) {
    WaylandSession& session = SessionOf(data);
    if (session.events_ != nullptr && surface != nullptr) {
      session.events_->PointerEnter(pointer, serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    }
  }
  // The empty handlers in this group must stay: libwayland aborts the program when an event
  // arrives whose listener entry is null, and a pointer bound at version 5 can be sent each of
  // these.
  static void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
  static void PointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    WaylandSession& session = SessionOf(data);
    if (session.events_ != nullptr) session.events_->PointerMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
  }
  static void PointerButton(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                            std::uint32_t state) {
    WaylandSession& session = SessionOf(data);
    // A click sends a press and a release; only the press is passed on, so one click makes one
    // call.
    if (session.events_ != nullptr && state == WL_POINTER_BUTTON_STATE_PRESSED) session.events_->PointerButton();
  }
  // Axis and distance are dropped, so the receiver learns only that the wheel moved. A scroll
  // along both axes comes as two axis events and makes two calls.
  static void PointerAxis(void* data, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {
    WaylandSession& session = SessionOf(data);
    if (session.events_ != nullptr) session.events_->PointerWheel();
  }
  static void PointerFrame(void*, wl_pointer*) {}
  static void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
  static void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
  static void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

  static const wl_pointer_listener kListener;
};

// Keys for the port's events, translated from Linux key codes into the
// runner's, with the shift state.
struct KeyboardListener {
  // The descriptor belongs to the client once received, so it is closed even though the keymap is
  // not read; otherwise each new keymap would leak one.
  static void KeyboardKeymap(void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); }
  // Reports the keys already down when the focus arrives, so the receiver can tell them from fresh
  // presses. The protocol sends the modifiers after this event, so the translation uses the Num
  // Lock state of the last modifiers event before it.
  static void KeyboardEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array* keys) {
    WaylandSession& session = SessionOf(data);
    std::vector<int> down;
    const auto* key = static_cast<const std::uint32_t*>(keys->data);
    // The array's size is in bytes: 8 bytes hold two key codes, and an empty array gives an empty
    // list.
    for (std::size_t i = 0; i < keys->size / sizeof(std::uint32_t); ++i) {
      down.push_back(KeyCodeOfEvdev(key[i], session.num_lock_));
    }
    if (session.events_ != nullptr && surface != nullptr) session.events_->KeyboardEnter(surface, down);
  }
  static void KeyboardLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
    WaylandSession& session = SessionOf(data);
    if (session.events_ != nullptr) session.events_->KeyboardLeave(surface);
  }
  static void KeyboardKey(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                          std::uint32_t state) {
    WaylandSession& session = SessionOf(data);
    if (session.events_ != nullptr) {
      // Presses and releases both go out, told apart by the second argument. The shift state is
      // the one stored by the latest modifiers event, not one worked out from the keys themselves.
      session.events_->Key(KeyCodeOfEvdev(key, session.num_lock_), state == WL_KEYBOARD_KEY_STATE_PRESSED, session.shift_);
    }
  }
  // Stores the state for the key events that follow and calls nobody. The latched modifiers and
  // the layout group are ignored.
  static void KeyboardModifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed, std::uint32_t,
                                std::uint32_t locked, std::uint32_t) {
    SessionOf(data).shift_ = ShiftOfModifiers(depressed);
    SessionOf(data).num_lock_ = NumLockOf(locked);
  }
  static void KeyboardRepeat(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

  static const wl_keyboard_listener kListener;
};

// The seat's keyboard and pointer as it offers them.
struct SeatListener {
  // The event carries the seat's whole set each time, so it is compared with the devices held, and
  // only a difference acts. With pointer 1 and keyboard 2, a change from 3 to 1 releases the
  // keyboard and leaves the pointer alone; a repeated 3 creates nothing twice.
  static void SeatCapabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
    WaylandSession& session = SessionOf(data);
    const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && session.keyboard_ == nullptr) {
      session.keyboard_ = wl_seat_get_keyboard(seat);
      wl_keyboard_add_listener(session.keyboard_, &KeyboardListener::kListener, &session);
    } else if (!keyboard && session.keyboard_ != nullptr) {
      session.ReleaseKeyboard();
    }
    if (pointer && session.pointer_ == nullptr) {
      session.pointer_ = wl_seat_get_pointer(seat);
      wl_pointer_add_listener(session.pointer_, &PointerListener::kListener, &session);
    } else if (!pointer && session.pointer_ != nullptr) {
      session.ReleasePointer();
    }
  }
  static void SeatName(void*, wl_seat*, const char*) {}

  static const wl_seat_listener kListener;
};

// The xdg shell's ping: a compositor pings to see that the client still answers.
struct WmBaseListener {
  // The pong must return the ping's own serial, or the compositor cannot match it and may treat
  // the client as hung.
  static void WmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }

  static const xdg_wm_base_listener kListener;
};

// An output's mode and scale; done once every property has arrived.
struct OutputListener {
  static void OutputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                             const char*, const char*, std::int32_t) {}
  static void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
                         std::int32_t) {
    auto* output = static_cast<WaylandOutput*>(data);
    // An output may list modes it is not using; only the current one may set the size.
    if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
    output->width = width;
    output->height = height;
  }
  static void OutputScale(void* data, wl_output*, std::int32_t factor) {
    // Keeps the scale at 1 or more, whatever factor arrives.
    static_cast<WaylandOutput*>(data)->scale = std::max(1, factor);
  }
  // The protocol sends done again after later changes, so OutputReady can come more than once for
  // the same output. With no receiver set, as may be the case during the first round trips, the
  // `done` flag is the only trace left.
  static void OutputDone(void* data, wl_output*) {
    auto* output = static_cast<WaylandOutput*>(data);
    output->done = true;
    if (output->session->events_ != nullptr) output->session->events_->OutputReady(*output);
  }

  static const wl_output_listener kListener;
};

// The globals the compositor offers, bound as they are announced.
struct RegistryListener {
  // Called once for each global, with `name` being the number used to bind it. Binding above the
  // offered version is a protocol error, hence the minimums below. Listeners are added straight
  // after the bind, before anything more is dispatched, so no first event is missed.
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    WaylandSession& session = SessionOf(data);
    const std::string_view which = interface;
    if (which == wl_compositor_interface.name) {
      // Recorded even when the version is too old to bind, so that Missing can say what was
      // offered.
      session.compositor_version_ = version;
      if (version >= 4) {
        // The lower of what is offered and what the headers know: an offer of 5 binds 5 where the
        // limit is 6, and 4 where it is 4.
        session.compositor_bound_ = std::min(version, kCompositorVersion);
        session.compositor_ = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, session.compositor_bound_));
      }
    } else if (which == wl_shm_interface.name) {
      session.shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (which == wl_seat_interface.name && session.seat_ == nullptr) {
      // Only the first seat announced is used. The cap of 5 matches the events the seat, keyboard
      // and pointer tables handle, and the bound version later decides which release requests may
      // be sent.
      session.seat_version_ = std::min<std::uint32_t>(version, 5);
      session.seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, session.seat_version_));
      wl_seat_add_listener(session.seat_, &SeatListener::kListener, &session);
    } else if (which == wl_output_interface.name && version >= 2) {
      // Version 2 is the least accepted because it brings the scale and done events; 3 adds the
      // release request DropOutput uses, and stops short of the name and description events of 4.
      session.AddOutput(name, std::min<std::uint32_t>(version, 3));
    } else if (which == xdg_wm_base_interface.name) {
      session.wm_base_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
      xdg_wm_base_add_listener(session.wm_base_, &WmBaseListener::kListener, &session);
    } else if (which == zxdg_decoration_manager_v1_interface.name) {
      session.decoration_manager_ = static_cast<zxdg_decoration_manager_v1*>(
          wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
    } else if (which == wp_fractional_scale_manager_v1_interface.name) {
      session.fractional_scale_manager_ = static_cast<wp_fractional_scale_manager_v1*>(
          wl_registry_bind(registry, name, &wp_fractional_scale_manager_v1_interface, 1));
#ifdef HAVE_XDG_TOPLEVEL_ICON
    } else if (which == xdg_toplevel_icon_manager_v1_interface.name) {
      session.toplevel_icon_manager_ = static_cast<xdg_toplevel_icon_manager_v1*>(
          wl_registry_bind(registry, name, &xdg_toplevel_icon_manager_v1_interface, 1));
#endif
    } else if (which == wp_viewporter_interface.name) {
      session.viewporter_ =
          static_cast<wp_viewporter*>(wl_registry_bind(registry, name, &wp_viewporter_interface, 1));
    } else if (which == zwlr_layer_shell_v1_interface.name) {
      session.layer_shell_ = static_cast<zwlr_layer_shell_v1*>(
          wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, std::min<std::uint32_t>(version, 3)));
    }
  }
  // Only outputs are followed; the removal of another global matches no entry and changes nothing.
  static void GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    WaylandSession& session = SessionOf(data);
    for (std::size_t i = 0; i < session.outputs_.size(); ++i) {
      if (session.outputs_[i]->name == name) {
        // This erases the entry, so the loop must end here rather than go on with shifted indices.
        session.DropOutput(i);
        return;
      }
    }
  }

  static const wl_registry_listener kListener;
};

// Each listener names its handlers member by member: libwayland's headers
// gain members as the protocols gain events (1.23 added axis_relative_direction
// to wl_pointer), and an event newer than the version bound is never sent, so
// what is not named here stays null and the table compiles with old and new
// headers alike.
const wl_registry_listener RegistryListener::kListener = [] {
  wl_registry_listener listener{};
  listener.global = Global;
  listener.global_remove = GlobalRemove;
  return listener;
}();
const wl_output_listener OutputListener::kListener = [] {
  wl_output_listener listener{};  // bound at version 3 at most: no name or description
  listener.geometry = OutputGeometry;
  listener.mode = OutputMode;
  listener.done = OutputDone;
  listener.scale = OutputScale;
  return listener;
}();
const wl_seat_listener SeatListener::kListener = [] {
  wl_seat_listener listener{};
  listener.capabilities = SeatCapabilities;
  listener.name = SeatName;
  return listener;
}();
const xdg_wm_base_listener WmBaseListener::kListener = [] {
  xdg_wm_base_listener listener{};
  listener.ping = WmBasePing;
  return listener;
}();
const wl_keyboard_listener KeyboardListener::kListener = [] {
  // A keyboard takes its seat's version, 5 at most, and repeat_info came with 4, so all six events
  // can arrive and each needs its entry.
  wl_keyboard_listener listener{};
  listener.keymap = KeyboardKeymap;
  listener.enter = KeyboardEnter;
  listener.leave = KeyboardLeave;
  listener.key = KeyboardKey;
  listener.modifiers = KeyboardModifiers;
  listener.repeat_info = KeyboardRepeat;
  return listener;
}();
const wl_pointer_listener PointerListener::kListener = [] {
  wl_pointer_listener listener{};  // bound at version 5 at most: no value120 or relative direction
  listener.enter = PointerEnter;
  listener.leave = PointerLeave;
  listener.motion = PointerMotion;
  listener.button = PointerButton;
  listener.axis = PointerAxis;
  listener.frame = PointerFrame;
  listener.axis_source = PointerAxisSource;
  listener.axis_stop = PointerAxisStop;
  listener.axis_discrete = PointerAxisDiscrete;
  return listener;
}();

// An unset variable and an empty one read the same here; Connect has turned both away before the
// name is used.
std::string WaylandSession::DisplayNaming() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return "WAYLAND_DISPLAY=" + Quoted(name != nullptr ? name : "");
}

namespace {

// libwayland prints its own complaints ("error: XDG_RUNTIME_DIR is invalid
// or not set in the environment.") on stderr, ahead of the program's one
// line. They are kept here instead (the last one), and added to that line
// where the connect's errno alone says too little.
char library_said[256];

// Called by libwayland for each message, overwriting the last one.
void KeepLibraryLine(const char* format, va_list arguments) {
  const int length = std::vsnprintf(library_said, sizeof library_said, format, arguments);
  // vsnprintf returns the length the whole text would have had, or a negative number on failure. A
  // 300-character message therefore starts the loop at 255, the last place in the buffer, while -1
  // becomes 0 and skips it; the clamp to 0 must precede the cast, which would turn -1 into a huge
  // size. For "abc\n" the loop starts at 4 and clears index 3.
  for (std::size_t end = std::min(sizeof library_said - 1, static_cast<std::size_t>(std::max(length, 0)));
       end > 0 && library_said[end - 1] == '\n'; --end) {
    library_said[end - 1] = '\0';
  }
}

// Why no compositor could be reached at `name`, from the environment and the
// error of the connect (errno).
std::string WhyNoCompositor(const char* name, int error) {
  // The error comes in as an argument because the calls below, stat among them, may overwrite
  // errno. The folder is checked before the error is looked at, since a missing folder is a more
  // useful answer than the ENOENT it leads to.
  const std::string naming = WaylandSession::DisplayNaming();
  const char* folder = std::getenv("XDG_RUNTIME_DIR");
  // A name starting with a slash is a full path and needs no runtime folder.
  const bool in_folder = name[0] != '/';
  if (in_folder && (folder == nullptr || *folder == '\0')) {
    return "XDG_RUNTIME_DIR is not set, so " + naming + " names no socket (it is a name in the runtime folder)";
  }
  struct stat status {};
  if (in_folder && (stat(folder, &status) != 0 || !S_ISDIR(status.st_mode))) {
    return "the runtime folder XDG_RUNTIME_DIR=" + Quoted(folder) + " does not exist";
  }
  // With the folder /run/user/1000 and the name wayland-0 this is /run/user/1000/wayland-0, the
  // socket the messages below point to.
  const std::string path = in_folder ? std::string(folder) + "/" + name : std::string(name);
  switch (error) {
    case ENAMETOOLONG:
      return naming + " is too long for a socket's name";
    case ENOENT:
      return "no Wayland compositor at " + naming + ": there is no socket " + Quoted(path);
    case ECONNREFUSED:
      return "no Wayland compositor answers at " + naming + ": " + Quoted(path) + " refuses the connection";
    default:
      break;
  }
  std::string why = "no Wayland compositor answers at " + naming + ": " + std::strerror(error);
  if (library_said[0] != '\0') why += " (libwayland: " + std::string(library_said) + ")";
  return why;
}

}  // namespace

// On false, `why` is set. If the failure came after the connect, `display_` stays set: LostWhy
// still reads the error from it, and the destructor closes it.
bool WaylandSession::Connect(std::string& why) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') {
    why = "WAYLAND_DISPLAY is not set";
    return false;
  }
  // Installed before the connect, which may already log. The handler holds for the whole process,
  // not for this session alone.
  wl_log_set_handler_client(KeepLibraryLine);
  library_said[0] = '\0';
  // Cleared so that an error left by an earlier call is not taken for the connect's.
  errno = 0;
  // Null makes libwayland look up WAYLAND_DISPLAY itself; `name` serves only the check above and
  // the messages.
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    why = WhyNoCompositor(name, errno);
    return false;
  }
  registry_ = wl_display_get_registry(display_);
  // `this` is what the listeners get back as their data, so the session must stay at this address
  // while connected. The listener has to be in place before the round trips, which dispatch the
  // announcements.
  wl_registry_add_listener(registry_, &RegistryListener::kListener, this);
  // The first round trip lists the globals, the second brings what the
  // outputs and the seat say about themselves. A compositor that accepted
  // the connection and never answers holds the program here; the end
  // signals' own thread still ends it (posix/end_signals.h).
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
    why = "the Wayland compositor at " + DisplayNaming() + " broke the connection: " + LostWhy();
    return false;
  }
  return true;
}

// Has three outcomes: kNoCompositor with `why` filled in and nothing reported, so the caller can
// try elsewhere; the status from ReportStartupFailure when the compositor lacks something or the
// signals cannot be taken; or an empty optional, meaning the session is ready to run.
std::optional<int> WaylandSession::Start(const char* program_name, Role role, std::string& why) {
  if (!Connect(why)) return kNoCompositor;
  // The first thing found missing is the one reported: the later checks run only while this is
  // empty.
  std::string missing = Missing();
  if (missing.empty() && role == Role::Window && wm_base_ == nullptr) {
    missing = "the Wayland compositor at " + DisplayNaming() + " offers no xdg shell (xdg_wm_base) for windows";
  }
  if (missing.empty() && role == Role::Overlay && layer_shell_ == nullptr) {
    missing = "the Wayland compositor at " + DisplayNaming() +
              " offers no layer shell (zwlr_layer_shell_v1), which a screen saver needs to cover the outputs";
  }
  if (!missing.empty()) return ReportStartupFailure(program_name, StartupFailure::NoWindow, missing);
  std::string signal_why;
  // Has to succeed before the first Wait, which reads the signals' descriptor without checking
  // that there is one.
  if (!WatchSignals(signal_why)) return ReportStartupFailure(program_name, StartupFailure::NoEndSignals, signal_why);
  return std::nullopt;
}

// An empty result means the globals both roles share are there. A recorded version of 0 means
// wl_compositor was not announced at all; a compositor offering version 3 is told as "version 3".
std::string WaylandSession::Missing() const {
  const std::string where = "the Wayland compositor at " + DisplayNaming();
  if (compositor_ == nullptr) {
    return where + " offers no wl_compositor of version 4 (it offers " +
           (compositor_version_ == 0 ? std::string("none") : "version " + std::to_string(compositor_version_)) + ")";
  }
  if (shm_ == nullptr) return where + " offers no shared-memory buffers (wl_shm)";
  return {};
}

// The record is held by pointer because its address is the listener's data: the vector may move
// its elements as it grows, but the WaylandOutput stays where it is. Its size and scale arrive
// with later events.
void WaylandSession::AddOutput(std::uint32_t name, std::uint32_t version) {
  auto output = std::make_unique<WaylandOutput>();
  output->name = name;
  output->version = version;
  output->session = this;
  output->output = static_cast<wl_output*>(wl_registry_bind(registry_, name, &wl_output_interface, version));
  wl_output_add_listener(output->output, &OutputListener::kListener, output.get());
  outputs_.push_back(std::move(output));
}

void WaylandSession::DropOutput(std::size_t index) {
  WaylandOutput& output = *outputs_[index];
  // The receiver is told first, while the record and its wl_output still exist; references to them
  // are dead once this method returns.
  if (events_ != nullptr) events_->OutputGone(output);
  // Release, known from version 3, tells the compositor that the output is no longer used; destroy
  // only frees the client's side. Sending a request the bound version lacks would be a protocol
  // error.
  if (output.version >= 3) {
    wl_output_release(output.output);
  } else {
    wl_output_destroy(output.output);
  }
  outputs_.erase(outputs_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Compares proxies by address, so an output that has been dropped is not found and gives null.
WaylandOutput* WaylandSession::OutputOf(wl_output* output) const {
  for (const auto& known : outputs_) {
    if (known->output == output) return known.get();
  }
  return nullptr;
}

// Needs a keyboard to be held. The keyboard has its seat's version, so the seat's decides whether
// the release request exists (from 3). The null left at the end lets SeatCapabilities make a new
// one when the seat regains a keyboard.
void WaylandSession::ReleaseKeyboard() {
  if (seat_version_ >= 3) {
    wl_keyboard_release(keyboard_);
  } else {
    wl_keyboard_destroy(keyboard_);
  }
  keyboard_ = nullptr;
}

// Follows the same rules as ReleaseKeyboard, for the pointer.
void WaylandSession::ReleasePointer() {
  if (seat_version_ >= 3) {
    wl_pointer_release(pointer_);
  } else {
    wl_pointer_destroy(pointer_);
  }
  pointer_ = nullptr;
}

// A negative descriptor marks the failure, and Error() then holds the errno value to put into
// words.
bool WaylandSession::WatchSignals(std::string& why) {
  signals_.emplace();
  if (signals_->Descriptor() >= 0) return true;
  why = std::string("cannot start the thread that takes them: ") + std::strerror(signals_->Error());
  return false;
}

std::int64_t WaylandSession::Now() { return SteadyNow(); }

// Sleeps until the display or a signal is ready or the deadline passes, and dispatches nothing
// itself. A prepare_read that succeeds announces a read and must be followed by exactly one
// read_events or cancel_read; one that fails announced nothing, so the early return has nothing to
// cancel and leaves the queued events to Dispatch.
void WaylandSession::Wait(std::optional<std::int64_t> deadline) {
  // Events already queued (read with an earlier batch) come first.
  if (wl_display_prepare_read(display_) != 0) return;
  // What the socket would not take yet goes when it can. Start took the
  // signals on a descriptor before any surface could wait.
  const bool unsent = wl_display_flush(display_) < 0 && errno == EAGAIN;
  // `unsent` is true only when the socket's buffer was full (EAGAIN), so that the wait also
  // watches for room to write. Other flush errors are not acted on here; a broken connection shows
  // in Dispatch.
  const WaitReady ready = WaitForDisplayOrSignal(wl_display_get_fd(display_), signals_->Descriptor(), deadline, unsent);
  if (ready.display) {
    // Wait returns nothing, so the failure is kept for the next Dispatch to report.
    if (wl_display_read_events(display_) < 0) read_failed_ = true;
  } else {
    wl_display_cancel_read(display_);
  }
  // Takes every signal that has arrived, so none is left to wake the next wait. Several at once
  // set the same flag, which is not cleared here.
  if (ready.signal) {
    while (signals_->Arrived()) signalled_ = true;
  }
}

// Runs the listeners, and through them the receiver's methods, on events already read; it does not
// touch the socket for more. False means the connection is gone for good: a failed read stays
// recorded, and libwayland's display errors are fatal and do not clear.
bool WaylandSession::Dispatch() {
  if (read_failed_ || wl_display_dispatch_pending(display_) < 0) return false;
  return wl_display_get_error(display_) == 0;
}

std::string WaylandSession::LostWhy() const {
  const int error = wl_display_get_error(display_);
  // EPROTO means the compositor rejected a request, and only then are there a code and an
  // interface to name. Code 3 on xdg_wm_base reads "protocol error 3 on xdg_wm_base".
  if (error == EPROTO) {
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, &id);
    return std::string("protocol error ") + std::to_string(code) + " on " +
           (interface != nullptr ? interface->name : "an object");
  }
  // With no error recorded the connection simply ended, which is told as a broken pipe rather than
  // as strerror(0)'s success.
  return std::strerror(error != 0 ? error : EPIPE);
}

// Everything made from the display must go before the display does. Surfaces made from these
// globals have to be gone already, as WaylandPort's destructor sees to for its own.
WaylandSession::~WaylandSession() {
  if (display_ == nullptr) return;
  // Cleared first, so that dropping the outputs below does not call a receiver that may be gone.
  events_ = nullptr;
  while (!outputs_.empty()) DropOutput(outputs_.size() - 1);
  if (keyboard_ != nullptr) ReleaseKeyboard();
  if (pointer_ != nullptr) ReleasePointer();
  if (seat_ != nullptr) {
    // wl_seat gained its release request at version 5, later than the keyboard and pointer, which
    // have theirs from 3.
    if (seat_version_ >= 5) {
      wl_seat_release(seat_);
    } else {
      wl_seat_destroy(seat_);
    }
  }
  if (layer_shell_ != nullptr) zwlr_layer_shell_v1_destroy(layer_shell_);
  if (decoration_manager_ != nullptr) zxdg_decoration_manager_v1_destroy(decoration_manager_);
  if (fractional_scale_manager_ != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_scale_manager_);
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
#ifdef HAVE_XDG_TOPLEVEL_ICON
  if (toplevel_icon_manager_ != nullptr) xdg_toplevel_icon_manager_v1_destroy(toplevel_icon_manager_);
#endif
  // Goes after the xdg surfaces made from it; destroying it while some are left is a protocol
  // error.
  if (wm_base_ != nullptr) xdg_wm_base_destroy(wm_base_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  // The destroy and release requests above are only queued, and disconnecting does not send them,
  // so they are flushed first.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}
