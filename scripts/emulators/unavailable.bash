# Sourced by scripts/test before the emulator starters (and by the test of this rule).
# shellcheck shell=bash

# An emulator that cannot start: on a developer's machine a warning, and the tests that need it
# skip (CTest lists them as skipped); in CI (.ci/run sets TOLMARO_REQUIRE_EMULATORS=1) a failure,
# because there every test must run.
emulator_unavailable() {
  echo "$1" >&2
  if [ "${TOLMARO_REQUIRE_EMULATORS:-0}" = 1 ]; then
    echo "ERROR: the tests need this emulator (TOLMARO_REQUIRE_EMULATORS=1)." >&2
    return 1
  fi
}
