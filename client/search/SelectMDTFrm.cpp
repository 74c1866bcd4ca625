/*
 * A small fixed-size dialog in which the user picks one MDT record through a single lookup field.
 * Showing it places it over the main window and puts the focus in the field. OK resolves the typed
 * text first and closes the dialog only if that gives a record or the field is blank; Cancel
 * closes it without a check.
 */
#include "SelectMDTFrm.h"

#include "Dialogs.h"
#include "MainContext.h"
#include "SVLUS.h"
#include "SVTKWPlacement.h"
#include "SVTP.h"

#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>

Q_LOGGING_CATEGORY(lcSelectMDT, "stavlin.client.selectmdt")

QPointer<TSelectMDTFrm> SelectMDTFrm;

TSelectMDTFrm::TSelectMDTFrm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SelectMDTFrm"));
    setWindowTitle(QStringLiteral("Select MDT Record"));
    // Closing this dialog must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(461, 81);

    MDTLUS = new TSVLUS(this);
    MDTLUS->setObjectName(QStringLiteral("MDTLUS"));
    MDTLUS->SetStyle(TKWSVLUSStyle::LUSStyleMDT);
    MDTLUS->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    MDTLUS->SetCaption(QStringLiteral("New MDT Record"));
    MDTLUS->setGeometry(7, 7, 448, 36);
    MDTLUS->AllowManualInput = false;
    MDTLUS->Required = false;
    MDTLUS->AllowMDTMultiSelect = false;
    MDTLUS->MDTUseSF = true;
    MDTLUS->KDXFields = true;
    MDTLUS->UDFType = TKWUDFType::UDFType_MDT;
    MDTLUS->SetMDTDisplayBtn(true);
    MDTLUS->MDTSetBtnDefault = true;
    MDTLUS->MDTEnumOnFocus = false;
    MDTLUS->MDTEnumOnDropdown = false;
    MDTLUS->SetMDTID(QStringLiteral("0"));

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(295, 51, 78, 25);
    OKBtn->setDefault(true);
    // Cancel ends at 377 + 78 = 455, the same right edge as the field (7 + 448).
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(377, 51, 78, 25);
    connect(OKBtn, &QPushButton::clicked, this, &TSelectMDTFrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelectMDTFrm::showEvent(QShowEvent* Event)
{
    // The base class positions the dialog by its parent, so it has to run before the move below,
    // which would otherwise be overridden.
    QDialog::showEvent(Event);
    QWidget* main = Context ? Context->Owner() : nullptr;
    // Spontaneous shows come from the window system, such as a restore after minimizing, and leave
    // the dialog where the user put it. For a main window centred at (960, 540), the 461 by 81
    // dialog has its own centre at (230, 40) and moves to (730, 500).
    if (!Event->spontaneous() && main && main != parentWidget())
        move(FrameGeometry(*main).center() - rect().center());
    MDTLUS->SetFocus();
}

void TSelectMDTFrm::OKBtnClick()
{
    // A choice among records that share the typed name, cancelled, keeps the dialog open.
    if (!MDTLUS->ResolveMDTText()) {
        qCInfo(lcSelectMDT) << "No single record chosen for" << MDTLUS->Text();
        MDTLUS->SetFocus();
        return;
    }
    // So does a name that names no record: the caller would take an empty choice for none made.
    const QStringList chosen = MDTLUS->Value();
    // Blank text is accepted whatever the value is. Text with an empty value, or with "0" first,
    // is refused. Value is read after ResolveMDTText so that it reflects the resolved choice.
    if (!MDTLUS->Text().trimmed().isEmpty() && (chosen.isEmpty() || chosen.first().trimmed() == u"0")) {
        platform::Dialogs::tell(platform::DialogIcon::Warning,
                                MDTLUS->Caption() + QStringLiteral(":  '") + MDTLUS->Text()
                                    + QStringLiteral("' is not a valid value."),
                                this);
        MDTLUS->SetFocus();
        return;
    }
    accept();
}
