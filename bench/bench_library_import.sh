#!/usr/bin/env bash
# A library brought over from other apps beside the CSV import of the same songs, side by side
# in one run, whole processes:
#   `verlume --import DIR` (5,000 files in subfolders: ChordPro, chord-site text, OnSong,
#   OpenLyrics; 500 copies of others, 50 that are no text)  vs  `verlume --import songs.csv`
#
#   bench/bench_library_import.sh [BUILD_DIR] [RUNS] [BEFORE]   (defaults: build-bench 5)
#
# Every import starts from an empty collection and speaks Japanese (its summary is checked).
# Figures are the median of RUNS runs after one warm-up round: milliseconds, the peak resident
# memory in MiB and the processor time. With BEFORE (the build directory or the verlume program
# of another commit), its folder import is timed in the same rounds, for a before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}
before=${3:-}
[[ -d $before ]] && before="$before/src/verlume"
verlume="$build/src/verlume"
files="$build/bench/bench_library_import"
[[ -x $verlume && -x $files ]] || { echo "build verlume and bench_library_import first (scripts/bench.sh)" >&2; exit 1; }
[[ -z $before || -x $before ]] || { echo "no verlume program at $before" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for the memory figure (Debian: time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$files" --files "$work"

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
# Milliseconds, peak KiB and processor milliseconds (user and system, all threads) of one run;
# the exit status of the import is not the benchmark's.
measure() {
    local home=$1 out=$2
    shift 2
    local start end
    start=$(date +%s%3N)
    HOME="$home" XDG_DATA_HOME="$home/.local/share" LANGUAGE=ja \
        /usr/bin/time -f '%M %U %S' -o "$work/rss" \
        "$verlume" "$@" >"$out" 2>/dev/null || true
    end=$(date +%s%3N)
    echo "$((end - start)) $(tail -n 1 "$work/rss" | awk '{ printf "%d %d", $1, ($2 + $3) * 1000 }')"
}

declare -a li lm lc ci cm cc bi bm bc
for ((r = 0; r <= runs; r++)); do
    lib="$work/lib-home$r" csv="$work/csv-home$r" old="$work/before-home$r"
    mkdir -p "$lib" "$csv" "$old"
    read -r t_l m_l c_l < <(measure "$lib" "$work/report" --import "$work/library")
    read -r t_c m_c c_c < <(measure "$csv" /dev/null --import "$work/songs.csv")
    if [[ -n $before ]]; then
        read -r t_b m_b c_b < <(verlume="$before" measure "$old" "$work/report-before" --import "$work/library")
        ((r == 0)) || { bi+=("$t_b"); bm+=("$m_b"); bc+=("$c_b"); }
    fi
    if ((r == 0)); then
        summary=$(tail -n 1 "$work/report")
        [[ $summary == "4,450 曲を追加、50 ファイルは読み込んでいません" ]] ||
            { echo "unexpected summary: $summary" >&2; exit 1; }
    else
        li+=("$t_l"); lm+=("$m_l"); lc+=("$c_l"); ci+=("$t_c"); cm+=("$m_c"); cc+=("$c_c")
    fi
    rm -rf "$lib" "$csv" "$old"
done

m_li=$(printf '%s\n' "${li[@]}" | median); m_ci=$(printf '%s\n' "${ci[@]}" | median)
m_lm=$(printf '%s\n' "${lm[@]}" | median); m_cm=$(printf '%s\n' "${cm[@]}" | median)
m_lc=$(printf '%s\n' "${lc[@]}" | median); m_cc=$(printf '%s\n' "${cc[@]}" | median)
echo "5000 files ($(du -sk "$work/library" | cut -f1) KiB) against $(($(stat -c %s "$work/songs.csv") / 1024)) KiB of CSV; median of $runs runs; summary: $summary"
printf '%-8s %12s %10s %8s %8s\n' "" "library" "CSV" "ratio" "limit"
awk -v a="$m_li" -v b="$m_ci" 'BEGIN { printf "%-8s %12d %10d %8.2f %8s\n", "ms", a, b, a / (b ? b : 1), "1.50" }'
awk -v a="$m_lm" -v b="$m_cm" 'BEGIN { printf "%-8s %12.1f %10.1f %8.2f\n", "MiB", a / 1024, b / 1024, a / (b ? b : 1) }'
# Processor time of all threads: where a busy machine leaves the import few processors, this
# rather than the parallel reading decides its time.
awk -v a="$m_lc" -v b="$m_cc" 'BEGIN { printf "%-8s %12d %10d %8.2f\n", "CPU ms", a, b, a / (b ? b : 1) }'
if [[ -n $before ]]; then
    m_bi=$(printf '%s\n' "${bi[@]}" | median); m_bm=$(printf '%s\n' "${bm[@]}" | median)
    m_bc=$(printf '%s\n' "${bc[@]}" | median)
    awk -v a="$m_bi" -v b="$m_ci" -v m="$m_bm" -v c="$m_bc" 'BEGIN { printf "before   %12d %10s %8.2f   (%s; %.1f MiB, %d CPU ms)\n", a, "", a / (b ? b : 1), "'"$before"'", m / 1024, c }'
fi
