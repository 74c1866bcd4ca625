#!/usr/bin/env bash
# Installs what is missing, builds the suite (the target "suite": the programs, the sample server
# program and everything the install rules take from the build folder), starts the sample server
# on a free loopback port and then the client, with the profile "Sample Server" pointing at it and
# chosen. The sample server stops when the client exits.
#
#   bash scripts/run-client.sh                      the sample server, as above
#   bash scripts/run-client.sh --server HOST:PORT/  no sample server: "Sample Server" points there
#                                                   (a sample server you started yourself)
#   bash scripts/run-client.sh --own-profiles       no sample server, the profiles left alone
# Any further arguments go to the client (see `stavdesk --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run-client.sh: no graphical session here (neither DISPLAY nor WAYLAND_DISPLAY is set);" \
       "to try it without one: xvfb-run -a bash scripts/run-client.sh" >&2
  exit 1
fi

server=""
sample=1
case "${1:-}" in
  --server)
    server="${2:?run-client.sh: --server needs HOST:PORT/}"
    sample=0
    shift 2
    ;;
  --own-profiles)
    sample=0
    shift
    ;;
esac

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target suite

if [ "$sample" = 1 ]; then
  log=build/sample-server.log
  ./build/tests/support/tools/fake_server --port 0 >"$log" 2>&1 &
  server_pid=$!
  trap 'kill "$server_pid" 2>/dev/null || true' EXIT
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$log")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "run-client.sh: the sample server did not start; its output is in $log" >&2
    exit 1
  fi
  server="127.0.0.1:$port/"
  echo "Sample server on $server (every request it gets is logged in $log)."
  echo "Log in with the profile \"Sample Server\" and any password; the user \"denied\" is refused."
fi

if [ -n "$server" ]; then
  ./build/client/stavdesk --sample-profile "$server"
fi
./build/client/stavdesk "$@"
