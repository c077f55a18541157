/*
 * Runs one form in a desktop window, returning the backend's result as exit status.
 */
#include "platform/kit/desktop_backend.h"
#include "plenwick/frm_cazimel.h"

int main() {
  frmCazimel form;
  return RunInDesktopWindow(form, "plenwick");
}
