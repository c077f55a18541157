#!/usr/bin/env bash
# The reader of libwayland's request trace, on the lines each version of the
# library writes: the same requests come out of both, events are dropped,
# and the check that the trace was read fails on a trace with nothing in it.
#
#   tests/harness/wayland_trace_test.sh

set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=harness/tap.sh
source "$here/tap.sh"
# shellcheck source=harness/wayland_trace.sh
source "$here/wayland_trace.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each row: the trace's lines (as one string with \n) and what must be read.
read -r -d '' old_trace <<'T'
[3062011.100]  -> wl_display@1.get_registry(new id wl_registry@2)
[3062011.200] wl_registry@2.global(1, "wl_compositor", 6)
[3062011.300]  -> xdg_toplevel@12.set_maximized()
[3062011.400]  -> wl_shm_pool@14.create_buffer(new id wl_buffer@15, 0, 421, 264, 1684, 1)
[3062011.500]  -> wl_surface@3.attach(wl_buffer@15, 0, 0)
T
read -r -d '' new_trace <<'T'
[2947749.717] {Default Queue}  -> wl_display#1.get_registry(new id wl_registry#2)
[2947749.800] {Default Queue} wl_registry#2.global(1, "wl_compositor", 6)
[2947750.748] {Default Queue}  -> xdg_toplevel#12.set_maximized()
[2947750.941] {Default Queue}  -> wl_shm_pool#14.create_buffer(new id wl_buffer#15, 0, 421, 264, 1684, 1)
[2947751.333] {Display Queue}  -> wl_surface#3.attach(wl_buffer#15, 0, 0)
T
read -r -d '' wanted <<'T'
wl_display@1.get_registry(new id wl_registry@2)
xdg_toplevel@12.set_maximized()
wl_shm_pool@14.create_buffer(new id wl_buffer@15, 0, 421, 264, 1684, 1)
wl_surface@3.attach(wl_buffer@15, 0, 0)
T

for row in "libwayland 1.21:$old_trace" "libwayland 1.23:$new_trace"; do
  name=${row%%:*}
  printf '%s\n' "${row#*:}" >"$work/trace"
  got=$(wayland_requests "$work/trace")
  [ "$got" = "$wanted" ]
  verdict "$name: the requests are read, events dropped, objects as interface@id" "$(echo "$got" | tr '\n' '|')"
  got=$(wayland_events "$work/trace")
  [ "$got" = 'wl_registry@2.global(1, "wl_compositor", 6)' ]
  verdict "$name: the events are read, requests dropped" "$got"
done

# trace_read itself: passes on a read trace, fails on an empty one and on
# one whose text the reader did not understand.
printf '%s\n' "$new_trace" >"$work/trace"
wayland_requests "$work/trace" >"$work/requests"
check "a read trace passes the check that it was read" \
  bash -c 'source "$1"; source "$2"; trace_read x "$3" | grep -q "^ok"' _ "$here/tap.sh" "$here/wayland_trace.sh" "$work/requests"
for broken in "" "[1.0] {Default Queue}  => wl_display%1.get_registry()"; do
  printf '%s\n' "$broken" >"$work/trace"
  wayland_requests "$work/trace" >"$work/requests"
  check "a trace read as nothing fails that check (${broken:-empty})" \
    bash -c 'source "$1"; source "$2"; trace_read x "$3" | grep -q "^not ok"' _ "$here/tap.sh" "$here/wayland_trace.sh" "$work/requests"
done
finish
