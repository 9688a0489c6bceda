#!/usr/bin/env bash
# The macro recorder on the Velk macro tab under Wine: a click and "ab" typed into a console beside
# the main window are recorded into the selected macro, stored in its group file (read back with
# HalvrenMacroTool) and reach the console. Screenshots: velk_macro_recorder_*.png.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$top/scripts/wine-env.sh"
source "$top/tests/e2e/lib/halvren.sh"
source "$top/tests/e2e/lib/mouse_macro_recorder.sh"
mouse_macro_recorder Velk
