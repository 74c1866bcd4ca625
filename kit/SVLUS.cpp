/*
 * Runs a lookup field: an editable drop-down with a button that opens a file dialog or a
 * registered picker. Entering the field fills the drop-down from the shared caches CachedMDTs or
 * CachedLUSs, or sends a request through EnumTP whose reply fills both cache and rows. Loading_ is
 * set from the request until its reply or failure, and meanwhile typing, the button and a new
 * entry are ignored. Text_ follows the edit and Value_ holds the chosen record IDs; code that
 * writes the edit blocks its signals and raises the change events itself.
 */
#include "SVLUS.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "ProgrammingFault.h"
#include "SVTKWCaches.h"
#include "SVTKWFiles.h"
#include "SVTP.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcLookup, "stavlin.lookup")

namespace {

// The placeholder row: the drop-down's rows have not been asked for yet, or the request failed.
const QString kBlankRow = QStringLiteral(" ");
constexpr int kButtonSize = 21;

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString WithParenthesis(const QString& name, const QString& extra)
{
    return name + QStringLiteral(" (") + extra + u')';
}

// How a record of the MDT cache is shown when another record shares its name: with its second
// display value, or its ID when it has none.
QString MarkedName(const TKWCachedMDT& record)
{
    return WithParenthesis(record.Name, record.Value2.isEmpty() ? record.ID : record.Value2);
}

// The reply to the MDT list marks only the later rows of a run of equal names; loading from the
// cache marks every row of the run.
enum class MarkedRun { LaterRows, WholeRun };

// Compares neighbours only, so equal names must stand next to each other in the cache. For the
// names A, A, B, LaterRows marks the second A and WholeRun marks both; B stays plain. The result
// has one entry per record in cache order, which lets a row number serve as a cache index.
QStringList ShownMDTNames(MarkedRun Marked)
{
    const QList<TKWCachedMDT>& records = CachedMDTs.Items;
    QStringList shown;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString& name = records[i].Name;
        const bool sameAsPrevious = i > 0 && records[i - 1].Name == name;
        const bool sameAsNext = i + 1 < records.size() && records[i + 1].Name == name;
        const bool marked = sameAsPrevious || (Marked == MarkedRun::WholeRun && sameAsNext);
        shown.append(marked ? MarkedName(records[i]) : name);
    }
    return shown;
}

// A record whose display value another record shares, or that another record's "Name (ID)" text
// names, cannot be told apart by its name.
bool AmbiguousMDTName(const QString& Name)
{
    // The "Name (ID)" form counts only for records that come after the first one with this name.
    bool seen = false;
    for (const TKWCachedMDT& record : CachedMDTs.Items) {
        if (SameText(record.Name, Name)) {
            if (seen)
                return true;
            seen = true;
        } else if (seen && SameText(WithParenthesis(record.Name, record.ID), Name)) {
            return true;
        }
    }
    return false;
}

