#!/usr/bin/env bash
# A private PostgreSQL 15 cluster for the test suites: a temporary data directory, listening only
# on a Unix socket inside that directory (no TCP), encoding UTF8 with the C.UTF-8 locale so that
# lower() folds non-ASCII letters.
#
#   pg-test-cluster.sh start   start the cluster (idempotent) and print its libpq connection string
#   pg-test-cluster.sh env     print the connection string of the running cluster
#   pg-test-cluster.sh stop    stop the cluster and remove its directory
#
# The state lives in $QVSEARCH_PG_STATE_DIR (default /tmp/qvsearch-pg-test): "state" holds the
# connection string, "dir" the cluster's directory. initdb refuses to run as root, so as root the
# cluster runs as the unprivileged user $QVSEARCH_PG_USER (default postgres) through runuser.
set -euo pipefail

PG_BIN=${QVSEARCH_PG_BIN:-/usr/lib/postgresql/15/bin}
STATE_DIR=${QVSEARCH_PG_STATE_DIR:-/tmp/qvsearch-pg-test}
STATE_FILE=$STATE_DIR/state
DIR_FILE=$STATE_DIR/dir
RUN_USER=${QVSEARCH_PG_USER:-postgres}
DB_NAME=qvtest
PORT=5432

die() { echo "pg-test-cluster: $*" >&2; exit 1; }

as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$RUN_USER" -- "$@"
    else
        "$@"
    fi
}

db_user() {
    if [ "$(id -u)" -eq 0 ]; then echo "$RUN_USER"; else id -un; fi
}

is_running() {
    [ -f "$DIR_FILE" ] || return 1
    local dir
    dir=$(cat "$DIR_FILE")
    [ -d "$dir/data" ] || return 1
    as_owner "$PG_BIN/pg_ctl" -D "$dir/data" status >/dev/null 2>&1
}

cmd_start() {
    if is_running && [ -f "$STATE_FILE" ]; then
        cat "$STATE_FILE"
        return 0
    fi
    [ -x "$PG_BIN/initdb" ] || die "PostgreSQL 15 is not installed ($PG_BIN/initdb missing)"
    if [ -f "$DIR_FILE" ]; then
        # A cluster that died: clear what it left.
        rm -rf -- "$(cat "$DIR_FILE")"
    fi
    mkdir -p "$STATE_DIR"
    local dir user
    dir=$(mktemp -d /tmp/qvpg.XXXXXX)
    user=$(db_user)
    chmod 755 "$dir"
    if [ "$(id -u)" -eq 0 ]; then
        chown "$RUN_USER" "$dir"
    fi
    echo "$dir" >"$DIR_FILE"
    as_owner "$PG_BIN/initdb" -D "$dir/data" -U "$user" -A trust -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; die "initdb failed"; }
    as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -k $dir -p $PORT -c fsync=off -c full_page_writes=off" \
        start >/dev/null || { cat "$dir/server.log" >&2; die "the server did not start"; }
    as_owner "$PG_BIN/createdb" -h "$dir" -p "$PORT" -U "$user" -E UTF8 \
        --lc-collate=C.UTF-8 --lc-ctype=C.UTF-8 -T template0 "$DB_NAME" \
        || die "createdb failed"
    echo "host=$dir port=$PORT dbname=$DB_NAME user=$user" >"$STATE_FILE"
    cat "$STATE_FILE"
}

cmd_env() {
    is_running && [ -f "$STATE_FILE" ] || die "no test cluster is running (run: $0 start)"
    cat "$STATE_FILE"
}

cmd_stop() {
    if [ -f "$DIR_FILE" ]; then
        local dir
        dir=$(cat "$DIR_FILE")
        if [ -d "$dir/data" ]; then
            as_owner "$PG_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
        fi
        rm -rf -- "$dir"
    fi
    rm -f -- "$STATE_FILE" "$DIR_FILE"
}

case "${1:-}" in
    start) cmd_start ;;
    stop) cmd_stop ;;
    env) cmd_env ;;
    *) echo "usage: $0 start|stop|env" >&2; exit 2 ;;
esac
