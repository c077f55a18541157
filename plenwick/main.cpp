#include "platform/kit/desktop_window.h"
#include "plenwick/frm_cazimel.h"

int main() {
  frmCazimel form;
  return RunInDesktopWindow(form, "plenwick");
}
