/*
 * Builds a modal-style dialog for an expiry and an account type, and keeps its label and Publish
 * button in step with the input. The count lists, the account buttons and the address field all
 * lead to Recompute, which works out the expiry and decides whether publishing is possible. Each
 * new showing resets the account choice and the password box but keeps the counts. Both buttons
 * merely close the dialog, leaving the controls to be read afterwards.
 */
#include "P2PostrelFrm.h"

#include "SVFamilyForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kLargestCount = 31;
const QString kExpiryPrefix = QStringLiteral("...on ");

QComboBox* CountList(QWidget* Owner, const char* Name, int Initial)
{
    auto* list = Named(new QComboBox(Owner), Name);
    // Each entry's index equals its count, and Recompute relies on this by reading currentIndex()
    // as the number.
    for (int count = 0; count <= kLargestCount; ++count)
        list->addItem(QString::number(count));
    list->setCurrentIndex(Initial);
    return list;
}

// Months are calendar months: the day is kept where the month has it, else the month's last day.
TDateTime AddMonths(TDateTime Value, int Months)
{
    if (Months == 0)
        return Value;
    // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 keeps .75
    // while only the day moves.
    const TDateTime timeOfDay = Value - std::floor(Value);
    return EncodeDate(DateTimeToQDate(Value).addMonths(Months)) + timeOfDay;
}

}  // namespace

QPointer<TP2PostrelFrm> P2PostrelFrm;

TP2PostrelFrm::TP2PostrelFrm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("P2PostrelFrm"));
    setWindowTitle(QStringLiteral("Publish to Postrel"));
    // With CustomizeWindowHint the title bar has just the parts listed, and a close button is not
    // among them.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint);
    // Keeps this dialog from counting when Qt decides whether the last window has closed and the
    // application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);

    NewPwdChk = Named(new QCheckBox(QStringLiteral("Generate New &Password"), this), "NewPwdChk");
    PublishBtn = Named(new QPushButton(QStringLiteral("&Publish"), this), "PublishBtn");
    PublishBtn->setEnabled(false);
    PublishBtn->setDefault(true);
    connect(PublishBtn, &QPushButton::clicked, this, &QDialog::accept);
    CancelBtn = Named(new QPushButton(QStringLiteral("&Cancel"), this), "CancelBtn");
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PublishBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateExpiryGroup());
    layout->addWidget(CreateAccountGroup());
    layout->addWidget(NewPwdChk);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint, so it grows and shrinks as the address field is
    // shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TP2PostrelFrm::CreateExpiryGroup()
{
    auto* group = Named(new QGroupBox(QStringLiteral("&Expire in..."), this), "ExpireGB");
    DaysCB = CountList(group, "DaysCB", 0);
    WeeksCB = CountList(group, "WeeksCB", 0);
    MonthsCB = CountList(group, "MonthsCB", 1);
    ExpireLbl = Named(new QLabel(group), "ExpireLbl");
    ExpireLbl->setAlignment(Qt::AlignCenter);
    auto* grid = new QGridLayout(group);
    int column = 0;
    for (auto [list, caption] : {std::pair{DaysCB, "Days"}, {WeeksCB, "Weeks"}, {MonthsCB, "Months"}}) {
        auto* label = new QLabel(QString::fromLatin1(caption), group);
        label->setBuddy(list);
        grid->addWidget(list, 0, column++);
        grid->addWidget(label, 0, column++);
        // Connected only after CountList has set the initial index. An earlier signal would run
        // Recompute before CreateAccountGroup has made the controls it reads.
        connect(list, &QComboBox::currentIndexChanged, this, &TP2PostrelFrm::Recompute);
    }
    grid->addWidget(ExpireLbl, 1, 0, 1, column);
    return group;
}

QWidget* TP2PostrelFrm::CreateAccountGroup()
{
    auto* group = Named(new QGroupBox(QStringLiteral("&Account Type"), this), "AccountTypeGB");
    MDTRB = Named(new QRadioButton(QStringLiteral("&MDT"), group), "MDTRB");
    ThirdPartyRB = Named(new QRadioButton(QStringLiteral("&Third Party (E-mail Address)"), group), "ThirdPartyRB");
    ThirdPartyEMailTxt = Named(new QLineEdit(group), "ThirdPartyEMailTxt");
    MDTRB->setChecked(true);
    ThirdPartyEMailTxt->hide();
    // clicked, unlike toggled, is not emitted by setChecked(), so showEvent has to hide the
    // address field and call Recompute itself.
    connect(MDTRB, &QRadioButton::clicked, this, &TP2PostrelFrm::AccountTypeClick);
    connect(ThirdPartyRB, &QRadioButton::clicked, this, &TP2PostrelFrm::AccountTypeClick);
    connect(ThirdPartyEMailTxt, &QLineEdit::textChanged, this, &TP2PostrelFrm::Recompute);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(MDTRB);
    layout->addWidget(ThirdPartyRB);
    layout->addWidget(ThirdPartyEMailTxt);
    return group;
}

// Empty until the first showing, since the label gets its text only in Recompute.
QString TP2PostrelFrm::ExpiryText() const { return ExpireLbl->text().mid(kExpiryPrefix.size()); }

void TP2PostrelFrm::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, as when a minimized window is restored;
    // what the user has entered must survive those.
    if (!event->spontaneous()) {
        MDTRB->setChecked(true);
        ThirdPartyEMailTxt->clear();
        ThirdPartyEMailTxt->hide();
        NewPwdChk->setChecked(false);
        Recompute();
    }
    QDialog::showEvent(event);
}

void TP2PostrelFrm::AccountTypeClick()
{
    const bool thirdParty = ThirdPartyRB->isChecked();
    ThirdPartyEMailTxt->setVisible(thirdParty);
    // Made visible first, since a hidden field cannot take the focus. The focus moves only for a
    // click on the third-party button itself.
    if (thirdParty && sender() == ThirdPartyRB)
        ThirdPartyEMailTxt->setFocus();
    Recompute();
}

void TP2PostrelFrm::Recompute()
{
    // The clock is read once, so that the label and the comparison below use the same instant.
    const TDateTime now = CurrentTime();
    const int days = DaysCB->currentIndex() + 7 * WeeksCB->currentIndex();
    // Days and weeks are added before months, and the order matters: 30 January plus 2 days and 1
    // month gives 1 February, then 1 March. Months first would give 28 February, then 2 March in a
    // common year.
    const TDateTime expiry = AddMonths(now + days, MonthsCB->currentIndex());
    ExpireLbl->setText(kExpiryPrefix + FormatDateTime(QStringLiteral("ddddd tt"), expiry));
    const bool accountChosen = MDTRB->isChecked() || ThirdPartyEMailTxt->text().contains(u'.');
    // With all three counts at 0 the expiry equals now and the button stays disabled. A
    // third-party address needs only a dot to pass.
    PublishBtn->setEnabled(expiry > now && accountChosen);
}
