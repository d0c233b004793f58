#!/usr/bin/env bash
# End-to-end runs of the real programs in a fresh host folder: exit status,
# closing pause, messages and output files.
#
#   e2e.sh CASE TOOL_DIR [RUNNER...]
#
# TOOL_DIR is a staged tool folder (Tolvane, Brimmet, Tolvane.cs). RUNNER,
# if given, starts the programs (wine for the Windows build); EXE is their
# file name suffix (".exe" there).
set -u
CASE_NAME=$1 TOOL_SRC=$2
shift 2
runner=("$@")
source "$(dirname "$0")/lib.sh"
make_host "$TOOL_SRC"

# The closing pause: at least `min` ms, and a clean run well under 5 s.
expect_pause() {
  [ "$ms" -ge "$1" ] || fail "ran $ms ms, expected a pause of at least $1 ms"
  if [ "$1" -lt 5000 ] && [ "$ms" -ge 4900 ]; then fail "ran $ms ms, expected the short pause"; fi
}

# The names in the tool folder, in any order (with EXE=.exe the sorted
# order differs from the native one).
expect_tool_folder() {
  local got want
  got=$(cd "$tool" && ls | LC_ALL=C sort | tr '\n' ' ')
  want=$(printf '%s\n' $1 | LC_ALL=C sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "tool folder holds '$got', expected '$want'"
}

example() { cp "$here/../examples/quickchats.txt" "$in/quickchats.txt"; }

# hold MODE FILE MS: another program holds FILE open (see hold_open.cc)
# from now on, for MS ms; sets holder.
hold() {
  : >"$work/holding"
  "${runner[@]}" "$HOLD_OPEN" "$1" "$(shown_path "$2")" "$3" >"$work/holding" 2>&1 &
  holder=$!
  for _ in $(seq 100); do grep -q holding "$work/holding" && break; sleep 0.1; done
  grep -q holding "$work/holding" || fail "$2 is not held: $(cat "$work/holding")"
}

# A good run of the example, its outputs kept as they were, then a slow run
# of a large input in the middle of its reading, which the case then ends.
slow_run_after_a_good_one() {
  example
  run -- Tolvane quickchats.txt
  expect_status 0
  snapshot
  start_slow Tolvane slow.txt --default-signal=INT
}

# Bytes that text-mode streams would change on Windows: CR LF, a lone CR,
# NUL, 0x1A, a line longer than 2046 bytes and a last line without a line
# end. The golden outputs are what the Linux build writes for them.
awkward_definitions() {
  {
    printf '"nul\0byte" "ctrl-z \032 here"\r\n"lone\rcr" "w"\n'
    printf '"long" "%s"\n' "$(printf '%2100s' '' | tr ' ' x)"
    printf 'id=7\n"last" "no line end"'
  } >"$in/defs.txt"
}
awkward_script() {
  {
    printf 'Say("a",1,"T\032","W\0");\r\nSay("lone\r",1,"x","y");\n'
    printf 'Say("b",1,"long","%s");\n' "$(printf '%2100s' '' | tr ' ' y)"
    printf 'Say("z",2,"last","no line end");'
  } >"$in/script.cs"
}

# A slow run stopped in the middle, and a second run on the example that
# has said something (its wait) or not within ten seconds; sets pid,
# second.
second_run_beside_a_stopped_one() {
  example
  start_slow Tolvane slow.txt --default-signal=INT
  pkill -STOP -f "$tool/Tolvane$exe slow.txt" || fail "no run to stop"
  (cd "$in" && exec "${runner[@]}" "$tool/Tolvane$exe" quickchats.txt >"$work/out2" 2>"$work/err2" </dev/null) &
  second=$!
  for _ in $(seq 100); do [ -s "$work/err2" ] && break; sleep 0.1; done
}

case $CASE_NAME in
tolvane-usage)
  run -- Tolvane
  expect_status 255; expect_pause 5000
  expect_err_has "Usage: Tolvane$exe <file>"
  expect_err_has "from <file>.  See Tolvane.html for help."
  run -- Tolvane -V defs.txt
  expect_status 255
  expect_tool_folder "Brimmet$exe Tolvane$exe Tolvane.cs "
  expect_no_file "$host/scripts/quickchat.cs"
  ;;
