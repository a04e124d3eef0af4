#!/bin/sh
# Installs what is missing, builds and starts Mardex.
set -e
cd "$(dirname "$0")/.."
./scripts/deps.sh
./scripts/build.sh
exec ./build/mardex "$@"
