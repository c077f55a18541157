// The compositor's own list of toplevel windows, for the Wayland tests on
// compositors without an IPC of their own (labwc): it binds
// ext_foreign_toplevel_list_v1, waits until the compositor has told every
// window's properties, and prints one line a window:
//
//   toplevel_list
//   app_id<TAB>title
//
// Exits 0 after the list (which may be empty); 1, with one line on stderr,
// without a compositor or the protocol.

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ext-foreign-toplevel-list-v1-client-protocol.h"

namespace {

struct Toplevel {
  ext_foreign_toplevel_handle_v1* handle = nullptr;
  std::string app_id;
  std::string title;
  bool done = false;
  bool closed = false;
};

ext_foreign_toplevel_list_v1* list = nullptr;
std::vector<std::unique_ptr<Toplevel>> toplevels;

void Global(void* /*data*/, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t /*version*/) {
  if (std::strcmp(interface, ext_foreign_toplevel_list_v1_interface.name) == 0) {
    list = static_cast<ext_foreign_toplevel_list_v1*>(
        wl_registry_bind(registry, name, &ext_foreign_toplevel_list_v1_interface, 1));
  }
}
void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

Toplevel& Of(void* data) { return *static_cast<Toplevel*>(data); }

const ext_foreign_toplevel_handle_v1_listener kHandleListener = [] {
  ext_foreign_toplevel_handle_v1_listener listener{};
  listener.closed = [](void* data, ext_foreign_toplevel_handle_v1*) { Of(data).closed = true; };
  listener.done = [](void* data, ext_foreign_toplevel_handle_v1*) { Of(data).done = true; };
  listener.title = [](void* data, ext_foreign_toplevel_handle_v1*, const char* title) { Of(data).title = title; };
  listener.app_id = [](void* data, ext_foreign_toplevel_handle_v1*, const char* app_id) {
    Of(data).app_id = app_id;
  };
  listener.identifier = [](void*, ext_foreign_toplevel_handle_v1*, const char*) {};
  return listener;
}();

const ext_foreign_toplevel_list_v1_listener kListListener = [] {
  ext_foreign_toplevel_list_v1_listener listener{};
  listener.toplevel = [](void*, ext_foreign_toplevel_list_v1*, ext_foreign_toplevel_handle_v1* handle) {
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->handle = handle;
    ext_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, toplevel.get());
    toplevels.push_back(std::move(toplevel));
  };
  listener.finished = [](void*, ext_foreign_toplevel_list_v1*) {};
  return listener;
}();

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "toplevel_list: no Wayland compositor answers\n");
    return 1;
  }
  static const wl_registry_listener kRegistryListener = {Global, GlobalRemove};
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  wl_display_roundtrip(display);
  if (list == nullptr) {
    std::fprintf(stderr, "toplevel_list: the compositor offers no ext_foreign_toplevel_list_v1\n");
    return 1;
  }
  ext_foreign_toplevel_list_v1_add_listener(list, &kListListener, nullptr);
  // The toplevels come in one round trip, their properties and done with it
  // or in the next.
  wl_display_roundtrip(display);
  wl_display_roundtrip(display);
  for (const auto& toplevel : toplevels) {
    if (toplevel->done && !toplevel->closed) std::printf("%s\t%s\n", toplevel->app_id.c_str(), toplevel->title.c_str());
    ext_foreign_toplevel_handle_v1_destroy(toplevel->handle);
  }
  ext_foreign_toplevel_list_v1_stop(list);
  wl_display_roundtrip(display);
  ext_foreign_toplevel_list_v1_destroy(list);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
