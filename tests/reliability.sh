#!/usr/bin/env bash
# The real programs against what can happen to a run from outside: a
# target that cannot be replaced after others were, signals, closed
# standard streams, runs at once on one tool folder, other owners,
# devices, a header that never ends, and whether new files reach the disk
# before they replace the old. A run that fails has replaced nothing and
# left nothing behind.
#
#   reliability.sh CASE TOOL_DIR
#
# Every fault is real: a bind mount, a sticky folder, signals sent to a
# run in the middle of a large input, descriptors closed by the shell,
# device nodes made for the test, the system calls seen by strace. The
# cases that need root fail without it.
set -u
CASE_NAME=$1 TOOL_SRC=$2
source "$(dirname "$0")/lib.sh"
make_host "$TOOL_SRC"
use_unprivileged

# Definition files that give every output new content.
# The new set in $work/reference, as a run on new.txt that nothing stops
# writes it.
reference_run() {
  cp -a "$host" "$work/reference"
  (cd "$in" && "$work/reference/Tolvane/Tolvane" new.txt >/dev/null 2>&1 </dev/null) || fail "the reference run failed"
}
new_definitions() { printf '// New\n"new" "NEW"\n' >"$in/new.txt"; }

expect_temporary_names() {
  local name
  for name in $(leftovers); do
    [[ $(basename "$name") =~ ^(quickchat\.cs|MapFKeys\.txt|MapNumpad\.txt|Brimmet\.txt)\.[0-9a-f]{12}\.tmp$ ]] ||
      fail "the temporary $name is not named for its target and run"
  done
}

# Every name of the runs' own forms, .new included, under the folders
# given.
run_files() { find "$@" -name '*.tmp' -o -name '*.new' -o -name '*.old' | sort; }
expect_no_run_files() {
  local left
  left=$(run_files "$@")
  [ -z "$left" ] || fail "left behind: $left"
}

case $CASE_NAME in

partial-commit-bind-mount)
  # The numpad map is a one-file volume: a file bound over it, which no
  # rename can replace. The other two must keep their content.
  need_root
  good_runs
  cp "$tool/MapNumpad.txt" "$work/volume"
  new_definitions
  (cd "$in" && unshare --mount --propagation private -- bash -c \
      'mount --bind "$1" "$2" && exec "$3" new.txt' _ "$work/volume" "$tool/MapNumpad.txt" "$T" \
      >"$work/out" 2>"$work/err" </dev/null)
  status=$? out=$(cat "$work/out") err=$(cat "$work/err")
  expect_failure "$T: Can't write $tool/MapNumpad.txt."
  expect_same_file "$work/volume" "$work/before/Tolvane/MapNumpad.txt"
  ;;

partial-commit-sticky-folder)
  # A shared tool folder, sticky and writable by all like /tmp, where the
  # folder and the numpad map belong to another user: the map may be
  # written but not replaced.
  need_root
  good_runs
  chown root:root "$tool"
  chmod 1777 "$tool"
  chown root:root "$tool/MapNumpad.txt"
  chmod 666 "$tool/MapNumpad.txt"
  snapshot
  new_definitions
  run "${unprivileged[@]}" -- Tolvane ../in/new.txt
  expect_failure "$T: Can't write $tool/MapNumpad.txt."
  ;;

comment-only-disk-full)
  # Comment lines go to the key maps alone: the script is complete and
  # small, and the disk fills up with the maps. The script must stay too.
  good_runs
  awk 'BEGIN { for (i = 0; i < 4000; i++) printf "// heading %d, long enough to fill the key maps fast\n", i }' >"$in/comments.txt"
  run "$disk" 150 -- Tolvane comments.txt
  expect_failure "$T: Can't write $tool/MapFKeys.txt."
  ;;

interrupted)
  # Ctrl-C, Ctrl-\, a closed terminal, kill, a closed pipe and a file
  # grown past its limit, in the middle of a large input: the temporaries
  # go, the outputs stay, the run ends by the signal (and dumps no core).
  good_runs
  chmod 644 "$tool"/Map*.txt "$host/scripts/quickchat.cs"
  snapshot
  ulimit -c 0
  for signal in INT QUIT HUP TERM PIPE XFSZ; do
    start_slow Tolvane slow.txt --default-signal=INT
    # Until it is in place, a temporary is its owner's alone.
    for name in $(leftovers); do
      [ "$(stat -c %a "$name")" = 600 ] || fail "$name is readable by others: $(stat -c %a "$name")"
    done
    [ "$(leftovers | wc -l)" = 3 ] || fail "expected three temporaries: $(leftovers)"
    expect_temporary_names
    kill -s "$signal" "$pid"
    wait "$pid"
    status=$?
    stop_slow
    expected=$((128 + $(kill -l "$signal")))
    [ "$status" = "$expected" ] || fail "after SIG$signal the run ended with $status, expected $expected"
    expect_no_leftovers
    expect_unchanged
  done
  start_slow Brimmet slow.cs --default-signal=INT
  kill -s INT "$pid"
  wait "$pid"
  status=$?
  stop_slow
  [ "$status" = 130 ] || fail "after SIGINT Brimmet ended with $status"
  expect_no_leftovers
  expect_unchanged
  # A signal that was ignored when the run started stays ignored.
  (trap '' HUP && cd "$in" && "$T" quickchats.txt >/dev/null 2>&1 & sleep 0.1; kill -s HUP $! 2>/dev/null; wait $!)
  status=$?
  [ "$status" = 0 ] || fail "with SIGHUP ignored the run ended with $status"
  ;;

broken-pipe)
  # The verbose echo into a pager that quits early.
  good_runs
  entries 200000 >"$in/big.txt"
  (cd "$in" && "$T" -v big.txt 2>"$work/err" </dev/null | head -c 100 >/dev/null; exit "${PIPESTATUS[0]}")
  status=$?
  [ "$status" = 141 ] || fail "the run ended with $status, expected SIGPIPE (141)"
  expect_no_leftovers
  expect_unchanged
  ;;

leftovers-as-process-1)
  # In a container every run is process 1. Runs killed there leave their
  # temporaries, named for their target and run, and the next run removes
  # them, as it removes a hundred left by earlier runs: none of them keeps
  # it from working.
  need_root
  good_runs
  for n in $(seq 0 99); do
    token=$(printf '%012x' $((0x5eed00000000 + n)))
    for name in scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt; do
      echo "left by run $n" >"$host/$name.$token.tmp"
    done
  done
  for kill_run in 1 2; do
    feed_slowly slow.txt entries 100000
    (cd "$in" && exec unshare --pid --fork "$T" slow.txt >/dev/null 2>&1 </dev/null) &
    starter=$!
    sleep 0.5
    kill -s KILL "$(pgrep -f -n "^$T slow.txt")" 2>/dev/null
    wait "$starter"
    stop_slow
    # Each killed run found the leftovers before it, and removed them.
    [ "$(leftovers | wc -l)" = 3 ] || fail "after killed run $kill_run expected its three temporaries alone: $(leftovers | head)"
    expect_temporary_names
  done
  (cd "$in" && unshare --pid --fork "$T" quickchats.txt >"$work/out" 2>"$work/err" </dev/null)
  status=$? err=$(cat "$work/err")
  expect_status 0
  expect_err ""
  expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  expect_no_leftovers
  ;;

