#!/usr/bin/env bash
# Usage: run_path.sh <program>
# The program's run path may name only absolute folders or ones relative to the program itself
# ($ORIGIN): the loader reads an empty or relative entry from the current folder, so a library
# planted wherever the program is started from would be loaded.
set -euo pipefail
program=$1
[[ -f "$program" ]] || { echo "FAIL: no program at $program" >&2; exit 1; }
status=0
found=
while IFS= read -r path; do
    found+="[$path] "
    # Entries are separated by ':'; a leading, trailing or doubled one is an empty entry.
    rest=$path
    while :; do
        entry=${rest%%:*}
        if [[ -z "$entry" ]]; then
            echo "FAIL: an empty run path entry in [$path]" >&2
            status=1
            break
        elif [[ "$entry" != /* && "$entry" != '$ORIGIN'* ]]; then
            echo "FAIL: a relative run path entry: $entry" >&2
            status=1
        fi
        [[ "$rest" == *:* ]] || break
        rest=${rest#*:}
    done
done < <(readelf -d "$program" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p')
((status == 0)) && echo "run path of $program: ${found:-none}"
exit $status
