#!/bin/sh
# expect.sh STATUS PATTERN COMMAND...: runs COMMAND and passes when it exits with STATUS and its
# output (standard output and error) matches the extended regular expression PATTERN.
want=$1; pattern=$2; shift 2
out=$("$@" 2>&1); got=$?
printf '%s\n' "$out"
[ "$got" -eq "$want" ] || { echo "expect.sh: exit status $got, wanted $want"; exit 1; }
printf '%s\n' "$out" | tr '\n' ' ' | grep -Eq -- "$pattern" || { echo "expect.sh: output does not match: $pattern"; exit 1; }
