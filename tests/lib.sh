# What the scripts that run the real programs against faults share:
# sourced after CASE_NAME and TOOL_SRC are set. Makes a fresh host folder
# ($host, with the tool folder $tool, its scripts folder and an input
# folder $in), removed at the end, and the helpers below.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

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
host=$work/host tool=$work/host/Tolvane in=$work/in
mkdir -p "$tool" "$host/scripts" "$in"
cp "$TOOL_SRC/Tolvane" "$TOOL_SRC/Brimmet" "$TOOL_SRC/Tolvane.cs" "$tool/"
T="$tool/Tolvane" B="$tool/Brimmet"

failures=0
fail() { echo "FAIL [$CASE_NAME]: $*"; failures=$((failures + 1)); }
finish_case() { exit $((failures > 0)); }

# Cases that make mounts, devices or other users' files need root; they
# fail, never skip, without it.
need_root() { [ "$(id -u)" = 0 ] || { fail "this case needs root"; finish_case; }; }

# run [WRAPPER...] -- PROGRAM ARGS...: runs the program in $in, with the
# wrapper's limits or user; sets status, out and err.
run() {
  local wrap=()
  while [ "$1" != -- ]; do wrap+=("$1"); shift; done
  shift
  local program=$1
  shift
  (cd "$in" && "${wrap[@]}" "$tool/$program" "$@" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  out=$(tr -d '\r\000' <"$work/out")
  err=$(tr -d '\r\000' <"$work/err")
}

# disk KB PROGRAM ARGS...: a child whose files may grow to KB kilobytes and
# that gets an error instead of SIGXFSZ when it writes more: a disk that
# fills up mid-run.
printf '#!/usr/bin/env bash\nulimit -f "$1" && shift && trap "" XFSZ && exec "$@"\n' >"$work/disk"
chmod 755 "$work/disk"
disk=$work/disk

# The programs as an unprivileged user, for whom permissions hold.
if [ "$(id -u)" = 0 ]; then
  unprivileged=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown -R nobody:nogroup "$host" "$in"
else
  unprivileged=()
fi

expect_status() { [ "$status" = "$1" ] || fail "status $status, expected $1; stderr: ${err:0:300}"; }
expect_err() { [ "$err" = "$1" ] || fail "stderr is '${err:0:300}', expected '$1'"; }
expect_out_has() { grep -qF -- "$1" <<<"$out" || fail "stdout lacks '$1': ${out:0:300}"; }
expect_same_file() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }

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
