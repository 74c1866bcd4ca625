/*
 * Provides a page on which the user moves fields between an available and a selected list and puts
 * the selected ones in order, along with helpers that turn field codes into captions. Fill loads
 * both lists, the buttons and double clicks move items, and SelectedCodes reads the result back.
 * The code travels with its item as Qt::UserRole data, so the caption is for display only.
 * Caption, Required and MarkMDTFields are set by the owner; Caption and MarkMDTFields take effect
 * when the lists are filled, so they have to be set before Fill.
 */
#include "FieldListPage.h"

#include "Dialogs.h"
#include "ImportMaps.h"
#include "ServiceLookups.h"
#include "SVSpinButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace service {

QString PseudoFieldCaption(int Code, int ImportType)
{
    switch (Code) {
    case fcCampusVueID: return QStringLiteral("CampusVue ID");
    case fcRecordLookup: return QStringLiteral("Record Lookup");
    case fcRecordWorkflow: return QStringLiteral("Record Workflow");
    case fcDocumentType:
        // The same code reads as a restriction for imports that modify a record or sync a student
        // document. An unknown code gives an empty caption.
        return ImportType == itModifyRecord || ImportType == itSyncStudentDocument
                   ? QStringLiteral("Document Type Restriction")
                   : QStringLiteral("Document Type");
    case fcMDTLookup: return QStringLiteral("MDT Lookup");
    case fcRecordID: return QStringLiteral("Record ID");
    case fcUsername: return QStringLiteral("Username");
    case fcFilename: return QStringLiteral("Filename");
    case fcString: return QStringLiteral("String");
    case fcClassificationInheritance: return QStringLiteral("Classification Inheritance");
    default: return {};
    }
}

QString FieldNameOrDeleted(const TreeGridModel* Fields, int ID)
{
    // An empty name is taken to mean that the ID no longer has a field, so a map that still refers
    // to it shows a visible marker instead of a blank line.
    const QString name = UDFNameByID(Fields, ID);
    return name.isEmpty() ? QStringLiteral("[UDF Deleted]") : name;
}

QList<int> FieldCodes(const QStringList& Texts)
{
    QList<int> codes;
    // Text that is not a number becomes 0 and is not skipped, so the result has as many codes as
    // Texts, in the same order.
    for (const QString& text : Texts)
        codes.append(text.toInt());
    return codes;
}

