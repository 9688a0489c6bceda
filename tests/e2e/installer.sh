#!/usr/bin/env bash
# The installer package as a user meets it, under Wine:
#  1. `msiexec /i dist/Halvren-<version>.msi /qn` installs silently for the user: every file of the
#     package lands in %LOCALAPPDATA%\Programs\Halvren as dist/ holds it (no test program), the
#     Start menu has its entry, the list of programs one "Halvren" with version, publisher, size
#     and icon;
#  2. the installed Halvren.exe, started through its Start menu entry, shows its window with the
#     emulated devices (the installed accessibility tool reads the Velk page with the device's
#     first stage) and the About line with the version; it makes the user's macro folder;
#  3. a newer package (the same files stamped with a higher version by scripts/package-msi.sh)
#     installs over it in place: one entry, the new version, the same folder, a damaged program
#     file replaced, the user's macro files untouched; the program starts again;
#  4. the older package then refuses to install over the newer one;
#  5. `msiexec /x` removes the program files and the Start menu entry and leaves the user's macro
#     folder with the user's files.
# Kept in build/test-logs/ (or $HALVREN_SHOTS): installer.png (the installed program's window),
# installer_tree.txt (what the accessibility tool read) and, on a failure, the msiexec logs.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
halvren_e2e_setup
shots="${HALVREN_SHOTS:-$top/build/test-logs}"
mkdir -p "$shots"
# Shortcuts made in the Wine prefix stay there (no menu entries on this machine's desktop).
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

