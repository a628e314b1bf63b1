#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: initdb into a temporary folder as an unprivileged
# user, listening only on a Unix socket inside that folder, stopped and removed at the end.
#   bash scripts/pg-test-server.sh start DIR   # prints the archive location of database "zr"
#   bash scripts/pg-test-server.sh stop DIR
# As root the server runs as the "postgres" user (initdb refuses root); DIR is made for it.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 64
fi

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL is not installed (Debian package postgresql)" >&2
  exit 69
fi

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u postgres --)
fi

port=54329
case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  chmod 700 "$dir"
  "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U zr -A trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 70
  }
  # No TCP at all: the socket in the folder is the only way in, so parallel runs never meet.
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-p $port -k $dir -c listen_addresses= -c fsync=off -c max_connections=60" start >/dev/null || {
    cat "$dir/server.log" >&2
    exit 70
  }
  "${as_owner[@]}" "$bin/createdb" -h "$dir" -p "$port" -U zr zr
  # The socket folder must be reachable by the test user too.
  chmod 755 "$dir"
  enc=${dir//\//%2F}
  echo "postgresql://zr@$enc:$port/zr"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 64
  ;;
esac
