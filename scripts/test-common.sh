# shellcheck shell=bash
# What the test scripts share; sourced by scripts/test.sh and scripts/test-sanitizers.sh after
# they set ROOT (the repository). Defines no commands of its own.

# WARNINGS_AS_ERRORS: ON when CI is set (continuous integration builds with warnings as
# errors), OFF otherwise.
# shellcheck disable=SC2034  # used by the scripts that source this one
WARNINGS_AS_ERRORS=OFF
[ -n "${CI:-}" ] && WARNINGS_AS_ERRORS=ON

# Exports QVSEARCH_TEST_PG. When it is unset, starts a private PostgreSQL cluster in a state
# directory of its own (/tmp/$1.XXXXXX), so that a cluster someone else started is left alone,
# and stops it when the script exits.
start_test_cluster() {
    if [ -z "${QVSEARCH_TEST_PG:-}" ]; then
        export QVSEARCH_PG_STATE_DIR
        QVSEARCH_PG_STATE_DIR=$(mktemp -d "/tmp/$1.XXXXXX")
        trap '"$ROOT/scripts/pg-test-cluster.sh" stop; rm -rf -- "$QVSEARCH_PG_STATE_DIR"' EXIT
        QVSEARCH_TEST_PG=$("$ROOT/scripts/pg-test-cluster.sh" start)
    fi
    export QVSEARCH_TEST_PG
}
