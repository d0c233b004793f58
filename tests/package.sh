#!/usr/bin/env bash
# Checks the zip that CPack makes from the install rules: it holds exactly
# the install tree, unpacks to the tool folder with the scripts folder
# beside it, and the programs in it run from where they were unpacked.
#
#   package.sh BUILD_DIR SOURCE_DIR [RUNNER...]
#
# EXE is the programs' file name suffix; OBJDUMP, when set for a Windows
# build, lists the DLLs that the programs import.
set -u
build=$1 source=$2
shift 2
runner=("$@")
exe=${EXE:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL [package]: $*"; failures=$((failures + 1)); }

# The package, made afresh in a scratch folder, and the install tree that
# it should hold.
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; exit 1; }
zips=("$work"/pkg/*.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || { fail "expected one zip, got: ${zips[*]}"; exit 1; }
echo "made $(basename "${zips[0]}")"
cmake --install "$build" --prefix "$work/installed" >/dev/null ||
  { fail "cmake --install failed"; exit 1; }

mkdir "$work/host"
(cd "$work/host" && cmake -E tar xf "${zips[0]}") || { fail "the zip does not unpack"; exit 1; }
diff -r "$work/installed" "$work/host" || fail "the zip differs from the install tree"

top=$(cd "$work/host" && ls -A | tr '\n' ' ')
[ "$top" = "Tolvane scripts " ] || fail "the zip unpacks to '$top', expected the tool folder and scripts"
[ -d "$work/host/scripts" ] && [ -z "$(ls -A "$work/host/scripts")" ] ||
  fail "scripts is not an empty folder"
for name in "Tolvane$exe" "Brimmet$exe" Tolvane.cs README.txt; do
  [ -f "$work/host/Tolvane/$name" ] || fail "the tool folder lacks $name"
done
cmp -s "$work/host/Tolvane/Tolvane.cs" "$source/tool/Tolvane.cs" || fail "Tolvane.cs differs from tool/Tolvane.cs"
grep -q '^## Installing'$'\r''$' "$work/host/Tolvane/README.txt" ||
  fail "README.txt lacks the README's user section with CR LF line ends"

# A bare Windows system has its own system DLLs and nothing else.
if [ "$exe" = .exe ] && [ -n "${OBJDUMP:-}" ]; then
  for program in Tolvane Brimmet; do
    dlls=$("$OBJDUMP" -p "$work/host/Tolvane/$program.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
      tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    [ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "$program.exe imports $dlls"
  done
fi

# The unpacked generator runs on the example and writes the known outputs.
mkdir "$work/in"
cp "$source/examples/quickchats.txt" "$work/in/"
(cd "$work/in" && "${runner[@]}" "$work/host/Tolvane/Tolvane$exe" quickchats.txt \
    >"$work/out" 2>"$work/err" </dev/null) || fail "the unpacked Tolvane failed: $(cat "$work/err")"
for file in scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt; do
  cmp -s "$work/host/$file" "$source/tests/golden/${file#*/}" || fail "$file differs from the golden one"
done

exit $((failures > 0))
