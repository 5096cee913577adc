#!/usr/bin/perl
# Writes a long parallel text OUT_PREFIX.en.FMT and OUT_PREFIX.fr.FMT of
# about SENTENCES sentences per side (for xml; txt gives more segments, cut
# at ";" and ":" too) by repeating the two books swann and travailleurs,
# each copy made distinct: a numbered heading, numbers shifted and the
# capitalised forms common to both sides suffixed per copy (alike on both
# sides, so that the copies stay parallel).
use strict;
use warnings;

my ($data, $out, $target, $fmt) = @ARGV;
die "usage: longtext.pl DATA_DIR OUT_PREFIX SENTENCES txt|xml\n" unless defined $fmt;

sub sentences {
  my ($file) = @_;
  open(my $fh, '<', $file) or die "cannot read $file: $!\n";
  local $/;
  my $x = <$fh>;
  close $fh;
  my @s;
  while ($x =~ m{<s\b[^>]*>(.*?)</s>}gs) {
    my $body = $1;
    my @w = ($body =~ m{<w\b[^>]*>(.*?)</w>}gs);
    push @s, [@w] if @w;
  }
  return \@s;
}

my @books;
for my $b (qw(swann travailleurs)) {
  my $en = sentences("$data/$b.en.xml");
  my $fr = sentences("$data/$b.fr.xml");
  my (%ien, %ifr);
  for (@$en) { $ien{$_} = 1 for @$_ }
  for (@$fr) { $ifr{$_} = 1 for @$_ }
  # Forms shared by both sides and capitalised: the anchor candidates.
  my %shared = map { $_ => 1 } grep { $ifr{$_} && /^\p{Lu}/ } keys %ien;
  push @books, { en => $en, fr => $fr, shared => \%shared };
}

sub tag {  # a per-copy suffix of letters: 0 -> a, 25 -> z, 26 -> ba...
  my ($k) = @_;
  my $t = '';
  do { $t = chr(97 + $k % 26) . $t; $k = int($k / 26) } while ($k > 0);
  return $t;
}

sub variant {
  my ($w, $k, $shared) = @_;
  return $w + 1000 * ($k + 1) if $w =~ /^[0-9]{1,6}$/;
  return $w . tag($k) if $shared->{$w};
  return $w;
}

my %fh;
for my $l (qw(en fr)) {
  open($fh{$l}, '>', "$out.$l.$fmt") or die "cannot write $out.$l.$fmt: $!\n";
  print { $fh{$l} } "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<text>\n" if $fmt eq 'xml';
}
my %n = (en => 0, fr => 0);
my $k = 0;
while ($n{en} < $target) {
  my $book = $books[$k % 2];
  my %head = (en => ["Part", $k + 1, "."], fr => ["Partie", $k + 1, "."]);
  for my $l (qw(en fr)) {
    my $f = $fh{$l};
    my @s = ($head{$l}, map { [map { variant($_, $k, $book->{shared}) } @$_] } @{$book->{$l}});
    if ($fmt eq 'xml') {
      print $f "<p id=\"$k\">\n";
      my $i = 0;
      for my $s (@s) {
        $i++;
        print $f "<s id=\"$k.$i\">";
        my $j = 0;
        print $f map { $j++; "<w id=\"$k.$i.$j\">$_</w>" } @$s;
        print $f "</s>\n";
      }
      print $f "</p>\n";
    } else {
      # One sentence per line: the plain-text reader cuts blocks at line ends.
      for my $s (@s) {
        my $t = join(' ', @$s);
        $t =~ s/&lt;/</g; $t =~ s/&gt;/>/g; $t =~ s/&quot;/"/g; $t =~ s/&apos;/'/g; $t =~ s/&amp;/&/g;
        print $f "$t\n";
      }
    }
    $n{$l} += @s;
  }
  $k++;
}
for my $l (qw(en fr)) {
  print { $fh{$l} } "</text>\n" if $fmt eq 'xml';
  close $fh{$l};
}
print "$n{en} $n{fr} $k\n";