namespace {

QTreeWidget* NewFieldList(QWidget* Parent, const QString& Name, const QString& Column)
{
    auto* list = new QTreeWidget(Parent);
    list->setObjectName(Name);
    list->setHeaderLabels({Column});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

TFieldListPage::TFieldListPage(const QString& Prefix, const QString& Title, QWidget* Parent) : QWidget(Parent)
{
    setObjectName(Prefix);
    setProperty("Title", Title);
    Available = NewFieldList(this, Prefix + QStringLiteral("FTV1"), QStringLiteral("Available"));
    Selected = NewFieldList(this, Prefix + QStringLiteral("FTV2"), QStringLiteral("Selected"));
    AddBtn = new QPushButton(QStringLiteral(">>"), this);
    AddBtn->setObjectName(Prefix + QStringLiteral("AddBtn"));
    RemoveBtn = new QPushButton(QStringLiteral("<<"), this);
    RemoveBtn->setObjectName(Prefix + QStringLiteral("RemoveBtn"));
    const TSVUpDownArrows upDown = MakeUpDown(this, Prefix + QStringLiteral("UD"));
    UpBtn = upDown.UpBtn;
    DownBtn = upDown.DownBtn;

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(AddBtn);
    middle->addWidget(RemoveBtn);
    middle->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Available, 1);
    layout->addLayout(middle);
    layout->addWidget(Selected, 1);
    // The arrows stand level with the middle buttons.
    layout->addWidget(upDown.Control, 0, Qt::AlignVCenter);
    // Left to right, as the controls stand; the lists were made before the buttons between them.
    const QList<QWidget*> order = {Available, AddBtn, RemoveBtn, Selected, UpBtn, DownBtn};
    // setTabOrder places its second widget after its first, so the pairs must be chained from the
    // front for the whole order to hold.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Both lambdas ignore the signal's arguments and work on the list's current item, which a
    // double click has just set. That lets one lambda serve the button and the list.
    auto add = [this] { MoveSelected(Available, Selected, false); };
    auto remove = [this] { MoveSelected(Selected, Available, true); };
    connect(AddBtn, &QPushButton::clicked, this, add);
    connect(RemoveBtn, &QPushButton::clicked, this, remove);
    connect(Available, &QTreeWidget::itemDoubleClicked, this, add);
    connect(Selected, &QTreeWidget::itemDoubleClicked, this, remove);
    connect(UpBtn, &QToolButton::clicked, this, [this] { MoveUpDown(-1); });
    connect(DownBtn, &QToolButton::clicked, this, [this] { MoveUpDown(1); });
}

// Selected codes are shown even when they are not offered. With 7, 12 and 15 offered and 12 and 99
// selected, the left list gets 7 and 15 and the right one 12 and 99, so a field that has since
// gone stays visible in its map.
void TFieldListPage::Fill(const QList<int>& Offered, const QList<int>& SelectedCodes)
{
    QList<int> available;
    for (int code : Offered) {
        if (!SelectedCodes.contains(code))
            available.append(code);
    }
    FillList(Available, available);
    FillList(Selected, SelectedCodes);
}

void TFieldListPage::FillList(QTreeWidget* List, const QList<int>& Codes) const
{
    List->clear();
    for (int code : Codes) {
        auto* item = new QTreeWidgetItem(List, {Caption ? Caption(code) : QString::number(code)});
        item->setData(0, Qt::UserRole, code);
        // Bold sets positive codes apart from the negative pseudo fields.
        if (code > 0) {
            QFont font = item->font(0);
            font.setBold(true);
            item->setFont(0, font);
        }
        if (MarkMDTFields && code > kMDTFieldCodeBase)
            item->setForeground(0, QColor(Qt::blue));
    }
    // A current item lets the move buttons work at once, since they do nothing without one.
    if (List->topLevelItemCount() > 0)
        List->setCurrentItem(List->topLevelItem(0));
}

// The codes run from top to bottom, so the order on screen is the order stored. FieldCodes turns
// such a list back into numbers.
QStringList TFieldListPage::SelectedCodes() const
{
    QStringList codes;
    for (int i = 0; i < Selected->topLevelItemCount(); ++i)
        codes.append(QString::number(Selected->topLevelItem(i)->data(0, Qt::UserRole).toInt()));
    return codes;
}

void TFieldListPage::MoveSelected(QTreeWidget* From, QTreeWidget* To, bool Removing)
{
    QTreeWidgetItem* item = From->currentItem();
    if (!item)
        return;
    const int code = item->data(0, Qt::UserRole).toInt();
    // Only removal is checked, and without a Required callback any field may be removed.
    if (Removing && Required && Required(code)) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                       QStringLiteral("'") + item->text(0) + QStringLiteral("'")
                                           + QStringLiteral(" is a required field and cannot be removed from the map."),
                                       window());
        return;
    }
    // takeTopLevelItem releases the item without deleting it, and the other list then owns it. Its
    // code, font and colour move along. It lands at the end, so a removed field regains its
    // offered place only at the next Fill.
    From->takeTopLevelItem(From->indexOfTopLevelItem(item));
    To->addTopLevelItem(item);
    To->setCurrentItem(item);
}

// Step is -1 for up and 1 for down; a move past either end does nothing. Taking the item out first
// keeps the target index right: moving row 1 of three to row 2 leaves two rows, and inserting at 2
// appends it.
void TFieldListPage::MoveUpDown(int Step)
{
    QTreeWidgetItem* item = Selected->currentItem();
    if (!item)
        return;
    const int from = Selected->indexOfTopLevelItem(item);
    const int to = from + Step;
    if (to < 0 || to >= Selected->topLevelItemCount())
        return;
    Selected->takeTopLevelItem(from);
    Selected->insertTopLevelItem(to, item);
    // Taking the item out made another one current, so it is set again and repeated clicks keep
    // moving the same field.
    Selected->setCurrentItem(item);
}

}  // namespace service
