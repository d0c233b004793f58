#!/usr/bin/env bash
# The real programs against failing storage and hostile input, in a fresh
# host folder: every failure must end with status 255 (-1), name what
# failed, and leave the tool and scripts folders exactly as they were (the
# earlier outputs byte for byte, no temporary file); every bad input must
# reach the user as the usual summary or messages, never as a crash.
#
#   hardening.sh CASE TOOL_DIR
#
# The failures are real: a file size limit with SIGXFSZ ignored for a full
# disk, folders and files that an unprivileged user may not write or read
# (as the user nobody when the tests run as root), a folder where a file
# should be, and a file whose reading fails after a good open. Only the
# failed close is made, by strace, as no local storage fails one.
set -u
CASE_NAME=$1 TOOL_SRC=$2
source "$(dirname "$0")/lib.sh"
make_host "$TOOL_SRC"
use_unprivileged

# The bad input cases use a header of their own, so that the script they
# expect is spelt out in full.
case $CASE_NAME in input-empty-argument) ;; input-*) printf '// header\r\n' >"$tool/Tolvane.cs" ;; esac
header='// header\r\n'
case $CASE_NAME in

fault-disk-full)
  good_runs
  # both_fail KB NAME ENTRIES STATEMENTS: both programs, on inputs NAME.txt
  # and NAME.cs of so many lines, fail on a disk of KB kilobytes.
  both_fail() {
    entries "$3" >"$in/$2.txt"
    says "$4" >"$in/$2.cs"
    run "$disk" "$1" -- Tolvane "$2.txt"
    expect_failure "$T: Can't write $host/scripts/quickchat.cs."
    run "$disk" "$1" -- Brimmet "$2.cs"
    expect_failure "$B: Can't write $tool/Brimmet.txt."
  }
  # Writes fail in the middle of reading: far more output than the limit.
  both_fail 200 big 100000 100000
  # Writes fail only when the last buffered output is flushed at the close.
  both_fail 16 small 1500 1000
  # The same runs fit a larger disk.
  run "$disk" 20000 -- Tolvane big.txt
  expect_status 0
  expect_out_has "100000 quickchats."
  ;;

fault-read-only-folders)
  good_runs
  chmod a-w "$tool"
  run "${unprivileged[@]}" -- Tolvane quickchats.txt
  expect_failure "$T: Can't open $tool/MapFKeys.txt."
  run "${unprivileged[@]}" -- Brimmet script.cs
  expect_failure "$B: Can't open $tool/Brimmet.txt."
  chmod u+w "$tool"
  chmod a-w "$host/scripts"
  run "${unprivileged[@]}" -- Tolvane quickchats.txt
  expect_failure "$T: Can't open $host/scripts/quickchat.cs."
  # A read-only output in a writable folder is not replaced either.
  chmod u+w "$host/scripts"
  chmod a-w "$host/scripts/quickchat.cs" "$tool/Brimmet.txt"
  snapshot
  run "${unprivileged[@]}" -- Tolvane quickchats.txt
  expect_failure "$T: Can't open $host/scripts/quickchat.cs."
  run "${unprivileged[@]}" -- Brimmet script.cs
  expect_failure "$B: Can't open $tool/Brimmet.txt."
  ;;

fault-missing-scripts-folder)
  good_runs
  rm -r "$host/scripts" "$work/before/scripts"
  run -- Tolvane quickchats.txt
  expect_failure "$T: Can't open $host/scripts/quickchat.cs."
  ;;

