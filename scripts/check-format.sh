#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what its .clang-format
# makes of it; lists the files.
set -euo pipefail
cd "$(dirname "$0")/.."
"$PWD/scripts/install-deps.sh"
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.cc' '*.h')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/dev/null; then
  clang-format --dry-run "${files[@]}" 2>&1 | grep -o '^[^:]*' | sort -u | sed 's/^/not formatted: /'
  echo "run: clang-format -i \$(git ls-files '*.cpp' '*.hpp' '*.cc' '*.h')"
  exit 1
fi
