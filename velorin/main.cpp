/*
 * Builds the window and returns the desktop backend's result as exit code.
 */
#include "platform/kit/desktop_backend.h"
#include "velorin/frm_velorin.h"

int main() {
  frmVelorin form;
  return RunInDesktopWindow(form, "velorin");
}
