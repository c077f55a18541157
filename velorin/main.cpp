#include "platform/sdl/sdl_host.h"
#include "velorin/frm_velorin.h"

int main() {
  frmVelorin form;
  return RunInSdlWindow(form, "velorin");
}
