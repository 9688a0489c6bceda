// The Windows headers as the backend uses them. Some Windows macros share their names with kit
// members (DrawText, IsMinimized); they are removed here so that the kit's names stay intact.
#pragma once

#include <windows.h>
#include <windowsx.h>
#include <objidl.h>
#include <commctrl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#undef DrawText
#undef IsMinimized
#undef IsMaximized
