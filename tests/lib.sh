# What the scripts that run the real programs share: sourced after
# CASE_NAME is set, and `runner` where the programs are started by another
# program (wine for the Windows build; EXE is then their file name suffix,
# ".exe"). Makes a fresh work folder $work, removed at the end, and the
# helpers below; make_host puts a host folder in it.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=${EXE:-}
[ -n "${runner+set}" ] || runner=()
unprivileged=()

work=$(mktemp -d)
cleanup_hooks=()
end_case() {
  local hook
  for hook in "${cleanup_hooks[@]}"; do eval "$hook"; done
  chmod -R u+rwx "$work" 2>/dev/null
  rm -rf "$work"
}
trap end_case EXIT
chmod 755 "$work"

failures=0
fail() { echo "FAIL [$CASE_NAME]: $*"; failures=$((failures + 1)); }
finish_case() { exit $((failures > 0)); }

# make_host TOOL_SRC: a host folder $host with the tool folder $tool (the
# programs $T and $B and Tolvane.cs, from the staged tool folder TOOL_SRC),
# its scripts folder, and an input folder $in to run the programs in.
make_host() {
  host=$work/host tool=$work/host/Tolvane in=$work/in
  mkdir -p "$tool" "$host/scripts" "$in"
  cp "$1/Tolvane$exe" "$1/Brimmet$exe" "$1/Tolvane.cs" "$tool/"
  T="$tool/Tolvane$exe" B="$tool/Brimmet$exe"
}

# Cases that make mounts, devices or other users' files need root; they
# fail, never skip, without it.
need_root() { [ "$(id -u)" = 0 ] || { fail "this case needs root"; finish_case; }; }

# The programs as an unprivileged user, for whom permissions hold: after
# use_unprivileged, "${unprivileged[@]}" is the wrapper that runs them so
# (nothing when the tests do not run as root), and the host and input
# folders are that user's.
use_unprivileged() {
  if [ "$(id -u)" = 0 ]; then
    unprivileged=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown -R nobody:nogroup "$host" "$in"
  else
    unprivileged=()
  fi
}

