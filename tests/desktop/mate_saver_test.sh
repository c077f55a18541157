#!/usr/bin/env bash
# Both savers under mate-screensaver itself, set up as its users have it: on
# a private Xvfb, with a D-Bus session bus (dbus-run-session) and its settings
# in dconf (mode 'single', the one theme, no lock), and our desktop entries
# and executables where the package puts them. `mate-screensaver-command
# --activate` must start the saver in the window the host names and bring
# its picture, the memory backend's own frame at the screen's size, over the
# whole screen within 3 s; `--deactivate` must end it within 3 s; the host
# must log no complaint meanwhile. Then the same entry and executable as a
# `cmake --install --prefix /usr/local` puts them: the host finds the entry
# but runs nothing, since it runs only executables in its own list of
# folders.
#
#   tests/desktop/mate_saver_test.sh BUILD_DIR FRAME_MATCH
#
# The package's folders are part of the system, so the test installs the
# build (DESTDIR, prefix /usr) into a folder of its own and, in a mount
# namespace of its own (unshare --mount), mounts it over
# /usr/libexec/xscreensaver and /usr/share/applications/screensavers; the
# machine's own folders are never written and nothing else sees the mounts.
# That needs root, and a root folder that is a mount point (a chroot made on a
# plain folder gives a namespace no private mounts): elsewhere the test is
# skipped (exit 77), saying which; in CI (VELORIN_CI=1) it fails instead.
# Prints one "ok - ..." or "not ok - ..." line per check, the measured times
# and the screenshots as "# ..." lines, and a plan line; exits 1 if any check
# failed. Screenshots and logs are kept in $WINDOW_TEST_ARTIFACTS (created if
# needed), else in a temporary folder.

set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=saver_fixtures.sh
source "$here/saver_fixtures.sh"
desktop_saver_arguments "$@"

# --- Outside: the installs, then the namespace and the session bus ----------------
if [ "${MATE_SAVER_TEST_ROOT:-}" = "" ]; then
  # shellcheck source-path=SCRIPTDIR source=../harness/tap.sh
  source "$here/../harness/tap.sh"
  [ "$(id -u)" = 0 ] ||
    skip_all "needs root, to mount the package's folders over /usr in a mount namespace of its own"
  require_commands mate-screensaver mate-screensaver-command dbus-run-session gsettings unshare mount Xvfb \
    xwininfo import convert pgrep
  # A chroot whose root is no mount point (as some build roots are) cannot
  # give a namespace private mounts: the package's folders cannot be put in
  # place there without touching the machine's own /usr.
  why=$(unshare --mount -- true 2>&1) ||
    skip_all "cannot make a mount namespace with private mounts here (is / a mount point?): $why"
  [ -x /usr/libexec/dconf-service ] ||
    { echo "$0: dconf-service is not installed; bash tools/install-deps --test installs it" >&2; exit 2; }
  root=$(mktemp -d "${TMPDIR:-/tmp}/mate-saver.XXXXXX") || exit 2
  chmod 755 "$root"
  # As the package installs (root/package/usr/...) and as a user installing
  # into /usr/local does (root/local/usr/local/...).
  for install in package:/usr local:/usr/local; do
    log=$(DESTDIR=$root/${install%%:*} cmake --install "$build" --prefix "${install#*:}" 2>&1) ||
      { echo "$log" >&2; echo "$0: cmake --install $build --prefix ${install#*:} failed" >&2; rm -rf "$root"; exit 2; }
  done
  mkdir -p "$root/home" "$root/runtime" "$root/empty" && chmod 700 "$root/runtime"
  # A home and runtime folder of the test's own: the settings go to its
  # dconf database, not root's.
  exec unshare --mount -- env -u XDG_DATA_DIRS -u XDG_CONFIG_DIRS -u DBUS_SESSION_BUS_ADDRESS \
    MATE_SAVER_TEST_ROOT="$root" HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
    XDG_CACHE_HOME="$root/home/.cache" XDG_DATA_HOME="$root/home/.local/share" XDG_RUNTIME_DIR="$root/runtime" \
    XDG_CURRENT_DESKTOP=MATE dbus-run-session -- bash "$0" "$@" 3>&1 1>&2
fi