killed-mid-run)
  # kill -9 in the middle of a large input, which leaves the run's
  # temporaries: the next run, in the other form of the key maps, removes
  # them, writes its own outputs and leaves the earlier plain maps, the
  # author's own and private, as they were.
  need_root
  good_runs
  chmod 600 "$tool"/Map*.txt "$host/scripts/quickchat.cs" "$tool/Brimmet.txt"
  snapshot
  start_slow Tolvane slow.txt
  kill -s KILL "$pid"; wait "$pid"; stop_slow
  expect_next_run_puts_right
  expect_same_file "$tool/MapNumpad.txt" "$work/before/Tolvane/MapNumpad.txt"
  start_slow Brimmet slow.cs
  kill -s KILL "$pid"; wait "$pid"; stop_slow
  [ "$(leftovers | wc -l)" = 1 ] || fail "the killed Brimmet left $(leftovers | wc -l) temporaries, expected 1"
  run -- Brimmet script.cs
  expect_status 0
  expect_no_leftovers
  expect_same_file "$tool/Brimmet.txt" "$work/before/Tolvane/Brimmet.txt"
  for name in "$tool"/Map*.txt "$host/scripts/quickchat.cs" "$tool/Brimmet.txt"; do
    [ "$(stat -c '%U:%G %a' "$name")" = "nobody:nogroup 600" ] ||
      fail "$name is now $(stat -c '%U:%G %a' "$name")"
  done
  ;;

set-aside-collision)
  # A file of the user's named as the run's own files are, with the token
  # read from the run's temporary while the run waits for its input: it
  # is never overwritten, and the run fails plainly and replaces nothing.
  good_runs
  for kind in old new; do
    start_slow Tolvane slow.txt
    token=$(leftovers | head -1 | sed 's/.*\.\([0-9a-f]\{12\}\)\.tmp$/\1/')
    mine=$tool/MapFKeys.txt.$token.$kind
    echo "the user's own" >"$mine"
    stop_slow
    wait "$pid"
    status=$? err=$(tr -d '\r' <"$work/err")
    [ "$(cat "$mine")" = "the user's own" ] || fail "the user's $kind file was overwritten or removed"
    rm -f "$mine"
    expect_status 255
    expect_err "$T: Can't write $tool/MapFKeys.txt."
    expect_unchanged
    expect_no_leftovers
    run -- Tolvane quickchats.txt && snapshot
  done
  ;;

stopped-run)
  # A run that must wait for another, here one stopped with its outputs
  # half written, says so at once and goes on when it gets its turn.
  good_runs
  printf '"second" "run"\n' >"$in/second.txt"
  # A test runner may start the test in a session of its own, where the
  # system sends a hangup to a stopped process once its group has no
  # parent outside it: the stopped run ignores it, as under nohup.
  trap '' HUP
  start_slow Tolvane slow.txt
  trap - HUP
  kill -s STOP "$pid"
  # Started in its own folder, whose name is "." to it.
  (cd "$tool" && exec ./Tolvane "$in/second.txt" >"$work/out2" 2>"$work/err2" </dev/null) &
  second=$!
  sleep 1.5
  kill -0 "$second" 2>/dev/null || fail "the second run did not wait"
  # The run takes its turn on the tool folder and the scripts folder, in
  # an order of their own, and names the one it waits for in full.
  said=$(tr -d '\r' <"$work/err2")
  full=$(realpath "$tool") scripts=$(realpath "$host/scripts")
  [ "$said" = "./Tolvane: Waiting for another run in $full." ] ||
    [ "$said" = "./Tolvane: Waiting for another run in $scripts." ] ||
    fail "while it waits the second run says '$said'"
  kill -s CONT "$pid"
  stop_slow
  wait "$pid" || fail "the first run failed: $(cat "$work/err")"
  wait "$second" || fail "the second run failed: $(cat "$work/err2")"
  grep -q '"second" "run"' "$in/second.txt" && grep -qF '$qcT[0]="second";' "$host/scripts/quickchat.cs" ||
    fail "the outputs are not the second run's"
  [ "$(head -1 "$tool/MapFKeys.txt")" = "$(head -1 "$host/scripts/quickchat.cs")" ] || fail "a mixed set"
  expect_no_leftovers
  ;;

unreadable-tool-folder)
  # A tool folder that may be written and entered but not read cannot be
  # locked against other runs, nor searched for what killed runs left:
  # Tolvane says so and replaces nothing. Brimmet, which takes no turns,
  # works there as before.
  good_runs
  chmod 333 "$tool"
  run "${unprivileged[@]}" -- Tolvane quickchats.txt
  expect_failure "$T: Can't lock $tool."
  run "${unprivileged[@]}" -- Brimmet script.cs
  expect_status 0
  chmod 755 "$tool"
  ;;

root-of-a-chroot)
  # The tool folder at the root of a file system, here of a chroot: its
  # lock is the root folder's, and a run that waits says so by that name.
  need_root
  root=$work/root
  mkdir -p "$root/scripts"
  cp "$T" "$tool/Tolvane.cs" "$root/"
  for lib in $(ldd "$T" | grep -o '/[^ ]*'); do
    mkdir -p "$root$(dirname "$lib")" && cp -L "$lib" "$root$lib"
  done
  cp "$here/../examples/quickchats.txt" "$root/quickchats.txt"
  # The sanitizers of a sanitizer build read /proc.
  mkdir "$root/proc" && mount --bind /proc "$root/proc" && cleanup_hooks+=("umount -l '$root/proc'")
  # chroot starts the program in the root, where the definition file is.
  chroot "$root" /Tolvane quickchats.txt >"$work/out" 2>"$work/err" </dev/null
  status=$? err=$(cat "$work/err")
  expect_status 0
  expect_same_file "$root/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  expect_same_file "$root/MapFKeys.txt" "$here/golden/MapFKeys.txt"
  entries 200000 >"$work/lines"
  mkfifo "$root/slow.txt"
  (cat "$work/lines" && exec sleep 60) >"$root/slow.txt" &
  writer=$!
  chroot "$root" /Tolvane /slow.txt >/dev/null 2>&1 </dev/null &
  pid=$!
  sleep 1
  kill -s STOP "$pid"
  chroot "$root" /Tolvane quickchats.txt >/dev/null 2>"$work/err2" </dev/null &
  second=$!
  sleep 1.5
  said=$(cat "$work/err2")
  [ "$said" = "/Tolvane: Waiting for another run in /." ] || [ "$said" = "/Tolvane: Waiting for another run in /scripts." ] ||
    fail "while it waits the second run says '$said'"
  kill -s CONT "$pid"
  stop_slow
  wait "$pid" || fail "the first run failed"
  wait "$second" || fail "the second run failed"
  expect_same_file "$root/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  ;;

