#!/usr/bin/env bash
# Whole-process times of `verlume --export` and `verlume --import` beside the sqlite3 shell
# doing the same work on the same rows: `sqlite3 -csv` writing them, `.import` reading the file.
#
#   bench/bench_csv.sh [BUILD_DIR] [SONGS] [RUNS]     (defaults: build-bench 10000 5)
#
# The songs carry 1.5 KB of chord sheet markup each. Every import starts from an empty
# collection. Figures are the median of RUNS runs, in milliseconds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
songs=${2:-10000}
runs=${3:-5}
verlume="$build/src/verlume"
[[ -x $verlume ]] || { echo "no $verlume: build it first (scripts/bench.sh)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The import file: header, then one song a row, CR LF between rows, scores quoted.
awk -v n="$songs" 'BEGIN {
    srand(7)
    split("C D E F G A B", root, " "); split(" m 7 m7 maj7 sus4 add9", kind, " ")
    split("夜明けの歌,Morning Light,さくら,Paper Moon,帰り道,Slow Train", title, ",")
    split("山田太郎|The Lanterns|佐藤花子|Old Pine|", artist, "|")
    printf "ID,SONG NAME,ARTIST NAME,SCORE"
    for (i = 1; i <= n; i++) {
        s = "{comment:Intro}\n"
        while (length(s) < 1450) {
            line = ""
            for (c = 0; c < 6; c++)
                line = line "[" root[int(rand() * 7) + 1] kind[int(rand() * 7) + 1] "]"
            s = s line "\n" "walking home, under the \"rain\" la la\n"
            if (rand() < 0.2) s = s "[nextpage]\n{comment:Chorus}\n"
        }
        s = substr(s, 1, 1500)
        gsub(/"/, "\"\"", s)
        printf "\r\n%08x-%04x-4%03x-8%03x-%012x,%s %d,%s,\"%s\"", i * 2654435761 % 4294967296,
            i % 65536, i % 4096, (i * 7) % 4096, i, title[i % 6 + 1], i, artist[i % 5 + 1], s
    }
}' > "$work/songs.csv"

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# Times one command run in a fresh HOME, after `prepare` has set that HOME up (untimed).
timed() {
    local start end
    start=$(now_ms)
    "$@"
    end=$(now_ms)
    echo $((end - start))
}

verlume_import() {
    HOME="$1" XDG_DATA_HOME="$1/.local/share" "$verlume" --import "$work/songs.csv" >/dev/null
}
verlume_export() {
    HOME="$1" XDG_DATA_HOME="$1/.local/share" "$verlume" --export "$work/verlume.csv"
}
sqlite_import() {
    sqlite3 "$1/sqlite.db" \
        "CREATE TABLE songs (songId TEXT PRIMARY KEY, songName TEXT NOT NULL, artistName TEXT, source TEXT)" \
        ".import --csv --skip 1 $work/songs.csv songs"
}
sqlite_export() {
    sqlite3 -csv -header "$1/.local/share/Verlume/Verlume/VRLM.db" \
        "SELECT songId, songName, artistName, source FROM songs ORDER BY itemSort DESC" \
        >"$work/sqlite.csv"
}

declare -a vi ve si se
for ((r = 0; r <= runs; r++)); do
    home="$work/home$r"
    mkdir -p "$home"
    t_vi=$(timed verlume_import "$home")
    t_si=$(timed sqlite_import "$home")
    t_ve=$(timed verlume_export "$home")
    t_se=$(timed sqlite_export "$home")
    # The first round only warms the caches.
    if ((r > 0)); then vi+=("$t_vi"); si+=("$t_si"); ve+=("$t_ve"); se+=("$t_se"); fi
    rm -rf "$home"
done

m_vi=$(printf '%s\n' "${vi[@]}" | median); m_si=$(printf '%s\n' "${si[@]}" | median)
m_ve=$(printf '%s\n' "${ve[@]}" | median); m_se=$(printf '%s\n' "${se[@]}" | median)
size=$(stat -c %s "$work/songs.csv")
echo "$songs songs, $((size / 1024)) KiB of CSV; median of $runs runs, whole processes"
printf '%-8s %14s %14s %8s %8s\n' "" "verlume (ms)" "sqlite3 (ms)" "ratio" "limit"
awk -v a="$m_ve" -v b="$m_se" 'BEGIN { printf "%-8s %14d %14d %8.2f %8s\n", "export", a, b, a / (b ? b : 1), "1.30" }'
awk -v a="$m_vi" -v b="$m_si" 'BEGIN { printf "%-8s %14d %14d %8.2f %8s\n", "import", a, b, a / (b ? b : 1), "1.50" }'
echo "export: verlume --export FILE  vs  sqlite3 -csv -header DB 'SELECT ... ORDER BY itemSort DESC' > FILE"
echo "import: verlume --import FILE (empty collection)  vs  sqlite3 DB 'CREATE TABLE ...' '.import --csv --skip 1 FILE songs'"
