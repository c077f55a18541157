// Test-only: a form that unloads in its Load, run by the Windows backends
// under wine (windows_test.sh). A backend must then end at once with 0,
// showing no window: `unloading_form.exe window` runs it as the desktop
// window, `unloading_form.exe /s` as a full-screen screen saver. Every event
// that reaches the form says so on stderr, so the test sees that Load ran and
// nothing after it.

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/form/form.h"
#include "platform/kit/desktop_backend.h"
#include "platform/kit/saver_backend.h"

namespace {

const FormProperties kProperties{
    .caption = "Unloading form",
    .border_style = BorderStyle::BSNone,
    .window_state = WindowState::Maximized,
    .show_in_taskbar = false,
    .back_color = 0x00000000,
    .scale_mode = ScaleMode::Pixels,
    .icon = false,
};

void Say(const char* event) {
  std::fprintf(stderr, "%s\n", event);
  std::fflush(stderr);
}

class UnloadingForm final : public Form {
 public:
  UnloadingForm() : Form(kProperties, timer_) {}
  void Load() override {
    Say("Load");
    Unload();
  }
  void Activate() override { Say("Activate"); }
  void Timer() override { Say("Timer"); }
  void KeyDown(int /*key_code*/, int /*shift*/) override { Say("KeyDown"); }

 private:
  TimerControl timer_{1};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "window") == 0) {
    UnloadingForm form;
    return RunInDesktopWindow(form, "unloading-form");
  }
  return RunInSaverWindow([]() -> std::unique_ptr<Form> { return std::make_unique<UnloadingForm>(); },
                          "unloading-form", "Unloading form", argc, argv);
}
