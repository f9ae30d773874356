#!/usr/bin/env bash
# Configures, builds and runs every test suite. Installs nothing (see scripts/setup.sh).
#
#   BUILD_DIR   build directory (default ./build under the repository)
#   BUILD_TYPE  CMake build type (default RelWithDebInfo)
#   CI          when set, warnings are errors
#   JOBS        parallel build and test jobs (default: number of processors)
#   QVSEARCH_TEST_PG  a libpq connection string; when unset, a private PostgreSQL cluster is
#               started with scripts/pg-test-cluster.sh and stopped at the end
# Extra arguments go to ctest (for example -R qvsearch_db or --output-on-failure).
# Exits with ctest's status.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
JOBS=${JOBS:-$(nproc)}
# shellcheck source=scripts/test-common.sh
. "$ROOT/scripts/test-common.sh"

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$WARNINGS_AS_ERRORS"
cmake --build "$BUILD_DIR" -j "$JOBS"

start_test_cluster qvsearch-pg-test

status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" "$@") || status=$?
exit "$status"
