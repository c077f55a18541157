# shellcheck shell=bash
# libwayland's trace of a client's requests (WAYLAND_DEBUG=client on its
# stderr), read into one form whatever the library's version wrote:
#
#   libwayland 1.21: [3062011.123]  -> xdg_toplevel@12.set_maximized()
#   libwayland 1.23: [3062011.123] {Default Queue}  -> xdg_toplevel#12.set_maximized()
#
# both become "xdg_toplevel@12.set_maximized()", one request a line, with
# every object in its arguments written interface@id too. Events (the lines
# without "->") are dropped; wayland_events reads them alike instead.
#
#   wayland_requests TRACE >REQUESTS
#   wayland_events TRACE >EVENTS
#   trace_read LABEL REQUESTS    # a check that the trace was read at all

wayland_requests() {
  sed -nE '/ -> [A-Za-z_0-9]+[@#][0-9]+\./{
    s/^.* -> //
    s/([A-Za-z_0-9]+)#([0-9]+)/\1@\2/g
    p
  }' "$1"
}

wayland_events() {
  sed -nE '/ -> /d; /[A-Za-z_0-9]+[@#][0-9]+\.[a-z_]+\(/{
    s/^[^a-z]*(\{[^}]*\} )?//
    s/([A-Za-z_0-9]+)#([0-9]+)/\1@\2/g
    p
  }' "$1"
}

# trace_read LABEL REQUESTS: a check that REQUESTS holds the client's first
# request, wl_display.get_registry, so that a count of nothing found in it
# means the client asked for nothing, never that the trace's text changed.
trace_read() {
  local first
  first=$(head -n 1 "$2" 2>/dev/null)
  [[ $first == wl_display@1.get_registry\(* ]]
  verdict "$1: libwayland's trace of its requests is read ($(wc -l <"$2" 2>/dev/null || echo 0) requests)" "${first:-no request found}"
}
