# Sourced by scripts/test: starts the Cloud Firestore emulator of the Google Cloud SDK on
# 127.0.0.1 in its own process group, waits until it serves, and exports
# FIRESTORE_EMULATOR_HOST=127.0.0.1:PORT for the tests. Without gcloud or its Firestore emulator it
# warns and exports nothing, and the tests that need the emulator skip; with
# TOLMARO_REQUIRE_EMULATORS=1 (CI) that fails instead (emulator_unavailable, scripts/test).
# shellcheck shell=bash

tolmaro_start_firestore_emulator() {
  local here gcloud_bin sdk_root port log pid waited
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

  if ! gcloud_bin=$(command -v gcloud); then
    emulator_unavailable "WARNING: gcloud is not installed; the Cloud Firestore emulator tests will be skipped."
    return
  fi
  sdk_root=$(dirname "$(dirname "$(readlink -f "$gcloud_bin")")")
  if [ ! -e "$sdk_root/platform/cloud-firestore-emulator/cloud_firestore_emulator" ]; then
    emulator_unavailable "WARNING: the Cloud Firestore emulator of gcloud is not installed (google-cloud-cli-firestore-emulator); its tests will be skipped."
    return
  fi
  if ! command -v java >/dev/null; then
    emulator_unavailable "WARNING: Java is not installed; the Cloud Firestore emulator tests will be skipped."
    return
  fi

  if [ -z "${EMULATOR_STATE:-}" ]; then
    EMULATOR_STATE=$(mktemp -d)
    export EMULATOR_STATE
  fi
  port=$("$here/free_port")
  log="$EMULATOR_STATE/firestore.log"
  # setsid: the emulator (gcloud and the Java server it starts) gets a process group of its own,
  # so that scripts/test can stop all of it at once.
  CLOUDSDK_COMPONENT_MANAGER_DISABLE_UPDATE_CHECK=true CLOUDSDK_CORE_DISABLE_USAGE_REPORTING=true \
    setsid gcloud emulators firestore start --host-port="127.0.0.1:$port" </dev/null >"$log" 2>&1 &
  pid=$!
  echo "$pid" >"$EMULATOR_STATE/firestore.pid"

  waited=0
  until grep -q "Dev App Server is now running" "$log" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null; then
      tail -n 20 "$log" >&2 || true
      emulator_unavailable "WARNING: the Cloud Firestore emulator stopped while starting; its tests will be skipped."
      return
    fi
    if [ "$waited" -ge 90 ]; then
      tail -n 20 "$log" >&2 || true
      kill -TERM -- "-$pid" 2>/dev/null || true
      emulator_unavailable "WARNING: the Cloud Firestore emulator did not start within 90 s; its tests will be skipped."
      return
    fi
    sleep 1
    waited=$((waited + 1))
  done

  export FIRESTORE_EMULATOR_HOST="127.0.0.1:$port"
  echo "Cloud Firestore emulator on $FIRESTORE_EMULATOR_HOST"
}

tolmaro_start_firestore_emulator
unset -f tolmaro_start_firestore_emulator
