#!/bin/sh
# A throwaway PostgreSQL server for the tests of the office store.
#
#   test-postgres.sh start DIR [PORT]   new cluster in DIR, started; prints its URI
#   test-postgres.sh stop DIR           server stopped, DIR removed
#   test-postgres.sh restart DIR        server restarted, its connections dropped
#
# DIR holds the cluster (DIR/data), the server's log (DIR/server.log) and its
# socket. The server listens only on that Unix socket (no TCP), trusts every
# local connection, and runs with fsync off: nothing in it outlives the test
# run. PORT (5433 unless given) only names the socket.
# It serves the database phonebook_test, owned by the login role phonebook,
# whose URI is the only thing `start` prints on standard output:
#
#   postgresql://phonebook@/phonebook_test?host=DIR&port=PORT
#
# PostgreSQL refuses to run as root: as root, the server runs as the
# unprivileged user postgres (made when missing) and DIR belongs to it.
# A DIR left behind by a killed run is stopped and removed by the next start;
# a DIR holding anything else is never removed.
set -eu

PORT_DEFAULT=5433
SERVER_USER=postgres
ROLE=phonebook
DATABASE=phonebook_test
MARK=.phonebook-test-postgres

fail() {
    echo "test-postgres: $*" >&2
    exit 1
}

usage() {
    echo "usage: $0 start DIR [PORT] | stop DIR | restart DIR" >&2
    exit 2
}

# The PostgreSQL 15 server programs; PHONEBOOK_PG_BINDIR names another folder.
find_bindir() {
    for candidate in ${PHONEBOOK_PG_BINDIR:-} /usr/lib/postgresql/15/bin; do
        if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ] && [ -x "$candidate/psql" ]; then
            BINDIR=$candidate
            return
        fi
    done
    fail "no PostgreSQL 15 server programs in /usr/lib/postgresql/15/bin (install the package postgresql," \
        "or set PHONEBOOK_PG_BINDIR)"
}

# Runs a command as the user the server runs as.
as_server_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "$SERVER_USER" -- "$@"
    else
        "$@"
    fi
}

