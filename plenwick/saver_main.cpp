#include <memory>

#include "platform/kit/saver_backend.h"
#include "plenwick/frm_cazimel.h"

// The same window as plenwick's, run in the window a screen-saver host gives it.
int main(int argc, char** argv) {
  return RunInSaverWindow([]() -> std::unique_ptr<Form> { return std::make_unique<frmCazimel>(); }, "plenwick-saver",
                          "Plenwick", argc, argv);
}
