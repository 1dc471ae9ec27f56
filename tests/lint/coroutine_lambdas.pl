#!/usr/bin/env perl
# Lists every lambda in the given C++ files that is a coroutine (its body uses co_await,
# co_return or co_yield) or that returns a Task, one "file:line" per lambda (the line of its
# capture list). g++ 12 miscompiles lambda coroutines; give the body a named member coroutine.
use strict;
use warnings;

# The source with comments, string and character literals blanked out; newlines are kept, so
# offsets still give the right line.
sub stripped {
    my ($text) = @_;
    my $out = '';
    my $n = length $text;
    my $i = 0;
    while ($i < $n) {
        my $c = substr($text, $i, 1);
        my $two = substr($text, $i, 2);
        if ($two eq '//') {
            my $end = index($text, "\n", $i);
            $end = $n if $end < 0;
            $out .= ' ' x ($end - $i);
            $i = $end;
        } elsif ($two eq '/*') {
            my $end = index($text, '*/', $i + 2);
            $end = $n - 2 if $end < 0;
            my $chunk = substr($text, $i, $end + 2 - $i);
            $chunk =~ s/[^\n]/ /g;
            $out .= $chunk;
            $i = $end + 2;
        } elsif ($c eq 'R' && substr($text, $i) =~ /^R"([^(\s]*)\(/ && ($i == 0 || substr($text, $i - 1, 1) !~ /\w/)) {
            my $delim = ')' . $1 . '"';
            my $end = index($text, $delim, $i);
            $end = $n - length($delim) if $end < 0;
            my $chunk = substr($text, $i, $end + length($delim) - $i);
            $chunk =~ s/[^\n]/ /g;
            $out .= $chunk;
            $i = $end + length($delim);
        } elsif ($c eq '"' || ($c eq "'" && ($i == 0 || substr($text, $i - 1, 1) !~ /[0-9A-Fa-f]/))) {
            # A quote after a hex digit is a digit separator (1'000), not a character literal.
            my $j = $i + 1;
            while ($j < $n) {
                my $d = substr($text, $j, 1);
                if ($d eq '\\') { $j += 2; next; }
                last if $d eq $c || $d eq "\n";
                ++$j;
            }
            $out .= ' ' x ($j + 1 - $i);
            $i = $j + 1;
        } else {
            $out .= $c;
            ++$i;
        }
    }
    return $out;
}

# Index just past the bracket that closes the one at $i (any of (), [], {}, <>), or -1 when a
# statement ends first. Braces may nest inside parentheses (a lambda as a default argument).
sub skip_balanced {
    my ($s, $i, $open, $close) = @_;
    my $depth = 0;
    my $braces = 0;
    for (my $j = $i; $j < length $s; ++$j) {
        my $c = substr($s, $j, 1);
        if ($c eq $open) { ++$depth; }
        elsif ($c eq $close) { return $j + 1 if --$depth == 0; }
        elsif ($open eq "{") { next; }
        elsif ($open eq "<" && ($c eq ";" || $c eq "{" || $c eq "}")) { return -1; }
        elsif ($c eq "{") { ++$braces; }
        elsif ($c eq "}") { return -1 if --$braces < 0; }
        elsif ($c eq ";" && $braces == 0) { return -1; }
    }
    return -1;
}

sub skip_space {
    my ($s, $i) = @_;
    ++$i while $i < length($s) && substr($s, $i, 1) =~ /\s/;
    return $i;
}

my $found = 0;
for my $file (@ARGV) {
    open(my $fh, '<', $file) or die "$file: $!\n";
    local $/;
    my $s = stripped(<$fh>);
    close $fh;
    my $n = length $s;
    for (my $i = 0; $i < $n; ++$i) {
        next unless substr($s, $i, 1) eq '[';
        # An attribute [[...]] or a subscript (after a name, a call or another subscript).
        if (substr($s, $i, 2) eq '[[') { ++$i; next; }
        my $k = $i - 1;
        --$k while $k >= 0 && substr($s, $k, 1) =~ /\s/;
        if ($k >= 0) {
            my $prev = substr($s, $k, 1);
            next if $prev eq ')' || $prev eq ']';
            if ($prev =~ /\w/) {
                my $w = $k;
                --$w while $w > 0 && substr($s, $w - 1, 1) =~ /\w/;
                next unless substr($s, $w, $k + 1 - $w) =~ /^(return|co_return|co_await|co_yield|throw|else|do|case)$/;
            }
        }
        my $p = skip_balanced($s, $i, '[', ']');
        next if $p < 0;
        $p = skip_space($s, $p);
        if (substr($s, $p, 1) eq '<') {
            $p = skip_balanced($s, $p, '<', '>');
            next if $p < 0;
            $p = skip_space($s, $p);
        }
        if (substr($s, $p, 1) eq '(') {
            $p = skip_balanced($s, $p, '(', ')');
            next if $p < 0;
        }
        my $returns = '';
        my $lambda = 0;
        while (1) {
            $p = skip_space($s, $p);
            my $rest = substr($s, $p, 64);
            if ($rest =~ /^(mutable|constexpr|consteval|static)\b/) {
                $p += length $1;
            } elsif ($rest =~ /^noexcept\b/) {
                $p = skip_space($s, $p + 8);
                if (substr($s, $p, 1) eq '(') {
                    $p = skip_balanced($s, $p, '(', ')');
                    last if $p < 0;
                }
            } elsif ($rest =~ /^\[\[/) {
                $p = skip_balanced($s, $p, '[', ']');
                last if $p < 0;
            } elsif ($rest =~ /^->/) {
                my $q = $p + 2;
                my $depth = 0;
                while ($q < $n) {
                    my $c = substr($s, $q, 1);
                    last if $depth == 0 && ($c eq '{' || $c eq ';');
                    ++$depth if $c eq '(';
                    --$depth if $c eq ')';
                    last if $depth < 0;
                    ++$q;
                }
                $returns = substr($s, $p + 2, $q - $p - 2);
                $p = $q;
            } elsif (substr($s, $p, 1) eq '{') {
                $lambda = 1;
                last;
            } else {
                last;
            }
        }
        next unless $lambda && $p >= 0;
        my $end = skip_balanced($s, $p, '{', '}');
        $end = $n if $end < 0;
        my $body = substr($s, $p, $end - $p);
        if ($body =~ /\bco_(await|return|yield)\b/ || $returns =~ /\bTask\b/) {
            my $line = 1 + (substr($s, 0, $i) =~ tr/\n//);
            print "$file:$line\n";
            $found = 1;
        }
    }
}
exit($found ? 1 : 0);
