#!/usr/bin/env bash
# The Windows programs as their users have them: the zip unpacked into a
# host program's folder, whatever its name and length, and the programs
# started by full path (as Explorer and shortcuts start them), by relative
# path and by bare name (as a console does), with either separator. Every
# output must be byte for byte what the Linux build writes (tests/golden).
#
#   hosts.sh CASE PACKAGE_DIR SOURCE_DIR RUNNER...
#
# PACKAGE_DIR holds the zip; RUNNER is tests/wine.sh. Under Wine a program
# started directly gets its full Windows path (Z:\...) as argv[0]; started
# through cmd /c it gets the command exactly as typed.
set -u
CASE_NAME=$1 packages=$2 source=$3
shift 3
runner=("$@")
EXE=.exe
golden=$source/tests/golden
# Wine takes the names on its command line in the locale's character set.
export LC_ALL=C.UTF-8
source "$(dirname "$0")/lib.sh"

zips=("$packages"/*.zip)
[ -f "${zips[0]}" ] || { fail "no zip in $packages"; exit 1; }

# unpack HOST: the zip into the host folder HOST, beside its scripts folder.
unpack() {
  mkdir -p "$1/scripts"
  (cd "$1" && cmake -E tar xf "${zips[0]}") || fail "the zip does not unpack into $1"
}

# start_in DIR PROGRAM_PATH ARGS...: starts the program directly (by its
# full path) in DIR; sets status, out and err.
start_in() {
  local dir=$1
  shift
  (cd "$dir" && "${runner[@]}" "$@" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
}

# typed DIR COMMAND ARGS...: the command typed in a console in DIR.
typed() {
  local dir=$1
  shift
  start_in "$dir" cmd /c "$@"
}

# expected_from NAME GOLDEN: the golden output as a run on the definition
# file NAME writes it: the first line quotes the name as typed.
expected_from() {
  { printf '// Generated from %s by %s\r\n' "$1" "$3"; tail -n +2 "$2"; } >"$work/expected"
  echo "$work/expected"
}

# check_tolvane TOOL DEFINITIONS WHAT: the run succeeded and wrote the
# three outputs that the Linux build writes for the example, in the tool
# folder TOOL and the scripts folder beside it; no temporary is left.
check_tolvane() {
  local tool=$1 name=$2 what=$3
  local host=${tool%/*}
  [ "$status" = 0 ] || { fail "$what: Tolvane ended with $status: $err"; return; }
  [ "$err" = "" ] || fail "$what: Tolvane said: $err"
  [ "$out" = $'Created scripts\\quickchat.cs, MapFKeys.txt, MapNumpad.txt.\n14 quickchats.' ] ||
    fail "$what: Tolvane printed: $out"
  cmp -s "$host/scripts/quickchat.cs" "$(expected_from "$name" "$golden/quickchat.cs" "Tolvane v3")" ||
    fail "$what: quickchat.cs differs from the Linux build's"
  local map
  for map in MapFKeys.txt MapNumpad.txt; do
    cmp -s "$tool/$map" "$(expected_from "$name" "$golden/$map" "Tolvane v3")" ||
      fail "$what: $map differs from the Linux build's"
  done
  check_no_temporary "$host" "$what"
  rm -f "$host/scripts/quickchat.cs" "$tool/MapFKeys.txt" "$tool/MapNumpad.txt"
}

check_brimmet() {
  local tool=$1 name=$2 what=$3
  [ "$status" = 0 ] || { fail "$what: Brimmet ended with $status: $err"; return; }
  [ "$err" = "" ] || fail "$what: Brimmet said: $err"
  [ "$out" = $'Created Brimmet.txt.\n2 quickchats.' ] || fail "$what: Brimmet printed: $out"
  cmp -s "$tool/Brimmet.txt" "$(expected_from "$name" "$golden/Brimmet.txt" Brimmet)" ||
    fail "$what: Brimmet.txt differs from the Linux build's"
  check_no_temporary "${tool%/*}" "$what"
  rm -f "$tool/Brimmet.txt"
}

check_no_temporary() {
  local left
  left=$(find "$1" -name '*.tmp*')
  [ -z "$left" ] || fail "$2: temporaries left: $left"
}

# starts PROGRAM TOOL WHAT HOW DIR COMMAND: PROGRAM of the tool folder
# TOOL, started in DIR on the example there by COMMAND, which HOW (start_in
# or typed) gives, wrote what the Linux build writes.
starts() {
  local program=$1 tool=$2 what=$3
  shift 3
  "$@" quickchats.txt
  check_${program,,} "$tool" quickchats.txt "$program $what"
}

# every_start TOOL [and-without-exe]: both programs of the tool folder TOOL
# started by full path, by relative path from its host folder and by bare
# name from the tool folder itself (and there without ".exe" as well), each
# on the example beside it.
every_start() {
  local tool=$1 host=${1%/*} program
  cp "$source/examples/quickchats.txt" "$work/in/"
  cp "$source/examples/quickchats.txt" "$host/"
  cp "$source/examples/quickchats.txt" "$tool/"
  for program in Tolvane Brimmet; do
    starts $program "$tool" "by full path" start_in "$work/in" "$tool/$program.exe"
    starts $program "$tool" "by relative path" typed "$host" "${tool##*/}\\$program.exe"
    starts $program "$tool" "by bare name" typed "$tool" "$program.exe"
    [ "${2:-}" != and-without-exe ] ||
      starts $program "$tool" "by bare name without .exe" typed "$tool" "$program"
  done
}

