#!/usr/bin/env bash
# Whole-process times of the ChordPro import and export beside the CSV import and export of the
# same 2,000 songs, measured side by side in one run:
#   import: `verlume --import DIR` (2,000 .cho files)  vs  `verlume --import songs.csv`
#   export: `verlume --export-chordpro DIR`            vs  `verlume --export FILE`
#
#   bench/bench_chordpro.sh [BUILD_DIR] [RUNS] [--inline]     (defaults: build-bench 5)
#
# With --inline the songs hold their chords inside the words (lyric lines).
#
# Every import starts from an empty collection; both exports read the collection the ChordPro
# import made. Figures are the median of RUNS runs after one warm-up round, in milliseconds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}
verlume="$build/src/verlume"
files="$build/bench/bench_chordpro"
[[ -x $verlume && -x $files ]] || { echo "build verlume and bench_chordpro first (scripts/bench.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$files" --files "$work" ${3:+"$3"}

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
timed() {
    local start end
    start=$(now_ms)
    "$@" >/dev/null
    end=$(now_ms)
    echo $((end - start))
}
run() {
    local home=$1
    shift
    HOME="$home" XDG_DATA_HOME="$home/.local/share" "$verlume" "$@"
}

declare -a ci vi ce ve
for ((r = 0; r <= runs; r++)); do
    cho="$work/cho-home$r" csv="$work/csv-home$r"
    mkdir -p "$cho" "$csv"
    t_ci=$(timed run "$cho" --import "$work/cho")
    t_vi=$(timed run "$csv" --import "$work/songs.csv")
    t_ce=$(timed run "$cho" --export-chordpro "$work/out$r")
    t_ve=$(timed run "$cho" --export "$work/out$r.csv")
    if ((r == 0)); then
        songs=$(ls "$work/out$r" | wc -l)
        [[ $songs == 2000 ]] || { echo "exported $songs files, not 2000" >&2; exit 1; }
    else
        ci+=("$t_ci"); vi+=("$t_vi"); ce+=("$t_ce"); ve+=("$t_ve")
    fi
    rm -rf "$cho" "$csv" "$work/out$r" "$work/out$r.csv"
done

m_ci=$(printf '%s\n' "${ci[@]}" | median); m_vi=$(printf '%s\n' "${vi[@]}" | median)
m_ce=$(printf '%s\n' "${ce[@]}" | median); m_ve=$(printf '%s\n' "${ve[@]}" | median)
echo "2000 songs: $(du -sk "$work/cho" | cut -f1) KiB in 2000 .cho files, $(($(stat -c %s "$work/songs.csv") / 1024)) KiB of CSV; median of $runs runs, whole processes"
printf '%-8s %14s %10s %8s %8s %10s\n' "" "ChordPro (ms)" "CSV (ms)" "ratio" "limit" "limit (ms)"
awk -v a="$m_ci" -v b="$m_vi" 'BEGIN { printf "%-8s %14d %10d %8.2f %8s %10s\n", "import", a, b, a / (b ? b : 1), "1.50", "2000" }'
awk -v a="$m_ce" -v b="$m_ve" 'BEGIN { printf "%-8s %14d %10d %8.2f %8s %10s\n", "export", a, b, a / (b ? b : 1), "1.50", "2000" }'