// The application-wide hourglass while the drop-down is refilled; the cursor before it comes back.
class BusyCursor {
public:
    // Nested instances work: the inner one finds the hourglass and puts it back, and the outermost
    // one restores the original cursor.
    BusyCursor() : before_(ScreenCursor()) { SetScreenCursor(Qt::WaitCursor); }
    ~BusyCursor() { SetScreenCursor(before_); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Qt::CursorShape before_;
};

bool IsEnterKey(int Key)
{
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

bool IsModifierKey(int Key)
{
    return Key == Qt::Key_Shift || Key == Qt::Key_Control || Key == Qt::Key_Alt || Key == Qt::Key_Meta
        || Key == Qt::Key_AltGr;
}

bool IsListKey(int Key)
{
    return Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown;
}

void ShowWarning(QWidget* Owner, const QString& Text)
{
    platform::Dialogs::tellTopMost(platform::DialogIcon::Warning, Text, Owner);
}

}  // namespace

TSVLUS::TSVLUS(QWidget* Owner)
    : TSVFieldControl(Owner, EmptyCaption::ShowsNothing),
      ComboBox(new QComboBox(this)),
      Btn(new QToolButton(this)),
      EnumTP(new TSVTP(this))
{
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    ComboBox->setEditable(true);
    ComboBox->setInsertPolicy(QComboBox::NoInsert);
    ComboBox->setMaxVisibleItems(kDropDownRows);
    Btn->setObjectName(QStringLiteral("Btn"));
    Btn->setText(QStringLiteral("..."));
    Btn->setFixedSize(kButtonSize, kButtonSize);
    Btn->setFocusPolicy(Qt::NoFocus);
    InputLayout->addWidget(ComboBox, 1);
    InputLayout->addWidget(Btn);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(ComboBox);

    EnumTP->setObjectName(QStringLiteral("EnumTP"));
    EnumTP->UI.Display = false;
    // The handlers capture this control, which is why the destructor aborts the request.
    EnumTP->OnComplete = [this](const QString& text, const QStringList&, int) { EnumComplete(text); };
    EnumTP->OnFailure = [this](const QString& text, int code, int id) { EnumFailure(text, code, id); };

    // An editable combo box takes the focus for its edit, so filtering the combo box sees the keys
    // before the edit does.
    ComboBox->installEventFilter(this);
    connect(ComboBox, &QComboBox::editTextChanged, this, &TSVLUS::ComboTextEdited);
    // Qt emits activated only for a choice by the user; the setCurrentIndex calls in this class
    // never reach RowChosen.
    connect(ComboBox, &QComboBox::activated, this, &TSVLUS::RowChosen);
    connect(Btn, &QToolButton::clicked, this, &TSVLUS::BtnClick);
}

TSVLUS::~TSVLUS()
{
    // Stops a running request while the members its handlers use still exist; EnumTP itself is a
    // child and is deleted later by Qt.
    EnumTP->Abort();
}

QWidget* TSVLUS::FocusInput() const
{
    return ComboBox;
}

void TSVLUS::SetID(int NewID)
{
    ID = NewID;
    // In the other styles the ID is only stored; SetStyle loads the items when the lookup set
    // style comes after the ID.
    if (IsLUS())
        LoadLUSItems();
}

void TSVLUS::SetStyle(TKWSVLUSStyle Style)
{
    Style_ = Style;
    PlaceButton();
    if (!IsLUS())
        return;
    // Lookup sets offer their items but take any text.
    AllowManualInput = true;
    if (ID > 0)
        LoadLUSItems();
}

// The button of the drop-down styles sits between caption and input, where the eye starts.
void TSVLUS::PlaceButton()
{
    // Taken out first, because the button already sits in the layout and is inserted again at its
    // new place.
    InputLayout->removeWidget(Btn);
    if (IsMDT() || IsLUS())
        InputLayout->insertWidget(0, Btn);
    else
        InputLayout->addWidget(Btn);
}

void TSVLUS::SetText(const QString& Text)
{
    // Writes the edit silently, so ComboTextEdited does not run and OnTextChange is raised once,
    // after Text_ is set.
    PutComboText(Text);
    Text_ = Text;
    RaiseTextChange();
}

void TSVLUS::SetValue(const QStringList& Value)
{
    Value_ = Value;
    RaiseValueChange();
}

QIcon TSVLUS::BtnGlyph() const
{
    return Btn->icon();
}

void TSVLUS::SetBtnGlyph(const QIcon& Glyph)
{
    Btn->setIcon(Glyph);
}

void TSVLUS::SetMDTDisplayBtn(bool Display)
{
    MDTDisplayBtn_ = Display;
    // Both display setters act on the same button, so the later call decides whether it shows.
    Btn->setVisible(Display);
}

void TSVLUS::SetUDFLUSDisplayBtn(bool Display)
{
    UDFLUSDisplayBtn_ = Display;
    Btn->setVisible(Display);
}

// A new record has items of its own: the next entry asks for them again.
void TSVLUS::SetMDTID(const QString& MDTID)
{
    const std::optional<int> number = FieldTextToInt(MDTID);
    // A text that is no integer is stored as "0", so two such texts in a row count as the same
    // record and change nothing.
    const QString stored = QString::number(number.value_or(0));
    if (stored == MDTID_)
        return;
    MDTID_ = stored;
    // Emptying the cached list as well as the rows matters: with either left, EnterWithCache would
    // find rows and not ask again. The entry itself stays, with an empty list.
    if (OwnLUSEntry() > 0)
        CachedLUSs.Items[LUSIndex_ - 1].List.clear();
    ReplaceRows({});
}

void TSVLUS::RaiseTextChange()
{
    if (OnTextChange)
        OnTextChange(this);
}

void TSVLUS::RaiseValueChange()
{
    if (OnValueChange)
        OnValueChange(this);
}

void TSVLUS::RaiseBothEvents()
{
    RaiseTextChange();
    RaiseValueChange();
}

// ---- Rows of the drop-down ----
// Qt selects the first row of a list filled from empty and puts its text in the edit; the rows
// here change under the user's text without selecting anything, and without change events.

bool TSVLUS::HasRealRows() const
{
    return ComboBox->count() > 0 && ComboBox->itemText(0) != kBlankRow;
}

void TSVLUS::ReplaceRows(const QStringList& Rows)
{
    // Without the blocker, clearing and refilling would run ComboTextEdited and overwrite Text_.
    const QSignalBlocker blocker(ComboBox);
    const QString text = ComboBox->currentText();
    ComboBox->clear();
    ComboBox->addItems(Rows);
    // Deselecting also empties the edit, so the saved text has to be written back after it.
    ComboBox->setCurrentIndex(-1);
    ComboBox->setEditText(text);
}

// The drop-down of an MDT-style control lists CachedMDTs in order; -1 when no row is the record's.
int TSVLUS::MDTRowOf(const QString& RecordID) const
{
    // Stops at the shorter of the two lists, as the drop-down can hold fewer rows than the cache,
    // for instance none before it is filled.
    for (int row = 0; row < CachedMDTs.Count() && row < ComboBox->count(); ++row) {
        if (CachedMDTs.Items[row].ID == RecordID)
            return row;
    }
    return -1;
}

void TSVLUS::PadBlankRows()
{
    QStringList rows;
    for (int row = 0; row < ComboBox->count(); ++row)
        rows.append(ComboBox->itemText(row));
    // Fills up to kDropDownRows and keeps the rows already there. Only a list that was empty gets
    // a blank first row, which is what RequestDropDownRows looks for.
    while (rows.size() < kDropDownRows)
        rows.append(kBlankRow);
    ReplaceRows(rows);
}

void TSVLUS::PutComboText(const QString& Text)
{
    const QSignalBlocker blocker(ComboBox);
    ComboBox->setEditText(Text);
}

void TSVLUS::SetFirstValueID(const QString& RecordID)
{
    // Replaces the first ID only; further IDs of a multiple choice stay.
    if (Value_.isEmpty())
        Value_.append(RecordID);
    else
        Value_[0] = RecordID;
}

void TSVLUS::ReloadItems()
{
    // The padding must come first, since the request is sent only when the first row is blank.
    // Where real rows are present, nothing is requested.
    PadBlankRows();
    RequestDropDownRows();
}

bool TSVLUS::Browse()
{
    if (isEnabled())
        Btn->click();
    // Tells whether the field has a text now, so it is also true when the pick was cancelled over
    // an earlier text.
    return !Text_.isEmpty();
}

void TSVLUS::Clear()
{
    // Raises no change events; a caller that needs them has to raise them.
    ReplaceRows({});
    Value_.clear();
    Text_.clear();
    PutComboText({});
}

void TSVLUS::LoadMDTItems()
{
    if (!MDTEnumOnDropdown || CachedMDTs.Count() == 0)
        return;
    const BusyCursor busy;
    // The same list fills the rows and gives the chosen record's text, so both carry the same
    // marking.
    const QStringList shown = ShownMDTNames(MarkedRun::WholeRun);
    ReplaceRows(shown);
    ShowChosenMDTRow(shown);
}

void TSVLUS::LoadMDTItemsReporting(QLabel& Status)
{
    Status.setText(QStringLiteral("Loading Cached MDT Records..."));
    LoadMDTItems();
    Status.setText(QStringLiteral("Idle..."));
}

void TSVLUS::LoadLUSItems()
{
    const BusyCursor busy;
    // Without a cache entry an empty one is added and the rows stay as they are; a later reply
    // fills that entry.
    if (OwnLUSEntry() == 0) {
        LUSIndex_ = AppendCachedLUS(ID);
        return;
    }
    const QString text = ComboBox->currentText();
    ReplaceRows(CachedLUSs.Items[LUSIndex_ - 1].List);
    // ReplaceRows already kept the edit's text; this brings Text_ in line with it and raises
    // OnTextChange.
    SetText(text);
}

// The index is taken again when the control has since been given another field.
int TSVLUS::OwnLUSEntry()
{
    // LUSIndex_ counts from 1, with 0 for no entry, hence the "- 1" at each access. The entry's ID
    // is compared because the index alone would still point to the previous field's items after
    // SetID.
    const bool current = LUSIndex_ > 0 && LUSIndex_ <= CachedLUSs.Count() && CachedLUSs.Items[LUSIndex_ - 1].ID == ID;
    if (!current)
        LUSIndex_ = CachedLUSIndex(ID);
    return LUSIndex_;
}

int TSVLUS::LUSEntryIndex()
{
    // Adds the missing entry, so the caller can index the cache without testing for 0.
    if (OwnLUSEntry() == 0)
        LUSIndex_ = AppendCachedLUS(ID);
    return LUSIndex_;
}

bool TSVLUS::MatchText()
{
    const QString text = ComboBox->currentText();
    const int selected = ComboBox->currentIndex();
    // The selected row can differ from the edit, since typing does not move the selection.
    const bool namesSelected = selected >= 0 && SameText(ComboBox->itemText(selected), text);
    if (namesSelected) {
        PutComboText(ComboBox->itemText(selected));
        Text_ = ComboBox->itemText(selected);
    }
    // With no rows at all, itemText(0) is empty and any text is accepted, as there is nothing to
    // compare it with. Blank placeholder rows hold a space and do not count as that, so a text
    // typed over them fails the search below.
    if (namesSelected || text.isEmpty() || SameText(text, OrigVal) || ComboBox->itemText(0).isEmpty())
        return true;
    // Matches the whole text regardless of case: "smith" finds the row "Smith", and the field then
    // takes the row's spelling.
    const int found = ComboBox->findText(text, Qt::MatchFixedString);
    if (found < 0)
        return false;
    {
        const QSignalBlocker blocker(ComboBox);
        ComboBox->setCurrentIndex(found);
    }
    SetText(ComboBox->itemText(found));
    // Value_ changes here without OnValueChange; only the text event was raised by SetText.
    if (IsMDT())
        SetFirstValueID(CachedMDTIDByName(Text_));
    return true;
}

bool TSVLUS::ResolveMDTText()
{
    const int selected = ComboBox->currentIndex();
    // There is something to resolve only after input since the last resolution, with at least two
    // rows, a text, at most one chosen ID and a selected row that is a cached record without a
    // second display value. In every other case the text stands.
    if (!ResolvePending_ || ComboBox->count() < 2 || ComboBox->currentText().trimmed().isEmpty()
        || Value_.size() > 1 || selected < 0 || selected >= CachedMDTs.Count()
        || !CachedMDTs.Items[selected].Value2.isEmpty())
        return true;
    const TKWCachedMDT& record = CachedMDTs.Items[selected];
    if (!AmbiguousMDTName(record.Name))
        return true;
    const TKWMDTRecordsByDisplayValue* resolver = MDTRecordsByDisplayValue();
    // Without either, the first record of that name stays chosen, as the drop-down gave it.
    if (!resolver) {
        ReportProgrammingFault(lcLookup, QStringLiteral("The program registered no resolver of shared MDT names "
                                                        "for the lookup control %1")
                                             .arg(objectName()));
        return true;
    }
    if (!TP) {
        ReportProgrammingFault(
            lcLookup, QStringLiteral("The lookup control %1 has no request component to resolve with").arg(objectName()));
        return true;
    }
    // Copied before the dialog opens, so the comparison afterwards does not read the cache entry
    // again.
    const QString selectedID = record.ID;
    const TKWMDTRecsChoice choice = (*resolver)(PickerCall(QString()), record.Name);
    // Cancelling is the one outcome that returns false. ResolvePending_ stays set, so the next
    // call asks again.
    if (choice.ModalResult == mrCancel)
        return false;
    if (choice.ModalResult != mrOk)
        return true;
    if (choice.FocusedID) {
        ApplyPick(ReadMDTChoice(choice, {AllowMDTMultiSelect, false, false}));
        const int chosenRow = MDTRowOf(*choice.FocusedID);
        if (*choice.FocusedID != selectedID && chosenRow >= 0) {
            // Selecting the row would put the row's text in the edit, so the picked text is
            // written back after it. Signals are blocked so that neither step overwrites Text_.
            const QSignalBlocker blocker(ComboBox);
            ComboBox->setCurrentIndex(chosenRow);
            ComboBox->setEditText(Text_);
        }
    }
    ResolvePending_ = false;
    return true;
}

// ---- The button ----

void TSVLUS::BtnClick()
{
    // The first test keeps a pick from starting while the rows are being requested.
    if (Loading_ || (IsMDT() && !MDTDisplayBtn_))
        return;
    if (Style_ == TKWSVLUSStyle::LUSStyleDocumentFilename || Style_ == TKWSVLUSStyle::LUSStyleDocumentContents)
        OpenFilePick();
    else
        OpenRegisteredPick();
    // Raised whatever the outcome, also after a cancelled dialog, so handlers must cope with an
    // unchanged text and value.
    RaiseBothEvents();
}

void TSVLUS::OpenFilePick()
{
    const bool anyDocument = Style_ == TKWSVLUSStyle::LUSStyleDocumentFilename;
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::OpenFile;
    request.title = anyDocument ? QStringLiteral("Please select a Document...")
                                : QStringLiteral("Please select a Textual Document...");
    // "*" and not "*.*": here a document need not have an extension.
    request.filter = anyDocument ? QStringLiteral("All Documents (*)") : QStringLiteral("All Textual Documents (*.txt)");
    request.folder = GetSpecialFolderPath(TKWSpecialFolder::Desktop);
    request.parent = window();
    const QStringList paths = platform::Dialogs::fileDialog(request);
    if (paths.isEmpty())
        return;
    // Value_ is left alone; a document is known by its path in Text_ only.
    Text_ = paths.first();
    PutComboText(Text_);
}

void TSVLUS::OpenRegisteredPick()
{
    const TKWLUSPicker* picker = LUSPickerFor(Style_);
    if (!picker) {
        ReportProgrammingFault(lcLookup, QStringLiteral("The program registered no %1 picker for the lookup control %2")
                                             .arg(LUSPickerKind(Style_), objectName()));
        return;
    }
    if (!TP) {
        ReportProgrammingFault(
            lcLookup, QStringLiteral("The lookup control %1 has no request component to pick with").arg(objectName()));
        return;
    }
    const TKWLUSPick pick = (*picker)(PickerCall(IsMDT() ? QString() : LUSPickerKeyEnd(Style_)));
    if (!pick.Accepted)
        return;
    ApplyPick(pick);
    // The user has just pointed at a record, so ResolveMDTText has no need to ask which one was
    // meant.
    if (IsMDT())
        ResolvePending_ = false;
    if (IsMDT() || IsLUS())
        ComboBox->setFocus();
}

void TSVLUS::ApplyPick(const TKWLUSPick& Pick)
{
    // A pick without a value or format leaves the present one in place, while the text is always
    // replaced. No events are raised here; BtnClick does that after a pick.
    if (Pick.Value)
        Value_ = *Pick.Value;
    Text_ = Pick.Text;
    PutComboText(Text_);
    if (Pick.UDFFormat)
        UDFFormat = *Pick.UDFFormat;
    // Shown last, when the field already holds what was accepted.
    if (Pick.Refusal)
        ShowWarning(this, *Pick.Refusal);
}

QString TSVLUS::ControlKey() const
{
    // Built from the application's display name and the object name, so controls with the same
    // object name share one key. It ends in a backslash because PickerCall appends the key end
    // directly.
    return QStringLiteral("Software\\Tolvaine\\") + QGuiApplication::applicationDisplayName() + u'\\' + objectName()
         + u'\\';
}

TKWLUSPickerCall TSVLUS::PickerCall(const QString& KeyEnd)
{
    return {window(), TP.data(), ControlKey() + KeyEnd, this};
}

// ---- Keyboard and focus ----

bool TSVLUS::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ComboBox) {
        switch (Event->type()) {
        case QEvent::KeyPress:
            // Key events return here and do not reach the base class filter, whereas a focus event
            // goes on to it after Enter.
            return KeyDown(static_cast<QKeyEvent*>(Event));
        case QEvent::KeyRelease:
            return KeyUp(static_cast<QKeyEvent*>(Event));
        case QEvent::FocusIn: {
            // Closing the drop-down or returning to the window is no entry into the control.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                Enter();
            break;
        }
        default:
            break;
        }
    }
    return TSVFieldControl::eventFilter(Watched, Event);
}

