#pragma once

#include "BrowserView.h"

#include <memory>

// The Browser tab's view over Qt WebEngine. Only its unit includes the engine's headers; a build
// without the engine (STAVLIN_WEBENGINE off) leaves the unit out.
std::unique_ptr<TBrowserView> MakeWebEngineBrowserView(QWidget* Parent);