version="$(head -n 1 "$top/VERSION" | tr -d '[:space:]')"
msi="$dist/Halvren-$version.msi"
[[ -f "$msi" ]] || { echo "no $msi (scripts/build.sh windows makes it)"; exit 1; }
IFS=. read -r major minor patch <<<"$version"
newer="$major.$minor.$((patch + 1))"
newer_msi="$work/newer/Halvren-$newer.msi"
bash "$top/scripts/package-msi.sh" --dist "$dist" --version "$newer" --output "$newer_msi" >/dev/null
product_code() { msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductCode\t//p'; }
code="$(product_code "$msi")"
newer_code="$(product_code "$newer_msi")"
[[ -n "$code" && -n "$newer_code" && "$code" != "$newer_code" ]] ||
  { echo "the packages' product codes: \"$code\", \"$newer_code\""; exit 1; }

title="$(skin_text English.xml 088)"
about="$(skin_text English.xml 390)"
[[ -n "$title" && -n "$about" ]] || { echo "no English *088 or *390"; exit 1; }

local_data="$(user_folder LOCALAPPDATA)" || { echo "no LOCALAPPDATA in the Wine prefix"; exit 1; }
roaming="$(user_folder APPDATA)" || { echo "no APPDATA in the Wine prefix"; exit 1; }
programs="$local_data/Programs/Halvren"
shortcut="$roaming/Microsoft/Windows/Start Menu/Programs/Halvren.lnk"
# The macro folder is made beside the temporary folder (on Windows: %LOCALAPPDATA%\Norvela_MacroBin).
temp="$(user_folder TEMP)" || { echo "no TEMP in the Wine prefix"; exit 1; }
macros="$(dirname "$temp")/Norvela_MacroBin"
mine="$macros/MacroMouseVelkData/Installer check $$.hex"

# msiexec with a log; the log is kept when it fails.
msi_run() { # log name, msiexec arguments...
  local name="$1"; shift
  local rc=0
  "$WINE" msiexec "$@" /qn /l*v "$(winpath "$work")\\$name.log" >/dev/null 2>&1 </dev/null || rc=$?
  [[ $rc -eq 0 ]] || cp "$work/$name.log" "$shots/installer_$name.log" 2>/dev/null || true
  return $rc
}
halvren_entries() { installed_programs | grep '|||Halvren$' || true; }
# A value of the program's entry in the list of programs (per-user or per-machine key).
entry_value() { # product code, value name
  local root out
  for root in HKCU HKLM; do
    out="$("$WINE" reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1" /v "$2" \
           2>/dev/null </dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p")"
    [[ -n "$out" ]] && { echo "$out"; return 0; }
  done
  return 1
}

program=""
cleanup() {
  kill_halvren
  rm -f "$mine"
  # Nothing of this check stays installed, whatever step it stopped at.
  local entry
  for entry in $(halvren_entries | cut -d'|' -f1); do
    "$WINE" msiexec /x "$entry" /qn >/dev/null 2>&1 </dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# An earlier run that stopped half-way may have left the program installed.
for entry in $(halvren_entries | cut -d'|' -f1); do
  echo "removing an earlier install $entry"
  "$WINE" msiexec /x "$entry" /qn >/dev/null 2>&1 </dev/null || true
done
[[ -z "$(halvren_entries)" ]] || { echo "an earlier install could not be removed"; exit 1; }

# What the package carries, as msitools unpacks it: compared with dist/ and with what lands.
mkdir -p "$work/extract"
msiextract -C "$work/extract" "$msi" >/dev/null
content="$work/extract/Programs/Halvren"  # the package's folder tree under the user's data folder
[[ -f "$content/Halvren.exe" ]] || { echo "msiextract found no Programs/Halvren/Halvren.exe in the package"; exit 1; }
mapfile -t packaged < <(cd "$content" && find . -type f | sed 's:^\./::' | sort)
echo "the package holds ${#packaged[@]} files"
fail=""
for f in "${packaged[@]}"; do
  cmp -s "$content/$f" "$dist/$f" || { echo "packaged $f differs from dist/$f"; fail=yes; }
done
for f in Halvren.exe norvela-emu.exe HalvrenMacroTool.exe halvren-a11y.exe \
         res/Skin/XML/main_frame.xml res/Skin/Languages/English.xml res/Skin/Image/busy.gif; do
  [[ -f "$content/$f" ]] || { echo "the package lacks $f"; fail=yes; }
done
# Every device library, default image and default macro group of dist/, and no test program.
for f in "$dist"/Norvela_*.dll "$dist"/*.bin "$dist"/MacroMouse*Data/*.hex; do
  [[ -f "$content/${f#"$dist"/}" ]] || { echo "the package lacks ${f#"$dist"/}"; fail=yes; }
done
[[ -z "$(printf '%s\n' "${packaged[@]}" | grep -iE '(^|/)(halvren_)?tests?[_.]')" ]] ||
  { echo "the package carries a test program"; fail=yes; }
# Every program and library carries the version in its version resource (read back with windres);
# the program also has its icon.
for f in "${packaged[@]}"; do
  [[ "$f" == *.exe || "$f" == *.dll ]] || continue
  rc="$(x86_64-w64-mingw32-windres -i "$content/$f" -O rc 2>/dev/null | grep -v '^ *0x' || true)"
  grep -q "FILEVERSION $major, $minor, $patch, 0" <<<"$rc" && grep -qF "VALUE \"ProductVersion\", \"$version\"" <<<"$rc" &&
    grep -qF "VALUE \"OriginalFilename\", \"$(basename "$f")\"" <<<"$rc" ||
    { echo "$f has no version resource of $version"; fail=yes; }
  if [[ "$f" == Halvren.exe ]]; then
    grep -qF '1 14 /* RT_GROUP_ICON */' <<<"$rc" || { echo "Halvren.exe has no icon"; fail=yes; }
  fi
done
[[ -z "$fail" ]] || exit 1

# ---- 1. install ------------------------------------------------------------------------------
msi_run install /i "$(winpath "$msi")" || { echo "msiexec /i failed"; exit 1; }
echo "installed $version into ${programs#"$WINEPREFIX"/}"
for f in "${packaged[@]}"; do
  cmp -s "$content/$f" "$programs/$f" || { echo "installed $f is not the packaged one"; fail=yes; }
done
[[ -f "$shortcut" ]] || { echo "no Start menu entry ${shortcut#"$WINEPREFIX"/}"; fail=yes; }
entries="$(halvren_entries)"
[[ "$entries" == "$code|||Halvren" ]] || { echo "the list of programs holds: ${entries:-nothing}"; fail=yes; }
[[ "$(entry_value "$code" DisplayVersion || true)" == "$version" ]] || { echo "the entry's version is not $version"; fail=yes; }
publisher="$(sed -n 's/^set(HALVREN_PUBLISHER "\(.*\)")$/\1/p' "$top/cmake/Halvren.cmake")"
[[ "$(entry_value "$code" Publisher || true)" == "$publisher" ]] || { echo "the entry's publisher is not $publisher"; fail=yes; }
# The size: the installed files' size in kilobytes (Windows works it out as EstimatedSize; Wine
# shows the package's own figure as Size).
expected_kb=$(( ($(cd "$content" && cat "${packaged[@]}" | wc -c) + 1023) / 1024 ))
size="$(entry_value "$code" EstimatedSize || true)"
[[ -n "$size" ]] && (( size > 0 )) || size="$(entry_value "$code" Size || true)"
[[ "$size" =~ ^(0x[0-9a-f]+|[0-9]+)$ ]] && (( size == expected_kb )) ||
  { echo "the entry's size is \"$size\", not $expected_kb KB"; fail=yes; }
# The icon: the product's icon, kept by Windows Installer for the list of programs.
packed() { # a product code as the installer's registry keys write it
  local g="${1//[\{\}-]/}" p i
  p="$(rev <<<"${g:0:8}")$(rev <<<"${g:8:4}")$(rev <<<"${g:12:4}")"
  for i in 16 18 20 22 24 26 28 30; do p+="${g:i+1:1}${g:i:1}"; done
  echo "$p"
}
icon="$("$WINE" reg query "HKCU\\Software\\Microsoft\\Installer\\Products\\$(packed "$code")" /v ProductIcon \
        2>/dev/null </dev/null | tr -d '\r' | sed -n 's/^ *ProductIcon *REG_SZ *//p')"
icon_file="$("$WINE" winepath -u "$icon" 2>/dev/null </dev/null | tr -d '\r' || true)"
[[ -n "$icon" && -f "$icon_file" ]] && cmp -s "$icon_file" "$top/res/Halvren.ico" ||
  { echo "the product's icon \"$icon\" is not the program's icon"; fail=yes; }
echo "entry: $entries, version $version, publisher $publisher, size $size KB, icon $icon"
[[ -z "$fail" ]] || exit 1

# ---- 2. the installed program -------------------------------------------------------------------
# Through the Start menu entry, as a user starts it; the program's process is the one running
# from the program folder (Wine names it by its Windows path).
start_from_menu() {
  cd /tmp
  "$WINE" start /unix "$shortcut" >/dev/null 2>&1 </dev/null || { echo "the Start menu entry does not start"; return 1; }
  local i
  for i in $(seq 1 300); do
    program="$(pgrep -f 'Programs.Halvren.Halvren[.]exe' | head -n 1 || true)"
    [[ -n "$program" ]] && return 0
    sleep 0.1
  done
  echo "the Start menu entry started no Halvren.exe of the program folder"
  return 1
}
emu plug Velk >/dev/null
start_from_menu || exit 1
wait_main_window "$title" || exit 1
# The page has read the emulated Velk mouse once its first stage slider holds the device's step.
step="$(emu show Velk | sed -n 's/^ *stage 1: step \([0-9]*\),.*/\1/p')"
[[ -n "$step" ]] || { echo "the control tool reported no stage"; exit 1; }
tree="$work/tree.txt"
ok=""
wait_velk_page_read "$programs/halvren-a11y.exe" "$tree" "$step" && ok=yes
cp "$tree" "$shots/installer_tree.txt" 2>/dev/null || true
[[ -n "$ok" ]] || { echo "the installed program never showed the connected Velk page"; head -n 40 "$tree"; exit 1; }
echo "the installed program shows the Velk page with stage 1 at step $step"
grep -qF "\"$about $version\"" "$tree" || { echo "no About line \"$about $version\""; exit 1; }
echo "About line: $about $version"
shot_main "$shots/installer.png"
kill_halvren
program=""
# The program made the user's macro folder (with the default groups from its own folder).
for f in "$programs"/MacroMouseVelkData/*.hex; do
  [[ -f "$macros/MacroMouseVelkData/$(basename "$f")" ]] || { echo "no $(basename "$f") in the macro folder"; exit 1; }
done
cp "$programs/MacroMouseVelkData/Office.hex" "$mine"
printf 'mine' >>"$mine"
cp "$mine" "$work/mine.hex"

# ---- 3. upgrade ---------------------------------------------------------------------------------
damaged="res/Skin/XML/main_frame.xml"
printf 'damaged' >"$programs/$damaged"
msi_run upgrade /i "$(winpath "$newer_msi")" || { echo "msiexec /i of the newer package failed"; exit 1; }
entries="$(halvren_entries)"
[[ "$entries" == "$newer_code|||Halvren" ]] || { echo "after the upgrade the list holds: ${entries:-nothing}"; fail=yes; }
[[ "$(entry_value "$newer_code" DisplayVersion || true)" == "$newer" ]] || { echo "the entry's version is not $newer"; fail=yes; }
for f in "${packaged[@]}"; do
  cmp -s "$content/$f" "$programs/$f" || { echo "after the upgrade $f is not the packaged one"; fail=yes; }
done
cmp -s "$mine" "$work/mine.hex" || { echo "the upgrade changed the user's macro file"; fail=yes; }
[[ -f "$shortcut" ]] || { echo "the upgrade lost the Start menu entry"; fail=yes; }
[[ -z "$fail" ]] || exit 1
echo "upgraded in place to $newer: one entry, files replaced, the user's macro file kept"
start_from_menu || exit 1
wait_main_window "$title" || exit 1
echo "the upgraded program shows its window"
kill_halvren
program=""

# ---- 4. no downgrade ----------------------------------------------------------------------------
if msi_run downgrade /i "$(winpath "$msi")"; then
  echo "the older package installed over the newer one"; exit 1
fi
rm -f "$shots/installer_downgrade.log"
entries="$(halvren_entries)"
[[ "$entries" == "$newer_code|||Halvren" ]] || { echo "after the refused downgrade the list holds: ${entries:-nothing}"; exit 1; }
echo "the older package refuses to replace the newer one"

# ---- 5. removal ---------------------------------------------------------------------------------
msi_run remove /x "$(winpath "$newer_msi")" || { echo "msiexec /x failed"; exit 1; }
[[ -z "$(halvren_entries)" ]] || { echo "the program is still listed after its removal"; fail=yes; }
left="$(cd "$local_data/Programs" 2>/dev/null && find Halvren 2>/dev/null | head -n 5 || true)"
[[ -z "$left" ]] || { echo "left in the program folder: $left"; fail=yes; }
[[ ! -e "$shortcut" ]] || { echo "the Start menu entry stayed"; fail=yes; }
cmp -s "$mine" "$work/mine.hex" || { echo "the removal took the user's macro file"; fail=yes; }
[[ -f "$macros/MacroMouseVelkData/Office.hex" ]] || { echo "the removal took the user's macro groups"; fail=yes; }
[[ -z "$fail" ]] || exit 1
echo "removed: program files and Start menu entry gone, the macro folder kept"
