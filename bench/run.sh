#!/usr/bin/env bash
# Times whole brivel runs as a user makes them: the bundled sample, the five
# shared books, long parallel texts of about 10,000, 50,000 and 100,000
# sentences per side made from two of them, and a text whose first line is
# one sentence of 5 MB. Each run is asked for the duration of its steps
# (BRIVEL_TIMINGS=1), and the steps that brivel.log reports are printed per
# case. With a baseline binary, both are timed on every case, their runs
# taking turns so that both meet the same load, and the steps of both are
# printed side by side.
# Not part of the test run.
#
#   bash bench/run.sh [--profile] [--keep]
#
# Environment: BRIVEL_EXE (a binary to time instead of building one),
# BASELINE_EXE (a binary to compare with), BUILD_DIR (Release tree built
# when BRIVEL_EXE is unset, default build-bench), BRIVEL_JOBS (build jobs,
# default 6), REPEAT (runs per case for the sample and the books, the fastest
# kept, default 5), REPEAT_LONG (the same for the long texts, default 3),
# LONG (the long texts to time, default "10000 50000 100000"), FORMAT (xml or
# txt: the format of the long texts, default xml), DATA (the book folder,
# default tests/data/transread).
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
books="swann travailleurs alice lafaute mohicans"
for b in $books; do
  [ -f "$data/$b.en.xml" ] || { echo "bench/run.sh: the book $b is not in $data" >&2; exit 1; }
