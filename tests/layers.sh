#!/usr/bin/env bash
# The layers of the tree, as the includes show them, checked on every file,
# built on this system or not. Each folder includes from the folders below
# it alone:
#
#   frame/os    the system layer: nothing of the tree
#   frame       frame/os, and only from its sources, never from a header
#   generator   frame             filter     frame
#   testing     frame, generator, filter
#   fuzz        frame, generator, filter, testing
#   bench       nothing of the tree: it runs the programs
#
# A unit test (NAME_test.cc) includes what its folder may, and testing;
# the table of the system layer's file calls (frame/os/seam.h), which a
# test may change, only a test includes, or the system layer itself.
# Every include names a header beside the including file or a path from
# the top of the tree. The build refuses most of the same includes, since
# a library gives only its own headers to the targets that link it
# (cmake/published_headers.cmake); this checks the sources it does not
# build too, such as the other system's.
#
#   layers.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
failures=0
fail() { echo "FAIL [layers]: $*"; failures=$((failures + 1)); }

declare -A below=(
  [frame/os]=""
  [frame]="frame/os"
  [generator]="frame"
  [filter]="frame"
  [testing]="frame generator filter"
  [fuzz]="frame generator filter testing"
  [bench]=""
  [tests]="frame/os frame generator"
)

# The layer of a path: its first folder, or frame/os.
layer_of() {
  case $1 in
    frame/os/*) echo frame/os ;;
    */*) echo "${1%%/*}" ;;
    *) echo . ;;
  esac
}

# Whether `file` of layer `from` may include a header of layer `to`.
may_include() {
  local file=$1 from=$2 to=$3 allowed
  [ "$from" = "$to" ] && return 0
  allowed=" ${below[$from]-} "
  case $file in *_test.cc) allowed+="testing " ;; esac
  case $allowed in *" $to "*) ;; *) return 1 ;; esac
  # The system layer is reached from the frame's sources, never its headers.
  if [ "$to" = frame/os ] && [ "$from" = frame ]; then
    case $file in *.h) return 1 ;; esac
  fi
  return 0
}

while IFS= read -r file; do
  folder=$(dirname "$file")
  from=$(layer_of "$file")
  while IFS= read -r header; do
    if [ -e "$folder/$header" ] && [ "${header#*/}" = "$header" ]; then
      continue  # beside the including file
    fi
    [ -e "$header" ] || { fail "$file includes \"$header\", which is neither beside it nor a path from the top"; continue; }
    to=$(layer_of "$header")
    may_include "$file" "$from" "$to" ||
      fail "$file ($from) includes \"$header\" of $to, which is not below it"
    # The table of the calls that change files is the tests' to change.
    if [ "$header" = frame/os/seam.h ]; then
      case $file in *_test.cc | tests/*) ;; *) fail "$file includes \"$header\", which only tests may" ;; esac
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- '*.cc' '*.h')
exit $((failures > 0))
