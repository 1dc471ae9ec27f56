#!/usr/bin/env bash
# Fails when a lambda in src/ is a coroutine or returns a Task: with g++ 12 a lambda coroutine
# reads its captures through stale stack slots. Give such a body a named member coroutine and
# pass what it needs as parameters.
# The check first proves itself on lint/coroutine_lambda_samples.cpp: it must find exactly the
# lambdas marked "caught" there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/lint/coroutine_lambdas.pl"
samples="$here/lint/coroutine_lambda_samples.cpp"
cd "$1"

expected="$(grep -n '// caught' "$samples" | cut -d: -f1)"
found="$(perl "$check" "$samples" | sed 's/.*://' | sort -nu || true)"
if [[ "$found" != "$expected" ]]; then
    echo "the check itself is broken: on $samples it found lines" $found "instead of" $expected
    exit 2
fi

mapfile -t files < <(find src -name '*.cpp' -o -name '*.h' | sort)
if ! perl "$check" "${files[@]}"; then
    echo "lambda coroutines above: give each body a named member coroutine"
    exit 1
fi
