#!/usr/bin/env bash
# The manual pages render with man without a warning, and each lists the same options as its
# program's --help: every option --help names is in the page, and every option the page names
# is in --help. A program without --help fails the test.
# Usage: man_pages.sh BUILD_DIR MAN_DIR PROGRAM...
set -u
build=$1
man_dir=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
problem() { echo "FAIL: $*"; failures=$((failures + 1)); }
options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }

for program in "$@"; do
  page=$man_dir/$program.1
  [ -f "$page" ] || { problem "$program has no manual page $page"; continue; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" >"$work/page" 2>"$work/warnings"
  [ -s "$work/warnings" ] && problem "$page renders with warnings: $(cat "$work/warnings")"
  grep -q "^NAME" "$work/page" && grep -q "^SYNOPSIS" "$work/page" ||
    problem "$page does not render to a manual page"

  # A program that does not know --help might start its show: it gets 10 s.
  timeout 10 "$build/$program" --help >"$work/help" 2>"$work/help-err" </dev/null
  code=$?
  if [ $code -ne 0 ] || [ ! -s "$work/help" ]; then
    problem "$program --help exits with $code and prints $(wc -c <"$work/help") bytes" \
      "($(head -c 300 "$work/help-err"))"
    continue
  fi
  options <"$work/help" >"$work/help-options"
  options <"$work/page" >"$work/page-options"
  only_help=$(comm -23 "$work/help-options" "$work/page-options" | tr '\n' ' ')
  only_page=$(comm -13 "$work/help-options" "$work/page-options" | tr '\n' ' ')
  [ -z "$only_help" ] || problem "$program --help names options its manual page lacks: $only_help"
  [ -z "$only_page" ] || problem "$page names options $program --help lacks: $only_page"
  [ -s "$work/help-options" ] || problem "$program --help names no option"
done
[ $failures -eq 0 ] || exit 1
echo "PASS"
