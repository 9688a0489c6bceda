#!/usr/bin/env bash
# Installs every Debian package the builds, the tests and the run command need.
# Idempotent and quiet: does nothing when everything is present.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

wanted=()
for list in "$here"/packages.d/*.txt; do
  while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    wanted+=("$pkg")
  done < "$list"
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! apt-get update -qq >"$log" 2>&1; then
  echo "setup: apt-get update failed:" >&2; tail -n 20 "$log" >&2; exit 1
fi
if ! apt-get install -y -qq "${missing[@]}" >>"$log" 2>&1; then
  echo "setup: could not install: ${missing[*]}" >&2; tail -n 20 "$log" >&2; exit 1
fi
rm -f "$log"
