/*
 * Provides the foot of a search tab as free functions, so that a tab needs no common base class to
 * have one. A tab calls MakeSearchTabFoot, then LayOutSearchTabFoot, then ConnectSearchTabFoot,
 * passing the same struct of pointers along. When a search is asked for, RunSearchTabQuery takes
 * the slots from the query object, has the tab's Fill complete them, copies the checks into the
 * shared State and sends the result.
 */
#include "SearchTabFoot.h"

#include "MainContext.h"
#include "SearchOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The struct returned owns nothing: the controls are children of Page and live as long as it does.
// Only SearchName is used as given; with Suffix "2" and StatusSuffix "3" the others become
// "RefreshBtn2" or "StatusLbl3".
TSearchTabFoot MakeSearchTabFoot(QWidget* Page, const QString& SearchName, const QString& Suffix,
                                 const QString& StatusSuffix)
{
    const auto button = [Page](const QString& Name, const QString& Caption) {
        auto* made = new QPushButton(Caption, Page);
        made->setObjectName(Name);
        return made;
    };
    // Suffix is captured by reference, which holds because the lambda is not used beyond this
    // call.
    const auto check = [Page, &Suffix](const char* Name, const QString& Caption) {
        auto* made = new QCheckBox(Caption, Page);
        made->setObjectName(QLatin1String(Name) + Suffix);
        return made;
    };
    // Made in the order the foot lays them out, which is the order Tab visits them.
    TSearchTabFoot foot;
    foot.MyDocs = check("MyDocsChk", QStringLiteral("My Docs"));
    foot.BCScan = check("BCScanChk", QStringLiteral("BC Scan"));
    foot.MissingDocs = check("MissingDocsChk", QStringLiteral("Missing Docs"));
    foot.Search = button(SearchName, QStringLiteral("Search"));
    foot.ClearResults = button(QStringLiteral("ClearResultsBtn") + Suffix, QStringLiteral("Clear Results"));
    foot.SearchOptions = button(QStringLiteral("SearchOptionsBtn") + Suffix, QStringLiteral("Options"));
    foot.Refresh = button(QStringLiteral("RefreshBtn") + Suffix, QStringLiteral("Refresh"));
    foot.ClearSearch = button(QStringLiteral("ClearSearchBtn") + Suffix, QStringLiteral("Clear Search"));
    foot.StatusLbl = new QLabel(QStringLiteral("Idle..."), Page);
    foot.StatusLbl->setObjectName(QStringLiteral("StatusLbl") + StatusSuffix);
    // A long running text is cut, not let to widen the left panel.
    foot.StatusLbl->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    foot.StatusPB = new QProgressBar(Page);
    foot.StatusPB->setObjectName(QStringLiteral("StatusPB") + StatusSuffix);
    return foot;
}

// The inner layouts pass to Layout through addLayout, which then deletes them; the controls stay
// with their widget parent.
void LayOutSearchTabFoot(QVBoxLayout* Layout, const TSearchTabFoot& Foot)
{
    auto* checks = new QGridLayout;
    checks->addWidget(Foot.MyDocs, 0, 0);
    checks->addWidget(Foot.BCScan, 0, 1);
    checks->addWidget(Foot.MissingDocs, 1, 0);
    Layout->addLayout(checks);
    Layout->addWidget(Foot.Search);
    Layout->addWidget(Foot.ClearResults);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Foot.SearchOptions);
    buttons->addWidget(Foot.Refresh);
    buttons->addWidget(Foot.ClearSearch);
    Layout->addLayout(buttons);
    auto* status = new QHBoxLayout;
    // Stretch 1 gives the text the width the bar leaves over. The label needs it, since its
    // Ignored policy asks for no width of its own.
    status->addWidget(Foot.StatusLbl, 1);
    status->addWidget(Foot.StatusPB);
    Layout->addLayout(status);
}

// Search and ClearSearch are copied, but ClearResults and Context are held by reference: pass the
// tab's own member, not a temporary, and keep both alive as long as Tab. Tab is the context object
// of each connection, so its destruction ends them all.
void ConnectSearchTabFoot(const TSearchTabFoot& Foot, QObject* Tab, TMainContext& Context,
                          const std::function<void()>& Search, const std::function<void()>& ClearSearch,
                          const std::function<void()>& ClearResults)
{
    QObject::connect(Foot.Search, &QPushButton::clicked, Tab, Search);
    QObject::connect(Foot.Refresh, &QPushButton::clicked, Tab, Search);
    QObject::connect(Foot.ClearSearch, &QPushButton::clicked, Tab, ClearSearch);
    QObject::connect(Foot.SearchOptions, &QPushButton::clicked, Tab, [&Context] { Context.ShowSearchOptionsForm(); });
    // The tab is given its ClearResults after it is made.
    QObject::connect(Foot.ClearResults, &QPushButton::clicked, Tab, [&ClearResults] {
        // Tested at each click, through the reference, so a function assigned later is found and
        // an empty one is not called, which would throw.
        if (ClearResults)
            ClearResults();
    });
}

void RunSearchTabQuery(TMainContext& Context, TSearchQuery& Query, TSearchOrigin Origin,
                       const TSearchTabChecks& Checks, const std::function<bool(QStringList&)>& Fill)
{
    const TKWSearchOptions options = Context.SearchOptions();
    std::optional<QStringList> slots = Query.NewTabSlots(options);
    // Fill runs only when there are slots to complete. A refusal by either leaves the three flags
    // below unchanged and sends nothing.
    if (!slots || !Fill(*slots))
        return;
    // The checks are read now rather than when they are clicked, so ticking one affects the next
    // search only. Their values go into State before SearchFlagHeaders builds the header lines
    // from it.
    Query.State.MyDocsOnly = Checks.MyDocs->isChecked();
    Query.State.MissingDocsOnly = Checks.MissingDocs->isChecked();
    Query.State.BCScan = Checks.BCScan->isChecked();
    Query.ResetSearchContext(Origin);
    Query.PrepareSearchTP(QStringLiteral("Executing Query - Waiting on Reply..."));
    Query.SendTabSearch(*slots, SearchMethod(options), Query.SearchFlagHeaders());
}
