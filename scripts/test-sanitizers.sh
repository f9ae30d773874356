#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer in a build
# directory of its own and runs every test suite there. Any report fails: the programs stop at
# the first one (halt_on_error; undefined behaviour is built not to recover), leaks are looked
# for at exit, and every report of every process (the test programs, the qvsearch programs and
# child roles they start) is also written to a file, so that one in a child that the test
# itself survived still fails the run. Installs nothing (see scripts/setup.sh).
#
#   SANITIZE_BUILD_DIR  build directory (default ./build-sanitize under the repository)
#   CI                  when set, warnings are errors
#   JOBS                parallel build and test jobs (default: number of processors)
#   QVSEARCH_TEST_PG    a libpq connection string; when unset, a private PostgreSQL cluster is
#                       started with scripts/pg-test-cluster.sh and stopped at the end
# Extra arguments go to ctest. Exits with ctest's status, or 1 when a report was written.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}
JOBS=${JOBS:-$(nproc)}
# shellcheck source=scripts/test-common.sh
. "$ROOT/scripts/test-common.sh"

# -O1 with line tables: reports name files and lines, and the build and the run stay quick.
# The benchmarks are not tests.
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DQVSEARCH_SANITIZE=address,undefined -DQVSEARCH_BUILD_BENCH=OFF \
    -DCMAKE_COMPILE_WARNING_AS_ERROR="$WARNINGS_AS_ERRORS"
cmake --build "$BUILD_DIR" -j "$JOBS"

start_test_cluster qvsearch-pg-sanitize

REPORTS="$BUILD_DIR/sanitizer-reports"
rm -rf -- "$REPORTS"
mkdir -p "$REPORTS"
# One leak is suppressed: libdbus's own, which a program on a real X server (the window test under
# Xvfb) inherits from the platform plugin and which no code of this project allocates
# (scripts/lsan-suppressions.txt). intercept_tls_get_addr=0: the leak checker of this toolchain (GCC 12's
# run time with glibc 2.36) reads a thread's dynamic TLS blocks from a stale table and crashes
# ("Tracer caught signal 11") in a program that loaded the PostgreSQL driver plugin; without the
# interception it does not scan dynamic TLS, which no pointer of this project lives in.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:intercept_tls_get_addr=0:log_path=$REPORTS/asan"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$REPORTS/ubsan"

status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$JOBS" "$@") || status=$?

if compgen -G "$REPORTS/*" >/dev/null; then
    echo "Sanitizer reports:"
    for report in "$REPORTS"/*; do
        echo "--- $report"
        cat "$report"
    done
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