bool TSVLUS::PressesButtonOnEnter() const
{
    return (IsMDT() && MDTSetBtnDefault) || (IsLUS() && UDFLUSSetBtnDefault);
}

// True swallows the key.
bool TSVLUS::KeyDown(QKeyEvent* Event)
{
    const int key = Event->key();
    const bool shift = Event->modifiers().testFlag(Qt::ShiftModifier);
    // While a request runs, keys that yield text and the Tab keys are swallowed. The arrow keys
    // yield no text and still get through to open the list.
    if (Loading_ && ((IsEnterKey(key) && shift) || key == Qt::Key_Tab || key == Qt::Key_Backtab || !Event->text().isEmpty()))
        return true;
    // With the list open, Enter belongs to the list: it falls through to the next test, which
    // closes the list and lets the key pass.
    if (IsEnterKey(key) && !shift && !ComboBox->view()->isVisible() && PressesButtonOnEnter()) {
        if (isEnabled())
            Btn->click();
        return true;
    }
    if (IsEnterKey(key)) {
        ComboBox->hidePopup();
        return false;
    }
    // Qt's list takes the keyboard once open, so only the keys that move through the list open it;
    // typed text goes on into the edit, where completion offers the rows.
    if (IsListKey(key)) {
        if (!ComboBox->view()->isVisible())
            ComboBox->showPopup();
        return true;
    }
    return false;
}

