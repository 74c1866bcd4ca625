/*
 * Builds a search from fields picked one at a time, with a single live editor and a memo that
 * lists the fields entered. Switching fields commits the editor: a value with a query slot goes to
 * ByFieldStockCriteria under its item, other values become a block in ByFieldCriteria. The last
 * entry of ByFieldCriteria and the last memo line belong to the live editor. FieldTag names its
 * field: a positive number is a user-defined field's ID, zero or below is the negated kStock
 * index. A search takes the committed values first and then the live editor's.
 */
#include "SearchByField.h"

#include "MainContext.h"
#include "SearchOptions.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVInt.h"
#include "SVList.h"
#include "SVLUS.h"
#include "SVTKWTabOrder.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "SVUDFs.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class TEditor { Text, Date, Lookup };

// One row of the stock field table. The row's index is also the field's position in FieldCB and,
// negated, its FieldTag; ID is the separate number sent in blocks. Container, for example, has
// index 1 and ID -6.
struct TStockField {
    const char* Caption;
    TEditor Editor;
    TKWSVLUSStyle Style;
    int ID;
    int Slot;  // -1: travels as a block
};

// Fills the Style column of rows that are not lookups; CreateStockEditor reads the style for
// lookup rows alone.
constexpr auto kNoStyle = TKWSVLUSStyle::LUSStyleDocumentFilename;

// The date editors' IDs carry no meaning of their own; they keep the items' system field IDs.
const TStockField kStock[TSearchByField::kStockFields] = {
    {"Title", TEditor::Text, kNoStyle, -2, -1},
    {"Container", TEditor::Lookup, TKWSVLUSStyle::LUSStyleContainer, -6, QuerySlot::Container},
    {"Record Created", TEditor::Date, kNoStyle, -7, QuerySlot::RecordCreated},
    {"Record Modified", TEditor::Date, kNoStyle, -8, QuerySlot::RecordModified},
    {"Document Created", TEditor::Date, kNoStyle, -9, QuerySlot::DocumentCreated},
    {"Document Modified", TEditor::Date, kNoStyle, -10, QuerySlot::DocumentModified},
    {"Document Deleted", TEditor::Date, kNoStyle, -14, QuerySlot::DocumentDeleted},
    {"Document Filename", TEditor::Text, kNoStyle, -11, -1},
    {"Document Contents", TEditor::Text, kNoStyle, -12, QuerySlot::DocumentContents},
    {"Physical Location", TEditor::Lookup, TKWSVLUSStyle::LUSStylePhysicalLocation, -13, QuerySlot::PhysicalLocation},
    {"Any Word", TEditor::Text, kNoStyle, -15, -1},
    {"Security Level", TEditor::Lookup, TKWSVLUSStyle::LUSStyleSecurityLevel, -3, QuerySlot::SecurityLevel},
    {"Security Flags", TEditor::Lookup, TKWSVLUSStyle::LUSStyleSecurityFlags, -4, QuerySlot::SecurityFlags},
    {"Master Document Type", TEditor::Lookup, TKWSVLUSStyle::LUSStyleMDT, -17, QuerySlot::MDTRecords},
    {"Hold", TEditor::Lookup, TKWSVLUSStyle::LUSStyleHold, -18, QuerySlot::Hold},
    {"Retention Schedule", TEditor::Lookup, TKWSVLUSStyle::LUSStyleRetentionSchedule, -19, QuerySlot::RetentionSchedule},
    {"Destruction Due", TEditor::Date, kNoStyle, -20, QuerySlot::DestructionDue},
    {"Destroyed", TEditor::Date, kNoStyle, -21, QuerySlot::Destroyed},
    {"Destroyed By", TEditor::Lookup, TKWSVLUSStyle::LUSStyleSecurityGroup, -22, QuerySlot::DestroyedBy},
    {"Record ID", TEditor::Lookup, TKWSVLUSStyle::LUSStyleDocumentFilename, -36, QuerySlot::RecordIDs},
    {"Original Filename", TEditor::Text, kNoStyle, -37, -1},
};

