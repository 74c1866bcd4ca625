/*
 * Runs the keyword search box of a panel: a text field, a Go button and a lookup below them. Enter
 * in the field or lookup and a click on the button all end in KeywordSearchTxtKeyDown, which
 * collects the query slots, picks the server method and sends the search through the shared
 * TSearchQuery. The same routine serves searches handed over in the context's TSearchHandoff,
 * marked by a null sender. Focus changes in the application set the panel's height.
 */
#include "KeywordSearch.h"

#include "MainContext.h"
#include "PreferencesFrm.h"
#include "ProcessMessages.h"
#include "SearchOptions.h"
#include "SearchQuery.h"

#include "SVLUS.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TKeywordSearch::TKeywordSearch(TMainContext& Context, TSearchQuery& Query, QWidget* Panel, QLineEdit* Edit)
    : QObject(Panel), KeyWordSearchTxt(Edit), Context(Context), Query(Query), Panel(Panel)
{
    // Focus is watched application-wide, so moving between the text field and the lookup counts as
    // staying inside and leaves the height alone. Old or Now is null when focus comes from or goes
    // outside the application; the null checks make that an entry or exit too. The lambda captures
    // only this, hence this->Panel rather than the constructor's parameter.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        const bool wasInside = Old && this->Panel->isAncestorOf(Old);
        const bool isInside = Now && this->Panel->isAncestorOf(Now);
        if (isInside && !wasInside)
            KeyWordSearchPanelEnter();
        else if (wasInside && !isInside)
            KeyWordSearchPanelExit();
    });
    KeyWordSearchTxt->setToolTip(QStringLiteral("Keyword Search"));
    KeyWordSearchTxt->installEventFilter(this);
    KeywordSearchBtn = new QToolButton(Panel);
    KeywordSearchBtn->setObjectName(QStringLiteral("KeywordSearchBtn"));
    KeywordSearchBtn->setText(QStringLiteral("Go"));
    KeywordSearchMDTLUS = new TSVLUS(Panel);
    KeywordSearchMDTLUS->setObjectName(QStringLiteral("KeywordSearchMDTLUS"));
    KeywordSearchMDTLUS->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    KeywordSearchMDTLUS->TP = &Context.TP();
    KeywordSearchMDTLUS->AllowManualInput = true;
    KeywordSearchMDTLUS->MDTEnumOnFocus = false;
    KeywordSearchMDTLUS->ComboBox->installEventFilter(this);
    // The text field must leave the vertical layout before it joins the row with the button. Under
    // another kind of layout, the button and lookup stay children of the panel but are not placed.
    if (auto* layout = qobject_cast<QVBoxLayout*>(Panel->layout())) {
        auto* row = new QHBoxLayout;
        layout->removeWidget(KeyWordSearchTxt);
        row->addWidget(KeyWordSearchTxt);
        row->addWidget(KeywordSearchBtn);
        layout->addLayout(row);
        layout->addWidget(KeywordSearchMDTLUS);
    }
    connect(KeywordSearchBtn, &QToolButton::clicked, this, &TKeywordSearch::KeywordSearchBtnClick);
}