rename-failures)
  # Every rename and link fails from the Nth on (EIO, as a failing disk
  # gives): the commit fails, and its undo too, yet no output is missing,
  # since the target's name leads to a whole file at every instant; where
  # a target was changed, the message says where its earlier content is.
  # The message names the output that failed. The next run is clean. Each
  # N in a copy of the host folder of its own, all at once.
  need_root
  good_runs
  new_definitions
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  # A commit of three outputs makes nine renames and links, in this order
  # (each kind of call counted apart, as strace counts them): three
  # temporaries marked complete, then for each output a second name for
  # the earlier target and the rename of the new file over it.
  commit_calls=(renameat2 renameat2 renameat2 link rename link rename link rename)
  # The first failing call of each kind when every call from the Nth on
  # fails: one more than the calls of that kind before the Nth.
  first_failing() {
    local n=$1 kind=$2 i count=1
    for ((i = 0; i < n - 1; i++)); do
      [ "${commit_calls[$i]}" = "$kind" ] && count=$((count + 1))
    done
    echo $count
  }
  fault_from() {
    local n=$1 h=$work/rename-$1 inject=() kind
    for kind in renameat2 rename link; do
      inject+=(-e "inject=$kind:error=EIO:when=$(first_failing "$n" "$kind")+")
    done
    cp -a "$host" "$h"
    (cd "$in" && strace -f -qq -o /dev/null -e trace=rename,renameat2,link \
        "${inject[@]}" "$h/Tolvane/Tolvane" new.txt >"$h.out" 2>"$h.err" </dev/null)
    echo $? >"$h.status"
    # What the failed run left, before the next run changes it.
    local output
    for output in scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt; do
      if [ ! -e "$h/$output" ]; then
        echo "$output missing"
      elif ! cmp -s "$h/$output" "$work/before/$output"; then
        echo "$output changed"
      fi
    done >"$h.state"
    (cd "$in" && "$h/Tolvane/Tolvane" quickchats.txt >/dev/null 2>"$h.next" </dev/null)
    echo $? >"$h.next-status"
  }
  for n in $(seq 2 9); do fault_from "$n" & done
  wait
  for n in $(seq 2 9); do
    h=$work/rename-$n err=$(cat "$h.err")
    [ "$(cat "$h.status")" = 255 ] || fail "from rename $n on, the run ended with $(cat "$h.status")"
    grep -qE "^$h/Tolvane/Tolvane: Can't write ($h/scripts/quickchat.cs|$h/Tolvane/MapFKeys.txt|$h/Tolvane/MapNumpad.txt)\.\$" <<<"$(head -1 <<<"$err")" ||
      fail "from rename $n on, the first message is '$(head -1 <<<"$err")'"
    while read -r output what; do
      [ "$what" = missing ] && grep -qF "Can't put back $h/$output; its earlier content is in " <<<"$err" &&
        continue
      fail "from rename $n on, $output is $what"
    done <"$h.state"
    [ "$(cat "$h.next-status")" = 0 ] || fail "after the fault from rename $n the next run failed: $(cat "$h.next")"
    left=$(find "$h" -name '*.tmp' -o -name '*.new' -o -name '*.old')
    [ -z "$left" ] || fail "after the fault from rename $n the next run left $left"
  done
  # Brimmet's one rename fails: its list stays.
  (cd "$in" && strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 \
      -e inject=rename,renameat,renameat2:error=EIO "$B" script.cs >"$work/out" 2>"$work/err" </dev/null)
  status=$? err=$(cat "$work/err") out=$(cat "$work/out")
  expect_failure "$B: Can't write $tool/Brimmet.txt."
  ;;

set-aside-not-removed)
  # The set-aside files cannot be removed at the end: the run has put its
  # outputs in place and says which files stay, with the long pause; the
  # next run removes them.
  need_root
  good_runs
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  start=$(date +%s%N)
  (cd "$in" && strace -f -qq -o /dev/null -e trace=unlink,unlinkat -e inject=unlink,unlinkat:error=EIO \
      "$T" quickchats.txt >"$work/out" 2>"$work/err" </dev/null)
  status=$? err=$(cat "$work/err") ms=$(( ($(date +%s%N) - start) / 1000000 ))
  expect_status 0
  [ "$(grep -cE "^$T: Can't remove ($host/scripts/quickchat.cs|$tool/MapFKeys.txt|$tool/MapNumpad.txt)\.[0-9a-f]{12}\.old\.\$" <<<"$err")" = 3 ] ||
    fail "expected three set-aside files reported: $err"
  [ "$ms" -ge 5000 ] || fail "ran $ms ms, expected the long pause"
  [ "$(leftovers | wc -l)" = 3 ] || fail "expected the three set-aside files: $(leftovers)"
  run -- Tolvane quickchats.txt
  expect_status 0
  expect_err ""
  expect_no_leftovers
  ;;

standard-output)
  # A summary or echo that cannot be written is a failure like any other.
  # An echo lost before the commit replaces nothing; the summary comes
  # after it.
  good_runs
  entries 200000 >"$in/big.txt"
  for form in "Tolvane -v quickchats.txt" "Tolvane quickchats.txt" "Brimmet script.cs"; do
    set -- $form
    program=$1; shift
    (cd "$in" && "$tool/$program" "$@" >/dev/full 2>"$work/err" </dev/null)
    status=$? err=$(cat "$work/err")
    expect_status 255
    expect_err "$tool/$program: Can't write standard output."
    expect_unchanged
  done
  (trap '' PIPE && cd "$in" && "$T" -v big.txt 2>"$work/err" </dev/null | head -c 100 >/dev/null; exit "${PIPESTATUS[0]}")
  status=$? err=$(cat "$work/err")
  expect_status 255
  expect_err "$T: Can't write standard output."
  expect_unchanged
  expect_no_leftovers
  ;;

link-to-another-file-system)
  # A key map that is a link onto another file system: its temporary lies
  # beside the file behind the link, never beside the link, since no
  # rename crosses from one file system to another.
  need_root
  good_runs
  mkdir "$work/other"
  unshare --mount --propagation private -- bash -c '
    mount -t tmpfs other "$1/other" || exit 9
    rm "$2/MapFKeys.txt" && ln -s "$1/other/keys.txt" "$2/MapFKeys.txt"
    cd "$3" && "$4" quickchats.txt >"$1/out" 2>"$1/err" </dev/null
    status=$?
    cp "$1/other/keys.txt" "$1/keys.txt" 2>/dev/null
    ls -A "$1/other" >"$1/other-names"
    exit $status' _ "$work" "$tool" "$in" "$T"
  status=$? err=$(cat "$work/err")
  expect_status 0
  expect_same_file "$work/keys.txt" "$here/golden/MapFKeys.txt"
  [ "$(cat "$work/other-names")" = keys.txt ] || fail "the other file system holds $(cat "$work/other-names")"
  [ -L "$tool/MapFKeys.txt" ] || fail "the link was replaced"
  ;;

