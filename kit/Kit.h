// The whole kit for windows, pages and dialogs.
#pragma once

#include "kit/Accessible.h"
#include "kit/Backend.h"
#include "kit/Builder.h"
#include "kit/Control.h"
#include "kit/Controls.h"
#include "kit/Menu.h"
#include "kit/Messages.h"
#include "kit/Notify.h"
#include "kit/PaintManager.h"
#include "kit/Strings.h"
#include "kit/TextTable.h"
#include "kit/Window.h"
#include "kit/Xml.h"
