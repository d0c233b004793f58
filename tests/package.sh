#!/usr/bin/env bash
# Checks the package that CPack made from the install rules (the zip on
# Windows, the gzipped tarball on Linux): it holds exactly the install
# tree, which is the tool folder alone; the programs in it run from where
# they were unpacked, fail plainly where the host's scripts folder is
# missing, and on Windows carry their version resource and manifest.
#
#   package.sh PACKAGE_DIR BUILD_DIR SOURCE_DIR [RUNNER...]
#
# PACKAGE_DIR holds the package alone. EXE is the programs' file name
# suffix; for a Windows build OBJDUMP lists the DLLs that the programs
# import, RC (MinGW's windres) reads their resources back, and VERSION is
# the project's version that they must carry.
set -uo pipefail
packages=$1 build=$2 source=$3
shift 3
runner=("$@")
CASE_NAME=package
source "$(dirname "$0")/lib.sh"

shopt -s nullglob
archives=("$packages"/*.zip "$packages"/*.tar.gz)
shopt -u nullglob
[ ${#archives[@]} -eq 1 ] || { fail "expected one package in $packages, got: ${archives[*]:-none}"; exit 1; }
archive=${archives[0]}
echo "checking $(basename "$archive")"
case $exe,$archive in
  .exe,*-win64.zip | ,*-Linux.tar.gz) ;;
  *) fail "$(basename "$archive") is not the package for this system" ;;
esac
cmake --install "$build" --prefix "$work/installed" >/dev/null ||
  { fail "cmake --install failed"; exit 1; }

mkdir "$work/host"
(cd "$work/host" && cmake -E tar xf "$archive") || { fail "the package does not unpack"; exit 1; }
diff -r "$work/installed" "$work/host" || fail "the package differs from the install tree"

top=$(cd "$work/host" && ls -A | tr '\n' ' ')
[ "$top" = "Tolvane " ] || fail "the package unpacks to '$top', expected the tool folder alone"
tool=$work/host/Tolvane
for name in "Tolvane$exe" "Brimmet$exe" Tolvane.cs README.txt CHANGELOG.txt Tolvane.html; do
  [ -f "$tool/$name" ] || fail "the tool folder lacks $name"
done
cmp -s "$tool/Tolvane.cs" "$source/tool/Tolvane.cs" || fail "Tolvane.cs differs from tool/Tolvane.cs"
grep -q '^## Installing'$'\r''$' "$tool/README.txt" ||
  fail "README.txt lacks the README's user section with CR LF line ends"
cmp -s <(tr -d '\r' <"$tool/CHANGELOG.txt") "$source/CHANGELOG.md" && grep -q $'\r$' "$tool/CHANGELOG.txt" ||
  fail "CHANGELOG.txt is not the change log with CR LF line ends"

# On Linux the tarball keeps the programs runnable and the rest plain.
if [ -z "$exe" ]; then
  modes=$(tar tvzf "$archive" | awk '{print $1, $NF}' | sort -k2 | tr '\n' ';')
  want="drwxr-xr-x Tolvane/;-rwxr-xr-x Tolvane/Brimmet;-rw-r--r-- Tolvane/CHANGELOG.txt;"
  want+="-rw-r--r-- Tolvane/README.txt;"
  want+="-rwxr-xr-x Tolvane/Tolvane;-rw-r--r-- Tolvane/Tolvane.cs;-rw-r--r-- Tolvane/Tolvane.html;"
  [ "$modes" = "$want" ] || fail "the tarball's entries are '$modes', expected '$want'"
fi

# A bare Windows system has its own system DLLs and nothing else. Each
# program names itself, the product and the project's version, and its
# manifest runs it as the user who starts it on the Windows versions it
# names, with long paths.
resource_value() { sed -n "s/^ *VALUE \"$1\", \"\(.*\)\"$/\1/p" "$work/$2.rc"; }
manifest_of() {
  sed -n '/^1 24 /,/^END/p' "$work/$1.rc" | sed -n 's/^ *"\(.*\)"$/\1/p' |
    sed 's/""/"/g; s/\\n$//' >"$work/$1.manifest"
}
if [ "$exe" = .exe ]; then
  for program in Tolvane Brimmet; do
    dlls=$("$OBJDUMP" -p "$tool/$program.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' |
      tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    [ "$dlls" = "kernel32.dll msvcrt.dll " ] || fail "$program.exe imports $dlls"

    "$RC" -i "$tool/$program.exe" -O rc | tr -d '\r' >"$work/$program.rc" ||
      fail "$program.exe has no resources"
    case $program in
      Tolvane) description="Tolvane, the quickchat generator" ;;
      Brimmet) description="Brimmet, the Say filter" ;;
    esac
    numeric=$(echo "$VERSION.0.0.0" | cut -d. -f1-4 | sed 's/\./, /g')
    grep -qx " FILEVERSION $numeric" "$work/$program.rc" || fail "$program.exe: FILEVERSION is not $numeric"
    for pair in "FileDescription=$description" "FileVersion=$VERSION" "ProductVersion=$VERSION" \
        "ProductName=Tolvane and Brimmet" "OriginalFilename=$program.exe" \
        "LegalCopyright=Copyright (C) the Tolvane and Brimmet project"; do
      got=$(resource_value "${pair%%=*}" "$program")
      [ "$got" = "${pair#*=}" ] || fail "$program.exe: ${pair%%=*} is '$got', expected '${pair#*=}'"
    done

    manifest_of "$program"
    python3 - "$work/$program.manifest" "$description" <<'PYTHON' || fail "$program.exe: the manifest is wrong"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = {"v1": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3",
      "c": "urn:schemas-microsoft-com:compatibility.v1",
      "ws": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
problems = []
def expect(ok, what):
    if not ok:
        problems.append(what)
expect(root.findtext("v1:description", namespaces=ns) == sys.argv[2], "description")
level = root.find(".//v3:requestedExecutionLevel", ns)
expect(level is not None and level.get("level") == "asInvoker", "asInvoker")
oses = {e.get("Id") for e in root.findall(".//c:supportedOS", ns)}
expect("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}" in oses, "Windows 10 and 11 supported")
expect("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}" in oses, "Windows 7 supported")
expect(root.findtext(".//ws:longPathAware", namespaces=ns) == "true", "longPathAware")
for p in problems:
    print("manifest:", p)
sys.exit(1 if problems else 0)
PYTHON
  done
fi

# Unpacked where there is no scripts folder beside it, Tolvane fails
# before it writes anything and names the folder that it needs.
in=$work/in
mkdir "$in"
cp "$source/examples/quickchats.txt" "$in/"
run -- Tolvane quickchats.txt
expect_status 255
expect_err "$(shown_path "$tool")${sep}Tolvane$exe: Can't open $(shown_path "$work/host")${sep}scripts${sep}quickchat.cs."
[ "$(cd "$tool" && ls | wc -l)" = 6 ] || fail "Tolvane without a scripts folder wrote: $(ls "$tool")"

# Beside the host's scripts folder, the unpacked generator runs on the
# example and writes the known outputs.
mkdir "$work/host/scripts"
run -- Tolvane quickchats.txt
expect_status 0
for file in scripts/quickchat.cs Tolvane/MapFKeys.txt Tolvane/MapNumpad.txt; do
  cmp -s "$work/host/$file" "$source/tests/golden/${file#*/}" || fail "$file differs from the golden one"
done

finish_case