signal-in-commit)
  # A signal delivered as the commit renames its files waits until the
  # commit is over: the run then ends by it, with a whole new set in
  # place and nothing left behind.
  good_runs
  new_definitions
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  reference_run
  for call in renameat2:1 renameat2:2 renameat2:3 link:1 rename:1 link:2 rename:2 link:3 rename:3; do
    kind=${call%:*} k=${call#*:}
    (cd "$in" && strace -f -qq -o /dev/null -e trace=$kind \
        -e inject=$kind:signal=TERM:when=$k "$T" new.txt >/dev/null 2>&1 </dev/null)
    status=$?
    [ "$status" = 143 ] || fail "with SIGTERM at $kind $k the run ended with $status"
    for output in scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt; do
      expect_same_file "$host/$output" "$work/reference/$output"
    done
    expect_no_leftovers
    run -- Tolvane quickchats.txt
  done
  ;;

fsync-failure)
  # A disk that fails to make a file durable: the run fails, and nothing
  # is replaced.
  good_runs
  new_definitions
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  for k in 1 2 3; do
    (cd "$in" && strace -f -qq -o /dev/null -e trace=fsync \
        -e inject=fsync:error=EIO:when=$k "$T" new.txt >"$work/out" 2>"$work/err" </dev/null)
    status=$? err=$(cat "$work/err") out=$(cat "$work/out")
    expect_status 255
    case $k in
      1) expect_err "$T: Can't write $host/scripts/quickchat.cs." ;;
      2) expect_err "$T: Can't write $tool/MapFKeys.txt." ;;
      3) expect_err "$T: Can't write $tool/MapNumpad.txt." ;;
    esac
    expect_unchanged
    expect_no_leftovers
  done
  (cd "$in" && strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:error=EIO \
      "$B" script.cs >"$work/out" 2>"$work/err" </dev/null)
  status=$? err=$(cat "$work/err") out=$(cat "$work/out")
  expect_failure "$B: Can't write $tool/Brimmet.txt."
  expect_no_leftovers
  ;;

runs-beside-a-live-one)
  # A slow Brimmet run in the middle of its input: another Brimmet run and
  # a Tolvane run beside it, which look for what ended runs left, leave
  # its temporary alone, and it ends well.
  good_runs
  start_slow Brimmet slow.cs
  live=$(leftovers)
  run -- Brimmet script.cs
  expect_status 0
  run -- Tolvane quickchats.txt
  expect_status 0
  expect_live_brimmet_unharmed "$live"
  ;;

closed-streams)
  # Started with a standard stream closed, no output file may take its
  # place: the messages and the echo are lost, the outputs are exact.
  printf '// header\r\n' >"$tool/Tolvane.cs"
  printf '"one" "One"\nbroken\n' >"$in/defs.txt"
  printf 'Say("a",1,"T","W");\nSay(broken\n' >"$in/script.cs"
  printf '// Generated from defs.txt by Tolvane v3\r\n\r\n// header\r\n$qcT[0]="one"; $qcW[0]="One";\r\n' >"$work/script"
  printf '// Generated from script.cs by Brimmet\r\n\r\nSay("Everybody",1,"T","W");\r\nSay(broken\r\n' >"$work/list"
  (cd "$in" && "$T" defs.txt 2>&- >/dev/null)
  expect_same_file "$host/scripts/quickchat.cs" "$work/script"
  (cd "$in" && "$T" -v defs.txt >&- 2>/dev/null)
  expect_same_file "$host/scripts/quickchat.cs" "$work/script"
  expect_same_file "$tool/MapFKeys.txt" <(printf '// Generated from defs.txt by Tolvane v3\r\n// "321:" means Shift-F3 Shift-F2 Ctrl-F1\r\n\r\n1: one\r\n')
  (cd "$in" && "$B" script.cs 2>&- >&-)
  expect_same_file "$tool/Brimmet.txt" "$work/list"
  # Standard input closed: /dev/stdin is the null device, an empty file.
  (cd "$in" && "$T" /dev/stdin <&- >/dev/null 2>&1)
  status=$?
  expect_status 0
  expect_same_file "$host/scripts/quickchat.cs" <(printf '// Generated from /dev/stdin by Tolvane v3\r\n\r\n// header\r\n')
  # All three closed, seen in the middle of a run: each is the null device.
  feed_slowly slow.txt entries 1000
  (cd "$in" && exec "$T" slow.txt <&- >&- 2>&-) &
  pid=$!
  sleep 0.5
  for fd in 0 1 2; do
    [ "$(readlink "/proc/$pid/fd/$fd")" = /dev/null ] ||
      fail "standard stream $fd is $(readlink "/proc/$pid/fd/$fd")"
  done
  kill "$pid"; wait "$pid"; stop_slow
  ;;

concurrent-runs)
  # Two runs at once on one tool folder, as a double drop does: every set
  # of outputs comes from one of them. Eight host folders, ten trials each.
  entries 20000 >"$work/a.txt"
  sed 's/"T/"U/' "$work/a.txt" >"$work/b.txt"
  trial_folder() {
    local h=$work/h$1 k mixed=0 first
    mkdir -p "$h/scripts" "$h/Tolvane"
    cp "$T" "$tool/Tolvane.cs" "$h/Tolvane/"
    cp "$work/a.txt" "$work/b.txt" "$h/"
    for k in $(seq 10); do
      (cd "$h" && Tolvane/Tolvane a.txt >/dev/null 2>&1) & local p1=$!
      (cd "$h" && Tolvane/Tolvane b.txt >/dev/null 2>&1) & local p2=$!
      wait $p1 || echo "a run failed"
      wait $p2 || echo "a run failed"
      first=$(head -1 "$h/scripts/quickchat.cs")
      for map in "$h/Tolvane/MapFKeys.txt" "$h/Tolvane/MapNumpad.txt"; do
        [ "$(head -1 "$map")" = "$first" ] || mixed=1
      done
      [ $mixed = 0 ] || { echo "trial $k mixed two runs' outputs"; return; }
    done
  }
  for f in $(seq 8); do trial_folder "$f" >"$work/trials$f" & done
  wait
  for f in $(seq 8); do
    [ -s "$work/trials$f" ] && fail "folder $f: $(cat "$work/trials$f")"
  done
  ;;

