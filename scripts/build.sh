#!/usr/bin/env bash
# Configures and builds the project into ./build.
#   build.sh [TARGET...]   (default: everything, tests and benchmarks included)
set -euo pipefail
cd "$(dirname "$0")/.."
# The folder's settings are the preset "default" (CMakePresets.json); ccache,
# when installed, keeps rebuilds of unchanged files (also from other checkouts
# of the tree under the same parent folder) from compiling again (cmake/ccache.cmake).
cmake --preset default -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset default -j"$(nproc)" "${targets[@]}"
