#!/usr/bin/env bash
# Installs the Debian packages of scripts/packages.txt (or of the list that
# PACKAGE_LIST names) that are missing. Another package install that holds
# apt's lock, as on a machine that has just booted, is waited for up to
# APT_LOCK_WAIT seconds (600 unless set); then the script stops saying so.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${PACKAGE_LIST:-$here/packages.txt}
lock_wait=${APT_LOCK_WAIT:-600}
sudo=""; [[ $(id -u) -eq 0 ]] || sudo="sudo"

# Runs apt-get with the arguments, again every few seconds while it fails for
# a lock that another package install holds, until lock_wait runs out.
apt_get() {
  local errors deadline=$((SECONDS + lock_wait)) told=0 status=0
  errors=$(mktemp)
  until DEBIAN_FRONTEND=noninteractive $sudo apt-get "$@" 2>"$errors"; do
    if ! grep -q "Could not get lock" "$errors" || ((SECONDS >= deadline)); then
      status=1
      break
    fi
    ((told)) || echo "Another package install holds apt's lock: waiting for it (at most ${lock_wait} s)" >&2
    told=1
    sleep 5
  done
  cat "$errors" >&2
  if ((status)) && grep -q "Could not get lock" "$errors"; then
    echo "install-deps.sh: another package install still held apt's lock after ${lock_wait} s; run this" \
         "again once it has ended (APT_LOCK_WAIT sets the wait in seconds)" >&2
  fi
  rm -f "$errors"
  return "$status"
}

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$list"
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
