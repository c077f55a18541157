#include <memory>

#include "platform/kit/saver_backend.h"
#include "velorin/frm_velorin.h"

// The same window as velorin's, run in the window a screen-saver host gives it.
int main(int argc, char** argv) {
  return RunInSaverWindow([]() -> std::unique_ptr<Form> { return std::make_unique<frmVelorin>(); }, "velorin-saver",
                          "Velorin", argc, argv);
}
