/*
 * Lists document types and their classifications in a grid window and turns the rows a user checks
 * or focuses into typed keys. The two enumeration calls make sure the window exists, send their
 * request through the window's own connection component and then show the window if asked. Types
 * and classifications share one grid, so each row's number is encoded by kind in the tag, and the
 * free functions convert between that tag, the key and the number handed to callers.
 */
#include "SVDTs.h"

#include "SVDT.h"
#include "SVDTsUI.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>

namespace {

const QString kActiveMsg = QStringLiteral("Requesting Document Types - Waiting On Reply...");

}  // namespace

// Classification rows sit below every tag a document type or a placeholder can take.
qint64 DTGridTag(const TSVDTRowKey& Key)
{
    // Negating the offset ID keeps a classification and a type with equal IDs apart: ID 7 becomes
    // -(base + 7) for a classification and stays 7 for a type.
    return Key.Kind == TSVDTRowKind::Classification ? -(kClassificationTagBase + Key.ID) : Key.ID;
}

// The row's image, not the sign of its tag, decides the kind, so a classification row must carry
// kClassificationImage or its negative tag is returned as a type ID. For a tag of -(base + 7) the
// subtraction gives back 7.
TSVDTRowKey DTRowKey(const TreeGridModel& Grid, const QModelIndex& Row)
{
    const qint64 tag = Grid.tag(Row);
    if (Grid.row(Row).imageIndex == kClassificationImage)
        return {TSVDTRowKind::Classification, -tag - kClassificationTagBase};
    return {TSVDTRowKind::DocumentType, tag};
}

// Gives the positive form, base + 7 for classification 7, unlike the negative tag stored in the
// grid.
qint64 DTRowTag(const TreeGridModel& Grid, const QModelIndex& Row)
{
    const TSVDTRowKey key = DTRowKey(Grid, Row);
    return key.Kind == TSVDTRowKind::Classification ? kClassificationTagBase + key.ID : key.ID;
}

QModelIndex FindDTRow(const TreeGridModel& Grid, const TSVDTRowKey& Key)
{
    const QModelIndex row = Grid.find(DTGridTag(Key));
    // A matching tag is not enough; the row's image must also yield the same kind, otherwise the
    // result is an invalid index.
    return row.isValid() && DTRowKey(Grid, row) == Key ? row : QModelIndex();
}

namespace {

void CollectChecked(const TreeGridModel& Grid, const QModelIndex& Parent, TSVDTRowKind Kind,
                    QList<TSVDTChosenRow>& Chosen)
{
    for (int row = 0; row < Grid.rowCount(Parent); ++row) {
        const QModelIndex index = Grid.index(row, 0, Parent);
        if (Grid.isPlaceholder(index))
            continue;
        const TSVDTRowKey key = DTRowKey(Grid, index);
        if (key.Kind == Kind && Grid.isChecked(index))
            Chosen.append({key, DTRowTag(Grid, index), Grid.row(index).cells});
        // The descent does not depend on the parent's kind or check state, so checked types under
        // an unchecked classification are found, parents before children.
        CollectChecked(Grid, index, Kind, Chosen);
    }
}

}  // namespace

QList<TSVDTChosenRow> ChosenDTRows(const TreeGridView* Items, TSVDTRowKind Kind, bool AllowSeveral)
{
    QList<TSVDTChosenRow> chosen;
    if (!Items)
        return chosen;
    const TreeGridModel& grid = *Items->grid();
    if (AllowSeveral)
        CollectChecked(grid, {}, Kind, chosen);
    // The focused row counts only when nothing of the wanted kind is checked. Focus may be in any
    // column, while the row is read through column 0.
    const QModelIndex focused = Items->currentIndex().siblingAtColumn(0);
    if (chosen.isEmpty() && focused.isValid() && !grid.isPlaceholder(focused) && DTRowKey(grid, focused).Kind == Kind)
        chosen.append({DTRowKey(grid, focused), DTRowTag(grid, focused), grid.row(focused).cells});
    return chosen;
}

TSVDTs::TSVDTs(QWidget* Owner) : TSVGridComponent(Owner, DTFamily()) {}

TSVDTsUIFrm* TSVDTs::Form() const
{
    // The cast holds because NewGridForm builds this very class.
    return static_cast<TSVDTsUIFrm*>(GridForm());
}

std::unique_ptr<TSVGridForm> TSVDTs::NewGridForm() const
{
    return std::make_unique<TSVDTsUIFrm>();
}

TSVDTsUIFrm& TSVDTs::EnsureForm()
{
    return static_cast<TSVDTsUIFrm&>(EnsureGridForm());
}

// The status texts and outputs are the window's own, whatever the caller's parent has.
void TSVDTs::PrepareGridForm(TSVGridForm& Form)
{
    TSVSimpleUI ui = UI;
    ui.Parent.ActiveMsg = kActiveMsg;
    ui.Parent.IdleMsg = QStringLiteral("Idle");
    ui.Parent.PB = Form.StatusPB;
    ui.Parent.StatusLabel = Form.StatusLbl;
    Form.Prepare(ui, QStringLiteral("Document Types"), kActiveMsg);
    Form.StatusPB->setRange(0, 100);
    Form.StatusPB->setValue(0);
}

void TSVDTs::Send(TSVTP* CallerTP, TKWMethod Method, bool ForFiles, QStringList PostParams)
{
    // Form() is dereferenced unchecked, so callers run EnsureForm first.
    TSVDTsUIFrm& form = *Form();
    form.ShowStatus(kActiveMsg);
    CopyConnection(*CallerTP, *form.TP);
    form.TP->DatabaseRetry = CallerTP->DatabaseRetry;
    // A header line of the window's last command (the active status one filters the list) goes
    // with no list request.
    form.TP->Server.RequestHeaders.clear();
    form.TP->Server.Method = Method;
    form.TP->ID = 0;
    form.ForFiles = ForFiles;
    form.TP->PostParams = std::move(PostParams);
    form.TP->GetData();
}

int TSVDTs::EnumDTs(TSVTP* CallerTP, bool ForFiles, bool Show, bool Modal)
{
    TSVDTsUIFrm& form = EnsureForm();
    form.SetLoading(true);
    Send(CallerTP, TKWMethod::MethodEnumDTs, ForFiles, {BoolToFlag(ForFiles)});
    // The request has already been started here, so a caller that passes Show as false still gets
    // the window's list loaded, and 0 as the result.
    if (!Show)
        return 0;
    form.GroupByClassificationsChk->setChecked(false);
    return form.ShowForm(Modal);
}

int TSVDTs::EnumDTsByClassification(TSVTP* CallerTP, bool ForFiles, int ClassificationID, bool Show, bool Modal,
                                    bool SelectClassifications)
{
    TSVDTsUIFrm& form = EnsureForm();
    form.TP->Server.DocServer = CallerTP->Server.DocServer;
    form.TP->Server.DocPort = CallerTP->Server.DocPort;
    Send(CallerTP, TKWMethod::MethodEnumDTsByClassification, ForFiles,
         {BoolToFlag(ForFiles), QString::number(ClassificationID)});
    if (!Show)
        return 0;
    form.GroupByClassificationsChk->setChecked(true);
    form.SelectClassifications = SelectClassifications;
    return form.ShowForm(Modal);
}

// Sends no request itself.
int TSVDTs::Show(bool Modal)
{
    TSVDTsUIFrm& form = EnsureForm();
    form.GroupByClassificationsChk->setChecked(true);
    return form.ShowForm(Modal);
}