fault-folder-for-a-file)
  good_runs
  mkdir "$in/defs.d"
  run -- Tolvane defs.d
  expect_failure "$T: Can't open defs.d."
  run -- Brimmet defs.d
  expect_failure "$B: Can't open defs.d."
  mv "$tool/Tolvane.cs" "$work/Tolvane.cs" && mkdir "$tool/Tolvane.cs" && snapshot
  run -- Tolvane quickchats.txt
  expect_failure "$T: Can't open $tool/Tolvane.cs."
  rmdir "$tool/Tolvane.cs" && mv "$work/Tolvane.cs" "$tool/Tolvane.cs"
  # A folder in place of an output: nothing is replaced, none of the three.
  printf '"new" "NEW"\n' >"$in/new.txt"
  rm "$tool/MapNumpad.txt" && mkdir "$tool/MapNumpad.txt" && snapshot
  run -- Tolvane new.txt
  expect_failure "$T: Can't open $tool/MapNumpad.txt."
  rm "$tool/Brimmet.txt" && mkdir "$tool/Brimmet.txt" && snapshot
  run -- Brimmet script.cs
  expect_failure "$B: Can't open $tool/Brimmet.txt."
  ;;

fault-unreadable-input)
  good_runs
  chmod 000 "$in/quickchats.txt" "$in/script.cs"
  run "${unprivileged[@]}" -- Tolvane quickchats.txt
  expect_failure "$T: Can't open quickchats.txt."
  run "${unprivileged[@]}" -- Brimmet script.cs
  expect_failure "$B: Can't open script.cs."
  chmod 644 "$in/quickchats.txt"
  chmod 000 "$tool/Tolvane.cs"
  run "${unprivileged[@]}" -- Tolvane quickchats.txt
  expect_failure "$T: Can't open $tool/Tolvane.cs."
  ;;

fault-input-vanishes)
  good_runs
  # Gone before it is opened: removed, or a link whose file was removed.
  ln -s "$in/gone.txt" "$in/link.txt"
  run -- Tolvane gone.txt
  expect_failure "$T: Can't open gone.txt."
  run -- Tolvane link.txt
  expect_failure "$T: Can't open link.txt."
  run -- Brimmet gone.cs
  expect_failure "$B: Can't open gone.cs."
  # Opened, but reading fails: a process's own memory from address 0.
  run -- Tolvane /proc/self/mem
  expect_failure "$T: Can't read /proc/self/mem."
  run -- Brimmet /proc/self/mem
  expect_failure "$B: Can't read /proc/self/mem."
  mv "$tool/Tolvane.cs" "$work/Tolvane.cs" && ln -s /proc/self/mem "$tool/Tolvane.cs" && snapshot
  run -- Tolvane quickchats.txt
  expect_failure "$T: Can't read $tool/Tolvane.cs."
  ;;

fault-close-fails)
  # A close that fails once the writes were taken, as a network file
  # system reports a write that failed on the server. No local file system
  # fails a close after the data is synced, as the programs sync it first,
  # so strace fails it: a traced run shows which close is the first
  # temporary's, and the same run again gets an I/O error from that one.
  good_runs
  # The leak checker of a sanitizer build cannot work under a tracer.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  for program_run in "Tolvane quickchats.txt $host/scripts/quickchat.cs" \
      "Brimmet script.cs $tool/Brimmet.txt"; do
    read -r program input target <<<"$program_run"
    run strace -qq -y -e trace=close -o "$work/trace" -- $program $input
    expect_status 0
    nth=$(awk '/^close\(/ { n++ } /^close\([0-9]+<[^>]*\.tmp>/ { print n; exit }' "$work/trace")
    [ -n "$nth" ] || { fail "$program closed no temporary"; continue; }
    snapshot
    run strace -qq -o /dev/null -e trace=close -e inject=close:error=EIO:when="$nth" -- $program $input
    expect_failure "$tool/$program: Can't write $target."
  done
  ;;

input-empty)
  : >"$in/empty"
  run -- Tolvane empty
  expect_status 0; expect_err ""
  expect_out_has "0 quickchats."
  printf '// Generated from empty by Tolvane v3\r\n\r\n// header\r\n' >"$work/expected"
  expect_same_file "$host/scripts/quickchat.cs" "$work/expected"
  run -- Brimmet empty
  expect_status 0; expect_err ""
  printf '// Generated from empty by Brimmet\r\n\r\n' >"$work/expected"
  expect_same_file "$tool/Brimmet.txt" "$work/expected"
  : >"$tool/Tolvane.cs"
  run -- Tolvane empty
  expect_status 0
  printf '// Generated from empty by Tolvane v3\r\n\r\n' >"$work/expected"
  expect_same_file "$host/scripts/quickchat.cs" "$work/expected"
  ;;

