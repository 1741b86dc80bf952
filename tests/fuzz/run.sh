#!/bin/sh
# Runs every fuzz target of a build for a while: `make fuzz` calls it.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_EACH] [WORKERS] [TARGET...]
# Each target starts from its committed corpus (tests/fuzz/corpus/NAME) and
# keeps what it finds in BUILD_DIR/tests/fuzz/found-NAME, so that the next
# run goes on from there; the committed corpus is never written. An input
# that makes a target fail is left as BUILD_DIR/tests/fuzz/fuzz_NAME-crash-*
# (or -leak-, -timeout-, -oom-): mend the fault, then add the input to the
# target's corpus. The longest input of each target is in max_len.txt.
# Ends with status 1 when any target failed.
set -u
build=${1:?usage: run.sh BUILD_DIR [SECONDS_EACH] [WORKERS] [TARGET...]}
seconds=${2:-180}
workers=${3:-2}
[ $# -ge 3 ] && shift 3 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
dir=$(cd "$build/tests/fuzz" && pwd) || exit 2
targets=${*:-$(cd "$here/corpus" && ls)}

failed=""
for name in $targets; do
    binary="$dir/fuzz_$name"
    [ -x "$binary" ] || { echo "no fuzz target $binary (build it first)"; exit 2; }
    max_len=$(awk -v name="$name" '$1 == name { print $2 }' "$here/max_len.txt")
    found="$dir/found-$name"
    mkdir -p "$found"
    echo "== fuzz_$name: ${seconds}s on $workers workers"
    if ! (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
          "$binary" -fork="$workers" -ignore_crashes=1 -max_total_time="$seconds" -max_len="${max_len:-4096}" -timeout=10 \
          -rss_limit_mb=2048 -artifact_prefix="./fuzz_$name-" -print_final_stats=1 \
          "$found" "$here/corpus/$name" >"$dir/fuzz_$name.log" 2>&1); then
        failed="$failed $name"
    fi
    if ls "$dir"/fuzz_"$name"-* >/dev/null 2>&1; then
        failed="$failed $name"
        echo "   failing inputs:"; ls "$dir"/fuzz_"$name"-* | sed 's/^/     /'
    fi
    tail -n 3 "$dir/fuzz_$name.log" | sed 's/^/   /'
done
if [ -n "$failed" ]; then
    echo "failed:$failed (logs: $dir/fuzz_NAME.log)"
    exit 1
fi
echo "every target ran clean"
