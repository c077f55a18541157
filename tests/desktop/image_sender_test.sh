#!/usr/bin/env bash
# Runs the image sender's test (a GoogleTest program) against a private
# Xvfb with MIT-SHM at depth 24.
#
#   tests/desktop/image_sender_test.sh IMAGE_SENDER_TEST
set -u
[ $# -eq 1 ] && [ -x "$1" ] || { echo "usage: $0 <image_sender_test>" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../harness/harness.sh
source "$here/../harness/harness.sh"
require_commands Xvfb
start_bare_xvfb 640x480 || exit 1
at_exit stop_bare_xvfb
DISPLAY=$BARE_XVFB_DISPLAY "$1"
