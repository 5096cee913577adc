#!/usr/bin/env bash
# Times one whole run on two texts of N sentences per side that share no
# form at all (text 2 in Greek letters, no digit, no capital, no sign but the
# full stop), so that the anchor walk has one interval, the whole bitext, and
# the engine searches it in its band. Not part of the test run.
#
#   bash bench/sansancre.sh [N]        (default 50000)
#
# Environment: BRIVEL_EXE (a binary to time instead of build/brivel).
# Needs GNU time (/usr/bin/time, Debian package "time") and perl.
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-50000}
exe=$(realpath "${BRIVEL_EXE:-build/brivel}")
[ -x "$exe" ] || { echo "bench/sansancre.sh: no binary at $exe (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench/sansancre.sh needs GNU time at /usr/bin/time (Debian package time)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/brivel-sansancre.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One sentence a line; text 2 says the same number of words in another
# alphabet, with a little noise in the lengths.
perl -CSD -e '
  my ($n, $f1, $f2) = @ARGV;
  srand(42);
  my @l = qw(ba de ki lo mu na pe ri so tu va xe);
  my @g = qw(βα δε κι λο μυ να πε ρι σο τυ φα ξε);
  open(my $a, ">:utf8", $f1) or die; open(my $b, ">:utf8", $f2) or die;
  for my $k (1 .. $n) {
    my $w = 3 + int(rand(25));
    my $v = $w + int(rand(5)) - 2; $v = 1 if $v < 1;
    print $a join(" ", map { $l[rand @l] . $l[rand @l] } 1 .. $w), " .\n";
    print $b join(" ", map { $g[rand @g] . $g[rand @g] } 1 .. $v), " .\n";
  }' "$n" "$work/sans.en.txt" "$work/sans.el.txt"

(cd "$work" && /usr/bin/time -f '%e %U %M' -o time.txt "$exe" sans.en.txt sans.el.txt -export_file out.cesalign \
  >out.txt 2>err.txt) || { echo "bench/sansancre.sh: the run failed:" >&2; cat "$work/err.txt" >&2; exit 1; }
read -r wall user rss <"$work/time.txt"
links=$(grep -c '<link ' "$work/out.cesalign" || true)
skipped=$(grep -c 'zone non alignee' "$work/brivel.log" || true)
chemin=$(du -k "$work"/temp/*_Chemin.dat | cut -f1)
printf '%s sentences per side, no anchor: wall %s s, user %s s, peak RSS %s MB, %s links, %s zones left unsearched, _Chemin.dat %s MB\n' \
  "$n" "$wall" "$user" "$((rss / 1024))" "$links" "$skipped" "$((chemin / 1024))"