owner)
  # A run as root replaces an author's outputs: they stay the author's,
  # private ones private, so the author's next run works.
  need_root
  good_runs
  chmod 600 "$tool"/Map*.txt "$host/scripts/quickchat.cs" "$tool/Brimmet.txt"
  run -- Tolvane quickchats.txt
  expect_status 0
  run -- Brimmet script.cs
  expect_status 0
  for name in "$tool"/Map*.txt "$host/scripts/quickchat.cs" "$tool/Brimmet.txt"; do
    [ "$(stat -c '%U:%G %a' "$name")" = "nobody:nogroup 600" ] ||
      fail "$name is now $(stat -c '%U:%G %a' "$name")"
  done
  run "${unprivileged[@]}" -- Tolvane quickchats.txt
  expect_status 0
  # The same in shared folders, sticky and the author's, where only the
  # owner of a file or of the folder, or root, may rename the file: root
  # replaces the author's outputs, which stay the author's.
  chmod 1777 "$tool" "$host/scripts"
  new_definitions
  run -- Tolvane new.txt
  expect_status 0
  run -- Brimmet new.txt
  expect_status 0
  expect_no_leftovers
  grep -qF '$qcT[0]="new";' "$host/scripts/quickchat.cs" || fail "in sticky folders quickchat.cs was not replaced"
  grep -qF '// Generated from new.txt by Brimmet' "$tool/Brimmet.txt" || fail "in sticky folders Brimmet.txt was not replaced"
  for name in "$tool"/Map*.txt "$host/scripts/quickchat.cs" "$tool/Brimmet.txt"; do
    [ "$(stat -c '%U:%G %a' "$name")" = "nobody:nogroup 600" ] ||
      fail "in sticky folders $name is now $(stat -c '%U:%G %a' "$name")"
  done
  chmod 755 "$tool" "$host/scripts"
  # Owner and group are kept where either differs from the run's own.
  chown nobody:root "$tool/MapFKeys.txt"
  chown root:nogroup "$tool/MapNumpad.txt"
  run -- Tolvane quickchats.txt
  [ "$(stat -c '%U:%G' "$tool/MapFKeys.txt") $(stat -c '%U:%G' "$tool/MapNumpad.txt")" = "nobody:root root:nogroup" ] ||
    fail "the maps are now $(stat -c '%U:%G' "$tool/MapFKeys.txt") and $(stat -c '%U:%G' "$tool/MapNumpad.txt")"
  # New outputs are the run's own, every one with the permissions of the
  # mask, which the run leaves as it was.
  rm "$tool"/Map*.txt "$host/scripts/quickchat.cs"
  (umask 027 && run -- Tolvane quickchats.txt)
  for name in "$tool"/Map*.txt "$host/scripts/quickchat.cs"; do
    [ "$(stat -c '%U %a' "$name")" = "root 640" ] || fail "a new output is $(stat -c '%U %a' "$name")"
  done
  ;;

devices)
  # An unwanted map sent to a null device, directly or by a link: written
  # to as a file would be, never replaced by one. A pipe is refused.
  need_root
  good_runs
  mknod -m 666 "$work/discard" c 1 3
  rm "$tool/MapFKeys.txt" "$tool/MapNumpad.txt" "$tool/Brimmet.txt"
  ln -s "$work/discard" "$tool/MapFKeys.txt"
  mknod -m 666 "$tool/MapNumpad.txt" c 1 3
  mknod -m 666 "$tool/Brimmet.txt" c 1 3
  for as in root nobody; do
    if [ $as = root ]; then run -- Tolvane quickchats.txt; else run "${unprivileged[@]}" -- Tolvane quickchats.txt; fi
    expect_status 0
    [ -L "$tool/MapFKeys.txt" ] && [ -c "$work/discard" ] || fail "as $as the linked device was replaced"
    [ -c "$tool/MapNumpad.txt" ] || fail "as $as the device was replaced"
    expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
    if [ $as = root ]; then run -- Brimmet script.cs; else run "${unprivileged[@]}" -- Brimmet script.cs; fi
    expect_status 0
    [ -c "$tool/Brimmet.txt" ] || fail "as $as Brimmet replaced the device"
  done
  expect_no_leftovers
  cp "$host/scripts/quickchat.cs" "$work/script-before"
  rm "$tool/MapNumpad.txt" && mkfifo "$tool/MapNumpad.txt"
  run -- Tolvane quickchats.txt
  expect_status 255
  expect_err "$T: Can't open $tool/MapNumpad.txt."
  [ -p "$tool/MapNumpad.txt" ] || fail "the pipe was replaced"
  expect_same_file "$host/scripts/quickchat.cs" "$work/script-before"
  expect_no_leftovers
  ;;

endless-header)
  # A header configuration that is a device without end, and a disk that
  # fills up: the copy stops with the failed write.
  need_root
  good_runs
  mknod -m 444 "$work/zeros" c 1 5
  rm "$tool/Tolvane.cs" && ln -s "$work/zeros" "$tool/Tolvane.cs" && snapshot
  run timeout 60 "$disk" 200 -- Tolvane quickchats.txt
  expect_failure "$T: Can't write $host/scripts/quickchat.cs."
  ;;

durability)
  # Each new file is synced before it replaces the old one, and each
  # folder after the renames, as the system calls show.
  good_runs
  # The leak checker of a sanitizer build cannot work under a tracer.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  (cd "$in" && strace -f -y -e trace=fsync,fdatasync,rename,renameat,renameat2 -o "$work/trace" \
      "$T" quickchats.txt >/dev/null 2>&1 </dev/null) || fail "the traced run failed"
  verdict=$(python3 - "$work/trace" "$tool" "$host/scripts" <<'PY'

import re, sys
trace, tool, scripts = sys.argv[1:]
calls = [line.split(None, 1)[1] for line in open(trace) if "(" in line]
# A temporary is synced under its own name, becomes TARGET.TOKEN.new and
# then takes its target's name: each name that it has had leads back to
# the one it was synced under.
synced, origin, placed, problems = set(), {}, [], []
for i, call in enumerate(calls):
    m = re.match(r'f(?:data)?sync\(\d+<([^>]*)>\) = 0', call)
    if m:
        synced.add((m.group(1), i))
        continue
    m = re.match(r'rename(?:at2?)?\((?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]*)", (?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]*)".*= 0', call)
    if not m:
        continue
    source, target = m.groups()
    first = origin.get(source, source)
    origin[target] = first
    if first.endswith(".tmp") and not re.search(r'\.[0-9a-f]{12}\.(tmp|new|old)$', target):
        if not any(p == first and j < i for p, j in synced):
            problems.append("not synced before it replaced its target: " + target)
        placed.append(i)
for folder in (tool, scripts):
    if not placed or not any(p == folder and j > max(placed) for p, j in synced):
        problems.append("folder not synced after the renames: " + folder)
if len(placed) != 3:
    problems.append("expected three temporaries put in place, saw %d" % len(placed))
print("; ".join(problems))
PY
  ) || fail "the trace could not be read"
  [ -z "$verdict" ] || fail "$verdict"
  ;;

