#!/usr/bin/env bash
# The base address check that runs when the build is configured: https anywhere, plain http only to
# this machine; a refused address stops the configuration with an error naming CANTEEN_BASE_URL.
# Usage: check_base_url.sh <cmake> <source dir>
set -uo pipefail
cmake="$1"
check="$2/cmake/base_url_check.cmake"
failed=0
while read -r expected url; do
    [[ -z "$expected" || "$expected" == "#"* ]] && continue
    output=$("$cmake" -DCANTEEN_BASE_URL="$url" -P "$check" 2>&1)
    status=$?
    if [[ "$expected" == accepted && $status -ne 0 ]]; then
        echo "refused, should be accepted: $url"; echo "$output"; failed=1
    elif [[ "$expected" == refused && ( $status -eq 0 || "$output" != *CANTEEN_BASE_URL* ) ]]; then
        echo "accepted (or refused without naming CANTEEN_BASE_URL), should be refused: $url"; echo "$output"
        failed=1
    fi
done <<'ROWS'
accepted https://merchant.example.com
accepted https://pos.shop.cn:8443/desk/
accepted http://127.0.0.1:8765
accepted http://127.1.2.3/desk
accepted http://LOCALHOST:8765
accepted http://[::1]:8765/
refused  http://192.168.1.20:8080
refused  http://pos.shop.lan
refused  HTTP://pos.shop.lan
refused  http://localhost.example.com
refused  http://127.0.0.1.nip.io
refused  http://127.0.0.1@pos.shop.lan
refused  http://pos.shop.lan/?via=127.0.0.1
refused  http://pos.shop.lan/127.0.0.1
refused  http://[::2]:8765
ROWS
exit $failed