# --- Inside the namespace, on the session bus ---------------------------------------
# The bus and the services it starts write their chatter to stdout: it was
# sent to stderr above, and the TAP lines go to the test's stdout, on fd 3.
exec 1>&3 3>&-
root=$MATE_SAVER_TEST_ROOT
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"
make_artifacts mate-saver

saver_dir=/usr/libexec/xscreensaver
entry_dir=/usr/share/applications/screensavers
at_exit unmount_all
at_exit rm -rf "$root"

# A mount made here must not reach the machine's namespace.
propagation=$(findmnt -n -o PROPAGATION --target "$saver_dir" 2>/dev/null)
[ -d "$saver_dir" ] && [ -d "$entry_dir" ] && [[ $propagation != *shared* ]] &&
  mount_over "$saver_dir" "$root/package$saver_dir" && mount_over "$entry_dir" "$root/package$entry_dir"
verdict "the package's savers and entries are in $saver_dir and $entry_dir (in this namespace)" \
  "folders there: $(ls -d "$saver_dir" "$entry_dir" 2>&1 | tr '\n' ' '), propagation '$propagation'"
for program in "${programs[@]}"; do
  [ "$(ls "$saver_dir")" = "$(printf '%s\n' plenwick-saver velorin-saver)" ] &&
    grep -qx "Exec=$saver_dir/$program-saver --root" "$entry_dir/$program-saver.desktop"
  verdict "$program: its entry names $saver_dir/$program-saver --root" "$(grep '^Exec=' "$entry_dir/$program-saver.desktop" 2>&1)"
done

start_bare_xvfb "${width}x$height" || exit 1
export DISPLAY=$BARE_XVFB_DISPLAY

gsettings set org.mate.screensaver mode single &&
  gsettings set org.mate.screensaver lock-enabled false &&
  gsettings set org.mate.screensaver idle-activation-enabled false
verdict "the settings are in dconf" "$(gsettings get org.mate.screensaver mode 2>&1)"

host_command=mate-screensaver-command
host_name=mate
# start_mate LOG: mate-screensaver, logging to $artifacts/LOG.err.
start_mate() { start_desktop_host "$1" mate-screensaver --no-daemon --debug; }
# names_job PROGRAM LOG_TEXT: the log says which command the job runs.
names_job() {
  grep -qxF "Setting command for job: '$saver_dir/$1-saver --root'" <<<"$(sed 's/^.*:\t //' <<<"$2")"
}

start_mate mate
verdict "mate-screensaver answers on the session bus" "$(tail -n 5 "$artifacts/mate.err")"

for program in "${programs[@]}"; do
  gsettings set org.mate.screensaver themes "['screensavers-$program-saver']"
  sleep 0.5
  shown_and_ended_by_host "$program" mate
done
end_run "$desktop_host_pid"

# --- Installed under /usr/local --------------------------------------------------
# The entry is where the host looks (XDG_DATA_DIRS has /usr/local/share), the
# executable where the prefix put it; the package's folders hold none of ours.
unmount_all
mount_over /usr/local "$root/local/usr/local" && mount_over "$saver_dir" "$root/empty" &&
  mount_over "$entry_dir" "$root/empty"
verdict "/usr/local holds an install with --prefix /usr/local (in this namespace)" \
  "$(ls /usr/local/libexec/xscreensaver 2>&1 | tr '\n' ' ')"
gsettings set org.mate.screensaver themes "['screensavers-velorin-saver']"
start_mate mate-local
verdict "mate-screensaver answers again" "$(tail -n 5 "$artifacts/mate-local.err")"
timeout 5 mate-screensaver-command --activate >/dev/null 2>&1
sleep 3
saver=$(saver_of velorin)
log=$(host_log mate-local)
[ -z "$saver" ] && grep -q "Setting command for job: 'NULL'" <<<"$log" &&
  ! grep -q 'Could not find information for theme' <<<"$log"
verdict "/usr/local: the host finds the entry, but runs no saver (its command is NULL)" \
  "saver ${saver:-none}; $(grep -E "Setting command|Could not find" <<<"$log")"
timeout 5 mate-screensaver-command --deactivate >/dev/null 2>&1
end_run "$desktop_host_pid"

finish