// These are indexes into kStock, so moving a row there means changing them too. The literals 1
// (Container) and 11 (Security Level) used further down depend on the same order.
constexpr int kTitle = 0;
constexpr int kDocumentFilename = 7;
constexpr int kAnyWord = 10;
constexpr int kSecurityFlags = 12;
constexpr int kDestructionDue = 16;
constexpr int kDestroyed = 17;
constexpr int kRecordID = 19;
constexpr int kOriginalFilename = 20;

// For these two dates an empty from-date is itself a criterion and is sent as "Null"; for the
// other stock dates it means no criterion.
bool IsNullableDate(int Item)
{
    return Item == kDestructionDue || Item == kDestroyed;
}

// A filename field left blank is likewise sent as "Null", in its block.
bool IsFilenameItem(int Item)
{
    return Item == kDocumentFilename || Item == kOriginalFilename;
}

QString Range(const TSVDTP2& Dates)
{
    // The space is added even without a to-date, so the text then ends in it.
    return Dates.Text().trimmed() + u' ' + Dates.Text2().trimmed();
}

QString FlagLines(const QStringList& Values)
{
    // Each value ends its own line, the last one included: A and B give "A\r\nB\r\n", and an empty
    // list gives an empty text.
    QString lines;
    for (const QString& value : Values)
        lines += value + QStringLiteral("\r\n");
    return lines;
}

// The record IDs a text names: the lines of the file it names when there is one, else its own.
QStringList RecordIDLines(const QString& Text)
{
    // The text is tried as a path first. A file's lines are trimmed and the blank ones dropped, so
    // a file holding 10, an empty line and 11 gives two IDs. The file is read anew on each call,
    // at a commit as well as at a search.
    QFile file(Text.trimmed());
    if (!Text.trimmed().isEmpty() && QFileInfo(file).isFile() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QStringList lines = QString::fromLocal8Bit(file.readAll()).split(u'\n');
        for (QString& line : lines)
            line = line.trimmed();
        lines.removeAll(QString());
        return lines;
    }
    QStringList lines = Text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    return lines;
}

}  // namespace

TSearchByField::TSearchByField(TMainContext& Context, TSearchQuery& Query, QWidget* Page)
    : TSearchTab(Context, Query, Page, QStringLiteral("SearchBtn2"), QStringLiteral("2"), QStringLiteral("2"))
{
    auto* fieldLbl = new QLabel(QStringLiteral("Field:"), Page);
    fieldLbl->setObjectName(QStringLiteral("FieldLbl"));
    FieldCB = new QComboBox(Page);
    FieldCB->setObjectName(QStringLiteral("FieldCB"));
    for (const TStockField& field : kStock)
        FieldCB->addItem(QString::fromLatin1(field.Caption));
    FieldCB->installEventFilter(this);
    FieldBtn = NewChooserButton(QStringLiteral("FieldBtn"));
    SB2 = NewFieldBox(QStringLiteral("SB2"), QStringLiteral("ByFieldEditor"));
    SB2->setMaximumHeight(80);
    DTLUS = new TSVLUS(Page);
    DTLUS->setObjectName(QStringLiteral("DTLUS"));
    DTLUS->SetCaption(QStringLiteral("Document Type"));
    DTLUS->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    DTLUS->SetStyle(TKWSVLUSStyle::LUSStyleDocumentType);
    DTLUS->TP = &Context.TP();
    ByFieldMemo = new QPlainTextEdit(Page);
    ByFieldMemo->setObjectName(QStringLiteral("ByFieldMemo"));
    ByFieldMemo->setReadOnly(true);
    // The memo is narrow: its last line, the one being edited, shows whole as its hint.
    ByFieldMemo->viewport()->setMouseTracking(true);
    ByFieldMemo->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(Page);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(fieldLbl);
    fieldRow->addWidget(FieldCB, 1);
    fieldRow->addWidget(FieldBtn);
    layout->addLayout(fieldRow);
    layout->addWidget(SB2);
    layout->addWidget(DTLUS);
    layout->addWidget(ByFieldMemo, 1);
    FinishLayout(layout, [this] { SearchBtn2Click(); }, [this] { ClearSearchBtn2Click(); });

    // activated fires for the user's own choice, not for setCurrentIndex, so the calls that set
    // the combo from code do not start another switch.
    connect(FieldCB, &QComboBox::activated, this, [this](int Item) { FieldCBClick(Item); });
    connect(FieldBtn, &QToolButton::clicked, this, &TSearchByField::FieldBtnClick);
    // Clearing also sets up the first editor, criteria entry and memo line. It comes last because
    // it uses the combo, the memo and the status controls in Foot.
    ClearSearchBtn2Click();
}

