#!/usr/bin/env bash
# Installs what is missing, builds the desktop client and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build --target stavdesk
exec ./build/client/stavdesk "$@"
