#!/usr/bin/env bash
# Times whole brivel runs as a user makes them: the two shared books, long
# parallel texts of about 10,000 and 50,000 sentences per side made from them,
# and a text whose first line is one sentence of 5 MB.
# Not part of the test run.
#
#   bash bench/run.sh [--profile] [--keep]
#
# Environment: BRIVEL_EXE (a binary to time instead of building one),
# BUILD_DIR (Release tree built when BRIVEL_EXE is unset, default
# build-bench), BRIVEL_JOBS (build jobs, default 6), REPEAT (runs per case,
# the fastest kept, default 3 for the books and 1 for the long texts),
# FORMAT (xml or txt: the format of the long texts, default xml), DATA (the
# book folder, default tests/data/transread).
#
# Needs GNU time (/usr/bin/time, Debian package "time") and perl; --profile
# needs perf (Debian package linux-perf) and records a profile of the
# 50,000-sentence run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

profile=0
keep=0
for a in "$@"; do
  case "$a" in
    --profile) profile=1 ;;
    --keep) keep=1 ;;
    *) echo "usage: bash bench/run.sh [--profile] [--keep]" >&2; exit 2 ;;
  esac
done

need() {
  command -v "$1" >/dev/null 2>&1 || { echo "bench/run.sh needs $1 ($2)" >&2; exit 1; }
}
[ -x /usr/bin/time ] || { echo "bench/run.sh needs GNU time at /usr/bin/time (Debian package time)" >&2; exit 1; }
need perl "Debian package perl"
[ "$profile" = 0 ] || need perf "Debian package linux-perf"

data=${DATA:-$root/tests/data/transread}
[ -f "$data/swann.en.xml" ] || { echo "bench/run.sh: the books are not in $data" >&2; exit 1; }
fmt=${FORMAT:-xml}
case "$fmt" in xml | txt) ;; *) echo "bench/run.sh: FORMAT is xml or txt" >&2; exit 2 ;; esac

if [ -n "${BRIVEL_EXE:-}" ]; then
  exe=$(realpath "$BRIVEL_EXE")
else
  build=${BUILD_DIR:-build-bench}
  bash scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "${BRIVEL_JOBS:-6}" --target brivel brivel_param >/dev/null
  exe=$root/$build/brivel