bool TSearchByField::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FieldCB && Event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Enter opens the field picker and Shift+Enter searches if the button is enabled. The key
        // is consumed either way, so the combo does not act on it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers().testFlag(Qt::ShiftModifier)) {
                if (Foot.Search->isEnabled())
                    Foot.Search->click();
            } else {
                FieldBtn->click();
            }
            return true;
        }
    }
    if (Watched == ByFieldMemo->viewport() && Event->type() == QEvent::MouseMove)
        ByFieldMemoMouseMove();
    // A user-defined field's name appended after a failed check goes when the list drops down.
    if (Watched == FieldCB && Event->type() == QEvent::MouseButtonPress && FieldCB->count() > kStockFields)
        FieldCB->removeItem(kStockFields);
    return QObject::eventFilter(Watched, Event);
}

void TSearchByField::SetMDTName(const QString& Name)
{
    MDTName = Name;
    FieldCB->setItemText(kMDTItem, Name);
}

void TSearchByField::ByFieldMemoMouseMove()
{
    ByFieldMemo->setToolTip(MemoLines().constLast());
}

QStringList TSearchByField::MemoLines() const
{
    // An empty memo still gives one empty line, because split returns the whole text when it finds
    // no separator; constLast in ByFieldMemoMouseMove needs that line.
    return ByFieldMemo->toPlainText().split(u'\n');
}

void TSearchByField::SetLastLine(const QString& Line)
{
    QStringList lines = MemoLines();
    if (lines.isEmpty())
        lines << Line;
    else
        lines.last() = Line;
    ByFieldMemo->setPlainText(lines.join(u'\n'));
}

QString TSearchByField::FieldCaption() const
{
    // FieldTag -1 reads combo item 1, "Container". The name comes from the combo rather than from
    // kStock so that a name given by SetMDTName is used.
    return FieldTag > 0 ? ByFieldUDFName : FieldCB->itemText(-FieldTag);
}

void TSearchByField::UpdateMemoLine()
{
    const QString field = FieldCaption();
    QString line;
    // The pointer that is set tells which editor is live. Text, dates and lookups are quoted and
    // integers are not: Title with abc gives "Title = 'abc'", while an integer field N with 5
    // gives "N = 5".
    if (ByFieldTxt) {
        const QString text = ByFieldTxt->Text().trimmed();
        if (!text.isEmpty())
            line = field + QStringLiteral(" = '") + text + u'\'';
        else
            line = field + (ByFieldTxt->ID == -11 ? QStringLiteral(" = [Nothing]") : QStringLiteral(" = [Anything]"));
    } else if (ByFieldInt) {
        const QString text = ByFieldInt->Text().trimmed();
        line = field + (text.isEmpty() ? QStringLiteral(" = [Anything]") : QStringLiteral(" = ") + text);
    } else if (ByFieldDTP) {
        // The from-date decides: without it the line shows [Nothing], even if a to-date is filled
        // in.
        if (ByFieldDTP->Text().trimmed().isEmpty()) {
            line = field + QStringLiteral(" = [Nothing]");
        } else {
            line = field + QStringLiteral(" = '") + ByFieldDTP->Text().trimmed() + u'\'';
            if (!ByFieldDTP->Text2().trimmed().isEmpty())
                line += QStringLiteral(" - '") + ByFieldDTP->Text2().trimmed() + u'\'';
        }
    } else if (ByFieldBool) {
        line = field + (ByFieldBool->Checked() ? QStringLiteral(" = Yes") : QStringLiteral(" = No"));
    } else if (ByFieldLUS) {
        QString text = ByFieldLUS->Text();
        if (ByFieldLUS->Style() == TKWSVLUSStyle::LUSStyleSecurityFlags)
            text.remove(u'"');
        line = text.isEmpty() && ByFieldLUS->Value().isEmpty() ? field + QStringLiteral(" = [Anything]")
                                                               : field + QStringLiteral(" = '") + text + u'\'';
    }
    SetLastLine(line);
}

