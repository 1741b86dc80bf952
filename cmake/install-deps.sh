#!/bin/sh
# Installs the Debian packages of cmake/packages.txt that are missing, one
# set at a time ("## " lines of the list), printing one line per set; with
# nothing missing it prints nothing. apt's own output goes to a log file
# (PQ_DEPS_LOG, default $TMPDIR/pqcategory-install-deps.log) that a failure
# names.
set -e
here=$(dirname "$0")
log=${PQ_DEPS_LOG:-${TMPDIR:-/tmp}/pqcategory-install-deps.log}

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"
}

# The sets as "name: missing packages" lines, in the list's order.
missingAll=""
report=""
current=""
while IFS= read -r line; do
    case "$line" in
        "## "*) current=${line#\#\# }; report="$report
$current:" ;;
        "#"*|"") ;;
        *) if ! installed "$line"; then missingAll="$missingAll $line"; report="$report $line"; fi ;;
    esac
done < "$here/packages.txt"

[ -z "$missingAll" ] && exit 0
if [ "$(id -u)" != "0" ]; then
    echo "Missing packages:$missingAll" >&2
    echo "Install them as root with:" >&2
    echo "  apt-get update && apt-get install -y$missingAll" >&2
    exit 1
fi

: > "$log"
if ! apt-get update >> "$log" 2>&1; then
    echo "packages: apt-get update failed; its output is in $log" >&2
    exit 1
fi
echo "$report" | while IFS= read -r entry; do
    [ -z "$entry" ] && continue
    name=${entry%%:*}
    packages=${entry#*:}
    if [ -z "$packages" ]; then
        echo "packages: $name: already installed"
        continue
    fi
    if DEBIAN_FRONTEND=noninteractive apt-get install -y $packages >> "$log" 2>&1; then
        echo "packages: $name: installed$packages"
    else
        echo "packages: $name: installing$packages failed; apt's output is in $log" >&2
        exit 1
    fi
done || exit 1
