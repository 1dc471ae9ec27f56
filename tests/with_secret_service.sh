#!/usr/bin/env bash
# Runs a test against a real Secret Service: a private D-Bus session with a throw-away GNOME keyring,
# created unlocked (empty password) in a temporary directory, so the machine's own keyrings are
# never touched. Sets CANTEEN_SECRET_SERVICE=1 for the test when the keyring is up; without
# dbus-run-session or gnome-keyring-daemon the test runs as it is and skips what needs the service.
set -u

if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "with_secret_service: dbus-run-session or gnome-keyring-daemon is missing; no secret service" >&2
  exec "$@"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
unset DISPLAY WAYLAND_DISPLAY

dbus-run-session -- bash -c '
  if echo "" | timeout 20 gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
    export CANTEEN_SECRET_SERVICE=1
  else
    echo "with_secret_service: gnome-keyring-daemon did not start; no secret service" >&2
  fi
  "$@"
' with_secret_service "$@"
