// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PageHost.h"

namespace t6::pages {

namespace {
CPageHost* g_mainWindow = nullptr;
}

CPageHost* MainWindow() { return g_mainWindow; }
// Takes no ownership; the host must set null before it is destroyed.
void SetMainWindow(CPageHost* host) { g_mainWindow = host; }

}  // namespace t6::pages