done
fmt=${FORMAT:-xml}
case "$fmt" in xml | txt) ;; *) echo "bench/run.sh: FORMAT is xml or txt" >&2; exit 2 ;; esac
longs=${LONG:-10000 50000 100000}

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
base=""
if [ -n "${BASELINE_EXE:-}" ]; then
  base=$(realpath "$BASELINE_EXE")
  [ -x "$base" ] || { echo "bench/run.sh: no baseline binary at $base" >&2; exit 1; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/brivel-bench.XXXXXX")
if [ "$keep" = 1 ]; then echo "work folder: $work"; else trap 'rm -rf "$work"' EXIT; fi

echo "making the long texts ($fmt) under $work"
for n in $longs; do perl bench/longtext.pl "$data" "$work/long$n" "$n" "$fmt" >/dev/null; done
# One sentence of 5 MB on one line before the bundled sample.
for l in en fr; do
  perl -e 'my ($w, $s) = @ARGV; my $t = ""; my $i = 0;
    $t .= $w . ($i++ % 997) . " " while length($t) < 5_000_000;
    print "$t.\n"; open(my $f, "<", $s) or die "$s: $!\n"; print <$f>;' \
    "$([ $l = en ] && echo word || echo mot)" "samples/lighthouse.$l.txt" >"$work/line5mb.$l.txt"
done

# One run of binary $1 (tag $2: new or old) on case $3, run $4 of it, in a
# fresh folder. Prints "wall cpu rss_mb".
run_once() {
  local bin=$1 tag=$2 name=$3 i=$4 f1=$5 f2=$6 format=$7 dir
  dir=$work/run-$name-$tag-$i
  mkdir -p "$dir"
  if ! (cd "$dir" && BRIVEL_TIMINGS=1 /usr/bin/time -f '%e %U %S %M' -o time.txt "$bin" "$f1" "$f2" \
    -format1 "$format" -format2 "$format" -export_file "$dir/out.cesalign" >out.txt 2>err.txt); then
    echo "bench/run.sh: the run $name ($tag) failed:" >&2
    cat "$dir/err.txt" >&2
    exit 1
  fi
  [ -s "$dir/out.cesalign" ] || { echo "bench/run.sh: the run $name ($tag) wrote no export" >&2; exit 1; }
  local w u s m
  read -r w u s m <"$dir/time.txt"
  awk -v w="$w" -v u="$u" -v s="$s" -v m="$m" 'BEGIN { printf "%.2f %.2f %d\n", w, u + s, m / 1024 }'
}

# The step durations of the log of a run folder, as "read anchors align
# export" (the reading step includes opening the stores).
steps_of() {
  local log=$1/brivel.log
  awk 'BEGIN { r = a = l = e = "-" }
    /^Duree de l.etape / {
      v = $(NF - 1)
      if ($4 == "lecture") r = v; else if ($4 == "ancrage") a = v
      else if ($4 == "alignement") l = v; else if ($4 == "export") e = v
    }
    END { print r, a, l, e }' "$log" | tr -d '\r'
}

segs_of() {
  local log=$1/brivel.log
  local s1 s2
  s1=$(grep -a -m1 -o '^_Segment[^:]* : [0-9]* phrases' "$log" | grep -o '[0-9]* phrases' | cut -d' ' -f1)
  s2=$(grep -a -o '^_Segment[^:]* : [0-9]* phrases' "$log" | sed -n 2p | grep -o '[0-9]* phrases' | cut -d' ' -f1)
  echo "${s1:--} ${s2:--}"
}

# One case: REP runs of each binary (taking turns), the fastest of each kept.
# Sets new_wall new_cpu new_rss, old_* (when a baseline is given), seg1, seg2,
# steps (of the fastest new run) and old_steps (of the fastest baseline run).
run_case() {
  local name=$1 rep=$2 f1=$3 f2=$4 format=$5 i r w c m
  new_wall="" old_wall="" old_steps=""
  for ((i = 1; i <= rep; i++)); do
    if [ -n "$base" ]; then
      read -r w c m < <(run_once "$base" old "$name" "$i" "$f1" "$f2" "$format")
      if [ -z "$old_wall" ] || awk -v a="$w" -v b="$old_wall" 'BEGIN { exit !(a < b) }'; then
        old_wall=$w old_cpu=$c old_rss=$m
        old_steps=$(steps_of "$work/run-$name-old-$i")
      fi
      [ "$keep" = 1 ] || rm -rf "$work/run-$name-old-$i"
    fi
    read -r w c m < <(run_once "$exe" new "$name" "$i" "$f1" "$f2" "$format")
    if [ -z "$new_wall" ] || awk -v a="$w" -v b="$new_wall" 'BEGIN { exit !(a < b) }'; then
      new_wall=$w new_cpu=$c new_rss=$m
      steps=$(steps_of "$work/run-$name-new-$i")
      read -r seg1 seg2 < <(segs_of "$work/run-$name-new-$i")
    fi
    [ "$keep" = 1 ] || rm -rf "$work/run-$name-new-$i"
  done
}

rows=()
steprows=()
row() {
  if [ -n "$base" ]; then
    rows+=("$(printf '%-18s %7s %7s | %7s %7s %6s | %7s %7s %6s | %5s' "$1" "$seg1" "$seg2" \
      "$old_wall" "$old_cpu" "$old_rss" "$new_wall" "$new_cpu" "$new_rss" \
      "$(awk -v a="$old_wall" -v b="$new_wall" 'BEGIN { if (b > 0) printf "x%.1f", a / b; else print "-" }')")")
  else
    rows+=("$(printf '%-18s %7s %7s | %7s %7s %6s' "$1" "$seg1" "$seg2" "$new_wall" "$new_cpu" "$new_rss")")
  fi
  local r a l e r0 a0 l0 e0
  read -r r a l e <<<"$steps"
  if [ -n "$base" ]; then
    read -r r0 a0 l0 e0 <<<"$old_steps"
    steprows+=("$(printf '%-18s | %7s %7s %7s %7s %7s | %7s %7s %7s %7s %7s' "$1" "$r0" "$a0" "$l0" "$e0" \
      "$old_wall" "$r" "$a" "$l" "$e" "$new_wall")")
  else
    steprows+=("$(printf '%-18s %8s %8s %8s %8s %8s' "$1" "$r" "$a" "$l" "$e" "$new_wall")")
  fi
}

declare -A wall rss
run_case sample "${REPEAT:-5}" "$root/samples/lighthouse.en.txt" "$root/samples/lighthouse.fr.txt" txt
row sample
books_total=0
books_worst=0
books_old=0
for b in $books; do
  run_case "$b" "${REPEAT:-5}" "$data/$b.en.xml" "$data/$b.fr.xml" xml
  row "$b"
  books_total=$(awk -v a="$books_total" -v b="$new_wall" 'BEGIN { printf "%.2f", a + b }')
  books_worst=$(awk -v a="$books_worst" -v b="$new_wall" 'BEGIN { printf "%.2f", (b > a ? b : a) }')
  [ -z "$base" ] || books_old=$(awk -v a="$books_old" -v b="$old_wall" 'BEGIN { printf "%.2f", a + b }')
done
if [ -n "$base" ]; then
  rows+=("$(printf '%-18s %7s %7s | %7s %7s %6s | %7s %7s %6s | %5s' "five books" "" "" "$books_old" "" "" \
    "$books_total" "" "" "$(awk -v a="$books_old" -v b="$books_total" 'BEGIN { if (b > 0) printf "x%.1f", a / b }')")")
else
  rows+=("$(printf '%-18s %7s %7s | %7s' "five books" "" "" "$books_total")")
fi
for n in $longs; do
  run_case "long$n" "${REPEAT_LONG:-3}" "$work/long$n.en.$fmt" "$work/long$n.fr.$fmt" "$fmt"
  row "long $((n / 1000))k ($fmt)"
  wall[$n]=$new_wall
  rss[$n]=$new_rss
done
run_case line5mb 1 "$work/line5mb.en.txt" "$work/line5mb.fr.txt" txt
w5=$new_wall r5=$new_rss
row "5 MB line (txt)"

echo
if [ -n "$base" ]; then
  echo "before: $base"
  echo "after:  $exe"
  printf '%-18s %7s %7s | %-22s | %-22s |\n' "" "" "" "       before" "        after"
  printf '%-18s %7s %7s | %7s %7s %6s | %7s %7s %6s | %5s\n' case "sent. 1" "sent. 2" "wall s" "CPU s" "RSS MB" \
    "wall s" "CPU s" "RSS MB" gain
else
  printf '%-18s %7s %7s | %7s %7s %6s\n' case "sent. 1" "sent. 2" "wall s" "CPU s" "RSS MB"
fi
printf '%s\n' "${rows[@]}"
echo
echo "steps of the fastest run (wall s, from brivel.log; reading includes opening the stores):"
if [ -n "$base" ]; then
  printf '%-18s | %-39s | %-39s\n' "" "                before" "                after"
  printf '%-18s | %7s %7s %7s %7s %7s | %7s %7s %7s %7s %7s\n' case read anchors align export whole \
    read anchors align export whole
else
  printf '%-18s %8s %8s %8s %8s %8s\n' case read anchors align export whole
fi
printf '%s\n' "${steprows[@]}"
echo
set -- $longs
if [ $# -ge 2 ]; then
  lo=$1 hi=${!#}
  awk -v a="${wall[$lo]}" -v b="${wall[$hi]}" -v lo="$lo" -v hi="$hi" 'BEGIN {
    printf "%dk -> %dk sentences: wall time x%.2f (linear growth gives x%.2f)\n", lo / 1000, hi / 1000, b / a, hi / lo }'
fi
verdict() { if awk "BEGIN { exit !($2) }"; then echo "  ok    $1"; else echo "  MISS  $1"; fi; }
echo "targets:"
verdict "five books under 0.35 s in all ($books_total s)" "$books_total < 0.35"
verdict "each book under 0.1 s (slowest $books_worst s)" "$books_worst < 0.1"
if [ -n "${wall[50000]:-}" ]; then
  verdict "50k under 3 s (${wall[50000]} s)" "${wall[50000]} < 3"
  verdict "50k under 300 MB (${rss[50000]} MB)" "${rss[50000]} < 300"
fi
[ -z "${wall[100000]:-}" ] || verdict "100k under 6 s (${wall[100000]} s)" "${wall[100000]} < 6"
verdict "5 MB line under 15 s and 1 GB ($w5 s, $r5 MB)" "$w5 < 15 && $r5 < 1024"

if [ "$profile" = 1 ]; then
  [ -f "$work/long50000.en.$fmt" ] || perl bench/longtext.pl "$data" "$work/long50000" 50000 "$fmt" >/dev/null
  dir=$work/profile
  mkdir -p "$dir"
  echo
  echo "profile of the 50k run (perf record, $dir/perf.data):"
  (cd "$dir" && perf record -q -F 499 --call-graph dwarf,16384 -o perf.data "$exe" "$work/long50000.en.$fmt" \
    "$work/long50000.fr.$fmt" -format1 "$fmt" -format2 "$fmt" -export_file "$dir/out.cesalign" >/dev/null 2>&1)
  echo "-- inclusive (callers included), top 40"
  perf report -i "$dir/perf.data" --stdio --children --percent-limit 2 2>/dev/null | grep -E '^ +[0-9]' |
    awk '{ i = index($0, "] "); printf "%8s %8s  %s\n", $1, $2, substr($0, i + 2) }' | cut -c1-120 | head -40
  echo "-- self, top 25"
  perf report -i "$dir/perf.data" --stdio --no-children --percent-limit 0.5 -g none 2>/dev/null | grep -E '^ +[0-9]' |
    awk '{ i = index($0, "] "); printf "%8s  %s\n", $1, substr($0, i + 2) }' | cut -c1-120 | head -25
  [ "$keep" = 1 ] || echo "(run with --keep to keep perf.data)"
fi