bool TKeywordSearch::eventFilter(QObject* Watched, QEvent* Event)
{
    // Tab from the keyword box goes to the lookup under it, wherever the toolbar put the panel.
    if (Watched == KeyWordSearchTxt && Event->type() == QEvent::FocusIn)
        QWidget::setTabOrder(KeyWordSearchTxt, KeywordSearchMDTLUS->ComboBox);
    if (Event->type() != QEvent::KeyPress)
        return QObject::eventFilter(Watched, Event);
    const int key = static_cast<QKeyEvent*>(Event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Each key press in the field is passed on, but only Enter, Up and Down are swallowed. A typed
    // letter falls through KeywordSearchTxtKeyDown without effect, and the false returned here
    // lets the field insert it.
    if (Watched == KeyWordSearchTxt) {
        KeywordSearchTxtKeyDown(KeyWordSearchTxt, key);
        return enter || key == Qt::Key_Up || key == Qt::Key_Down;
    }
    // Only Enter is taken from the lookup; Up and Down stay with the combo box for moving through
    // its entries. The window serves merely as a non-null sender, so this counts as a typed
    // search.
    if (Watched == KeywordSearchMDTLUS->ComboBox && enter) {
        KeywordSearchTxtKeyDown(KeywordSearchMDTLUS->window(), key);
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}

void TKeywordSearch::KeyWordSearchPanelEnter()
{
    SetPanelHeight(41);
}

void TKeywordSearch::KeyWordSearchPanelExit()
{
    SetPanelHeight(20);
}

// The standard toolbar has room for the lookup: the panel keeps the height its mode gave it.
void TKeywordSearch::SetPanelHeight(int Height)
{
    if (Context.CompactToolbar())
        Panel->setFixedHeight(Height);
}

void TKeywordSearch::KeywordSearchBtnClick()
{
    KeywordSearchTxtKeyDown(KeywordSearchBtn, Qt::Key_Return);
    // isHidden() tells whether the field itself was hidden, not whether a parent is, so focus goes
    // to the lookup only when the field is switched off.
    if (!KeyWordSearchTxt->isHidden())
        KeyWordSearchTxt->setFocus();
    else
        KeywordSearchMDTLUS->SetFocus();
}

void TKeywordSearch::KeywordSearchTxtKeyDown(QObject* Sender, int Key)
{
    if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
        Context.ResultsTree().setFocus();
        return;
    }
    TSearchHandoff& handoff = Context.Handoff();
    // A hand-off needs both a null sender and one of the flags. A null sender without a flag is
    // treated as typed input and still needs Enter.
    const bool handoffSearch = Sender == nullptr && (handoff.IsCVSearch || handoff.IsTalismaSearch);
    if (!handoffSearch) {
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
            return;
        // Clears the shared hand-off, since handoff is a reference, so an earlier one cannot add
        // its headers to this typed search. It comes after the key check, so other keys leave a
        // pending hand-off intact.
        handoff = {};
        if (!KeywordSearchMDTLUS->ResolveMDTText())
            return;
    }
    TKWSearchOptions options = Context.SearchOptions();
    const bool listMode = options.Mode == TKWSearchMode::List;
    // A hand-off search is grouped by the server's rules below, never by the search options.
    TKWSearchOptions slotOptions = options;
    if (handoffSearch)
        slotOptions.Mode = TKWSearchMode::List;
    std::optional<QStringList> slots = Query.NewTabSlots(slotOptions);
    if (!slots)
        return;
    QStringList& query = *slots;
    if (!handoffSearch) {
        query[QuerySlot::MDTRecords] = KeywordSearchMDTLUS->Value().value(0);
        const QString word = KeyWordSearchTxt->text();
        // Blank text adds no block, leaving a search by the lookup's value alone. Trimming is only
        // for this test: " abc " is sent with its spaces.
        if (!KeyWordSearchTxt->isHidden() && !word.trimmed().isEmpty())
            query << FieldBlock(-15, kBlockText, word);
    } else {
        KeyWordSearchTxt->clear();
        KeywordSearchMDTLUS->Clear();
    }
    Query.PrepareSearchTP(QStringLiteral("Executing Keyword Query - Waiting on Reply..."));
    TKWMethod method = SearchMethod(options);
    // List mode and hand-offs override the method chosen from the options. For example, a hand-off
    // with DCVSbSF on and CVDT empty ends as MethodGetDynaFolders even in list mode, while a typed
    // search in list mode stays MethodGetRecordsList.
    if (listMode || handoffSearch) {
        method = TKWMethod::MethodGetRecordsList;
        // Without a document type a hand-off is shown as folders by security flag.
        if (handoffSearch && Context.Preferences().DCVSbSF && handoff.CVDT.isEmpty()) {
            handoff.CVDbSF = true;
            Query.State.DynaFolderGrouping = QStringLiteral("-4");
            method = TKWMethod::MethodGetDynaFolders;
        }
    }
    Query.State.BCScan = Context.BCScanChecked();
    QStringList headers;
    // A typed search has an emptied hand-off by now and sends just the BCScan header. If both
    // flags are set, the CV headers win and TCID is not sent.
    if (handoff.IsCVSearch) {
        headers << QStringLiteral("CVSID: ") + handoff.CVSID << QStringLiteral("CVDT: ") + handoff.CVDT
                << QStringLiteral("CVDateRecv: ") + handoff.CVDateRecv;
    } else if (handoff.IsTalismaSearch) {
        headers << QStringLiteral("TCID: ") + handoff.TCID;
    }
    headers << QStringLiteral("BCScan: ") + FlagText(Query.State.BCScan);
    Query.ResetSearchContext(TSearchOrigin::Keyword);
    Query.SendTabSearch(query, method, headers);
}