# DIR as an absolute path, whether or not it exists yet.
absolute_dir() {
    case "$1" in
    /*) path=$1 ;;
    *) path=$(pwd)/$1 ;;
    esac
    # Drop trailing slashes, but leave "/" alone: it is refused below.
    while [ "${#path}" -gt 1 ] && [ "${path%/}" != "$path" ]; do
        path=${path%/}
    done
    printf '%s\n' "$path"
}

# A value for a query parameter of a libpq URI: '%', '&' and '=' escaped.
uri_value() {
    printf '%s' "$1" | sed -e 's/%/%25/g' -e 's/&/%26/g' -e 's/=/%3D/g'
}

# Whether the server whose process number DATA/postmaster.pid names is still
# running: a process of that number that is the server and not a zombie (a
# killed server nobody has reaped yet, which pg_ctl would wait on forever).
server_alive() {
    [ -f "$1/postmaster.pid" ] || return 1
    pid=$(head -n 1 "$1/postmaster.pid")
    case "$pid" in
    '' | *[!0-9]*) return 1 ;;
    esac
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$BINDIR/postgres" ] || return 1
    state=$(sed -e 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c 1)
    [ -n "$state" ] && [ "$state" != Z ]
}

# Stops whatever server still runs on DIR and removes DIR.
remove_cluster() {
    dir=$1
    [ -e "$dir" ] || return 0
    [ -d "$dir" ] || fail "$dir is not a folder; it is left in place"
    if [ ! -e "$dir/$MARK" ] && [ -n "$(ls -A "$dir")" ]; then
        fail "$dir holds files but no server this script started; it is left in place"
    fi
    data=$dir/data
    if server_alive "$data"; then
        as_server_user "$BINDIR/pg_ctl" stop -D "$data" -m fast -w -t 30 >&2 || true
    fi
    if server_alive "$data"; then
        echo "test-postgres: the server on $data did not stop in 30 s; stopping it at once" >&2
        as_server_user "$BINDIR/pg_ctl" stop -D "$data" -m immediate -w -t 30 >&2 || true
    fi
    if server_alive "$data"; then
        fail "the server on $data is still running; $dir is left in place"
    fi
    rm -rf "$dir" || fail "could not remove $dir"
}

start() {
    dir=$1
    port=$2
    case "$port" in
    '' | *[!0-9]*) fail "the port must be a number, not '$port'" ;;
    esac

    # The socket is DIR/.s.PGSQL.PORT, and a socket path holds 107 bytes at most.
    socket="$dir/.s.PGSQL.$port"
    [ "${#socket}" -le 107 ] ||
        fail "the socket path $socket is longer than the 107 bytes a Unix socket allows; use a shorter DIR"

    if [ "$(id -u)" -eq 0 ]; then
        if ! id -u "$SERVER_USER" >/dev/null 2>&1; then
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$SERVER_USER" ||
                fail "could not create the user $SERVER_USER the server runs as"
        fi
    fi

    remove_cluster "$dir"
    mkdir -p "$dir" || fail "could not create $dir"
    : >"$dir/$MARK"
    if [ "$(id -u)" -eq 0 ]; then
        chown -R "$SERVER_USER:" "$dir" || fail "could not give $dir to the user $SERVER_USER"
        as_server_user test -w "$dir" ||
            fail "the user $SERVER_USER cannot write in $dir: a folder above it is closed to other users"
    fi

    data=$dir/data
    if ! output=$(as_server_user "$BINDIR/initdb" -D "$data" --username=postgres --auth=trust \
        --encoding=UTF8 --locale=C.UTF-8 --no-sync 2>&1); then
        printf '%s\n' "$output" >&2
        fail "initdb could not create a cluster in $dir"
    fi

    # No TCP at all: only the socket in DIR, which nothing else shares.
    escaped_dir=$(printf '%s' "$dir" | sed "s/'/''/g")
    cat >>"$data/postgresql.conf" <<EOF

# A throwaway server for tests.
listen_addresses = ''
unix_socket_directories = '$escaped_dir'
port = $port
fsync = off
synchronous_commit = off
full_page_writes = off
EOF

    if ! as_server_user "$BINDIR/pg_ctl" start -D "$data" -l "$dir/server.log" -w -t 60 >&2; then
        [ -f "$dir/server.log" ] && tail -n 20 "$dir/server.log" >&2
        fail "the server on $data did not start (its log: $dir/server.log)"
    fi

    psql_admin() {
        as_server_user "$BINDIR/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres -d postgres "$@"
    }
    psql_admin -c "CREATE ROLE $ROLE LOGIN" -c "CREATE DATABASE $DATABASE OWNER $ROLE" >&2 ||
        fail "could not create the role $ROLE and the database $DATABASE"

    uri="postgresql://$ROLE@/$DATABASE?host=$(uri_value "$dir")&port=$port"
    if ! answer=$("$BINDIR/psql" -X -A -t -c 'select 1' "$uri" 2>&1) || [ "$answer" != 1 ]; then
        fail "the server started, but $uri does not answer: $answer"
    fi
    printf '%s\n' "$uri"
}

[ $# -ge 2 ] || usage
command=$1
dir=$(absolute_dir "$2")
[ "$dir" != / ] || fail "refusing to use / as the cluster folder"
# The server's programs must not depend on a current folder the server's user
# may not enter.
cd /
find_bindir

case "$command" in
start)
    [ $# -le 3 ] || usage
    start "$dir" "${3:-$PORT_DEFAULT}"
    ;;
stop)
    [ $# -eq 2 ] || usage
    remove_cluster "$dir"
    ;;
restart)
    # Drops every connection, as a server that goes away and comes back does.
    [ $# -eq 2 ] || usage
    [ -f "$dir/$MARK" ] || fail "$dir holds no test server"
    as_server_user "$BINDIR/pg_ctl" restart -D "$dir/data" -l "$dir/server.log" -m fast -w -t 60 >&2
    ;;
*) usage ;;
esac
