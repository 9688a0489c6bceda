#!/usr/bin/env bash
# Builds the Windows Installer package of the product laid out in dist/ by the windows build:
# dist/Halvren-<version>.msi (scripts/build.sh windows runs this after the build). The package
# itself is described in installer/Halvren.wxs; this script lists the files it carries and runs
# wixl (Debian's msitools).
#
#   scripts/package-msi.sh [--version X.Y.Z] [--dist DIR] [--output FILE]
#
# --version  the version to stamp on the package instead of the one in VERSION (the files are
#            packed as they are: for trying an upgrade with the same build)
# --dist     the product folder (default: $HALVREN_DIST_DIR, else dist/)
# --output   the package file (default: <dist>/Halvren-<version>.msi; other versions' packages
#            in the dist folder are removed then)
#
# What goes in: the programs and tools (*.exe, never a test program), the device libraries
# (*.dll), the default configuration images (*.bin), the default macro groups (the folders of
# macro/defaults) and res/Skin. Anything else in the dist folder (an older package, a crash dump
# a test left) stays out.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dist="${HALVREN_DIST_DIR:-$top/dist}"
version=""
output=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --version) version="${2:-}"; shift 2 ;;
    --dist) dist="${2:-}"; shift 2 ;;
    --output) output="${2:-}"; shift 2 ;;
    *) echo "usage: scripts/package-msi.sh [--version X.Y.Z] [--dist DIR] [--output FILE]" >&2; exit 2 ;;
  esac
done

die() { echo "package-msi: $*" >&2; exit 1; }
command -v wixl >/dev/null || die "wixl not found (install the Debian package wixl: scripts/setup.sh)"