bool TSVLUS::KeyUp(QKeyEvent* Event)
{
    const int key = Event->key();
    const bool shift = Event->modifiers().testFlag(Qt::ShiftModifier);
    // These releases are no edits. Skipping auto-repeat means a held key counts once, when it is
    // finally let go.
    if (Loading_ || Event->isAutoRepeat() || IsModifierKey(key) || (IsEnterKey(key) && shift))
        return false;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || IsEnterKey(key) || key == Qt::Key_Escape) {
        ComboBox->hidePopup();
        return false;
    }
    // The text may now name another record, so ResolveMDTText has to look at it again.
    if (IsMDT())
        ResolvePending_ = true;
    // Without AllowManualInput any key that gets this far empties the field, so a value can come
    // only from the list or the button. With it, Value_ is cleared only once the text is empty.
    const bool emptied = !AllowManualInput || ComboBox->currentText().isEmpty();
    if (emptied) {
        Value_.clear();
        Text_.clear();
        PutComboText({});
    }
    RaiseBothEvents();
    return emptied;
}

void TSVLUS::Enter()
{
    if (Loading_)
        return;
    // Set on each entry, so a TabToCtrl assigned later takes effect the next time the field is
    // entered.
    if (TabToCtrl)
        QWidget::setTabOrder(ComboBox, TabToCtrl);
    if (IsLUS()) {
        const int entry = CachedLUSIndex(ID);
        // An entry with an empty list counts as not cached: LoadLUSItems and SetMDTID both leave
        // such entries behind.
        EnterWithCache(entry > 0 && !CachedLUSs.Items[entry - 1].List.isEmpty(), UDFLUSEnumOnFocus,
                       &TSVLUS::LoadLUSItems);
    } else if (IsMDT()) {
        EnterWithCache(CachedMDTs.Count() > 0, MDTEnumOnFocus, &TSVLUS::LoadMDTItems);
    }
}

