#include "platform/saver_window.h"
#include "velorin/frm_velorin.h"

// The same window as velorin's, run in the window a screen-saver host gives it.
int main(int argc, char** argv) {
  frmVelorin form;
  return RunInSaverWindow(form, "velorin-saver", argc, argv);
}