# A failure names the folder it needs in UTF-8, with the invocation path
# as the system gave it.
check_missing_scripts() {
  local host=$1
  rmdir "$host/scripts"
  start_in "$work/in" "$host/Tolvane/Tolvane.exe" quickchats.txt
  local want
  want="$(shown_path "$host/Tolvane")\\Tolvane.exe: Can't open $(shown_path "$host")\\scripts\\quickchat.cs."
  [ "$status" = 255 ] && [ "$err" = "$want" ] ||
    fail "without a scripts folder: status $status, said '$err', expected '$want'"
  mkdir "$host/scripts"
}

# long_name LENGTH NAME: makes a folder below $work whose Windows path is
# exactly LENGTH characters long, in folders named NAME and a number.
long_name() {
  local want=$1 name=$2 path=$work part=0
  while [ $((${#path} + ${#name} + 45)) -lt "$want" ]; do
    part=$((part + 1))
    path="$path/$name $part $(printf '%020d' 0)"
  done
  path="$path/$(printf "%$((want - 3 - ${#path}))s" '' | tr ' ' x)"
  mkdir -p "$path"
  local shown
  shown=$(shown_path "$path")
  [ ${#shown} -eq "$want" ] || { fail "made a path of ${#shown} characters, not $want: $shown"; return 1; }
  echo "$path"
}

mkdir -p "$work/in"

case $CASE_NAME in
cyrillic | cjk-blank | latin-accent)
  declare -A names=([cyrillic]=Ключ [cjk-blank]="游戏 主机" [latin-accent]="Mon Jeu é")
  host="$work/${names[$CASE_NAME]}"
  unpack "$host"
  every_start "$host/Tolvane" and-without-exe
  check_missing_scripts "$host"
  ;;
long-host)
  # A host folder beyond 260 characters: the programs, started by their
  # full path, open, write and replace every file there. Neither Windows
  # nor Wine can start a program there by a relative path or bare name
  # (no current folder, cmd or CreateProcess takes it), but the definition
  # file may be named by a relative path as long.
  host=$(long_name 300 "Ключ 游戏 Mon Jeu é") || exit 1
  unpack "$host"
  cp "$source/examples/quickchats.txt" "$work/in/"
  for program in Tolvane Brimmet; do
    starts $program "$host/Tolvane" "by full path" start_in "$work/in" "$host/Tolvane/$program.exe"
  done
  cp "$source/examples/quickchats.txt" "$host/定义.txt"
  relative="${host#"$work/"}/定义.txt"
  relative=${relative//\//\\}
  for program in Tolvane Brimmet; do
    start_in "$work" "$host/Tolvane/$program.exe" "$relative"
    check_${program,,} "$host/Tolvane" "$relative" "$program on a long relative path"
  done
  check_missing_scripts "$host"
  ;;
near-limit)
  # A tool folder of 244 characters: the programs and their outputs lie
  # just within 260 characters, the temporaries beside the outputs beyond.
  # The tool folder has a long name of its own here.
  tool=$(long_name 244 "Host folder") || exit 1
  host=${tool%/*}
  rmdir "$tool"
  unpack "$host"
  mv "$host/Tolvane" "$tool"
  every_start "$tool"
  ;;
slashes)
  # Shells and launchers that write the invocation path with forward
  # slashes, or mixed ones.
  host="$work/Ключ"
  unpack "$host"
  cp "$source/examples/quickchats.txt" "$work/in/"
  cp "$source/examples/quickchats.txt" "$host/"
  full=$(shown_path "$host" | tr '\\' /)
  for program in Tolvane Brimmet; do
    starts $program "$host/Tolvane" "as Tolvane/$program.exe" typed "$host" "Tolvane/$program.exe"
    starts $program "$host/Tolvane" "as ./Tolvane\\$program.exe" typed "$host" "./Tolvane\\$program.exe"
    starts $program "$host/Tolvane" "as $full/Tolvane/$program.exe" typed "$work/in" "$full/Tolvane/$program.exe"
    starts $program "$host/Tolvane" "by a mixed full path" typed "$work/in" "${full%/*}\\Ключ/Tolvane//$program.exe"
  done
  ;;
definition-name)
  # A definition file named outside every code page, in a plain host.
  host="$work/host"
  unpack "$host"
  cp "$source/examples/quickchats.txt" "$work/in/定义.txt"
  for program in Tolvane Brimmet; do
    start_in "$work/in" "$host/Tolvane/$program.exe" 定义.txt
    check_${program,,} "$host/Tolvane" 定义.txt "$program on 定义.txt"
  done
  start_in "$work/in" "$host/Tolvane/Tolvane.exe" 游戏.txt
  [ "$status" = 255 ] && [ "$err" = "$(shown_path "$host/Tolvane")\\Tolvane.exe: Can't open 游戏.txt." ] ||
    fail "a missing 游戏.txt: status $status, said '$err'"
  # Unzipped where the host does not live, as into Downloads, Tolvane
  # started in its folder fails plainly and writes nothing.
  mkdir "$work/Downloads"
  (cd "$work/Downloads" && cmake -E tar xf "${zips[0]}")
  cp "$source/examples/quickchats.txt" "$work/Downloads/Tolvane/"
  typed "$work/Downloads/Tolvane" Tolvane.exe quickchats.txt
  [ "$status" = 255 ] && [ "$err" = "Tolvane.exe: Can't open ..\\scripts\\quickchat.cs." ] ||
    fail "unzipped into Downloads: status $status, said '$err'"
  left=$(cd "$work/Downloads" && find . | LC_ALL=C sort | tr '\n' ' ')
  [ "$left" = ". ./Tolvane ./Tolvane/Brimmet.exe ./Tolvane/CHANGELOG.txt ./Tolvane/README.txt ./Tolvane/Tolvane.cs \
./Tolvane/Tolvane.exe ./Tolvane/Tolvane.html ./Tolvane/quickchats.txt " ] ||
    fail "unzipped into Downloads, the run left: $left"
  ;;
console)
  # In a console the messages are legible whatever its code page: Wine
  # gives a program a console when it runs in a terminal.
  host="$work/Ключ/游戏 主机"
  unpack "$host"
  rmdir "$host/scripts"
  cp "$source/examples/quickchats.txt" "$work/in/"
  (cd "$work/in" && script -qec "stty cols 1000 rows 50; $(printf '%q ' "${runner[@]}" "$host/Tolvane/Tolvane.exe" quickchats.txt)" \
      /dev/null >"$work/console" </dev/null)
  # The console draws with escape sequences; a cursor step stands for a blank.
  shown=$(sed 's/\x1b\[[0-9]*C/ /g; s/\x1b\[[?0-9;]*[a-zA-Z]//g' "$work/console" | tr -d '\r')
  want="Ключ\\游戏 主机\\scripts\\quickchat.cs."
  grep -qF -- "$want" <<<"$shown" || fail "the console shows '$shown', not '... $want'"
  ;;
*)
  fail "no such case"
  ;;
esac

finish_case
