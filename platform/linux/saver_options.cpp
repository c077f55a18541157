/*
 * Turns a saver's arguments into a SaverOptions value and supplies the usage text. The parser
 * walks the arguments once, noting what was asked for, and settles the target only after the loop,
 * when conflicts between options can be seen. Bad input is not printed here: it comes back as an
 * outcome with a message, which RunInSaverWindow prints above the usage.
 */
#include "platform/linux/saver_options.h"

#include <cstdint>

#include "platform/kit/startup_failure.h"
#include "platform/kit/window_id.h"

namespace {

// "--name" and "-name" alike; the name without its dashes.
std::string_view WithoutDashes(std::string_view argument) {
  if (argument.substr(0, 2) == "--") return argument.substr(2);
  if (argument.substr(0, 1) == "-") return argument.substr(1);
  // An argument without a dash gets an empty name, which matches no option, so a bare "root" is
  // refused as unknown.
  return {};
}

SaverOptions Bad(std::string error) {
  SaverOptions options;
  options.outcome = SaverOptions::Outcome::Bad;
  options.error = std::move(error);
  return options;
}

}  // namespace

SaverOptions ParseSaverOptions(int argc, const char* const* argv) {
  SaverOptions options;
  bool root = false;
  bool wayland = false;
  std::optional<unsigned long> window_id;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const std::string_view name = WithoutDashes(argument);
    if (name == "root") {
      root = true;
    } else if (name == "wayland") {
      wayland = true;
    } else if (name == "help" || name == "h") {
      // Returns at once, so later arguments go unchecked: "--help --bogus" is help, "--bogus
      // --help" an error.
      options.outcome = SaverOptions::Outcome::Help;
      return options;
    } else if (name == "window-id" || name.substr(0, 10) == "window-id=") {
      std::string_view value;
      if (name == "window-id") {
        if (i + 1 >= argc) return Bad(Quoted(argument) + " needs a window id");
        // The next argument is the value whatever it looks like: "--window-id --root" fails as not
        // a window id.
        value = argv[++i];
      } else {
        value = name.substr(10);
      }
      window_id = ParseWindowId(value);
      if (!window_id) return Bad("not a window id: " + Quoted(value));
    } else {
      return Bad("unknown option " + Quoted(argument));
    }
  }
  if (wayland && (window_id || root)) return Bad("--wayland covers every output and takes no window");
  options.wayland = wayland;
  // A window id wins over --root, in whichever order they came.
  if (window_id) {
    options.target = {XSaverTarget::Kind::WindowId, *window_id};
  } else if (root) {
    options.target = {XSaverTarget::Kind::Root};
  }
  return options;
}

std::string SaverUsage(const char* program, const char* title) {
  const std::string name = program;
  // Both callers print this as it is, so the text must end with its own newline.
  return "usage: " + name + " [--root | --window-id ID | --wayland]\n"
         "Shows " + title + " as a screen saver.\n"
         "  --window-id ID  draw into the window ID (decimal or 0x hex), as a saver's preview\n"
         "  --root          draw into the window named by XSCREENSAVER_WINDOW, else the root window\n"
         "  --wayland       cover every output of the Wayland compositor (layer shell)\n"
         "  (none)          where a Wayland compositor answers (WAYLAND_DISPLAY), as --wayland;\n"
         "                  else a window of its own on X11, to try the saver out (in a\n"
         "                  Wayland session: unset WAYLAND_DISPLAY for that)\n"
         "The saver ends on SIGTERM, SIGINT or SIGHUP. With --root or --window-id the input\n"
         "is the host's; in a window of its own and with --wayland the saver also ends on a\n"
         "key, a button, the wheel, a move of the pointer or the focus going elsewhere.\n";
}