tolvane-plain)
  example
  run -- Tolvane quickchats.txt
  expect_status 0; expect_pause 1000
  expect_out_has ", MapFKeys.txt, MapNumpad.txt."
  expect_out_has "14 quickchats."
  expect_console_line_ends
  expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  expect_same_file "$tool/MapFKeys.txt" "$here/golden/MapFKeys.txt"
  expect_same_file "$tool/MapNumpad.txt" "$here/golden/MapNumpad.txt"
  # The argument vector is the command line split, with no wildcards
  # expanded (a MinGW program could expand them itself).
  run -- Tolvane 'quick*.txt'
  expect_status 255
  expect_err_has "Can't open quick*.txt."
  expect_same_file "$tool/MapFKeys.txt" "$here/golden/MapFKeys.txt"
  ;;
tolvane-html)
  example
  run -- Tolvane -html -v quickchats.txt
  expect_status 0; expect_pause 1000
  expect_out_has "Header Config:"
  expect_out_has '"Hi" Hello, everyone.'
  expect_out_has ", MapFKeys.html, MapNumpad.html."
  expect_console_line_ends
  expect_same_file "$tool/MapFKeys.html" "$here/golden/MapFKeys.html"
  expect_same_file "$tool/MapNumpad.html" "$here/golden/MapNumpad.html"
  expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  ;;
tolvane-garbled)
  printf '"one" "One"\n"two" "Two\n"three" "Three"\n' >"$in/defs.txt"
  run -- Tolvane defs.txt
  expect_status 0; expect_pause 5000
  expect_err_has 'Skipped garble: "two" "Two'
  expect_out_has "2 quickchats."
  expect_console_line_ends
  ;;
tolvane-open-failure | scripts-folder-is-a-file)
  # No scripts folder, or a file of that name where it should be: neither
  # can hold quickchat.cs, and the run says so, as for any output that
  # cannot be opened, replacing none of the maps.
  example
  run -- Tolvane quickchats.txt
  expect_status 0
  cp "$tool/MapFKeys.txt" "$work/fkeys-before"
  rm -r "$host/scripts"
  [ "$CASE_NAME" = scripts-folder-is-a-file ] && echo "not a folder" >"$host/scripts"
  run -- Tolvane quickchats.txt
  expect_status 255; expect_pause 5000
  # The program and parent directories come from the invocation path, with
  # the system's separator: Wine hands over Z:\...\Tolvane.exe.
  expect_err_has "$(shown_path "$tool")${sep}Tolvane$exe: Can't open $(shown_path "$host")${sep}scripts${sep}quickchat.cs."
  expect_same_file "$tool/MapFKeys.txt" "$work/fkeys-before"
  expect_tool_folder "Brimmet$exe MapFKeys.txt MapNumpad.txt Tolvane$exe Tolvane.cs "
  ;;
awkward-bytes)
  awkward_definitions
  run -- Tolvane defs.txt
  expect_status 0; expect_pause 5000
  expect_out_has "3 quickchats."
  expect_same_file "$host/scripts/quickchat.cs" "$here/golden/awkward/quickchat.cs"
  expect_same_file "$tool/MapFKeys.txt" "$here/golden/awkward/MapFKeys.txt"
  expect_same_file "$tool/MapNumpad.txt" "$here/golden/awkward/MapNumpad.txt"
  awkward_script
  run -- Brimmet script.cs
  expect_status 0; expect_pause 5000
  expect_same_file "$tool/Brimmet.txt" "$here/golden/awkward/Brimmet.txt"
  ;;