void TSearchByField::FreeEditor()
{
    // At most one of the five is set, and deleting a null pointer does nothing. Resetting them
    // matters, since UpdateMemoLine, UDFBlock and ShowEditor find the live editor by its non-null
    // pointer.
    delete ByFieldTxt;
    delete ByFieldInt;
    delete ByFieldDTP;
    delete ByFieldBool;
    delete ByFieldLUS;
    ByFieldTxt = nullptr;
    ByFieldInt = nullptr;
    ByFieldDTP = nullptr;
    ByFieldBool = nullptr;
    ByFieldLUS = nullptr;
}

TSVTxt* TSearchByField::NewTextEditor()
{
    ByFieldTxt = new TSVTxt(SB2->widget());
    ByFieldTxt->setObjectName(QStringLiteral("ByFieldTxt"));
    ByFieldTxt->OnTextChange = [this](QObject*) { UpdateMemoLine(); };
    return ByFieldTxt;
}

TSVDTP2* TSearchByField::NewDateEditor()
{
    ByFieldDTP = new TSVDTP2(SB2->widget());
    ByFieldDTP->setObjectName(QStringLiteral("ByFieldDTP"));
    // The text is blanked before the callbacks are attached, so preparing the editor does not
    // rewrite the memo line.
    ByFieldDTP->SetText(QString());
    ByFieldDTP->OnTextChange = [this](QObject*) { UpdateMemoLine(); };
    ByFieldDTP->OnText2Change = [this](QObject*) { UpdateMemoLine(); };
    return ByFieldDTP;
}

TSVLUS* TSearchByField::NewLookupEditor(TKWSVLUSStyle Style, TSVTP& Requests)
{
    ByFieldLUS = new TSVLUS(SB2->widget());
    ByFieldLUS->setObjectName(QStringLiteral("ByFieldLUS"));
    ByFieldLUS->SetStyle(Style);
    ByFieldLUS->TP = &Requests;
    ByFieldLUS->SetBtnGlyph(FieldBtn->icon());
    if (Style == TKWSVLUSStyle::LUSStyleMDT) {
        ByFieldLUS->MDTName = MDTName;
        // The cached records are loaded while no callback is attached yet, so this does not touch
        // the memo line either.
        LoadCachedMDTRecords(Context, *ByFieldLUS);
    }
    ByFieldLUS->OnTextChange = [this](QObject*) { UpdateMemoLine(); };
    ByFieldLUS->OnValueChange = [this](QObject*) { UpdateMemoLine(); };
    return ByFieldLUS;
}

// The editor goes into the scroll box, loads its history and takes the focus when asked.
void TSearchByField::ShowEditor(TSVFieldControl* Editor, int ID, bool Focus)
{
    Editor->ID = ID;
    SB2->widget()->layout()->addWidget(Editor);
    TKWFollowInTabOrder(SB2, {Editor});
    if (ByFieldTxt)
        ByFieldTxt->LoadHistory();
    if (ByFieldInt)
        ByFieldInt->LoadHistory();
    if (Focus)
        Editor->SetFocus();
}

void TSearchByField::CreateStockEditor(int Item, bool UseSearchForm)
{
    const TStockField& stock = kStock[Item];
    TSVFieldControl* editor = nullptr;
    switch (stock.Editor) {
    case TEditor::Text:
        editor = NewTextEditor();
        break;
    case TEditor::Date:
        editor = NewDateEditor();
        break;
    case TEditor::Lookup:
        editor = NewLookupEditor(stock.Style, Context.TP());
        // These three accept typed text: Container and Record ID are read from the text itself,
        // and a master document type text is resolved to records when the search runs.
        ByFieldLUS->AllowManualInput = Item == 1 || Item == kRecordID || Item == kMDTItem;
        ByFieldLUS->MDTUseSF = UseSearchForm;
        break;
    }
    ShowEditor(editor, stock.ID, true);
}

