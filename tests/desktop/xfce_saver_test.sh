#!/usr/bin/env bash
# Both savers under xfce4-screensaver itself, set up as its users have it: on
# a private Xvfb, with a D-Bus session bus (dbus-run-session) and its
# settings in xfconf (channel xfce4-screensaver: the saver on, mode single
# with the one theme, no lock, no idle activation), and our desktop entries
# and executables where the package puts them. `xfce4-screensaver-command
# --activate` must start the saver in the window the host names and bring
# its picture, the memory backend's own frame at the screen's size, over the
# whole screen within 3 s; `--deactivate` must end it within 3 s; the host
# must log no complaint meanwhile.
#
#   tests/desktop/xfce_saver_test.sh BUILD_DIR FRAME_MATCH
#
# As the MATE test does (mate_saver_test.sh), the test installs the build
# (DESTDIR, prefix /usr) into a folder of its own and, in a mount namespace
# of its own, mounts it over /usr/libexec/xscreensaver and
# /usr/share/applications/screensavers; the machine's own folders are never
# written and nothing else sees the mounts. In a chroot whose root is no
# mount point, a namespace cannot be made with private mounts; where no mount
# the namespace starts from is shared, it is made with them unchanged (and
# the folders' own mounts are checked to be private before anything is
# mounted). That needs root; elsewhere the test is skipped (exit 77), saying
# which, and so is a system without xfce4-screensaver (Debian 12 has none:
# its Xfce uses xscreensaver, which saver_daemon_test.sh covers); in CI
# (VELORIN_CI=1) a skip fails. Prints one "ok - ..." or "not ok - ..." line
# per check, the measured times and the screenshots as "# ..." lines, and a
# plan line; exits 1 if any check failed. Screenshots and logs are kept in
# $WINDOW_TEST_ARTIFACTS (created if needed), else in a temporary folder.

set -u

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=saver_fixtures.sh
source "$here/saver_fixtures.sh"
desktop_saver_arguments "$@"

# --- Outside: the install, then the namespace and the session bus ----------------
if [ "${XFCE_SAVER_TEST_ROOT:-}" = "" ]; then
  # shellcheck source-path=SCRIPTDIR source=../harness/tap.sh
  source "$here/../harness/tap.sh"
  release=$(. /etc/os-release 2>/dev/null && echo "${ID:-} ${VERSION_ID:-}")
  if ! command -v xfce4-screensaver >/dev/null; then
    if [ "$release" = "debian 12" ]; then
      # Named so in CI too: Debian 12 has no such package.
      echo "ok - both savers under xfce4-screensaver # skip: needs Debian 13 (Debian 12 has no xfce4-screensaver; its Xfce uses xscreensaver)"
      echo "1..1"
      exit 0
    fi
    skip_all "xfce4-screensaver is not installed"
  fi
  [ "$(id -u)" = 0 ] ||
    skip_all "needs root, to mount the package's folders over /usr in a mount namespace of its own"
  require_commands xfce4-screensaver xfce4-screensaver-command xfconf-query dbus-run-session unshare mount Xvfb \
    xwininfo import convert pgrep findmnt
  namespace=(unshare --mount)
  if ! why=$(unshare --mount -- true 2>&1); then
    # No mount here may be shared, or the namespace's mounts would reach others.
    grep -q ' shared:' /proc/self/mountinfo &&
      skip_all "cannot make a mount namespace with private mounts here, and some mounts are shared: $why"
    namespace=(unshare --mount --propagation unchanged)
  fi
  root=$(mktemp -d "${TMPDIR:-/tmp}/xfce-saver.XXXXXX") || exit 2
  chmod 755 "$root"
  log=$(DESTDIR=$root/package cmake --install "$build" --prefix /usr 2>&1) ||
    { echo "$log" >&2; echo "$0: cmake --install $build --prefix /usr failed" >&2; rm -rf "$root"; exit 2; }
  mkdir -p "$root/home" "$root/runtime" && chmod 700 "$root/runtime"
  # A home and runtime folder of the test's own: the settings go to its
  # xfconf store, not root's. It goes once the bus has ended: xfconfd writes
  # its store as it ends, after the test's last line.
  "${namespace[@]}" -- env -u XDG_DATA_DIRS -u XDG_CONFIG_DIRS -u DBUS_SESSION_BUS_ADDRESS \
    XFCE_SAVER_TEST_ROOT="$root" HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
    XDG_CACHE_HOME="$root/home/.cache" XDG_DATA_HOME="$root/home/.local/share" XDG_RUNTIME_DIR="$root/runtime" \
    XDG_CURRENT_DESKTOP=XFCE dbus-run-session -- bash "$0" "$@" 3>&1 1>&2
  status=$?
  rm -rf "$root"
  exit "$status"
