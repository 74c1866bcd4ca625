#pragma once

#include "BrowserView.h"

// The Browser tab's view over Qt WebEngine, built as a module of its own that the client loads
// when the tab first shows a page: the engine is large and optional (a package only recommends
// it), and its libraries would otherwise be loaded by every start, page or no page. Only the
// module's unit includes the engine's headers; a build without the engine (STAVLIN_WEBENGINE off)
// has no module.

// The module's file name without its suffix, and its one entry: a new view under Parent, owned by
// the caller.
inline constexpr char kWebEngineModuleName[] = "stavdesk_webengine";
inline constexpr char kWebEngineViewEntry[] = "StavdeskMakeWebEngineView";
extern "C" TBrowserView* StavdeskMakeWebEngineView(QWidget* Parent);