stale-set)
  # A root run with the mask 077, killed in its commit over no earlier
  # outputs, leaves a complete set of private new files that another user
  # can neither take nor remove. That user's run must not commit beside
  # it: it fails, names the files and replaces nothing. A later root run
  # that fails (a mistyped definition file) may settle the stale set, but
  # never over newer outputs: what stands in the end is one whole set.
  need_root
  chmod 777 "$tool" "$host/scripts"
  cp "$here/../examples/quickchats.txt" "$in/quickchats.txt"
  new_definitions
  chmod 644 "$in"/*.txt
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  # Killed at the first rename or link after the three temporaries became
  # new files: the commit's first step on a target.
  (umask 077 && cd "$in" && exec strace -f -qq -o /dev/null \
      -e inject=renameat2:signal=KILL:when=4 -e inject=rename,renameat,link,linkat:signal=KILL:when=1 \
      "$T" quickchats.txt >/dev/null 2>&1 </dev/null) 2>/dev/null
  stale=$(find "$tool" "$host/scripts" -name '*.new' | sort)
  [ "$(wc -l <<<"$stale")" = 3 ] || fail "the killed run left '$stale', expected three new files"
  for name in $stale; do
    [ "$(stat -c '%U %a' "$name")" = "root 600" ] || fail "$name is $(stat -c '%U %a' "$name")"
  done
  snapshot
  run "${unprivileged[@]}" -- Tolvane new.txt
  expect_status 255
  for name in $stale; do expect_err_has "$name"; done
  [ -z "$out" ] || fail "stdout should be empty: ${out:0:300}"
  expect_unchanged
  newer=
  [ "$status" = 0 ] && newer=$(cat "$host/scripts/quickchat.cs")
  run -- Tolvane typo.txt
  expect_status 255
  expect_err_has "$T: Can't open typo.txt."
  if [ -n "$newer" ]; then
    [ "$(cat "$host/scripts/quickchat.cs" 2>/dev/null)" = "$newer" ] ||
      fail "the failed run replaced the newer outputs by the stale set"
  fi
  if [ -e "$host/scripts/quickchat.cs" ]; then
    [ "$(head -1 "$tool/MapFKeys.txt")" = "$(head -1 "$host/scripts/quickchat.cs")" ] &&
      [ "$(head -1 "$tool/MapNumpad.txt")" = "$(head -1 "$host/scripts/quickchat.cs")" ] || fail "a mixed set"
  fi
  ;;

brimmets-at-once)
  # Forty Brimmet runs at once in one tool folder, three times: a
  # temporary of another run that is gone by the time a run looks at it
  # is no leftover. Every run ends well, says nothing on standard error
  # and takes the short pause; the list is one run's, whole.
  printf 'Say("Team",2,"Hello!","hello");\n' >"$in/script.cs"
  run -- Brimmet script.cs
  cp "$tool/Brimmet.txt" "$work/list"
  for round in 1 2 3; do
    for n in $(seq 40); do
      (cd "$in" && start=$(date +%s%N) && "$B" script.cs >/dev/null 2>"$work/err$n" </dev/null
       echo "$? $(( ($(date +%s%N) - start) / 1000000 ))" >"$work/status$n") &
    done
    wait
    for n in $(seq 40); do
      read -r status ms <"$work/status$n"
      [ "$status" = 0 ] || fail "round $round, run $n ended with $status"
      [ -s "$work/err$n" ] && fail "round $round, run $n said: $(head -2 "$work/err$n")"
      [ "$ms" -lt 5000 ] || fail "round $round, run $n took the long pause ($ms ms)"
    done
  done
  cmp -s "$tool/Brimmet.txt" "$work/list" || fail "the list is not whole"
  expect_no_leftovers
  ;;

link-into-another-folder)
  # Two host folders whose quickchat.cs are links to one file in a third
  # folder: a run of each at once, the second started while the first is
  # in its commit (its renames and links slowed down). The runs take
  # turns on the folder behind the links too, so neither touches the
  # other's files there: both end well, the file behind the links is the
  # second run's, and nothing is left beside it.
  need_root
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  good_runs
  mkdir "$work/shared" "$work/other"
  cp -a "$tool" "$work/other/Tolvane" && mkdir "$work/other/scripts"
  mv "$host/scripts/quickchat.cs" "$work/shared/quickchat.cs"
  ln -s "$work/shared/quickchat.cs" "$host/scripts/quickchat.cs"
  ln -s "$work/shared/quickchat.cs" "$work/other/scripts/quickchat.cs"
  new_definitions
  (cd "$in" && exec strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2,link,linkat \
      -e inject=rename,renameat,renameat2,link,linkat:delay_exit=400000 \
      "$T" quickchats.txt >"$work/out1" 2>"$work/err1" </dev/null) &
  first=$!
  for tries in $(seq 100); do
    [ -n "$(find "$work/shared" "$tool" -name '*.new' -o -name '*.old')" ] && break
    sleep 0.05
  done
  [ "$tries" -lt 100 ] || fail "the first run did not reach its commit"
  (cd "$in" && exec "$work/other/Tolvane/Tolvane" new.txt >/dev/null 2>"$work/err2" </dev/null)
  status=$?
  wait "$first" || fail "the first run failed: $(cat "$work/err1")"
  [ -s "$work/err1" ] && fail "the first run said: $(cat "$work/err1")"
  expect_status 0
  said=$(cat "$work/err2")
  [ -z "$said" ] || [ "$said" = "$work/other/Tolvane/Tolvane: Waiting for another run in $work/shared." ] ||
    fail "the second run said: $said"
  # The second host's set is the second run's, the script behind the link
  # too, never the first run's committed after it.
  grep -qF '$qcT[0]="new";' "$work/shared/quickchat.cs" || fail "the file behind the links is not the second run's"
  [ "$(head -1 "$work/other/Tolvane/MapFKeys.txt")" = "$(head -1 "$work/shared/quickchat.cs")" ] ||
    fail "the second host's set is mixed: its maps are the second run's, quickchat.cs behind the link the first run's"
  [ -L "$host/scripts/quickchat.cs" ] && [ -L "$work/other/scripts/quickchat.cs" ] || fail "a link was replaced"
  left=$(find "$work/shared" "$tool" "$work/other" -name '*.tmp' -o -name '*.new' -o -name '*.old')
  [ -z "$left" ] || fail "left behind: $left"
  ;;

one-rename-fails)
  # One rename or link of the commit fails (EIO), that one alone: over
  # earlier outputs, and in a host with none yet. The run says so once,
  # naming the output, and its undo puts everything back: the folders are
  # as they were, the earlier outputs and nothing beside them (none at all
  # in the empty host), and no earlier content is said to be elsewhere. A
  # commit that gets over the failure puts the whole new set in place. A
  # traced run shows the commit's calls; each fails in a copy of the host
  # folder of its own, all at once, without the closing pause.
  good_runs
  new_definitions
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  reference_run
  cp -a "$host" "$work/empty"
  rm "$work/empty/scripts/quickchat.cs" "$work/empty/Tolvane"/Map*.txt
  calls=rename,renameat,renameat2,link,linkat
  unpaused=(-e trace=$calls,clock_nanosleep,nanosleep -e inject=clock_nanosleep,nanosleep:retval=0)
  # The calls of a run over the host folder $1, each as KIND:K, the Kth
  # call of its kind, as strace counts them.
  calls_of() {
    local h=$work/traced-$(basename "$1")
    cp -a "$1" "$h"
    (cd "$in" && strace -f -qq -o "$h.trace" "${unpaused[@]}" "$h/Tolvane/Tolvane" new.txt >/dev/null 2>&1 </dev/null)
    grep -oE "^([0-9]+ +)?[a-z0-9]+\(" "$h.trace" | sed -E 's/^[0-9]+ +//; s/\($//' | grep -xE "${calls//,/|}" | awk '{ print $0 ":" ++n[$0] }'
  }
  fail_alone() {
    local from=$1 kind=${2%:*} k=${2#*:} h=$work/$(basename "$1")-${2/:/-}
    cp -a "$from" "$h"
    (cd "$in" && strace -f -qq -o /dev/null "${unpaused[@]}" -e inject=$kind:error=EIO:when=$k \
        "$h/Tolvane/Tolvane" new.txt >/dev/null 2>"$h.err" </dev/null)
    echo $? >"$h.status"
  }
  for from in "$host" "$work/empty"; do
    calls_of "$from" >"$work/calls-$(basename "$from")"
    for call in $(cat "$work/calls-$(basename "$from")"); do fail_alone "$from" "$call" & done
  done
  wait
  for from in "$host" "$work/empty"; do
    row=$(basename "$from") failed=0
    [ "$(wc -l <"$work/calls-$row")" -ge 3 ] || fail "$row: the commit made $(wc -l <"$work/calls-$row") renames and links"
    for call in $(cat "$work/calls-$row"); do
      h=$work/$row-${call/:/-} err=$(cat "$h.err")
      if [ "$(cat "$h.status")" = 0 ]; then
        [ -z "$err" ] || fail "$row, $call failed: the run got over it, but said: $err"
        for output in scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt; do
          cmp -s "$h/$output" "$work/reference/$output" || fail "$row, $call failed: the run got over it, but $output is not new"
        done
        expect_no_run_files "$h"
        continue
      fi
      failed=$((failed + 1))
      [ "$(cat "$h.status")" = 255 ] || fail "$row, $call failed: the run ended with $(cat "$h.status")"
      grep -qxE "$h/Tolvane/Tolvane: Can't write ($h/scripts/quickchat.cs|$h/Tolvane/MapFKeys.txt|$h/Tolvane/MapNumpad.txt)\." <<<"$err" &&
        [ "$(wc -l <<<"$err")" = 1 ] || fail "$row, $call failed: the run said '$err'"
      for folder in Tolvane scripts; do
        diff -r --no-dereference "$from/$folder" "$h/$folder" >"$h.diff" 2>&1 ||
          fail "$row, $call failed: the $folder folder changed: $(head -3 "$h.diff")"
      done
    done
    [ "$failed" -ge 1 ] || fail "$row: no failing rename or link failed the run"
  done
  ;;

failed-commit-killed)
  # A commit that fails at one of its renames (EIO) undoes what it did,
  # and the run is killed right after, as it removes what is left of its
  # files: it must have left no complete new set behind, so the next run,
  # in the other form of the key maps, keeps the earlier plain maps. Each
  # rename that fails the run in a copy of the host folder of its own.
  good_runs
  new_definitions
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  renames=rename,renameat,renameat2
  killed_after_failure() {
    local n=$1 h=$work/fail-$1
    cp -a "$host" "$h"
    (cd "$in" && strace -f -qq -o /dev/null -e trace=$renames -e inject=$renames:error=EIO:when=$n \
        "$h/Tolvane/Tolvane" new.txt >/dev/null 2>&1 </dev/null)
    # A rename whose failure the commit gets over, or one that is never
    # made, is no case here.
    [ $? = 255 ] || { rm -rf "$h"; return; }
    rm -rf "$h" && cp -a "$host" "$h"
    (cd "$in" && strace -f -qq -o /dev/null -e trace=$renames,unlink,unlinkat \
        -e inject=$renames:error=EIO:when=$n -e inject=unlink,unlinkat:signal=KILL:when=1 \
        "$h/Tolvane/Tolvane" new.txt >/dev/null 2>&1 </dev/null)
    echo $? >"$h.killed"
    (cd "$in" && "$h/Tolvane/Tolvane" -html quickchats.txt >/dev/null 2>"$h.next" </dev/null)
    echo $? >"$h.next-status"
  }
  for n in $(seq 1 12); do killed_after_failure "$n" & done
  wait
  cases=0
  for n in $(seq 1 12); do
    h=$work/fail-$n
    [ -e "$h" ] || continue
    cases=$((cases + 1))
    [ "$(cat "$h.killed")" = 137 ] || fail "after rename $n failed the run was not killed in its undo: $(cat "$h.killed")"
    [ "$(cat "$h.next-status")" = 0 ] || fail "after rename $n failed the next run failed: $(cat "$h.next")"
    for map in MapFKeys.txt MapNumpad.txt; do
      cmp -s "$h/Tolvane/$map" "$work/before/Tolvane/$map" ||
        fail "after rename $n failed and the run was killed, $map is no longer the earlier one"
    done
    expect_no_run_files "$h"
  done
  [ "$cases" -ge 3 ] || fail "only $cases renames failed the run"
  ;;

linked-outputs-after-kills)
  # Outputs that are links into another folder, one relative, one
  # absolute: a run killed with its temporaries written, and killed at
  # each of the renames and links of its commit, leaves its files beside
  # the files behind the links. The next run finds them there and puts
  # them right: nothing of the runs' own is left anywhere, and the links
  # stay. Each kill point in a copy of the host folder of its own.
  good_runs
  mkdir "$host/elsewhere"
  mv "$tool/MapFKeys.txt" "$host/elsewhere/keys.txt"
  ln -s ../elsewhere/keys.txt "$tool/MapFKeys.txt"
  new_definitions
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  kill_at() {
    local call=$1 k=$2 h=$work/kill-$1-$2
    cp -a "$host" "$h"
    mv "$h/scripts/quickchat.cs" "$h/elsewhere/chat.cs"
    ln -s "$h/elsewhere/chat.cs" "$h/scripts/quickchat.cs"
    (cd "$in" && strace -f -qq -o /dev/null -e trace=$call -e inject=$call:signal=KILL:when=$k \
        "$h/Tolvane/Tolvane" new.txt >/dev/null 2>&1 </dev/null)
    echo $? >"$h.killed"
    run_files "$h" >"$h.left"
    (cd "$in" && "$h/Tolvane/Tolvane" quickchats.txt >/dev/null 2>"$h.next" </dev/null)
    echo $? >"$h.next-status"
  }
  points="fsync:1"
  for k in $(seq 1 9); do points="$points rename:$k renameat2:$k link:$k"; done
  for point in $points; do kill_at "${point%:*}" "${point#*:}" & done
  wait
  killed=0
  for point in $points; do
    h=$work/kill-${point%:*}-${point#*:}
    [ "$(cat "$h.killed")" = 137 ] || continue
    killed=$((killed + 1))
    grep -q elsewhere "$h.left" && echo "$point" >>"$work/left-behind-links"
    [ "$(cat "$h.next-status")" = 0 ] && [ ! -s "$h.next" ] ||
      fail "killed at $point, the next run said: $(cat "$h.next")"
    expect_no_run_files "$h"
    [ -L "$h/Tolvane/MapFKeys.txt" ] && [ -L "$h/scripts/quickchat.cs" ] || fail "killed at $point, a link was replaced"
    expect_same_file "$h/elsewhere/keys.txt" "$here/golden/MapFKeys.txt"
    expect_same_file "$h/elsewhere/chat.cs" "$here/golden/quickchat.cs"
  done
  [ -s "$work/left-behind-links" ] && [ "$killed" -ge 5 ] ||
    fail "of $killed kill points none left files behind the links"
  ;;

second-run-in-commit)
  # A second run started while the first is in its commit: strace slows
  # each of the first run's renames and links, or holds it at each
  # removal of the names that kept its earlier outputs, once its new set
  # is in place. From the same tool folder, or from another tool folder
  # on the same scripts folder. The second waits for its turn and says
  # so, before it settles anything of what it finds: the set-aside names
  # of a run alive are not a run's that ended. The first ends well and
  # says nothing, and the outputs in place come from one run or the
  # other, with nothing left behind.
  good_runs
  other=$host/Other
  mkdir "$other" && cp "$T" "$tool/Tolvane.cs" "$other/"
  printf '"first" "run"\n' >"$in/first.txt"
  printf '"second" "run"\n' >"$in/second.txt"
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  # In its commit: an earlier script set aside; at its removals: every
  # earlier output set aside, no new file left to put in place.
  in_commit() { compgen -G "$host/scripts/quickchat.cs.*.old" >/dev/null; }
  at_removals() {
    [ "$(run_files "$tool" "$host/scripts" | grep -c '\.old$')" = 3 ] &&
      [ "$(run_files "$tool" "$host/scripts" | grep -vc '\.old$')" = 0 ]
  }
  slow=rename,renameat,renameat2,link,linkat removals=unlink,unlinkat
  for row in "renames $tool" "renames $other" "removals $tool"; do
    read -r held second_tool <<<"$row"
    if [ "$held" = renames ]; then
      hold=(-e trace=$slow -e inject=$slow:delay_exit=700000) reached=in_commit
    else
      hold=(-e trace=$removals -e inject=$removals:delay_enter=1000000) reached=at_removals
    fi
    (cd "$in" && strace -f -qq -o /dev/null "${hold[@]}" \
        "$T" first.txt >"$work/out1" 2>"$work/err1" </dev/null) &
    first=$!
    for _ in $(seq 600); do
      $reached && break
      sleep 0.05
    done
    row="second run in ${second_tool#"$host/"}, the first held at its $held"
    $reached || fail "$row: the first run never came there"
    (cd "$in" && exec "$second_tool/Tolvane" second.txt >"$work/out2" 2>"$work/err2" </dev/null)
    status2=$?
    wait "$first"
    status1=$?
    said1=$(cat "$work/err1") said2=$(cat "$work/err2")
    [ "$status1" = 0 ] && [ -z "$said1" ] || fail "$row: the first run ended with $status1: $said1"
    [ "$status2" = 0 ] || fail "$row: the second run ended with $status2: $said2"
    [ "$said2" = "$second_tool/Tolvane: Waiting for another run in $host/scripts." ] ||
      [ "$said2" = "$second_tool/Tolvane: Waiting for another run in $second_tool." ] ||
      fail "$row: the second run did not wait for the first: '$said2'"
    grep -qF '$qcT[0]="second";' "$host/scripts/quickchat.cs" || fail "$row: the script is not the second run's"
    for map in "$second_tool/MapFKeys.txt" "$second_tool/MapNumpad.txt"; do
      [ "$(head -1 "$map")" = "$(head -1 "$host/scripts/quickchat.cs")" ] || fail "$row: $map is not the second run's"
    done
    expect_no_run_files "$tool" "$other" "$host/scripts"
  done
  ;;

no-rename-noreplace | no-hard-links)
  # A file system without renameat2's RENAME_NOREPLACE (EINVAL, as some
  # network and FUSE file systems give), one without hard links (link
  # fails with EPERM, as FAT and exFAT give), and one without either:
  # runs over existing outputs work as anywhere else and leave nothing
  # behind.
  good_runs
  new_definitions
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  reference_run
  if [ "$CASE_NAME" = no-rename-noreplace ]; then
    file_systems=("renameat2:EINVAL")
  else
    file_systems=("link,linkat:EPERM" "link,linkat:EPERM renameat2:EINVAL")
  fi
  for lacking in "${file_systems[@]}"; do
    inject=()
    for fault in $lacking; do inject+=(-e "inject=${fault%:*}:error=${fault#*:}"); done
    for definitions in new.txt quickchats.txt; do
      (cd "$in" && strace -f -qq -o /dev/null -e trace=renameat2,link,linkat "${inject[@]}" \
          "$T" $definitions >"$work/out" 2>"$work/err" </dev/null)
      status=$? err=$(cat "$work/err")
      [ "$status" = 0 ] && [ -z "$err" ] || fail "$lacking, $definitions: the run ended with $status: $err"
      expect_no_run_files "$tool" "$host/scripts"
      if [ $definitions = new.txt ]; then
        for output in scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt; do
          expect_same_file "$host/$output" "$work/reference/$output"
        done
      else
        expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
        expect_same_file "$tool/MapFKeys.txt" "$here/golden/MapFKeys.txt"
      fi
    done
  done
  ;;

leftovers-not-settled)
  # What an ended run left cannot be settled: its temporary cannot be
  # removed (unlink fails with EIO), or its complete set cannot be put in
  # place (its first rename fails). The run says which file, with the
  # long pause, so that the message stays on the screen to be read.
  good_runs
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  token=5eed00000001
  for row in tolvane-temporary brimmet-temporary tolvane-set; do
    case $row in
      tolvane-temporary)
        program=Tolvane args=quickchats.txt left=$host/scripts/quickchat.cs.$token.tmp said="Can't remove $left."
        echo "half" >"$left"
        inject=(-e trace=unlink,unlinkat -e inject=unlink,unlinkat:error=EIO) ;;
      brimmet-temporary)
        program=Brimmet args=script.cs left=$tool/Brimmet.txt.$token.tmp said="Can't remove $left."
        echo "half" >"$left"
        inject=(-e trace=unlink,unlinkat -e inject=unlink,unlinkat:error=EIO) ;;
      tolvane-set)
        program=Tolvane args=quickchats.txt left= said="$host/scripts/quickchat.cs"
        for output in scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt; do
          cp "$host/$output" "$host/$output.$token.new"
        done
        inject=(-e trace=rename,renameat -e inject=rename,renameat:error=EIO:when=1) ;;
    esac
    start=$(date +%s%N)
    (cd "$in" && strace -f -qq -o /dev/null "${inject[@]}" "$tool/$program" $args >"$work/out" 2>"$work/err" </dev/null)
    status=$? err=$(cat "$work/err") ms=$(( ($(date +%s%N) - start) / 1000000 ))
    grep -qF -- "$said" <<<"$err" || fail "$row: stderr does not name '$said': $err"
    [ "$ms" -ge 5000 ] || fail "$row: ran $ms ms, expected the long pause"
    [ -z "$left" ] || [ -e "$left" ] || fail "$row: $left is gone"
    rm -f "$left"
    # The next run settles what is left.
    run -- $program $args
    expect_status 0
    expect_err ""
    expect_no_run_files "$tool" "$host/scripts"
  done
  ;;

*)
  fail "no such case"
  ;;
esac

finish_case