fi

# --- Inside the namespace, on the session bus ---------------------------------------
# The bus and the services it starts write their chatter to stdout: it was
# sent to stderr above, and the TAP lines go to the test's stdout, on fd 3.
exec 1>&3 3>&-
root=$XFCE_SAVER_TEST_ROOT
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"
make_artifacts xfce-saver

saver_dir=/usr/libexec/xscreensaver
entry_dir=/usr/share/applications/screensavers
at_exit unmount_all

# A mount made here must not reach the machine's namespace: the mount the
# folder is on (where the chroot shows it) is not shared.
propagation=$(findmnt -n -o PROPAGATION --target "$saver_dir" 2>/dev/null)
[ -d "$saver_dir" ] && [ -d "$entry_dir" ] && [[ $propagation != *shared* ]] &&
  ! grep -q ' shared:' /proc/self/mountinfo &&
  mount_over "$saver_dir" "$root/package$saver_dir" && mount_over "$entry_dir" "$root/package$entry_dir"
verdict "the package's savers and entries are in $saver_dir and $entry_dir (in this namespace)" \
  "folders there: $(ls -d "$saver_dir" "$entry_dir" 2>&1 | tr '\n' ' '), propagation '$propagation'"
for program in "${programs[@]}"; do
  grep -qx "Exec=$saver_dir/$program-saver --root" "$entry_dir/$program-saver.desktop"
  verdict "$program: its entry names $saver_dir/$program-saver --root" "$(grep '^Exec=' "$entry_dir/$program-saver.desktop" 2>&1)"
done

start_bare_xvfb "${width}x$height" || exit 1
export DISPLAY=$BARE_XVFB_DISPLAY

# xfconf_set PROPERTY TYPE VALUE: one setting of the host's channel, made if new.
xfconf_set() { xfconf-query -c xfce4-screensaver -p "$1" -n -t "$2" -s "$3"; }
# Mode 2 is "only one screen saver", the themes list's first.
xfconf_set /saver/enabled bool true && xfconf_set /saver/mode int 2 &&
  xfconf_set /lock/enabled bool false && xfconf_set /saver/idle-activation/enabled bool false
verdict "the settings are in xfconf" "$(xfconf-query -c xfce4-screensaver -l -v 2>&1 | tr '\n' ' ')"

host_command=xfce4-screensaver-command
host_name=xfce
# start_xfce LOG: xfce4-screensaver, logging to $artifacts/LOG.err.
start_xfce() { start_desktop_host "$1" xfce4-screensaver --debug; }
# names_job PROGRAM LOG_TEXT: the log names the command the job runs.
names_job() { grep -qF "$saver_dir/$1-saver --root" <<<"$2"; }

for program in "${programs[@]}"; do
  # The theme is read as the host starts a saver; set before it runs, as a
  # user's choice in its settings is.
  xfconf-query -c xfce4-screensaver -p /saver/themes/list -n -a -t string -s "screensavers-$program-saver"
  verdict "$program: chosen in xfconf (/saver/themes/list)" "$(xfconf-query -c xfce4-screensaver -p /saver/themes/list 2>&1 | tr '\n' ' ')"
  start_xfce "xfce-$program"
  verdict "xfce4-screensaver answers on the session bus" "$(tail -n 5 "$artifacts/xfce-$program.err")"
  shown_and_ended_by_host "$program" "xfce-$program"
  end_run "$desktop_host_pid"
done

finish
