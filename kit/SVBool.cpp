/*
 * Puts a check box into a captioned field and copies its state to Checked_. A user's click and
 * SetChecked both end in ChkClick, so OnChkClick also runs when code sets the value, even to the
 * same one.
 */
#include "SVBool.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QSignalBlocker>

namespace {

constexpr int kCheckBoxWidth = 16;

}  // namespace

TSVBool::TSVBool(QWidget* Owner)
    : TSVFieldControl(Owner, EmptyCaption::ShowsColon),
      Chk(new QCheckBox(this))
{
    Chk->setObjectName(QStringLiteral("CheckBox"));
    Chk->setMinimumWidth(kCheckBoxWidth);
    InputLayout->addWidget(Chk, 1);
    setFocusProxy(Chk);
    connect(Chk, &QCheckBox::clicked, this, &TSVBool::ChkClick);
}

void TSVBool::SetChecked(bool Checked)
{
    {
        const QSignalBlocker blocker(Chk);
        Chk->setChecked(Checked);
    }
    // Called directly, since setChecked does not emit clicked.
    ChkClick();
}

void TSVBool::ChkClick()
{
    Checked_ = Chk->isChecked();
    if (OnChkClick)
        OnChkClick(Chk);
}

QWidget* TSVBool::FocusInput() const
{
    return Chk;
}
