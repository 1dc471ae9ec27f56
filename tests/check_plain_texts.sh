#!/usr/bin/env bash
# Fails when a QML file in src/ lays out a bare Label or Text: their default format reads markup
# in the text (a picture tag fetches its address), and names, remarks and addresses are data. Use
# AppLabel (src/ui/AppLabel.qml), or CardLabel (src/ui/CardLabel.qml) on the cards made by the
# dozen, which show their text as written.
set -euo pipefail
cd "$1"
mapfile -t files < <(find src -name '*.qml' ! -path 'src/ui/AppLabel.qml' ! -path 'src/ui/CardLabel.qml' | sort)
if grep -nE '(^|[^A-Za-z0-9_.])(Label|Text)[[:space:]]*\{' "${files[@]}"; then
    echo "bare Label or Text above: use AppLabel (or CardLabel on a card)"
    exit 1
fi
