#!/usr/bin/env bash
# Keeps the code's format (.clang-format): with no argument it formats every
# product and test file in place; with --check it changes nothing and fails,
# naming the files, when one of them differs from the format.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null 2>&1 || {
  echo "tools/format.sh: clang-format is not installed (tools/install-deps.sh --tests installs it)" >&2
  exit 1
}
# In a git clone the files are the tracked ones; in a copy without git (an
# archive, a download) they are found on disk, build folders left out.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp')
else
  mapfile -t files < <(find . \( -path './build*' -o -path './out' -o -path './.git' \) -prune -o -type f \
    \( -name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' \) -print | sed 's|^\./||' | sort)
fi
[ "${#files[@]}" -gt 0 ] || { echo "tools/format.sh: no source files found" >&2; exit 1; }
if [ "${1:-}" = "--check" ]; then
  # clang-format names each differing place "<file>:<line>:<col>: error: ...".
  report=$(printf '%s\0' "${files[@]}" | xargs -0 -P"$(nproc)" -n 32 clang-format --dry-run --Werror 2>&1 || true)
  mapfile -t bad < <(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
  if [ "${#bad[@]}" -gt 0 ]; then
    echo "tools/format.sh: ${#bad[@]} file(s) differ from .clang-format (run tools/format.sh):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
  fi
  if printf '%s\n' "$report" | grep -q .; then
    echo "tools/format.sh: clang-format failed:" >&2
    printf '%s\n' "$report" | head -20 >&2
    exit 1
  fi
  echo "format: ${#files[@]} files match .clang-format"
else
  printf '%s\0' "${files[@]}" | xargs -0 -P"$(nproc)" -n 32 clang-format -i
fi