void TSearchByField::CreateUDFEditor(int Format)
{
    TSVFieldControl* editor = nullptr;
    // The format comes from the third column of the field picker: 1 is an integer, 2 a date range,
    // 3 yes or no, 4 a lookup, and all others are edited as text. FieldTag must already hold the
    // field's ID, which goes to the editor.
    switch (Format) {
    case 1:
        ByFieldInt = new TSVInt(SB2->widget());
        ByFieldInt->setObjectName(QStringLiteral("ByFieldInt"));
        ByFieldInt->SetText(QString());
        ByFieldInt->OnTextChange = [this](QObject*) { UpdateMemoLine(); };
        editor = ByFieldInt;
        break;
    case 2:
        editor = NewDateEditor();
        break;
    case 3:
        ByFieldBool = new TSVBool(SB2->widget());
        ByFieldBool->setObjectName(QStringLiteral("ByFieldBool"));
        ByFieldBool->OnChkClick = [this](QObject*) { UpdateMemoLine(); };
        editor = ByFieldBool;
        break;
    case 4:
        editor = NewLookupEditor(TKWSVLUSStyle::LUSStyleUDFLUS, Context.TP());
        ByFieldLUS->SetID(FieldTag);
        break;
    default:
        editor = NewTextEditor();
        break;
    }
    ShowEditor(editor, FieldTag, true);
    // A date shows "[Nothing]" at once.
    if (ByFieldDTP)
        UpdateMemoLine();
}

// A search takes a date field left without a from-date as "Null"; leaving the field needs one.
std::optional<QString> TSearchByField::UDFBlock(bool ForSearch)
{
    // The result has three states: nullopt means the editor refused its value, an empty string
    // means no criterion, and any other text is the finished block. The history is reloaded for a
    // search because the editor stays on screen; when the field is being left, the editor is about
    // to be freed.
    const auto typed = [&](auto* Editor, const char* Kind) -> std::optional<QString> {
        if (Editor->Text().trimmed().isEmpty())
            return QString();
        if (!Editor->Validate(false))
            return std::nullopt;
        Editor->SaveHistory();
        if (ForSearch)
            Editor->LoadHistory();
        return FieldBlock(FieldTag, Kind, Editor->Text());
    };
    if (ByFieldTxt)
        return typed(ByFieldTxt, kBlockText);
    if (ByFieldInt)
        return typed(ByFieldInt, kBlockInteger);
    if (ByFieldDTP) {
        if (!ByFieldDTP->Validate(!ForSearch, false, false))
            return std::nullopt;
        const bool from = !ByFieldDTP->Text().trimmed().isEmpty();
        return FieldBlock(FieldTag, kBlockDateRange,
                          from ? ByFieldDTP->Text() + u' ' + ByFieldDTP->Text2() : QStringLiteral("Null"));
    }
    // A yes/no field has no empty state, so an unchecked box is a criterion too, as the memo's "=
    // No" shows.
    if (ByFieldBool)
        return FieldBlock(FieldTag, kBlockYesNo, FlagText(ByFieldBool->Checked()));
    if (ByFieldLUS && !ByFieldLUS->Text().trimmed().isEmpty())
        return FieldBlock(FieldTag, kBlockLookup, ByFieldLUS->Text());
    return QString();
}

TSearchByField::TCommit TSearchByField::CommitUDF()
{
    const std::optional<QString> block = UDFBlock(false);
    if (!block)
        return TCommit::Stop;
    // A refused value has returned by now, so the entry keeps what it held until the editor is
    // mended.
    ByFieldCriteria.last() = *block;
    return block->isEmpty() ? TCommit::Empty : TCommit::Value;
}

