#include "MainFeatures.h"

#include "MainContext.h"
#include "FieldFilterFrm.h"
#include "MainSearch.h"
#include "SavedSearches.h"
#include "ResultsPopup.h"

TMainFeatures::TMainFeatures(TMainContext& Context, TMainSearch& Search)
    : Popup(std::make_unique<TResultsPopup>(Context, Search))
    , Context(Context)
    , Search(Search)
    , savedSearches_(std::make_unique<TSavedSearches>(Context, Search.Query))
{
    savedSearches_->LastQueryParams = [&Search] { return *Search.Query.State.LastQueryParams; };
    savedSearches_->OpenSettings = [this](int Index, const QString& Name, bool Modal) { OpenSavedSearchSettings(Index, Name, Modal); };
}

void TMainFeatures::OpenSavedSearchSettings(int Index, const QString& Name, bool Modal)
{
    TSavedSearches& saved = *savedSearches_;
    if (Index < 0 || Index >= saved.SavedSearchButtons.size())
        return;
    const TSearchState& state = Search.Query.State;
    auto* settings = new TFieldFilterFrm(saved.SavedSearchButtons[Index], TSavedSearches::Folder(), Context.TP(),
                                         state.MDTQueryIDs, state.MyDocsOnly, state.MissingDocsOnly, Context.Owner());
    settings->SavedSearchIndex = Index;
    settings->SavedSearchName = Name;
    settings->Closed = [this, Name](const TKWTBSS& Search) {
        TSavedSearches& saved = *savedSearches_;
        const int index = saved.ToolbarIndexOf(Name);
        if (index < 0)
            return;
        TKWTBSS& entry = saved.SavedSearchButtons[index];
        entry.MDTQuery = Search.MDTQuery;
        entry.DateRangeKinds = Search.DateRangeKinds;
        entry.DateSlots = Search.DateSlots;
        entry.DateOffsets = Search.DateOffsets;
        entry.DateDirections = Search.DateDirections;
    };
    settings->FormShow();
    if (Modal)
        settings->exec();
    else
        settings->show();
}

TMainFeatures::~TMainFeatures() = default;