[[ -n "$version" ]] || version="$(head -n 1 "$top/VERSION" | tr -d '[:space:]')"
# The limits of a Windows Installer product version.
if [[ ! "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || ((10#${BASH_REMATCH[1]} > 255)) ||
   ((10#${BASH_REMATCH[2]} > 255)) || ((10#${BASH_REMATCH[3]} > 65535)); then
  die "the version must be major.minor.patch (major and minor up to 255, patch up to 65535): \"$version\""
fi
dist="$(cd "$dist" 2>/dev/null && pwd)" || die "no product folder $dist (run scripts/build.sh windows)"
[[ -f "$dist/Halvren.exe" ]] || die "no Halvren.exe in $dist (run scripts/build.sh windows)"
[[ -d "$dist/res/Skin" ]] || die "no res/Skin in $dist"
if [[ -z "$output" ]]; then
  output="$dist/Halvren-$version.msi"
  clean_dist=1
else
  clean_dist=0
fi

# The publisher comes from the build's one definition (cmake/Halvren.cmake).
publisher="$(sed -n 's/^set(HALVREN_PUBLISHER "\(.*\)")$/\1/p' "$top/cmake/Halvren.cmake")"
[[ -n "$publisher" ]] || die "no HALVREN_PUBLISHER in cmake/Halvren.cmake"

# A name-based (SHA-1, RFC 4122 version 5) UUID: the same name always gives the same UUID.
name_uuid() { # namespace UUID, name
  local ns="${1//-/}" hex c
  hex="$({ printf "$(sed 's/../\\x&/g' <<<"${ns,,}")"; printf '%s' "$2"; } | sha1sum | cut -c1-32)"
  c=$(( (16#${hex:16:2} & 16#3f) | 16#80 ))
  printf '%s-%s-5%s-%02x%s-%s\n' "${hex:0:8}" "${hex:8:4}" "${hex:13:3}" "$c" "${hex:18:2}" "${hex:20:12}" |
    tr '[:lower:]' '[:upper:]'
}
upgrade_code="$(sed -n 's/.*UpgradeCode="\([0-9A-Fa-f-]*\)".*/\1/p' "$top/installer/Halvren.wxs")"
[[ -n "$upgrade_code" ]] || die "no UpgradeCode in installer/Halvren.wxs"
# Every version has its own product code; building the same version again gives the same one.
product_code="$(name_uuid "$upgrade_code" "Halvren $version")"

# ---- the files ------------------------------------------------------------------------------
files=()
while IFS= read -r -d '' f; do
  name="${f#"$dist"/}"
  case "$name" in
    halvren_tests.exe | tests_*.exe | *_test.exe | *_tests.exe) continue ;;  # test programs stay out
  esac
  files+=("$name")
done < <(find "$dist" -maxdepth 1 -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.bin' \) -print0 | sort -z)
folders=(res/Skin)
for d in "$top"/macro/defaults/*/; do
  d="$(basename "$d")"
  [[ -d "$dist/$d" ]] || die "the default macro group folder $d is missing from $dist"
  folders+=("$d")
done
for d in "${folders[@]}"; do
  while IFS= read -r -d '' f; do files+=("${f#"$dist"/}"); done < <(find "$dist/$d" -type f -print0 | sort -z)
done
for f in Halvren.exe norvela-emu.exe HalvrenMacroTool.exe halvren-a11y.exe; do
  [[ -f "$dist/$f" ]] || die "$f is missing from $dist"
done
dlls=("$dist"/Norvela_*.dll)
[[ ${#dlls[@]} -ge 6 && -f "${dlls[0]}" ]] || die "the device libraries Norvela_*.dll are missing from $dist"

# The installed size for the list of programs, in kilobytes.
bytes=0
for f in "${files[@]}"; do bytes=$((bytes + $(stat -c %s "$dist/$f"))); done
size_kb=$(((bytes + 1023) / 1024))

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# wixl finds a file relative to the source that names it: files.wxs names them as dist/<path>.
ln -s "$dist" "$work/dist"

xml_escape() { local s="$1"; s="${s//&/&amp;}"; s="${s//</&lt;}"; s="${s//>/&gt;}"; s="${s//\"/&quot;}"; printf '%s' "$s"; }
id_of() { printf '%s%s' "$1" "$(printf '%s' "$2" | md5sum | cut -c1-32)"; }

# installer/files.wxs: one component per file (its key path; the GUID follows from the path), in
# a tree of Directory elements under INSTALLDIR, gathered in the component group ProductFiles.
{
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<!-- Written by scripts/package-msi.sh: the files of the product folder. -->'
  echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">'
  echo '  <Fragment>'
  echo '    <DirectoryRef Id="INSTALLDIR">'
  open=()  # the folders open at this point, outermost first
  for f in "${files[@]}"; do
    dir="$(dirname "$f")"; [[ "$dir" == "." ]] && dir=""
    IFS=/ read -r -a parts <<<"$dir"
    # Close the open folders that are not on this file's path, then open the missing ones.
    common=0
    while [[ $common -lt ${#open[@]} && $common -lt ${#parts[@]} && "${open[$common]}" == "${parts[$common]}" ]]; do
      common=$((common + 1))
    done
    while [[ ${#open[@]} -gt $common ]]; do
      printf '%*s</Directory>\n' $((4 + 2 * ${#open[@]})) ''
      unset 'open[${#open[@]}-1]'
    done
    while [[ ${#open[@]} -lt ${#parts[@]} ]]; do
      open+=("${parts[${#open[@]}]}")
      path="$(IFS=/; echo "${open[*]}")"
      printf '%*s<Directory Id="%s" Name="%s">\n' $((4 + 2 * ${#open[@]})) '' "$(id_of d "$path")" \
        "$(xml_escape "${open[${#open[@]}-1]}")"
    done
    indent=$((6 + 2 * ${#open[@]}))
    printf '%*s<Component Id="%s" Guid="*" Win64="yes">\n' $indent '' "$(id_of c "$f")"
    printf '%*s  <File Id="%s" Name="%s" Source="%s" KeyPath="yes"/>\n' $indent '' "$(id_of f "$f")" \
      "$(xml_escape "$(basename "$f")")" "dist/$(xml_escape "$f")"
    printf '%*s</Component>\n' $indent ''
  done
  while [[ ${#open[@]} -gt 0 ]]; do
    printf '%*s</Directory>\n' $((4 + 2 * ${#open[@]})) ''
    unset 'open[${#open[@]}-1]'
  done
  echo '    </DirectoryRef>'
  echo '  </Fragment>'
  echo '  <Fragment>'
  echo '    <ComponentGroup Id="ProductFiles">'
  for f in "${files[@]}"; do printf '      <ComponentRef Id="%s"/>\n' "$(id_of c "$f")"; done
  echo '    </ComponentGroup>'
  echo '  </Fragment>'
  echo '</Wix>'
} >"$work/files.wxs"

# Written beside the target and put in place at the end: never a half-written package.
mkdir -p "$(dirname "$output")"
tmp_out="$(mktemp "$(dirname "$output")/.Halvren-msi.XXXXXX")"
trap 'rm -rf "$work"; rm -f "$tmp_out"' EXIT
if ! wixl -a x64 -o "$tmp_out" \
     -D Version="$version" -D ProductCode="$product_code" -D Publisher="$publisher" -D SizeKB="$size_kb" \
         "$top/installer/Halvren.wxs" "$work/files.wxs" >"$work/wixl.log" 2>&1; then
  cat "$work/wixl.log" >&2
  die "wixl failed"
fi
chmod 644 "$tmp_out"
mv -f "$tmp_out" "$output"
if [[ $clean_dist -eq 1 ]]; then
  for old in "$dist"/Halvren-*.msi; do
    [[ -f "$old" && "$old" != "$output" ]] && rm -f "$old"
  done
fi
echo "$output (Halvren $version, ${#files[@]} files, product code {$product_code})"
