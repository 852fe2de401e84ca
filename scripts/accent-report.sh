#!/usr/bin/env bash
# How well the accents found for real modules follow them: fetches the module files of a few
# Debian game packages into BUILD/module-corpus (once; they are never part of the repository),
# plays each module once through with vantrel-syncs and prints, per module, when the first
# accent A comes after the first note, the longest time without one, and the share of the time
# from the first A to the last note that lies in gaps of at most 4 s; then the same over the
# corpus. Usage: accent-report.sh BUILD
set -euo pipefail

build=${1:?usage: accent-report.sh BUILD}
corpus=$build/module-corpus
packages=(ceferino-data circuslinux-data freedroid-data pachi-data pingus-data tecnoballz-data)
sudo=$([ "$(id -u)" -ne 0 ] && echo sudo || true)

if [ ! -f "$corpus/.complete" ]; then
    rm -rf "$corpus"
    mkdir -p "$corpus/debs"
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    (cd "$corpus/debs" && apt-get download -qq "${packages[@]}")
    for deb in "$corpus"/debs/*.deb; do
        package=$(basename "$deb" | cut -d_ -f1)
        unpacked=$(mktemp -d)
        dpkg-deb -x "$deb" "$unpacked"
        mkdir -p "$corpus/$package"
        find "$unpacked" -type f -regextype posix-extended \
            -iregex '.*\.(mod|xm|s3m|it|stm|med|669|mtm|ult|far|okt|ptm)' \
            -exec cp {} "$corpus/$package/" \;
        rm -rf "$unpacked"
    done
    rm -rf "$corpus/debs"
    touch "$corpus/.complete"
fi

report=$build/accent-report
mkdir -p "$report"
for file in "$corpus"/*/*; do
    name=${file#"$corpus"/}
    # The length of one pass, m:ss, from the playlist line.
    length=$("$build/vantrel" --list "$file" 2>/dev/null | cut -f5)
    [ -n "$length" ] || continue
    seconds=$(( 10#${length%%:*} * 60 + 10#${length##*:} ))
    "$build/vantrel-syncs" "$file" "$seconds" > "$report/events.txt"
    "$build/vantrel-syncs" "$file" "$seconds" --accents > "$report/accents.txt"
    awk -v name="$name" '
        FNR == NR {
            # events: TIME INSTRUMENT NOTE
            if (!seen) { firstNote = $1; seen = 1 }
            lastNote = $1
            struck[$2]++
            if (!(($2, $3) in noteSeen)) { noteSeen[$2, $3] = 1; notes[$2]++ }
            next
        }
        $2 == "a" { a[n++] = $1 }
        END {
            # A module has drums when an instrument struck at three notes or fewer is struck
            # at least 16 times in the pass.
            drums = 0
            for (i in struck) if (notes[i] <= 3 && struck[i] >= 16) drums = 1
            if (n == 0) {
                printf "%s\t%d\t%.1f\tnone\tnone\t0.0\t%.1f\n", name, drums, firstNote,
                    lastNote - firstNote
                exit
            }
            longest = 0; short = 0
            for (k = 0; k < n; ++k) {
                gap = (k + 1 < n ? a[k + 1] : lastNote) - a[k]
                if (gap < 0) gap = 0
                if (gap > longest) longest = gap
                if (gap <= 4) short += gap
            }
            span = lastNote - a[0]
            share = span > 0 ? 100 * short / span : 100
            printf "%s\t%d\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\n", name, drums, firstNote,
                a[0] - firstNote, longest, share, span
        }' "$report/events.txt" "$report/accents.txt"
done > "$report/modules.tsv"
printf 'module\tdrums\tfirst-note\tfirst-a-after\tlongest-gap\tin-short-gaps\tspan\n'
cat "$report/modules.tsv"

awk -F'\t' '
    {
        modules++
        if ($2 == 1) {
            withDrums++
            if ($4 != "none" && $4 <= 8) early++
        }
        if ($4 != "none" && $4 > worstFirst) worstFirst = $4
        if ($4 == "none") none++
        if ($5 != "none" && $5 > worstGap) worstGap = $5
        if ($6 >= 95) covered++
        shareSum += $6
        shortSeconds += $6 * $7 / 100
        spanSeconds += $7
    }
    END {
        printf "modules: %d, with drums: %d\n", modules, withDrums
        printf "first A within 8 s of the first note: %d of %d with drums\n", early, withDrums
        printf "latest first A: %.1f s after the first note; modules without A: %d\n", worstFirst, none
        printf "largest gap between accents A: %.1f s\n", worstGap
        printf "time from the first A to the last note in gaps of at most 4 s: %.1f %% over the corpus\n",
            (spanSeconds > 0 ? 100 * shortSeconds / spanSeconds : 0)
        printf "modules with 95 %% of their time in such gaps: %d of %d (mean %.1f %%)\n",
            covered, modules, shareSum / modules
    }' "$report/modules.tsv" | tee "$report/summary.txt"
