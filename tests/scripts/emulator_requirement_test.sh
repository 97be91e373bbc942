#!/usr/bin/env bash
# An emulator that cannot start (here: no gcloud on the PATH) is a warning whose tests skip on a
# developer's machine, and fails the run in CI (TOLMARO_REQUIRE_EMULATORS=1, set by .ci/run).
set -u
root=$1
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT

start_without_gcloud() {
  (
    set -e
    PATH=$empty
    # The run that started this test may have an emulator up; this one starts from none.
    unset FIRESTORE_EMULATOR_HOST
    # shellcheck source=../../scripts/emulators/unavailable.bash
    source "$root/scripts/emulators/unavailable.bash"
    # shellcheck source=../../scripts/emulators/firestore.sh
    source "$root/scripts/emulators/firestore.sh"
    [ -z "${FIRESTORE_EMULATOR_HOST:-}" ]
  ) 2>/dev/null
}

# Not inside "if": errexit, which scripts/test runs under, must stay in force in the subshell.
failed=0
TOLMARO_REQUIRE_EMULATORS=0 start_without_gcloud
if [ $? -ne 0 ]; then
  echo "FAIL: without the requirement a missing emulator must only warn" >&2
  failed=1
fi
TOLMARO_REQUIRE_EMULATORS=1 start_without_gcloud
if [ $? -eq 0 ]; then
  echo "FAIL: with TOLMARO_REQUIRE_EMULATORS=1 a missing emulator must fail the run" >&2
  failed=1
fi
if ! grep -q '^export TOLMARO_REQUIRE_EMULATORS=1$' "$root/.ci/run"; then
  echo "FAIL: .ci/run does not require the emulators" >&2
  failed=1
fi
exit "$failed"