brimmet-usage)
  run -- Brimmet -?
  expect_status 255; expect_pause 5000
  expect_err_has "Usage: Brimmet$exe <file>"
  expect_err_has "Extracts Say statements from <file> and leave them in Brimmet.txt.  See Tolvane.html for help."
  expect_no_file "$tool/Brimmet.txt"
  ;;
brimmet-garbled)
  printf 'x = 1;\nSay("Team",2,"Hello!","hello");\nSay("a",1,"broken);\n' >"$in/script.cs"
  run -- Brimmet script.cs
  expect_status 0; expect_pause 5000
  expect_out_has "Created Brimmet.txt."
  expect_out_has "1 quickchats."
  expect_err_has 'Skipped garble: Say("a",1,"broken);'
  expect_console_line_ends
  printf '// Generated from script.cs by Brimmet\r\n\r\nSay("Everybody",1,"Hello!","hello");\r\nSay("a",1,"broken);\r\n' >"$work/expected"
  expect_same_file "$tool/Brimmet.txt" "$work/expected"
  ;;
brimmet-roundtrip)
  printf 'Say("Team",2,"Hello!","hello");\r\n' >"$in/script.cs"
  run -- Brimmet script.cs
  expect_status 0; expect_pause 1000
  cp "$tool/Brimmet.txt" "$in/defs.txt"
  run -- Tolvane defs.txt
  expect_status 0
  grep -qF '$qcT[0]="Hello!"; $qcW[0]="hello";' "$host/scripts/quickchat.cs" ||
    fail "the round trip lost the entry"
  ;;
other-names-kept)
  # A user's files beside the outputs whose names are near the programs'
  # own, TARGET.TOKEN.tmp, .new or .old with a token of twelve lowercase
  # hex digits, but not of that form: letters past f, capitals, a token
  # too short or too long, another ending or separator. Every run keeps
  # them byte for byte, while it does remove a real leftover of an ended run.
  example
  printf 'Say("Team",2,"Hello!","hello");\n' >"$in/script.cs"
  names="beforeupdate.old mybackup2024.tmp 0123456789ag.new ABCDEF012345.tmp 0123456789AB.old
    0123456789a.tmp 0123456789abc.new 0123456789ab.bak 0123456789ab.tmp.x 0123456789ab.TMP
    0123456789ab.tmpx .0123456789ab.tmp 0123456789ab..old"
  targets="scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt Tolvane/MapFKeys.html
    Tolvane/MapNumpad.html Tolvane/Brimmet.txt"
  for target in $targets; do
    for name in $names; do echo "the user's own $name" >"$host/$target.$name"; done
    echo "half" >"$host/$target.5eed00000001.tmp"
  done
  for form in "Tolvane quickchats.txt" "Tolvane -html quickchats.txt" "Brimmet script.cs"; do
    run -- $form
    expect_status 0
    expect_err ""
  done
  for target in $targets; do
    for name in $names; do
      [ "$(cat "$host/$target.$name" 2>/dev/null)" = "the user's own $name" ] || fail "$target.$name was removed or changed"
    done
    expect_no_file "$host/$target.5eed00000001.tmp"
  done
  ;;