fi
[ -x "$exe" ] || { echo "bench/run.sh: no binary at $exe" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/brivel-bench.XXXXXX")
if [ "$keep" = 1 ]; then echo "work folder: $work"; else trap 'rm -rf "$work"' EXIT; fi

echo "making the long texts ($fmt) under $work"
perl bench/longtext.pl "$data" "$work/long10k" 10000 "$fmt" >/dev/null
perl bench/longtext.pl "$data" "$work/long50k" 50000 "$fmt" >/dev/null
# One sentence of 5 MB on one line before the bundled sample.
for l in en fr; do
  perl -e 'my ($w, $s) = @ARGV; my $t = ""; my $i = 0;
    $t .= $w . ($i++ % 997) . " " while length($t) < 5_000_000;
    print "$t.\n"; open(my $f, "<", $s) or die "$s: $!\n"; print <$f>;' \
    "$([ $l = en ] && echo word || echo mot)" "samples/lighthouse.$l.txt" >"$work/line5mb.$l.txt"
done

# One case: runs brivel REP times in a fresh folder each, keeps the fastest.
# Sets wall, user, rss (MB), seg1, seg2.
run_case() {
  local name=$1 rep=$2 f1=$3 f2=$4 format=$5
  local best="" i dir
  for ((i = 1; i <= rep; i++)); do
    dir=$work/run-$name-$i
    mkdir -p "$dir"
    if ! (cd "$dir" && /usr/bin/time -f '%e %U %M' -o time.txt "$exe" "$f1" "$f2" -format1 "$format" \
      -format2 "$format" -export_file "$dir/out.cesalign" >out.txt 2>err.txt); then
      echo "bench/run.sh: the run $name failed:" >&2
      cat "$dir/err.txt" >&2
      exit 1
    fi
    [ -s "$dir/out.cesalign" ] || { echo "bench/run.sh: the run $name wrote no export" >&2; exit 1; }
    read -r w u m <"$dir/time.txt"
    if [ -z "$best" ] || awk -v a="$w" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$w
      wall=$w
      user=$u
      rss=$((m / 1024))
      seg1=$(grep -m1 -o '^_Segment[^:]* : [0-9]* phrases' "$dir/brivel.log" | grep -o '[0-9]* phrases' | cut -d' ' -f1)
      seg2=$(grep -o '^_Segment[^:]* : [0-9]* phrases' "$dir/brivel.log" | sed -n 2p | grep -o '[0-9]* phrases' | cut -d' ' -f1)
    fi
    [ "$keep" = 1 ] || [ "$i" = "$rep" ] || rm -rf "$dir"
  done
}

rows=()
row() { rows+=("$(printf '%-22s %8s %8s %8s %8s %8s' "$1" "$2" "$3" "$4" "$5" "$6")"); }

run_case swann "${REPEAT:-3}" "$data/swann.en.xml" "$data/swann.fr.xml" xml
sw_wall=$wall
row swann "$seg1" "$seg2" "$wall" "$user" "$rss"
run_case travailleurs "${REPEAT:-3}" "$data/travailleurs.en.xml" "$data/travailleurs.fr.xml" xml
tr_wall=$wall
row travailleurs "$seg1" "$seg2" "$wall" "$user" "$rss"
books=$(awk -v a="$sw_wall" -v b="$tr_wall" 'BEGIN { printf "%.2f", a + b }')
row "two books together" "" "" "$books" "" ""
run_case long10k "${REPEAT:-1}" "$work/long10k.en.$fmt" "$work/long10k.fr.$fmt" "$fmt"
w10=$wall s10=$seg1
row "long 10k ($fmt)" "$seg1" "$seg2" "$wall" "$user" "$rss"
run_case long50k "${REPEAT:-1}" "$work/long50k.en.$fmt" "$work/long50k.fr.$fmt" "$fmt"
w50=$wall s50=$seg1 r50=$rss
row "long 50k ($fmt)" "$seg1" "$seg2" "$wall" "$user" "$rss"
run_case line5mb 1 "$work/line5mb.en.txt" "$work/line5mb.fr.txt" txt
w5=$wall r5=$rss
row "5 MB line (txt)" "$seg1" "$seg2" "$wall" "$user" "$rss"

echo
printf '%-22s %8s %8s %8s %8s %8s\n' case "sent. 1" "sent. 2" "wall s" "user s" "RSS MB"
printf '%s\n' "${rows[@]}"
echo
awk -v w10="$w10" -v w50="$w50" -v s10="$s10" -v s50="$s50" 'BEGIN {
  printf "50k / 10k: input x%.2f, wall time x%.2f (linear growth gives x%.2f)\n", s50 / s10, w50 / w10, s50 / s10 }'
verdict() { if awk "BEGIN { exit !($2) }"; then echo "  ok    $1"; else echo "  MISS  $1"; fi; }
echo "targets:"
verdict "two books together under 1 s ($books s)" "$books < 1"
verdict "50k under 15 s ($w50 s)" "$w50 < 15"
verdict "50k under 1 GB ($r50 MB)" "$r50 < 1024"
verdict "5 MB line under 15 s and 1 GB ($w5 s, $r5 MB)" "$w5 < 15 && $r5 < 1024"

if [ "$profile" = 1 ]; then
  dir=$work/profile
  mkdir -p "$dir"
  echo
  echo "profile of the 50k run (perf record, $dir/perf.data):"
  (cd "$dir" && perf record -q -F 499 --call-graph dwarf,16384 -o perf.data "$exe" "$work/long50k.en.$fmt" \
    "$work/long50k.fr.$fmt" -format1 "$fmt" -format2 "$fmt" -export_file "$dir/out.cesalign" >/dev/null 2>&1)
  echo "-- inclusive (callers included), top 40"
  perf report -i "$dir/perf.data" --stdio --children --percent-limit 2 2>/dev/null | grep -E '^ +[0-9]' |
    awk '{ i = index($0, "] "); printf "%8s %8s  %s\n", $1, $2, substr($0, i + 2) }' | cut -c1-120 | head -40
  echo "-- self, top 25"
  perf report -i "$dir/perf.data" --stdio --no-children --percent-limit 0.5 -g none 2>/dev/null | grep -E '^ +[0-9]' |
    awk '{ i = index($0, "] "); printf "%8s  %s\n", $1, substr($0, i + 2) }' | cut -c1-120 | head -25
  [ "$keep" = 1 ] || echo "(run with --keep to keep perf.data)"
fi
