// The host window that the editor tests open editors in, whichever the
// system: on Linux an X session, on Windows a Win32 host window. Both hold
// the display for one test at a time and give parent(), ok() and problem(),
// childCount(), capture(), destroyWindow() and mouse input (moveTo, button,
// shift); HaveDisplay() says whether tests can run at all.
#pragma once

#ifdef _WIN32
#include "tests/editor/Win32Session.h"
#else
#include "tests/editor/XSession.h"
#endif

namespace trelltest {

#ifdef _WIN32
using HostSession = HostWindow;
#else
using HostSession = XSession;
#endif

}  // namespace trelltest
