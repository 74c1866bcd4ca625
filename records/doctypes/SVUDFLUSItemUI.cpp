/*
 * Asks for the name and alias of a lookup item in a small fixed-size dialog. It checks and stores
 * nothing itself: OK and Cancel end it with mrOk or mrCancel, and the texts stay in the two edits
 * for the caller to read.
 */
#include "SVUDFLUSItemUI.h"

#include "SVTKWDecs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSVUDFLUSItemUIFrm::TSVUDFLUSItemUIFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SVUDFLUSItemUIFrm"));
    setWindowTitle(QStringLiteral("Lookup Item Name"));
    NameLbl = new QLabel(QStringLiteral("&Name:"), this);
    NameLbl->setObjectName(QStringLiteral("NameLbl"));
    NameTxt = new QLineEdit(this);
    NameTxt->setObjectName(QStringLiteral("NameTxt"));
    AliasLbl = new QLabel(QStringLiteral("&Alias:"), this);
    AliasLbl->setObjectName(QStringLiteral("AliasLbl"));
    AliasTxt = new QLineEdit(this);
    AliasTxt->setObjectName(QStringLiteral("AliasTxt"));
    for (QLineEdit* edit : {NameTxt, AliasTxt}) {
        edit->setMaxLength(256);
        edit->setFixedWidth(314);
    }
    // The underlined letters in the labels work only with a buddy: Alt+N then moves to the name
    // and Alt+A to the alias.
    NameLbl->setBuddy(NameTxt);
    AliasLbl->setBuddy(AliasTxt);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // In a dialog a focused auto-default button takes over the Enter key; without this, tabbing to
    // Cancel would make Enter cancel.
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });

    auto* fields = new QGridLayout;
    fields->addWidget(NameLbl, 0, 0);
    fields->addWidget(NameTxt, 0, 1);
    fields->addWidget(AliasLbl, 1, 0);
    fields->addWidget(AliasTxt, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

// QDialog calls this for Escape. Ending with mrCancel gives the caller the same result as the
// Cancel button.
void TSVUDFLUSItemUIFrm::reject()
{
    done(mrCancel);
}