TSearchByField::TCommit TSearchByField::CommitStock(int Item)
{
    const TStockField& stock = kStock[Item];
    QString block;
    bool hasValue = false;
    switch (stock.Editor) {
    case TEditor::Text: {
        const QString text = ByFieldTxt->Text();
        const bool blank = text.trimmed().isEmpty();
        // A blank filename still counts as a value, and its block says "Null". Other text without
        // a slot makes a block only when filled in, and text with a slot goes to the stock
        // criteria.
        if (IsFilenameItem(Item))
            block = FieldBlock(stock.ID, kBlockText, blank ? QStringLiteral("Null") : text);
        else if (stock.Slot < 0 && !blank)
            block = FieldBlock(stock.ID, kBlockText, text);
        else if (stock.Slot >= 0)
            ByFieldStockCriteria[Item] = text.trimmed();
        ByFieldTxt->SaveHistory();
        hasValue = !blank || IsFilenameItem(Item);
        break;
    }
    case TEditor::Date: {
        if (!ByFieldDTP->Validate(false, false, false))
            return TCommit::Stop;
        // A to-date alone is not enough for a range: without a from-date the item is either "Null"
        // or has no value to commit.
        const bool from = !ByFieldDTP->Text().trimmed().isEmpty();
        if (from)
            ByFieldStockCriteria[Item] = Range(*ByFieldDTP);
        else if (IsNullableDate(Item))
            ByFieldStockCriteria[Item] = QStringLiteral("Null");
        hasValue = from;
        break;
    }
    case TEditor::Lookup: {
        // By default the first picked value is taken. Container uses its typed text, Security
        // Flags one line for each value, the master document type the list of record IDs, and
        // Record ID the IDs typed or read from the named file.
        const QStringList values = ByFieldLUS->Value();
        QString value = values.value(0);
        if (Item == 1)
            value = ByFieldLUS->Text().trimmed();
        else if (Item == kSecurityFlags)
            value = FlagLines(values);
        else if (Item == kMDTItem)
            value = IDList(values);
        else if (Item == kRecordID)
            value = WriteCommaText(RecordIDLines(ByFieldLUS->Text()));
        ByFieldStockCriteria[Item] = value;
        // Security Flags and Record ID count as values even when empty, so their memo line is kept
        // and the next field starts a new one.
        hasValue = !ByFieldLUS->Text().trimmed().isEmpty() || !values.isEmpty() || Item == kSecurityFlags
            || Item == kRecordID;
        break;
    }
    }
    // A value that went to a slot leaves the block empty. The entry is written all the same,
    // because each memo line has one entry here.
    ByFieldCriteria.last() = block;
    return hasValue ? TCommit::Value : TCommit::Empty;
}

TSearchByField::TCommit TSearchByField::CommitCurrent()
{
    return FieldTag > 0 ? CommitUDF() : CommitStock(-FieldTag);
}

void TSearchByField::StartLine(bool AddLine)
{
    const QString line = FieldCaption() + QStringLiteral(" = [Anything]");
    // The memo and the criteria grow together. If Title was left with abc, its block stays in
    // entry 0 and Container gets a second line and entry 1; if Title was blank, Container takes
    // over the first line and entry 0.
    if (AddLine) {
        ByFieldMemo->appendPlainText(line);
        ByFieldCriteria << QString();
    } else {
        SetLastLine(line);
    }
}

void TSearchByField::FieldCBClick(int Item, bool UseSearchForm)
{
    // This also turns away the user-defined field's name appended at index kStockFields, which has
    // no row in kStock.
    if (Item < 0 || Item >= kStockFields)
        return;
    // The commit has to come before FieldTag changes, since it reads both the tag and the live
    // editor. The new tag is then needed by StartLine for the caption, and the old editor must be
    // gone before the next one is made.
    const TCommit committed = CommitCurrent();
    if (committed == TCommit::Stop) {
        if (FieldTag > 0) {
            // The combo keeps showing the field whose value must be mended.
            if (FieldCB->count() == kStockFields)
                FieldCB->addItem(ByFieldUDFName);
            FieldCB->setCurrentIndex(kStockFields);
        } else {
            // The tag still names the refused field, so its negation is the combo index to go back
            // to.
            FieldCB->setCurrentIndex(-FieldTag);
        }
        return;
    }
    FieldTag = -Item;
    FieldCB->setCurrentIndex(Item);
    StartLine(committed == TCommit::Value);
    FreeEditor();
    CreateStockEditor(Item, UseSearchForm);
}