// Blank rows count as none: a failed request leaves them, and the next entry asks again.
void TSVLUS::EnterWithCache(bool HasCachedRows, bool EnumOnFocus, void (TSVLUS::*Load)())
{
    // Three cases: real rows shown, nothing to do; rows only in the cache, load them; neither,
    // show blank rows and ask the server if the style's focus option is on.
    if (HasCachedRows || HasRealRows()) {
        if (!HasRealRows())
            (this->*Load)();
        return;
    }
    PadBlankRows();
    if (EnumOnFocus)
        RequestDropDownRows();
    ComboBox->lineEdit()->deselect();
}

void TSVLUS::ComboTextEdited(const QString& Text)
{
    // Runs for changes made by the user, as the code here blocks the signal when it writes the
    // edit. Value_ is not touched.
    Text_ = Text;
    RaiseTextChange();
}

void TSVLUS::RowChosen(int Row)
{
    if (IsLUS()) {
        Text_ = ComboBox->currentText();
        return;
    }
    if (!IsMDT())
        return;
    const QString text = ComboBox->currentText();
    if (Row >= 0 && SameText(text, ComboBox->itemText(Row))) {
        Text_ = ComboBox->itemText(Row);
        // Raised before the ID is stored, so a handler of OnTextChange still sees the previous
        // value; OnValueChange follows with the new one.
        RaiseTextChange();
        SetFirstValueID(CachedMDTIDByName(text));
        RaiseValueChange();
    } else {
        PutComboText({});
        Text_.clear();
        Value_.clear();
        RaiseBothEvents();
    }
    // The row may bear a name that several records share, which ResolveMDTText settles later.
    ResolvePending_ = true;
}

