// Keys and a pointer for the KWin tests: KWin's own fake-input protocol
// (org_kde_kwin_fake_input), which it offers where wlroots compositors
// offer virtual keyboards and pointers. Sends as the command line says, one
// step after another:
//
//   fake_input STEP...
//     key CODE     press and release the Linux input key CODE (30 is A)
//     button       press and release the left button
//     move DX DY   move the pointer by DX, DY (may be negative)
//     wait MS      do nothing for MS milliseconds
//
// Each step is followed by a round trip, so the compositor has taken it in
// before the next. Exits 0 once all are done; 2 on a bad command line; 1,
// with one line on stderr, without a compositor or the protocol.

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fake-input-client-protocol.h"
#include "input_client.h"

namespace {

org_kde_kwin_fake_input* fake = nullptr;
std::uint32_t fake_version = 0;

void Global(void* /*data*/, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
    fake_version = std::min<std::uint32_t>(version, 4);
    fake = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, fake_version));
  }
}
void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
constexpr wl_registry_listener kRegistry = {Global, GlobalRemove};

int Usage() {
  std::fprintf(stderr, "usage: fake_input [key CODE | button | move DX DY | wait MS]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The steps are read whole before anything is sent: a bad one sends nothing.
  struct Step {
    enum Kind { kKey, kButton, kMove, kWait } kind;
    long a = 0;
    long b = 0;
  };
  std::vector<Step> steps;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    Step step{Step::kButton};
    if (word == "key" && i + 1 < argc && StepNumber(argv[i + 1], step.a) && step.a > 0) {
      step.kind = Step::kKey;
      i += 1;
    } else if (word == "move" && i + 2 < argc && StepNumber(argv[i + 1], step.a) && StepNumber(argv[i + 2], step.b)) {
      step.kind = Step::kMove;
      i += 2;
    } else if (word == "wait" && i + 1 < argc && StepNumber(argv[i + 1], step.a) && step.a >= 0) {
      step.kind = Step::kWait;
      i += 1;
    } else if (word != "button") {
      return Usage();
    }
    steps.push_back(step);
  }
  if (steps.empty()) return Usage();

  wl_registry* registry = nullptr;
  wl_display* display = ConnectAndList("fake_input", kRegistry, registry);
  if (display == nullptr) return 1;
  const bool keys_wanted = std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.kind == Step::kKey; });
  const char* failed = nullptr;
  if (fake == nullptr) {
    failed = "the compositor offers no org_kde_kwin_fake_input";
  } else if (keys_wanted && fake_version < 4) {
    failed = "the compositor's org_kde_kwin_fake_input has no keys (version 4)";
  } else {
    // KWin asks for a name and a reason, which it may show the user.
    org_kde_kwin_fake_input_authenticate(fake, "fake_input", "the desktop tests' input");
    if (wl_display_roundtrip(display) < 0) failed = "the compositor closed the connection";
  }
  for (const Step& step : steps) {
    if (failed != nullptr) break;
    switch (step.kind) {
      case Step::kKey:
        org_kde_kwin_fake_input_keyboard_key(fake, static_cast<std::uint32_t>(step.a), WL_KEYBOARD_KEY_STATE_PRESSED);
        org_kde_kwin_fake_input_keyboard_key(fake, static_cast<std::uint32_t>(step.a), WL_KEYBOARD_KEY_STATE_RELEASED);
        break;
      case Step::kButton:
        org_kde_kwin_fake_input_button(fake, BTN_LEFT, WL_POINTER_BUTTON_STATE_PRESSED);
        org_kde_kwin_fake_input_button(fake, BTN_LEFT, WL_POINTER_BUTTON_STATE_RELEASED);
        break;
      case Step::kMove:
        org_kde_kwin_fake_input_pointer_motion(fake, wl_fixed_from_int(static_cast<int>(step.a)),
                                               wl_fixed_from_int(static_cast<int>(step.b)));
        break;
      case Step::kWait:
        std::this_thread::sleep_for(std::chrono::milliseconds(step.a));
        break;
    }
    if (wl_display_roundtrip(display) < 0) failed = "the compositor closed the connection";
  }
  if (failed != nullptr) std::fprintf(stderr, "fake_input: %s\n", failed);
  if (fake != nullptr) org_kde_kwin_fake_input_destroy(fake);
  wl_registry_destroy(registry);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return failed != nullptr ? 1 : 0;
}