void TSearchByField::FieldBtnClick()
{
    if (!UDFs2) {
        UDFs2 = new TSVUDFs(FieldCB->window());
        UDFs2->setObjectName(QStringLiteral("UDFs2"));
    }
    UDFs2->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\") + QApplication::applicationDisplayName()
        + QStringLiteral("\\MainFrm\\UDFs2");
    // Nothing is committed until a field has been picked, so cancelling leaves the editor, the
    // memo and the criteria as they were.
    if (UDFs2->EnumUDFs(&Context.TP(), QString(), TKWUDFType::UDFType_NonMDT, -1, true, true, false, 0, false) != mrOk)
        return;
    const QList<TSVChosenRow> chosen = ChosenRows(UDFs2->Form() ? UDFs2->Form()->FTV : nullptr, false);
    if (chosen.isEmpty())
        return;
    const TCommit committed = CommitCurrent();
    if (committed == TCommit::Stop)
        return;
    // The row's tag is the field's ID, and columns 1 and 2 hold its name and its format.
    FieldTag = int(chosen.front().Tag);
    ByFieldUDFName = chosen.front().Cells.value(1);
    // The previous user-defined name is removed first, so that the combo holds at most one and it
    // sits at index kStockFields, the index set just below.
    if (FieldCB->count() > kStockFields)
        FieldCB->removeItem(kStockFields);
    FieldCB->addItem(ByFieldUDFName);
    FieldCB->setCurrentIndex(kStockFields);
    StartLine(committed == TCommit::Value);
    FreeEditor();
    CreateUDFEditor(chosen.front().Cells.value(2).toInt());
}

// The current editor's value counts over what was committed for the same field.
bool TSearchByField::ReadCurrentForSearch(QStringList& Slots)
{
    if (FieldTag > 0) {
        const std::optional<QString> block = UDFBlock(true);
        if (!block)
            return false;
        ByFieldCriteria.last() = *block;
        return true;
    }
    const int item = -FieldTag;
    const TStockField& stock = kStock[item];
    // Text fields without a slot must be named in one of the first two branches: the last one
    // indexes Slots with stock.Slot, which is -1 for them. A new slotless text row in kStock
    // therefore needs a change here as well. Document Contents is the text field that reaches the
    // last branch.
    if (stock.Editor == TEditor::Text) {
        const QString text = ByFieldTxt->Text();
        if (IsFilenameItem(item))
            ByFieldCriteria.last() = FieldBlock(stock.ID, kBlockText, text.isEmpty() ? QStringLiteral("Null") : text);
        else if (item == kTitle || item == kAnyWord)
            ByFieldCriteria.last() = text.trimmed().isEmpty() ? QString() : FieldBlock(stock.ID, kBlockText, text);
        else
            Slots[stock.Slot] = text.trimmed();
        ByFieldTxt->SaveHistory();
        ByFieldTxt->LoadHistory();
        return true;
    }
    if (stock.Editor == TEditor::Date) {
        if (!ByFieldDTP->Validate(false, false, false))
            return false;
        const bool from = !ByFieldDTP->Text().trimmed().isEmpty();
        // The slot is written even when the date is blank, which replaces a range committed
        // earlier for the same field that FillQuery has just copied in.
        Slots[stock.Slot] = from ? Range(*ByFieldDTP) : (IsNullableDate(item) ? QStringLiteral("Null") : QString());
        return true;
    }
    const QStringList values = ByFieldLUS->Value();
    switch (item) {
    case kRecordID: {
        const QStringList lines = RecordIDLines(ByFieldLUS->Text());
        // Every line must be an integer other than -1 before the slot is written. With 12 and x,
        // the user is told about x and the search stops.
        for (const QString& line : lines) {
            bool ok = false;
            const int id = line.trimmed().toInt(&ok);
            if (!ok || id == -1) {
                platform::Dialogs::tellTopMost(platform::DialogIcon::Warning,
                                               u'\'' + line + QStringLiteral("' is not a valid integer."),
                                               Context.Owner());
                return false;
            }
        }
        if (!lines.isEmpty())
            Slots[stock.Slot] = WriteCommaText(lines);
        return true;
    }
    case kMDTItem:
        if (!ByFieldLUS->ResolveMDTText())
            return false;
        // Value() is read again because values was taken before ResolveMDTText dealt with the
        // typed text.
        ByFieldStockCriteria[item] = IDList(ByFieldLUS->Value());
        Slots[stock.Slot] = IDList(ByFieldLUS->Value());
        return true;
    case kSecurityFlags:
        Slots[stock.Slot] = FlagLines(values);
        return true;
    case 1:
        // Container searches by the text in the box, whether it was typed or picked.
        Slots[stock.Slot] = ByFieldLUS->Text().trimmed();
        return true;
    case 11:
        // Security Level without a choice leaves the slot as FillQuery set it, whereas the default
        // case overwrites it with an empty text.
        if (!values.isEmpty())
            Slots[stock.Slot] = values.front();
        return true;
    default:
        Slots[stock.Slot] = values.value(0);
        return true;
    }
}

