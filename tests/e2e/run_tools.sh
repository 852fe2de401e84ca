#!/usr/bin/env bash
# The tools' answers to bad input: one table per tool of arguments, exit code and the start of
# the one line on standard error that names what is wrong. Nothing may reach standard output
# and no tool may abort. Also --help on each: what it does, its options, an example, exit codes.
# Usage: run_tools.sh BUILD_DIR
set -u
build=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
: >"$t/empty"
echo hello >"$t/text"
mkfifo "$t/pipe" # a pipe with no writer: opening it to read would wait for ever
truncate -s 65M "$t/big.xm"  # over the 64 MiB cap, and no module
cp "$t/text" "$t/n"$'\n'"l.3ds" # a name with a newline: messages show it as \x0a
song=$build/assets/song-0.xm
failures=0

# check CODE TEXT TOOL [ARG]...: TOOL ARG... ends with CODE, its first line on standard error
# contains TEXT, and it prints nothing on standard output.
check() {
  local code=$1 text=$2 tool=$3
  shift 3
  timeout 60 "$build/$tool" "$@" >"$t/out" 2>"$t/err"
  local got=$?
  if [ $got -ne "$code" ] || ! head -1 "$t/err" | grep -qF -- "$text" || [ -s "$t/out" ]; then
    echo "FAIL: $tool $*: exit code $got (expected $code), stderr: $(head -3 "$t/err")"
    failures=$((failures + 1))
  fi
}

for tool in vantrel-render vantrel-bench vantrel-syncs vantrel-3ds; do
  version=$("$build/$tool" --version 2>&1)
  code=$?
  [ $code -eq 0 ] && grep -qxE "$tool [0-9]+\.[0-9]+\.[0-9]+" <<<"$version" ||
    { echo "FAIL: $tool --version (exit code $code) says \"$version\""; failures=$((failures + 1)); }
  "$build/$tool" --help >"$t/help" 2>&1
  code=$?
  for part in "usage: $tool" "options:" "--help" "examples:" "exit codes:"; do
    grep -qF -- "$part" "$t/help" || { echo "FAIL: $tool --help (exit code $code) lacks \"$part\""; failures=$((failures + 1)); }
  done
done

#     code text                                  tool           arguments
check 2 "FILE is missing"                        vantrel-syncs
check 1 "$t: not a plain file"                   vantrel-syncs  "$t"
check 1 "$t/empty: empty"                        vantrel-syncs  "$t/empty"
check 1 "$t/pipe: not a plain file"              vantrel-syncs  "$t/pipe"
check 1 "$t/none.xm: no such file or folder"     vantrel-syncs  "$t/none.xm"
check 1 "$t/text: not a module"                  vantrel-syncs  "$t/text"
check 1 "$t/big.xm: larger than 64 MiB"          vantrel-syncs  "$t/big.xm"
check 1 "$t/n\x0al\x1b[2J.xm: no such file"      vantrel-syncs  "$t/n"$'\n'"l"$'\e'"[2J.xm"
check 2 "SECONDS takes a number from 0 to 86400" vantrel-syncs  "$song" soon
check 2 "SECONDS takes a number from 0 to 86400" vantrel-syncs  "$song" 1e300
check 2 "unknown option -1"                      vantrel-syncs  "$song" -1
check 2 "unexpected argument \"2\""              vantrel-syncs  "$song" 1 2

check 2 "FILE is missing"                        vantrel-3ds
check 1 "$t: is a folder"                        vantrel-3ds    "$t"
check 1 "$t/empty: is empty"                     vantrel-3ds    "$t/empty"
check 1 "$t/pipe: is not a plain file"           vantrel-3ds    "$t/pipe"
check 1 "no such file"                           vantrel-3ds    "$t/none.3ds"
check 1 "$t/text: chunk runs past the end"       vantrel-3ds    "$t/text"
check 1 "$t/n\x0al.3ds: chunk runs past the end" vantrel-3ds    "$t/n"$'\n'"l.3ds"
check 1 "$t/big.xm: too large"                   vantrel-3ds    "$t/big.xm"
check 2 "unknown option --bogus"                 vantrel-3ds    --bogus "$t/text"
check 2 "unexpected argument \"b\""              vantrel-3ds    a b

check 2 "--frames takes a whole number"          vantrel-bench  --frames abc
check 2 "--frames takes a whole number"          vantrel-bench  --frames 0
check 2 "--frames needs a value"                 vantrel-bench  --frames
check 2 "unexpected argument \"x\""              vantrel-bench  x

check 2 "--shot takes a number from 0 to"        vantrel-render --out "$t/o" --shot 1e300
check 2 "--fps takes a number from 1 to 1000"    vantrel-render --fps 1e12
check 2 "--fps takes a number from 1 to 1000"    vantrel-render --fps -5
check 2 "--key: \"enter\" is not one of"         vantrel-render --key 1:enter
check 2 "--key: \"\x1b[2J\" is not one of"      vantrel-render --key 1:$'\e[2J'
check 2 "--shot needs --out DIR"                 vantrel-render --shot 1
check 2 "--start and --clock-start exclude"      vantrel-render --until 1 --start 1 --clock-start 9
check 2 "--jobs needs --video FILE"              vantrel-render --until 1 --jobs 2
check 2 "--jobs takes no --shot, --key, --report"  vantrel-render --video "$t/v.mp4" --until 1 --jobs 2 --key 0.5:left
check 1 "$t: is a folder"                        vantrel-render --wav "$t" --until 600
check 1 "$t/text/a.wav: cannot be written"       vantrel-render --wav "$t/text/a.wav" --until 600
check 1 "$t/text/\x0a.wav: cannot be written"    vantrel-render --wav "$t/text/"$'\n'".wav" --until 600
check 1 "$t/text: cannot create the folder"      vantrel-render --out "$t/text" --shot 600
check 2 "unknown video type \".avi\""          vantrel-render --video "$t/a.avi" --until 1
check 2 "$t/text: not a module"                  vantrel-render --until 1 "$t/text"

# Nothing playable is a bad command line for the program's list too.
check 2 "$t/text: not a module"                  vantrel        --list "$t/text"
check 2 "$t/pipe: "                              vantrel        --list "$t/pipe"
check 2 "$t/n\x0al.3ds: not a module"           vantrel        --list "$t/n"$'\n'"l.3ds"
check 2 "unknown option --\x1b[2J"               vantrel        --$'\e[2J'

[ $failures -eq 0 ] || exit 1
echo "PASS"