// ---- The drop-down request ----

void TSVLUS::RequestDropDownRows()
{
    const bool styleAsks = (IsMDT() && MDTEnumOnFocus) || (IsLUS() && UDFLUSEnumOnFocus);
    // MDTEnumOnDropdown governs lookup sets too. The blank first row is the sign that no rows have
    // arrived yet, so a filled list is never requested again from here.
    if (!MDTEnumOnDropdown || !styleAsks || ComboBox->itemText(0) != kBlankRow)
        return;
    if (!TP) {
        qCWarning(lcLookup) << "The lookup control" << objectName() << "has no request component to ask with";
        return;
    }
    // Set before the request starts and cleared only by EnumComplete or EnumFailure;
    // WaitWhileLoading depends on one of them running.
    Loading_ = true;
    // Copied first, so that the settings below, which belong to this request, have the last word.
    CopyConnection(*TP, *EnumTP);
    EnumTP->UI.Parent.StatusLabel = StatusLabel ? StatusLabel : TP->UI.Parent.StatusLabel;
    EnumTP->UI.Parent.PB = StatusPB ? StatusPB : TP->UI.Parent.PB;
    EnumTP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    // EnumTP is reused, and a header from an earlier lookup set request must not go out with an
    // MDT request.
    EnumTP->Server.RequestHeaders.clear();
    if (IsMDT()) {
        EnumTP->UI.Parent.ActiveMsg = QStringLiteral("Enumerating MDT Records - Waiting on Reply...");
        EnumTP->Server.Method = TKWMethod::MethodEnumMDT;
        EnumTP->Server.MethodText = QStringLiteral("Enum MDT");
        EnumTP->PostParams.clear();
    } else {
        EnumTP->UI.Parent.ActiveMsg = QStringLiteral("Enumerating LUS Items - Waiting on Reply...");
        EnumTP->Server.Method = TKWMethod::MethodEnumUDFLUSLUIs;
        EnumTP->Server.MethodText = QStringLiteral("Enum UDF LUS LUIs");
        EnumTP->PostParams = {QString::number(ID)};
        EnumTP->Server.RequestHeaders = {QStringLiteral("CV_MDTID: ") + MDTID_};
    }
    EnumTP->GetData();
}

