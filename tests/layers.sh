#!/usr/bin/env bash
# The layers of the tree, as the includes show them: the system layer
# frame/os is reached by the frame's own sources alone, never by a header
# of the frame nor by the programs, tests or tools above it; and every
# include names a header beside the including file or a path from the top
# of the tree.
#
#   layers.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
failures=0
fail() { echo "FAIL [layers]: $*"; failures=$((failures + 1)); }

while IFS= read -r file; do
  folder=$(dirname "$file")
  while IFS= read -r header; do
    if [ -e "$folder/$header" ] && [ "${header#*/}" = "$header" ]; then
      continue  # beside the including file
    fi
    [ -e "$header" ] || { fail "$file includes \"$header\", which is neither beside it nor a path from the top"; continue; }
    case $header in
      frame/os/*)
        case $file in
          frame/os/*) ;;
          frame/*.h) fail "$file, a header of the frame, includes \"$header\" of the system layer" ;;
          frame/*.cc) ;;
          *) fail "$file includes \"$header\" of the system layer, which only the frame may use" ;;
        esac
        ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -- '*.cc' '*.h')
exit $((failures > 0))