tool-folder-is-scripts)
  # The programs put in the scripts folder itself: the tool folder and
  # the scripts folder are one folder, which the run takes its turn on
  # once, and the run ends with its outputs there.
  example
  mv "$tool"/* "$host/scripts/"
  tool=$host/scripts
  run timeout 30 -- Tolvane quickchats.txt
  expect_status 0
  expect_err ""
  expect_same_file "$tool/quickchat.cs" "$here/golden/quickchat.cs"
  expect_same_file "$tool/MapFKeys.txt" "$here/golden/MapFKeys.txt"
  expect_same_file "$tool/MapNumpad.txt" "$here/golden/MapNumpad.txt"
  ;;
target-held-open | list-held-open)  # Windows only
  # Another program holds an output open for good, as an editor on
  # Windows does: Tolvane's numpad map, or Brimmet's list. The run waits
  # for it as long as it may, then replaces nothing (none of Tolvane's
  # three) and says why.
  example
  printf 'Say("Team",2,"Hello!","hello");\n' >"$in/script.cs"
  printf 'Say("Team",1,"New!","new");\n' >"$in/new.cs"
  printf '// New\n"new" "NEW"\n' >"$in/new.txt"
  run -- Tolvane quickchats.txt
  expect_status 0
  names="Brimmet$exe MapFKeys.txt MapNumpad.txt Tolvane$exe Tolvane.cs"
  if [ "$CASE_NAME" = target-held-open ]; then
    program=Tolvane input=new.txt held=MapNumpad.txt
  else
    run -- Brimmet script.cs
    expect_status 0
    program=Brimmet input=new.cs held=Brimmet.txt names="$names Brimmet.txt"
  fi
  snapshot
  hold readwrite "$tool/$held" 30000
  run -- $program $input
  expect_status 255
  held="$(shown_path "$tool")${sep}$held"
  expect_err_has "Waiting for $held, which another program has open."
  expect_err_has "Can't write $held."
  expect_err_has "$held is in use by another program."
  # Ten seconds of waiting and the long pause, and no more.
  [ "$ms" -ge 15000 ] && [ "$ms" -lt 20000 ] || fail "the run took $ms ms"
  expect_unchanged
  expect_tool_folder "$names"
  kill "$holder"; wait "$holder" 2>/dev/null
  ;;
held-for-a-moment)  # Windows only
  # A reader holds an output for two seconds, sharing reading alone or
  # reading and writing as viewers do: the run waits for it, says so, and
  # puts its new outputs in place.
  printf 'Say("Team",2,"Hello!","hello");\n' >"$in/script.cs"
  printf 'Say("Team",1,"New!","new");\n' >"$in/new.cs"
  printf '// New\n"new" "NEW"\n' >"$in/new.txt"
  for held in "read $host/scripts/quickchat.cs Tolvane" "readwrite $tool/MapFKeys.txt Tolvane" \
      "read $tool/Brimmet.txt Brimmet"; do
    read -r mode file program <<<"$held"
    example
    run -- Tolvane quickchats.txt && run -- Brimmet script.cs
    hold "$mode" "$file" 2000
    if [ "$program" = Tolvane ]; then run -- Tolvane new.txt; else run -- Brimmet new.cs; fi
    expect_status 0
    expect_err "$(shown_path "$tool")${sep}$program$exe: Waiting for $(shown_path "$file"), which another program has open."
    wait "$holder"
    expect_no_leftovers
    if [ "$program" = Tolvane ]; then
      grep -qF '$qcT[0]="new";' "$host/scripts/quickchat.cs" || fail "quickchat.cs is not the new one"
      [ "$(head -1 "$tool/MapFKeys.txt")" = "$(head -1 "$host/scripts/quickchat.cs")" ] || fail "a mixed set"
    else
      grep -qF 'Say("Everybody",1,"New!","new");' "$tool/Brimmet.txt" || fail "Brimmet.txt is not the new one"
    fi
  done
  ;;
scanned)  # Windows only
  # A virus scanner opens every file that appears or changes in both
  # folders for 300 ms: run after run ends well, in silence, and leaves
  # nothing behind.
  example
  printf '// New\n"new" "NEW"\n' >"$in/new.txt"
  run -- Tolvane quickchats.txt
  "${runner[@]}" "$HOLD_OPEN" scan 300 "$(shown_path "$tool")" "$(shown_path "$host/scripts")" >"$work/holding" 2>&1 &
  holder=$!
  cleanup_hooks+=("kill $holder 2>/dev/null")
  for _ in $(seq 100); do grep -q holding "$work/holding" && break; sleep 0.1; done
  for input in new.txt quickchats.txt new.txt quickchats.txt new.txt; do
    run -- Tolvane "$input"
    expect_status 0
    expect_err ""
    sleep 0.5  # the scanner lets go
    expect_no_leftovers
  done
  grep -qF '$qcT[0]="new";' "$host/scripts/quickchat.cs" || fail "quickchat.cs is not the last run's"
  ;;
ctrl-c)  # Windows only
  # Ctrl-C in the middle of a large input (Wine hands SIGINT to the
  # program as a console event): the temporaries go, the outputs stay,
  # and the run ends as Ctrl-C ends a program (STATUS_CONTROL_C_EXIT).
  slow_run_after_a_good_one
  pkill -INT -f "$tool/Tolvane$exe slow.txt" || fail "no run to interrupt"
  wait "$pid"
  status=$?
  stop_slow
  expect_status 58  # the low byte of STATUS_CONTROL_C_EXIT, 0xC000013A
  # The handler marks the temporaries, which the run holds, for deletion;
  # they go as the process's handles close, which Wine's server does a
  # moment after the process has ended.
  for _ in $(seq 50); do [ -z "$(leftovers)" ] && break; sleep 0.1; done
  expect_unchanged
  ;;
ctrl-c-while-waiting)  # Windows only
  # Ctrl-C while the run waits for a file that another program holds, in
  # the middle of putting its outputs in place: it ends at once, and the
  # outputs are as they were, with nothing beside them.
  example
  run -- Tolvane quickchats.txt
  snapshot
  hold read "$host/scripts/quickchat.cs" 30000
  printf '// New\n"new" "NEW"\n' >"$in/new.txt"
  (cd "$in" && exec "${runner[@]}" "$tool/Tolvane$exe" new.txt >"$work/out" 2>"$work/err" </dev/null) &
  pid=$!
  for _ in $(seq 100); do grep -q Waiting "$work/err" && break; sleep 0.1; done
  grep -q Waiting "$work/err" || fail "the run does not wait: $(cat "$work/err")"
  start=$(date +%s%N)
  pkill -INT -f "$tool/Tolvane$exe new.txt" || fail "no run to interrupt"
  wait "$pid"
  status=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  expect_status 58
  [ "$ms" -lt 2000 ] || fail "the run ended $ms ms after Ctrl-C"
  for _ in $(seq 50); do [ -z "$(leftovers)" ] && break; sleep 0.1; done
  expect_unchanged
  kill "$holder"; wait "$holder" 2>/dev/null
  ;;
killed)  # Windows only
  # A run ended outright in the middle (End task, a crash: here SIGKILL
  # to the Windows process) leaves its temporaries; the next run, in the
  # other form of the key maps, removes them and writes its own outputs.
  slow_run_after_a_good_one
  pkill -KILL -f "$tool/Tolvane$exe slow.txt" || fail "no run to kill"
  wait "$pid"
  stop_slow
  expect_next_run_puts_right
  ;;
stopped)  # Windows only
  # A run that must wait for a stopped one says so, naming the folder, and
  # goes on when it gets its turn.
  second_run_beside_a_stopped_one
  # The run takes its turn on the tool folder and the scripts folder, in
  # an order of their own, and names the one it waits for.
  said=$(tr -d '\r' <"$work/err2")
  waiting="$(shown_path "$tool")${sep}Tolvane$exe: Waiting for another run in"
  [ "$said" = "$waiting $(shown_path "$tool")." ] || [ "$said" = "$waiting $(shown_path "$host")${sep}scripts." ] ||
    fail "while it waits the second run says '$said'"
  kill -0 "$second" 2>/dev/null || fail "the second run did not wait"
  pkill -CONT -f "$tool/Tolvane$exe slow.txt"
  stop_slow
  wait "$pid" || fail "the first run failed: $(cat "$work/err")"
  wait "$second" || fail "the second run failed: $(cat "$work/err2")"
  expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  expect_no_leftovers
  ;;
other-names)  # Windows only
  # One tool folder under other names: the same name, another case of its
  # name in another alphabet, and its 8.3 short name. A run under each
  # waits for a stopped run there, and names the folder in full.
  mv "$host" "$work/Ключ Quickchat Folder"
  host="$work/Ключ Quickchat Folder" tool="$work/Ключ Quickchat Folder/Tolvane"
  example
  start_slow Tolvane slow.txt --default-signal=INT
  pkill -STOP -f "Tolvane$exe slow.txt" || fail "no run to stop"
  short=$("${runner[@]}" "$HOLD_OPEN" short "$(shown_path "$host")" | tr -d '\r')
  [ -n "$short" ] && [ "$short" != "$(shown_path "$host")" ] || fail "no short name: '$short'"
  for name in "$(shown_path "$host")" "$(shown_path "$work")${sep}ключ quickchat folder" "$short"; do
    : >"$work/err2"
    (cd "$in" && exec "${runner[@]}" "$name${sep}Tolvane${sep}Tolvane$exe" quickchats.txt >"$work/out2" 2>"$work/err2" </dev/null) &
    second=$!
    for _ in $(seq 100); do [ -s "$work/err2" ] && break; sleep 0.1; done
    said=$(tr -d '\r' <"$work/err2")
    waiting="$name${sep}Tolvane${sep}Tolvane$exe: Waiting for another run in"
    [ "$said" = "$waiting $name${sep}Tolvane." ] || [ "$said" = "$waiting $name${sep}scripts." ] ||
      fail "under $name the second run says '$said'"
    kill -0 "$second" 2>/dev/null || fail "under $name the second run did not wait"
    kill -KILL "$second"; wait "$second" 2>/dev/null
  done
  pkill -CONT -f "Tolvane$exe slow.txt"
  stop_slow
  wait "$pid" || fail "the first run failed: $(cat "$work/err")"
  ;;
ended-twice-in-commit)
  # A run ended outright (TerminateProcess on Windows, as End task does;
  # SIGKILL elsewhere) at each call of its commit that changes a file, the
  # run that settles what it left ended likewise at each of its own, and
  # then a run that only settles: the plain set is whole, all earlier or
  # all new, with nothing beside it; and a clean run of the other map form
  # after it ends well and says nothing. The host holds only the other
  # form's maps, so that the plain maps have no earlier file to set aside.
  printf '"old" "OLD"\n' >"$in/old.txt"
  printf '"new" "NEW"\n"two" "TWO"\n' >"$in/new.txt"
  printf '"next" "NEXT"\n' >"$in/next.txt"
  plain_set="scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt"
  run -- Tolvane -html old.txt
  expect_status 0
  cp -a "$host" "$work/template"
  cp -a "$host" "$work/old"
  (cd "$in" && "${runner[@]}" "$END_AT_CALL" count "$(shown_path "$T")" new.txt >/dev/null)
  mkdir -p "$work/new"
  cp -a "$host/scripts" "$host/Tolvane" "$work/new/"
  ended_twice() {  # N1 N2: what the two ends, the settling and a clean run leave
    local h=$work/h-$1-$2 t said left form= stem f
    cp -a "$work/template" "$h"
    t=$(shown_path "$h/Tolvane/Tolvane$exe")
    cd "$in" || return
    ("${runner[@]}" "$END_AT_CALL" "$1" "$t" new.txt) >/dev/null 2>&1
    if [ "$2" != 0 ]; then
      ("${runner[@]}" "$END_AT_CALL" "$2" "$t" -html missing.txt) >/dev/null 2>&1
    fi
    said=$("${runner[@]}" "$END_AT_CALL" count "$t" -html missing.txt 2>&1 >/dev/null | tr -d '\r' | grep -v "Can't open missing.txt")
    [ -z "$said" ] || echo "ended at $1 and $2: the settling run said: $said"
    for stem in new old; do
      form=$stem
      for f in $plain_set; do
        if [ -e "$work/$stem/$f" ]; then
          cmp -s "$h/$f" "$work/$stem/$f" || form=
        else
          [ ! -e "$h/$f" ] || form=
        fi
      done
      [ -z "$form" ] || break
    done
    [ -n "$form" ] || echo "ended at $1 and $2: the plain outputs are not one set"
    said=$("${runner[@]}" "$END_AT_CALL" count "$t" -html next.txt 2>&1 >/dev/null | tr -d '\r')
    [ -z "$said" ] || echo "ended at $1 and $2: the clean run said: $said"
    left=$(cd "$h" && find Tolvane scripts -name '*.tmp' -o -name '*.new' -o -name '*.old')
    [ -z "$left" ] || echo "ended at $1 and $2: left $left"
    rm -rf "$h"
  }
  calls=$(cd "$in" && "${runner[@]}" "$END_AT_CALL" count "$(shown_path "$T")" new.txt | tr -d '\r' | tail -1)
  rm -rf "$host" && cp -a "$work/template" "$host"
  [ "${calls:-0}" -gt 10 ] || fail "a run made ${calls:-no} calls that change files"
  pairs=()
  for ((n1 = 1; n1 <= calls; n1++)); do
    # What the first end left, and how many calls its settling run makes.
    h=$work/first-$n1
    cp -a "$work/template" "$h"
    (cd "$in" && "${runner[@]}" "$END_AT_CALL" "$n1" "$(shown_path "$h/Tolvane/Tolvane$exe")" new.txt) >/dev/null 2>&1
    settling=$(cd "$in" && "${runner[@]}" "$END_AT_CALL" count "$(shown_path "$h/Tolvane/Tolvane$exe")" -html missing.txt 2>/dev/null | tr -d '\r' | tail -1)
    rm -rf "$h"
    for ((n2 = 0; n2 <= ${settling:-0}; n2++)); do pairs+=("$n1 $n2"); done
  done 2>/dev/null  # the shell's word of each process ended
  # Each pair in a host folder of its own, several at once.
  while read -r n1 n2; do
    ended_twice "$n1" "$n2" 2>/dev/null &
    [ "$(jobs -rp | wc -l)" -lt 8 ] || wait -n
  done < <(printf '%s\n' "${pairs[@]}") >"$work/problems"
  wait
  [ ${#pairs[@]} -gt "$calls" ] || fail "no settling run was ended: ${#pairs[@]} pairs"
  [ ! -s "$work/problems" ] || fail "$(sort -u "$work/problems" | head -20)"
  ;;
killed-while-another-waits)  # Windows only
  # A run ended outright (End task: here SIGKILL to the Windows process)
  # while another waits for its turn: the waiting run takes its turn, puts
  # right what the killed run left and ends well.
  second_run_beside_a_stopped_one
  grep -q "Waiting for another run in" "$work/err2" || fail "the second run did not wait: $(cat "$work/err2")"
  pkill -KILL -f "$tool/Tolvane$exe slow.txt" || fail "no run to kill"
  wait "$pid"
  stop_slow
  wait "$second"
  status=$? err=$(tr -d '\r' <"$work/err2")
  expect_status 0
  [ "$(grep -vc "Waiting for another run in" <<<"$err")" = 0 ] || fail "the second run said: $err"
  expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  expect_same_file "$tool/MapFKeys.txt" "$here/golden/MapFKeys.txt"
  expect_no_leftovers
  ;;
live-beside)  # Windows only
  # A slow Brimmet run in the middle of its input: another Brimmet run
  # beside it leaves its temporary alone, and it ends well.
  printf 'Say("Team",2,"Hello!","hello");\n' >"$in/script.cs"
  start_slow Brimmet slow.cs --default-signal=INT
  live=$(leftovers)
  run -- Brimmet script.cs
  expect_status 0
  expect_live_brimmet_unharmed "$live"
  ;;
*)
  fail "no such case"
  ;;
esac

finish_case
