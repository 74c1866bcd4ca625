/*
 * Builds the controls that two search tabs have in common and sends their searches. A derived tab
 * makes its chooser button and field box first and then calls FinishLayout, which creates the
 * foot, lays it out and wires its clicks. RunSearch turns the search options into slots, lets the
 * tab's Fill complete them and hands them to the shared query object, whose State also takes the
 * foot's checks. Since RunSearch reads those checks, FinishLayout has to have run before it.
 */
#include "SearchTab.h"

#include "MainContext.h"
#include "SearchOptions.h"
#include "SVStatusPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// SearchName is taken whole, so the caller puts any suffix into it, while the other names are
// built here: Suffix "2" gives "MyDocsChk2". Page is the parent of every control and deletes them;
// the returned struct only points at them.
TSearchTabFoot MakeFoot(QWidget* Page, const QString& SearchName, const QString& Suffix, const QString& StatusSuffix)
{
    const auto button = [Page](const QString& Name, const QString& Caption) {
        auto* made = new QPushButton(Caption, Page);
        made->setObjectName(Name);
        return made;
    };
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
    foot.StatusPB = new QProgressBar(Page);
    foot.StatusPB->setObjectName(QStringLiteral("StatusPB") + StatusSuffix);
    return foot;
}

void LayOutFoot(QVBoxLayout* Layout, const TSearchTabFoot& Foot)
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
    Layout->addLayout(MakeStatusRow(Foot.StatusLbl, Foot.StatusPB));
}

}  // namespace

// As a child of Page the tab is deleted with it. The three names are only stored here; they are
// used when FinishLayout makes the foot.
TSearchTab::TSearchTab(TMainContext& Context, TSearchQuery& Query, QWidget* Page, const QString& SearchName,
                       const QString& Suffix, const QString& StatusSuffix)
    : QObject(Page),
      Context(Context),
      Query(Query),
      page_(Page),
      searchName_(SearchName),
      suffix_(Suffix),
      statusSuffix_(StatusSuffix)
{
}

QToolButton* TSearchTab::NewChooserButton(const QString& Name)
{
    auto* button = new QToolButton(page_);
    button->setObjectName(Name);
    button->setText(QStringLiteral("..."));
    return button;
}

QScrollArea* TSearchTab::NewFieldBox(const QString& Name, const QString& BoxName)
{
    auto* scroll = new QScrollArea(page_);
    scroll->setObjectName(Name);
    scroll->setWidgetResizable(true);
    auto* box = new QWidget(scroll);
    box->setObjectName(BoxName);
    // The layout must be on the box before setWidget: a scroll area does not show a widget whose
    // layout is added later.
    new QVBoxLayout(box);
    scroll->setWidget(box);
    return scroll;
}

// Foot holds null pointers until this has run. Search and ClearSearch are copied into the
// connections, so the caller's function objects may go, but whatever they capture has to last as
// long as the tab.
void TSearchTab::FinishLayout(QVBoxLayout* Layout, const std::function<void()>& Search,
                              const std::function<void()>& ClearSearch)
{
    Foot = MakeFoot(page_, searchName_, suffix_, statusSuffix_);
    LayOutFoot(Layout, Foot);
    connect(Foot.Search, &QPushButton::clicked, this, Search);
    connect(Foot.Refresh, &QPushButton::clicked, this, Search);
    connect(Foot.ClearSearch, &QPushButton::clicked, this, ClearSearch);
    connect(Foot.SearchOptions, &QPushButton::clicked, this, [this] { Context.ShowSearchOptionsForm(); });
    // ClearResults is looked up at the click, not copied now, so a function assigned after this
    // call still takes effect; with none assigned the click does nothing.
    connect(Foot.ClearResults, &QPushButton::clicked, this, [this] {
        if (ClearResults)
            ClearResults();
    });
}

void TSearchTab::RunSearch(TSearchOrigin Origin, const std::function<bool(QStringList&)>& Fill)
{
    // One copy of the options serves both the slots and the search method, so the two cannot
    // disagree within a search.
    const TKWSearchOptions options = Context.SearchOptions();
    std::optional<QStringList> slots = Query.NewTabSlots(options);
    if (!slots || !Fill(*slots))
        return;
    // Reached only once the slots are complete; an early return leaves these three flags as they
    // were. They have to be set before SearchFlagHeaders is called below, as the header lines
    // report them.
    Query.State.MyDocsOnly = Foot.MyDocs->isChecked();
    Query.State.MissingDocsOnly = Foot.MissingDocs->isChecked();
    Query.State.BCScan = Foot.BCScan->isChecked();
    Query.ResetSearchContext(Origin);
    Query.PrepareSearchTP(QStringLiteral("Executing Query - Waiting on Reply..."));
    Query.SendTabSearch(*slots, SearchMethod(options), Query.SearchFlagHeaders());
}
