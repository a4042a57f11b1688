#!/bin/sh
# Runs a command in a D-Bus session of its own with an unlocked GNOME keyring whose
# files live in a temporary folder: a real Secret Service for the password tests.
# The keyring daemon leaves when its session bus ends. Without gnome-keyring or
# dbus-run-session the test is skipped (status 77).
set -e
command -v gnome-keyring-daemon >/dev/null && command -v dbus-run-session >/dev/null || exit 77
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" HOME="$home"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c 'printf phonebook-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@"