input-only-crs)
  for content in '\r' '\r\r\r' '\r\n\r\r\n\r' "$(printf '\\r%.0s' $(seq 5000))"; do
    printf "$content" >"$in/crs"
    run -- Tolvane crs
    expect_status 0; expect_err ""
    expect_out_has "0 quickchats."
    run -- Brimmet crs
    expect_status 0; expect_err ""
    expect_out_has "0 quickchats."
  done
  ;;

input-nul-bytes)
  printf '"a\0b" "c\0d"\n\0\0\0\n\0"x" "y"\n' >"$in/defs"
  run -- Tolvane defs
  expect_status 0
  expect_out_has "2 quickchats."
  [ "$err" = "Skipped garble: " ] || fail "the NUL line is not reported: $err"
  { printf '// Generated from defs by Tolvane v3\r\n\r\n'; printf "$header"
    printf '$qcT[0]="a\0b"; $qcW[0]="c\0d";\r\n$qcT[1]="x"; $qcW[1]="y";\r\n'; } >"$work/expected"
  expect_same_file "$host/scripts/quickchat.cs" "$work/expected"
  printf 'Say("\0",1,"a\0","\0b");\nSay(\0\n' >"$in/script"
  run -- Brimmet script
  expect_status 0
  expect_out_has "1 quickchats."
  printf '// Generated from script by Brimmet\r\n\r\nSay("Everybody",1,"a\0","\0b");\r\nSay(\0\r\n' >"$work/expected"
  expect_same_file "$tool/Brimmet.txt" "$work/expected"
  ;;

input-high-bytes)
  printf '"\xe9t\xe9" "\xff\xfe\x80"\n\xa0"x" "y"\nid=\xb27\n"z" "\xc3\xa9"\n\xa0\n' >"$in/defs"
  run -- Tolvane defs
  expect_status 0
  expect_out_has "3 quickchats."
  # A byte of 128 or more is neither white space nor a digit: the line of
  # one such byte is an entry without quotes.
  [ "$(tr -d '\r' <"$work/err" | od -An -c | tr -s ' ')" = "$(printf 'Skipped garble: \xa0\n\n' | od -An -c | tr -s ' ')" ] ||
    fail "the lone high byte is not reported: $err"
  { printf '// Generated from defs by Tolvane v3\r\n\r\n'; printf "$header"
    printf '$qcT[0]="\xe9t\xe9"; $qcW[0]="\xff\xfe\x80";\r\n$qcT[1]="x"; $qcW[1]="y";\r\n$qcT[0]="z"; $qcW[0]="\xc3\xa9";\r\n'; } >"$work/expected"
  expect_same_file "$host/scripts/quickchat.cs" "$work/expected"
  printf 'Say("\xff",1,"\x80\xfe","\xc3\xa9")\n' >"$in/script"
  run -- Brimmet script
  expect_status 0; expect_err ""
  printf '// Generated from script by Brimmet\r\n\r\nSay("Everybody",1,"\x80\xfe","\xc3\xa9");\r\n' >"$work/expected"
  expect_same_file "$tool/Brimmet.txt" "$work/expected"
  ;;