void TSVLUS::EnumComplete(const QString& ResponseText)
{
    // Goes by the method that was sent and not by the present style, so a style changed in the
    // meantime does not get the reply read in the wrong format.
    if (EnumTP->Server.Method == TKWMethod::MethodEnumMDT)
        FillFromMDTReply(ResponseText);
    else
        FillFromLUSReply(ResponseText);
    // Cleared last, so handlers of OnTextChange that run during the filling still find the control
    // loading.
    Loading_ = false;
}

void TSVLUS::FillFromMDTReply(const QString& ResponseText)
{
    // The whole cache is replaced, so an empty reply leaves neither records nor rows.
    CachedMDTs.Items.clear();
    for (const ListReplyRow& row : ReadListReply(ResponseText))
        CachedMDTs.Items.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    const QStringList shown = ShownMDTNames(MarkedRun::LaterRows);
    ReplaceRows(shown);
    ShowChosenMDTRow(shown);
}

// The chosen record's row, as the list marks a name other records share, so the shown text names
// that record and no other; a choice of several records keeps the names it shows.
void TSVLUS::ShowChosenMDTRow(const QStringList& Shown)
{
    const int row = Value_.size() == 1 ? MDTRowOf(Value_.first()) : -1;
    if (row < 0)
        return;
    {
        // Blocked so that selecting the row does not raise a text change of its own; SetText below
        // raises the single one.
        const QSignalBlocker blocker(ComboBox);
        ComboBox->setCurrentIndex(row);
    }
    SetText(Shown[row]);
}

