#include "platform/wayland/wayland_backend.h"

int RunWaylandSaver(MakeForm, const char*, std::string& why) {
  why = "not yet";
  return kNoCompositor;
}
