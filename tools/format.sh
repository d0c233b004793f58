#!/usr/bin/env bash
# Formats the C++ sources with clang-format by .clang-format:
#   bash tools/format.sh            rewrites every file that is off
#   bash tools/format.sh --check    changes nothing; fails on any such file
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/deps.sh
need_packages "clang-format-$CLANG_VERSION"
format=clang-format-$CLANG_VERSION

mapfile -d '' files < <(git ls-files -z -- '*.cc' '*.h')
if [ "${1:-}" = --check ]; then
  if ! "$format" --dry-run --Werror "${files[@]}" 2>"${TMPDIR:-/tmp}/format.$$"; then
    grep -E '^[^ ].*: (error|warning):' "${TMPDIR:-/tmp}/format.$$" | cut -d: -f1 | sort -u |
      sed 's/^/  not formatted: /' >&2
    rm -f "${TMPDIR:-/tmp}/format.$$"
    echo "error: the code is not formatted; to fix it, run: bash tools/format.sh" >&2
    exit 1
  fi
  rm -f "${TMPDIR:-/tmp}/format.$$"
else
  "$format" -i "${files[@]}"
fi
