#include "platform/saver_window.h"
#include "plenwick/frm_cazimel.h"

// The same window as plenwick's, run in the window a screen-saver host gives it.
int main(int argc, char** argv) {
  frmCazimel form;
  return RunInSaverWindow(form, "plenwick-saver", argc, argv);
}
