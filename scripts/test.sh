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

# Continuous integration builds with warnings as errors.
WARNINGS_AS_ERRORS=OFF
[ -n "${CI:-}" ] && WARNINGS_AS_ERRORS=ON

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$WARNINGS_AS_ERRORS"
cmake --build "$BUILD_DIR" -j "$JOBS"

if [ -z "${QVSEARCH_TEST_PG:-}" ]; then
    # A state directory of our own, so that a cluster someone else started is left alone.
    export QVSEARCH_PG_STATE_DIR
    QVSEARCH_PG_STATE_DIR=$(mktemp -d /tmp/qvsearch-pg-test.XXXXXX)
    trap '"$ROOT/scripts/pg-test-cluster.sh" stop; rm -rf -- "$QVSEARCH_PG_STATE_DIR"' EXIT
    QVSEARCH_TEST_PG=$("$ROOT/scripts/pg-test-cluster.sh" start)
fi
export QVSEARCH_TEST_PG

status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" "$@") || status=$?
exit "$status"