input-10mb-lines)
  # 10 MiB of "a" and its blank in one line: 5126 pieces of at most 2046
  # bytes, each of them holding two quoted strings or more.
  awk 'BEGIN { s = "\"a\" "; while (length(s) < 10485760) s = s s; printf "%s\n", substr(s, 1, 10485760) }' >"$in/defs"
  [ "$(wc -c <"$in/defs")" = 10485761 ] || fail "the long line is not 10 MiB"
  run -- Tolvane defs
  expect_status 0; expect_err ""
  expect_out_has "5126 quickchats."
  [ "$(grep -c '^\$qcT\[' "$host/scripts/quickchat.cs")" = 5126 ] || fail "the script lacks entries"
  # 10 MiB of "Say(" without a quote: every piece is garbled and kept, so
  # the list holds the whole line as it was.
  awk 'BEGIN { s = "Say("; while (length(s) < 10485760) s = s s; printf "%s\n", substr(s, 1, 10485760) }' >"$in/script"
  run -- Brimmet script
  expect_status 0
  expect_out_has "0 quickchats."
  [ "$(grep -c '^Skipped garble: ' <<<"$err")" = 5126 ] || fail "not every piece is reported"
  { printf '// Generated from script by Brimmet\r\n\r\n'; sed 's/$/\r/' "$in/script"; } >"$work/expected"
  expect_same_file "$tool/Brimmet.txt" "$work/expected"
  ;;

input-million-placeholders)
  { awk 'BEGIN { for (i = 0; i < 1000000; i++) print "." }'; echo '"a" "b"'; } >"$in/defs"
  run -- Tolvane defs
  expect_status 0; expect_err ""
  expect_out_has "1 quickchats."
  grep -qF '$qcT[1000000]="a"; $qcW[1000000]="b";' "$host/scripts/quickchat.cs" || fail "the entry is not number 1000000"
  grep -qF '2894772: a' "$tool/MapFKeys.txt" || fail "the F-key map lacks 2894772"
  grep -qF '1000000: a' "$tool/MapNumpad.txt" || fail "the numpad map lacks 1000000"
  ;;

input-index-overflow)
  # id= saturates at the ends of the 32-bit range; counting on from the
  # top wraps; fn= wraps: (9^13 - 1) mod 2^32 is -754810904 as signed.
  printf '%s\n' 'id=99999999999' '"a" "b"' '"c" "d"' 'id=-99999999999' '"e" "f"' \
    'id=2147483648' '.' '"g" "h"' 'fn=9999999999999' '"i" "j"' 'id=+-5' '"k" "l"' >"$in/defs"
  run -- Tolvane defs
  expect_status 0; expect_err ""
  expect_out_has "6 quickchats."
  { printf '// Generated from defs by Tolvane v3\r\n\r\n'; printf "$header"
    printf '$qc%s\r\n' 'T[2147483647]="a"; $qcW[2147483647]="b";' 'T[-2147483648]="c"; $qcW[-2147483648]="d";' \
      'T[-2147483648]="e"; $qcW[-2147483648]="f";' 'T[-2147483648]="g"; $qcW[-2147483648]="h";' \
      'T[-754810904]="i"; $qcW[-754810904]="j";' 'T[0]="k"; $qcW[0]="l";'; } >"$work/expected"
  expect_same_file "$host/scripts/quickchat.cs" "$work/expected"
  ;;

input-empty-argument)
  good_runs
  run -- Tolvane ''
  expect_failure "$T: Can't open ."
  run -- Tolvane -v -html ''
  expect_status 255; expect_err "$T: Can't open ."
  expect_unchanged
  run -- Brimmet ''
  expect_failure "$B: Can't open ."
  # An empty invocation path: the program's folder is the current one.
  cp "$in/quickchats.txt" "$tool/"
  (cd "$tool" && exec -a '' ./Tolvane quickchats.txt >"$work/out" 2>"$work/err" </dev/null)
  status=$? err=$(cat "$work/err")
  expect_status 0; expect_err ""
  expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  expect_same_file "$tool/MapFKeys.txt" "$here/golden/MapFKeys.txt"
  (cd "$tool" && exec -a '' ./Tolvane >"$work/out" 2>"$work/err" </dev/null)
  status=$? err=$(head -1 "$work/err")
  expect_status 255; expect_err "Usage:  <file>"
  (cd "$tool" && exec -a '' ./Brimmet ../../in/script.cs >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  expect_status 0
  grep -qF 'Say("Everybody",1,"Hello!","hello");' "$tool/Brimmet.txt" || fail "the list lacks the statement"
  ;;

*)
  fail "no such case"
  ;;
esac

finish_case
