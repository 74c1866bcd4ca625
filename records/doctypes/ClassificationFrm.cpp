/*
 * Puts one edit over an OK and Cancel row and ends with mrOk or mrCancel. The text is not checked
 * here; the caller reads it from NameTxt and judges it, an empty one included.
 */
#include "ClassificationFrm.h"

#include "SVButtonRow.h"
#include "SVTKWDecs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TClassificationFrm::TClassificationFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                         Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ClassificationFrm"));
    setWindowTitle(QStringLiteral("Classification Name"));
    NameTxt = new QLineEdit(this);
    NameTxt->setObjectName(QStringLiteral("NameTxt"));
    NameTxt->setFixedWidth(314);
    const TSVOKCancelRow buttons = MakeOKCancelRow(this, [this] { done(mrOk); });
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NameTxt);
    layout->addLayout(buttons.Row);
    // The layout dictates the dialog's size, so the edit's fixed width determines how wide it
    // gets.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TClassificationFrm::reject()
{
    // Escape also arrives here, and the base class would end with its own Rejected instead of
    // mrCancel.
    done(mrCancel);
}
