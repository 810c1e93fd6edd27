#!/bin/sh
# with-http-server.sh SERVER DIR COMMAND...: empties DIR, starts the example's HTTP server there,
# runs COMMAND with EXAMPLE_HTTP_BASE (the server's base address) and EXAMPLE_HTTP_STALL (a
# host:port that never answers) set, stops the server and exits with COMMAND's status.
server=$1; dir=$2; shift 2
rm -rf "$dir" && mkdir -p "$dir" || exit 1
"$server" "$dir/ports" &
pid=$!
i=0
while [ ! -f "$dir/ports" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done
[ -f "$dir/ports" ] || { kill "$pid"; echo "with-http-server.sh: the server did not start"; exit 1; }
read base stall < "$dir/ports"
EXAMPLE_HTTP_BASE=$base EXAMPLE_HTTP_STALL=$stall "$@"
rc=$?
kill "$pid"
wait "$pid" 2>/dev/null
exit $rc