# run [WRAPPER...] -- PROGRAM ARGS...: runs the program in $in, with the
# wrapper's limits or user; sets status, out, err and ms, how long it ran.
run() {
  local wrap=()
  while [ "$1" != -- ]; do wrap+=("$1"); shift; done
  shift
  local program=$1
  shift
  local start end
  start=$(date +%s%N)
  (cd "$in" && "${wrap[@]}" "${runner[@]}" "$tool/$program$exe" "$@" \
      >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  end=$(date +%s%N)
  ms=$(( (end - start) / 1000000 ))
  out=$(tr -d '\r\000' <"$work/out")
  err=$(tr -d '\r\000' <"$work/err")
}

# disk KB PROGRAM ARGS...: a child whose files may grow to KB kilobytes and
# that gets an error instead of SIGXFSZ when it writes more: a disk that
# fills up mid-run.
printf '#!/usr/bin/env bash\nulimit -f "$1" && shift && trap "" XFSZ && exec "$@"\n' >"$work/disk"
chmod 755 "$work/disk"
disk=$work/disk

# The path as the programs see it: under Wine its Windows form (Z:\...),
# with the system's separator $sep. winepath itself cuts long paths short,
# so it is asked about $work alone, once.
sep=/
[ -n "$exe" ] && sep='\'
shown_path() {
  if [ -z "$exe" ] || [ ${#runner[@]} = 0 ]; then
    printf '%s\n' "$1"
    return
  fi
  [ -s "$work/.shown" ] || "${runner[@]}" winepath -w "$work" | tr -d '\r' >"$work/.shown"
  local below=${1#"$work"}
  printf '%s\n' "$(cat "$work/.shown")${below//\//\\}"
}

# Console output is the platform's own: on Windows every line ends in CR
# LF, elsewhere in a bare LF. Looks at what the last run wrote as it is,
# before `out` and `err` drop the CRs.
expect_console_line_ends() {
  local stream lf cr crlf
  for stream in out err; do
    lf=$(tr -cd '\n' <"$work/$stream" | wc -c)
    cr=$(tr -cd '\r' <"$work/$stream" | wc -c)
    crlf=$(grep -c $'\r$' "$work/$stream")
    if [ -n "$exe" ]; then
      [ "$cr" = "$lf" ] && [ "$crlf" = "$lf" ] ||
        fail "standard $stream has $lf line feeds and $cr CRs, $crlf of them before a line feed"
    else
      [ "$cr" = 0 ] || fail "standard $stream has $cr CRs"
    fi
  done
}

expect_status() { [ "$status" = "$1" ] || fail "status $status, expected $1; stderr: ${err:0:300}"; }
expect_err() { [ "$err" = "$1" ] || fail "stderr is '${err:0:300}', expected '$1'"; }
expect_err_has() { grep -qF -- "$1" <<<"$err" || fail "stderr lacks '$1': ${err:0:300}"; }
expect_out_has() { grep -qF -- "$1" <<<"$out" || fail "stdout lacks '$1': ${out:0:300}"; }
expect_same_file() {
  cmp -s "$1" "$2" || { fail "$1 differs from $2"; diff <(od -c "$2") <(od -c "$1") | head -20; }
}
expect_no_file() { [ ! -e "$1" ] || fail "$1 should not exist"; }

# The folders as the first good run left them, to compare after a failure.
snapshot() { rm -rf "$work/before"; mkdir "$work/before"; cp -a "$tool" "$host/scripts" "$work/before/"; }
expect_unchanged() {
  local what
  for what in Tolvane scripts; do
    [ -e "$work/before/$what" ] || [ -e "$host/$what" ] || continue
    diff -r --no-dereference "$work/before/$what" "$host/$what" >"$work/diff" 2>&1 ||
      fail "the $what folder changed: $(head -5 "$work/diff")"
  done
}

# A failing run: status 255, exactly the one message, nothing changed.
expect_failure() {
  expect_status 255
  expect_err "$1"
  [ -z "$out" ] || fail "stdout should be empty: ${out:0:300}"
  expect_unchanged
}

# A good first run of both programs, whose outputs a failure must keep.
good_runs() {
  cp "$here/../examples/quickchats.txt" "$in/quickchats.txt"
  printf 'Say("Team",2,"Hello!","hello");\n' >"$in/script.cs"
  run -- Tolvane quickchats.txt
  expect_status 0
  run -- Brimmet script.cs
  expect_status 0
  # The outputs belong to whoever runs the failing run, as an author's own.
  if [ ${#unprivileged[@]} -gt 0 ]; then chown -R nobody:nogroup "$host"; fi
  snapshot
}

entries() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "\"T%d\" \"W%d\"\n", i, i }'; }
says() { awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++) printf "Say(\"Team\",1,\"T%d\",\"W%d\");\n", i, i }'; }

# The temporaries and set-aside files that runs have left in the tool and
# scripts folders.
leftovers() { find "$tool" "$host/scripts" -name '*.tmp' -o -name '*.old' | sort; }
expect_no_leftovers() {
  local left
  left=$(leftovers)
  [ -z "$left" ] || fail "left behind: $left"
}

# feed_slowly INPUT COMMAND...: makes INPUT in $in a pipe that delivers
# what COMMAND prints at once and then holds back the end of the input, so
# that a run on it stops in the middle; sets writer, which goes on until
# stop_slow.
# After a Tolvane run killed in the middle: it left its three temporaries,
# and the next run, in the other form of the key maps, removes them and
# writes its own outputs, leaving the earlier plain maps as they were.
expect_next_run_puts_right() {
  [ "$(leftovers | wc -l)" = 3 ] || fail "the killed run left $(leftovers | wc -l) temporaries, expected 3"
  run -- Tolvane -html quickchats.txt
  expect_status 0
  expect_err ""
  expect_no_leftovers
  expect_same_file "$tool/MapFKeys.html" "$here/golden/MapFKeys.html"
  expect_same_file "$host/scripts/quickchat.cs" "$here/golden/quickchat.cs"
  expect_same_file "$tool/MapFKeys.txt" "$work/before/Tolvane/MapFKeys.txt"
}

# A slow Brimmet run, whose temporary was $1, while other runs went on
# beside it: its temporary is untouched, and it ends well with its list.
expect_live_brimmet_unharmed() {
  [ "$(leftovers)" = "$1" ] || fail "the live run's temporary $1 is now '$(leftovers)'"
  stop_slow
  wait "$pid" || fail "the slow run failed: $(cat "$work/err")"
  grep -q 'Say("Everybody",1,"T199999","W199999");' "$tool/Brimmet.txt" || fail "the list is not the slow run's"
  expect_no_leftovers
}

feed_slowly() {
  local input=$1
  shift
  rm -f "$in/$input"
  mkfifo "$in/$input"
  "$@" >"$work/lines"
  (cat "$work/lines" && exec sleep 60) >"$in/$input" &
  writer=$!
}

# start_slow PROGRAM INPUT [ENV...]: starts a run on a slowly fed input of
# many lines, caught in the middle with its temporaries written; sets pid.
start_slow() {
  local program=$1 input=$2
  shift 2
  if [ "$program" = Tolvane ]; then feed_slowly "$input" entries 200000; else feed_slowly "$input" says 200000; fi
  (cd "$in" && exec env "$@" "${runner[@]}" "$tool/$program$exe" "$input" \
      >"$work/out" 2>"$work/err" </dev/null) &
  pid=$!
  # Written: the temporaries hold at least a megabyte.
  local tries
  for tries in $(seq 200); do
    [ "$(leftovers | xargs -r -d '\n' cat 2>/dev/null | head -c 1048576 | wc -c)" -ge 1048576 ] && return 0
    sleep 0.1
  done
  fail "the run did not get going"
}
stop_slow() { kill "$writer" 2>/dev/null; wait "$writer" 2>/dev/null; }
