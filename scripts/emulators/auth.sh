# Sourced by scripts/test: starts the Firebase Authentication emulator of firebase-tools on
# 127.0.0.1 and exports FIREBASE_AUTH_EMULATOR_HOST for the tests that use it.
# shellcheck shell=bash

tolmaro_start_auth_emulator() {
  local root firebase dir port hub_port log_port deadline
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  firebase="$root/third_party/npm/node_modules/.bin/firebase"
  if [ ! -x "$firebase" ]; then
    emulator_unavailable "auth emulator: $firebase is missing; tests that need it are skipped"
    return
  fi
  dir=$(mktemp -d "${EMULATOR_STATE:-/tmp}/auth.XXXXXX")
  port=$("$root/scripts/emulators/free_port")
  hub_port=$("$root/scripts/emulators/free_port")
  log_port=$("$root/scripts/emulators/free_port")
  cat >"$dir/firebase.json" <<EOF
{
  "emulators": {
    "auth": { "host": "127.0.0.1", "port": $port },
    "hub": { "host": "127.0.0.1", "port": $hub_port },
    "logging": { "host": "127.0.0.1", "port": $log_port },
    "ui": { "enabled": false },
    "singleProjectMode": true
  }
}
EOF
  # The CLI stays offline: no update check, no message of the day, no usage reports (its
  # settings live in a fresh config folder where usage collection was never switched on).
  mkdir -p "$dir/config" "$dir/home"
  # In its own session, the shell that starts the CLI is the leader of the group: its pid is the
  # group id that scripts/test stops.
  (
    cd "$dir" &&
      CI=true NO_UPDATE_NOTIFIER=1 XDG_CONFIG_HOME="$dir/config" HOME="$dir/home" \
        setsid bash -c 'echo $$ >"$1"; shift; exec "$@"' auth-emulator "$dir/group.pid" \
        "$firebase" emulators:start --only auth --project demo-tolmaro \
        >"$dir/emulator.log" 2>&1 </dev/null &
  )
  local waited=0
  until [ -s "$dir/group.pid" ] || [ "$waited" -ge 50 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  local pid
  pid=$(cat "$dir/group.pid" 2>/dev/null || true)
  if [ -z "$pid" ]; then
    echo "auth emulator: could not start firebase-tools" >&2
    return 1
  fi
  echo "$pid" >"${EMULATOR_STATE:-$dir}/auth.pid"

  deadline=$((SECONDS + 60))
  until grep -q "All emulators ready" "$dir/emulator.log" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
      echo "auth emulator did not start; its log:" >&2
      cat "$dir/emulator.log" >&2
      return 1
    fi
    sleep 0.5
  done
  export FIREBASE_AUTH_EMULATOR_HOST="127.0.0.1:$port"
  echo "auth emulator ready on $FIREBASE_AUTH_EMULATOR_HOST"
}

tolmaro_start_auth_emulator
