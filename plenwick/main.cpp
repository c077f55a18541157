#include "platform/sdl/sdl_host.h"
#include "plenwick/frm_cazimel.h"

int main() {
  frmCazimel form;
  return RunInSdlWindow(form, "plenwick");
}
