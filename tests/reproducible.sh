#!/usr/bin/env bash
# Two builds of the same sources, in folders of different names and at
# different times, make the same package byte for byte, and SHA256SUMS
# beside each names it rightly.
#
#   reproducible.sh SOURCE_DIR PRESET
#
# PRESET is the configure preset of the system under test (default or
# windows); only the programs are built, without the tests.
set -uo pipefail
source_dir=$1 preset=$2
CASE_NAME=reproducible
source "$(dirname "$0")/lib.sh"

# build FOLDER: configures, builds and packages the programs in FOLDER.
build() {
  cmake --preset "$preset" -S "$source_dir" -B "$1" -DBUILD_TESTING=OFF >"$1.log" 2>&1 &&
    cmake --build "$1" --target Tolvane Brimmet >>"$1.log" 2>&1 &&
    (cd "$1" && cpack >>"$1.log" 2>&1) ||
    { cat "$1.log"; fail "the build in $1 failed"; }
}

first=$work/first second="$work/a second build, named otherwise"
build "$first" &
# The second starts later: whatever took the time of the build would
# differ by seconds.
sleep 3
build "$second"
wait

packages() { (cd "$1" && ls Tolvane-*.zip Tolvane-*.tar.gz 2>/dev/null); }
[ -n "$(packages "$first")" ] || fail "the first build made no package"
[ "$(packages "$first")" = "$(packages "$second")" ] ||
  fail "the builds made different packages: $(packages "$first") / $(packages "$second")"
for package in $(packages "$first"); do
  cmp "$first/$package" "$second/$package" || fail "$package differs between the two builds"
done
for folder in "$first" "$second"; do
  (cd "$folder" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS of $folder does not check"
  [ "$(cut -d' ' -f3 "$folder/SHA256SUMS")" = "$(packages "$folder")" ] ||
    fail "SHA256SUMS of $folder names $(cut -d' ' -f3 "$folder/SHA256SUMS")"
done
finish_case
