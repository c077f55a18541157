// A pointer for the Wayland tests: a virtual pointer device of the
// compositor (zwlr_virtual_pointer_manager_v1, which sway offers) that moves
// and clicks as the command line says, one step after another:
//
//   virtual_pointer STEP...
//     move DX DY   move by DX, DY (surface units, may be negative)
//     button       press and release the left button
//     wheel        one notch of the wheel, down
//     wait MS      do nothing for MS milliseconds
//     hold         print "holding" on stdout, then wait for a line on stdin
//                  (a test checks something meanwhile, with the device kept)
//
// Each step is followed by a round trip, so the compositor has taken it in
// before the next. Exits 0 once all are done; 2 on a bad command line; 1,
// with one line on stderr, without a compositor or the protocol.

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "input_client.h"

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;

void Global(void* /*data*/, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t /*version*/) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};

std::uint32_t NowMs() {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

int Usage() {
  std::fprintf(stderr, "usage: virtual_pointer [move DX DY | button | wheel | wait MS | hold]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The steps are read whole before anything is sent: a bad one sends nothing.
  struct Step {
    enum Kind { kMove, kButton, kWheel, kWait, kHold } kind;
    long a = 0;
    long b = 0;
  };
  std::vector<Step> steps;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    Step step{Step::kButton};
    if (word == "move" && i + 2 < argc && StepNumber(argv[i + 1], step.a) && StepNumber(argv[i + 2], step.b)) {
      step.kind = Step::kMove;
      i += 2;
    } else if (word == "wait" && i + 1 < argc && StepNumber(argv[i + 1], step.a) && step.a >= 0) {
      step.kind = Step::kWait;
      i += 1;
    } else if (word == "hold") {
      step.kind = Step::kHold;
    } else if (word == "wheel") {
      step.kind = Step::kWheel;
    } else if (word != "button") {
      return Usage();
    }
    steps.push_back(step);
  }
  if (steps.empty()) return Usage();

  wl_registry* registry = nullptr;
  wl_display* display = ConnectAndList("virtual_pointer", kRegistry, registry);
  if (display == nullptr) return 1;
  if (manager == nullptr) {
    std::fprintf(stderr, "virtual_pointer: the compositor offers no %s\n",
                 zwlr_virtual_pointer_manager_v1_interface.name);
    wl_display_disconnect(display);
    return 1;
  }
  // No seat named: the compositor's default one.
  zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
  const char* failed = wl_display_roundtrip(display) < 0 ? "the compositor closed the connection" : nullptr;
  for (const Step& step : steps) {
    if (failed != nullptr) break;
    switch (step.kind) {
      case Step::kMove:
        zwlr_virtual_pointer_v1_motion(pointer, NowMs(), wl_fixed_from_int(static_cast<int>(step.a)),
                                       wl_fixed_from_int(static_cast<int>(step.b)));
        zwlr_virtual_pointer_v1_frame(pointer);
        break;
      case Step::kButton:
        zwlr_virtual_pointer_v1_button(pointer, NowMs(), BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
        zwlr_virtual_pointer_v1_button(pointer, NowMs(), BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
        break;
      case Step::kWheel:
        // A mouse wheel's notch: 15 units of scroll, one discrete step.
        zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
        zwlr_virtual_pointer_v1_axis_discrete(pointer, NowMs(), WL_POINTER_AXIS_VERTICAL_SCROLL, wl_fixed_from_int(15), 1);
        zwlr_virtual_pointer_v1_frame(pointer);
        break;
      case Step::kWait:
        std::this_thread::sleep_for(std::chrono::milliseconds(step.a));
        break;
      case Step::kHold: {
        std::printf("holding\n");
        std::fflush(stdout);
        char line[64];
        if (std::fgets(line, sizeof line, stdin) == nullptr) failed = "stdin ended while holding";
        break;
      }
    }
    if (failed == nullptr && wl_display_roundtrip(display) < 0) failed = "the compositor closed the connection";
  }
  if (failed != nullptr) std::fprintf(stderr, "virtual_pointer: %s\n", failed);
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(manager);
  wl_registry_destroy(registry);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return failed != nullptr ? 1 : 0;
}