void TSearchByField::SearchBtn2Click()
{
    RunSearch(TSearchOrigin::ByField, [this](QStringList& Slots) { return FillQuery(Slots); });
}

bool TSearchByField::FillQuery(QStringList& Slots)
{
    if (!DTLUS->Text().trimmed().isEmpty())
        Slots[QuerySlot::DocumentType] = DTLUS->Value().value(0);
    // Each item holds one committed value, so a slot field entered twice sends the later one.
    // Items without a slot are passed over, since their values are in ByFieldCriteria.
    for (int item = 0; item < kStockFields; ++item) {
        if (kStock[item].Slot >= 0 && ByFieldStockCriteria.contains(item))
            Slots[kStock[item].Slot] = ByFieldStockCriteria.value(item);
    }
    // This runs after the committed slots are copied, so that the live editor overrides them, and
    // before the blocks are gathered, because it may rewrite the last one.
    if (!ReadCurrentForSearch(Slots))
        return false;
    // Empty entries belong to the live line or to slot values. The filled ones are appended behind
    // the fixed slots, whose positions stay as they are.
    for (const QString& block : std::as_const(ByFieldCriteria)) {
        if (!block.isEmpty())
            Slots << block;
    }
    return true;
}

void TSearchByField::ClearSearchBtn2Click()
{
    FreeEditor();
    ByFieldStockCriteria.clear();
    // This one editor asks on the search component, whose status outputs are the tab's.
    NewLookupEditor(TKWSVLUSStyle::LUSStyleMDT, Context.SearchTP());
    ByFieldLUS->MDTUseSF = true;
    ByFieldLUS->AllowManualInput = true;
    Context.SearchTP().UI.Parent.StatusLabel = Foot.StatusLbl;
    Context.SearchTP().UI.Parent.PB = Foot.StatusPB;
    // The focus is not taken, since this runs from the constructor as well as from the clear
    // button.
    ShowEditor(ByFieldLUS, -17, false);
    // One empty entry goes with the single memo line set below. The list must never be empty,
    // because commits and searches write to its last entry.
    ByFieldCriteria = {QString()};
    if (FieldCB->count() > kStockFields)
        FieldCB->removeItem(kStockFields);
    FieldCB->setItemText(kMDTItem, MDTName);
    FieldCB->setCurrentIndex(kMDTItem);
    // Set directly, without FieldCBClick, which would first commit an editor whose criteria are
    // being thrown away.
    FieldTag = -kMDTItem;
    ByFieldMemo->setPlainText(MDTName + QStringLiteral(" = [Anything]"));
}
