#!/bin/sh
# with-sfs-server.sh SERVER KEY COMMAND...: starts our loopback game server (the AES key KEY),
# runs COMMAND with ORV_EXAMPLE_SERVER and ORV_EXAMPLE_KEY naming it, stops the server and
# exits with COMMAND's status.
server=$1; key=$2; shift 2
portfile=$(mktemp)
"$server" --key "$key" > "$portfile" &
pid=$!
port=""
for i in $(seq 1 100); do
  port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$portfile")
  [ -n "$port" ] && break
  sleep 0.05
done
rm -f "$portfile"
[ -n "$port" ] || { kill "$pid"; echo "with-sfs-server.sh: the server did not start"; exit 1; }
ORV_EXAMPLE_SERVER="127.0.0.1:$port" ORV_EXAMPLE_KEY="$key" "$@"
rc=$?
kill "$pid"
wait "$pid"
exit $rc
