#include "MainFeatures.h"

#include "BrowserTab.h"
#include "MainContext.h"
#include "MainSearch.h"
#include "ResultsPopup.h"
#include "WindowModes.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Popup(std::make_unique<TResultsPopup>(Context, Search))
    , Context(Context)
    , Search(Search)
    , browser_(std::make_unique<TBrowserTab>(Context, Search.History))
    , windowModes_(std::make_unique<TWindowModes>(Context.WindowModeControls()))
{
    Search.Results.SizeToResults = [this] { windowModes_->SizeToResults(); };
}

TMainFeatures::~TMainFeatures() = default;