void TSVLUS::FillFromLUSReply(const QString& ResponseText)
{
    // The blank rows stay, so the next entry into the field asks again.
    if (IsEmptyListReply(ResponseText))
        return;
    const QString text = ComboBox->currentText();
    const QStringList items = ReadCommaText(ResponseText);
    CachedLUSs.Items[LUSEntryIndex() - 1].List = items;
    ReplaceRows(items);
    SetText(text);
    // Selected as a whole, so the next typed character replaces the old text.
    ComboBox->lineEdit()->selectAll();
}

void TSVLUS::EnumFailure(const QString& StatusText, int StatusCode, int RequestID)
{
    ShowRequestFailure(this, StatusText, StatusCode, RequestID);
    // The cache and the blank rows are untouched, which lets the next entry try again.
    Loading_ = false;
}

void WaitWhileLoading(TSVLUS* Lookup)
{
    // The control can be deleted while the loop runs; the pointer then turns null and the next
    // poll ends the wait.
    QPointer<TSVLUS> guard(Lookup);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!guard || !guard->Loading())
            loop.quit();
    });
    poll.start();
    // When nothing is loading, no loop is entered. Otherwise events are handled as usual
    // meanwhile, and the wait ends within about 10 ms of Loading_ being cleared.
    if (guard && guard->Loading())
        loop.exec();
}

TLUSTextCheck RecheckLUSText(TSVLUS* Lookup)
{
    // An empty text never leads to a request: it is valid, or ValueRequired when the field is
    // required.
    if (Lookup->Text().isEmpty() || Lookup->MatchText())
        return Lookup->Required && Lookup->Text().isEmpty() ? TLUSTextCheck::ValueRequired : TLUSTextCheck::Valid;
    // Kept aside because Clear empties the text. Clear also removes the rows, without which
    // ReloadItems would find real rows and not ask.
    const QString typed = Lookup->Text();
    Lookup->Clear();
    Lookup->ReloadItems();
    WaitWhileLoading(Lookup);
    // Takes the rows from the cache, so after a failed request the items cached earlier are used
    // again.
    Lookup->LoadLUSItems();
    Lookup->SetText(typed);
    // The second look is final: a text that the reloaded items still do not contain is NotValid.
    return Lookup->MatchText() ? TLUSTextCheck::Valid : TLUSTextCheck::NotValid;
}
