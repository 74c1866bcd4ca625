/*
 * Sets up, fills and reads the pickers of a lookups page. A choice travels as an ID in decimal
 * text: ShowMapLookup puts it in as the control's value, and ChosenMapLookup turns the first value
 * back into a number, with 0 for no choice. A hidden control takes no part: it gets no focus, is
 * not reported as missing and yields 0 even if it still holds a value.
 */
#include "MapLookups.h"

#include "Dialogs.h"
#include "ServiceLookups.h"
#include "SVLUS.h"

namespace service {

TSVLUS* NewMapLookup(QWidget* Page, const QString& Name, const QString& Caption, TKWSVLUSStyle Style,
                     TKWUDFType FieldType)
{
    auto* control = new TSVLUS(Page);
    control->setObjectName(Name);
    control->SetStyle(Style);
    control->UDFType = FieldType;
    control->SetCaption(Caption);
    return control;
}

void ShowMapLookup(TSVLUS* Control, int ID, const QString& Name)
{
    Control->SetValue(ID > 0 ? QStringList{QString::number(ID)} : QStringList());
    Control->SetText(ID > 0 ? Name : QString());
}

QString DocumentTypeNameOrDeleted(const TreeGridModel* DTs, int ID)
{
    const QString name = DTNameByID(DTs, QString::number(ID));
    return name.isEmpty() ? QStringLiteral("[DT Deleted]") : name;
}

QString MapLookupTitle(const QStringList& Shown)
{
    return QStringLiteral(" - ") + Shown.join(QStringLiteral(", "));
}

void FocusFirstShown(const QList<TSVLUS*>& Controls)
{
    for (TSVLUS* control : Controls) {
        // isHidden() tells whether the control itself was hidden, not whether it is on screen, so
        // the answer holds even before its page is shown.
        if (!control->isHidden()) {
            control->setFocus();
            return;
        }
    }
}

bool MapLookupMissing(const QList<TMapLookupCheck>& Checks, QWidget* Owner)
{
    for (const TMapLookupCheck& check : Checks) {
        if (!check.Control->isHidden() && check.Control->Value().isEmpty()) {
            platform::Dialogs::tellTopMost(platform::DialogIcon::Information, check.Message, Owner);
            check.Control->setFocus();
            return true;
        }
    }
    return false;
}

int ChosenMapLookup(const TSVLUS* Control)
{
    return Control->isHidden() || Control->Value().isEmpty() ? 0 : Control->Value().first().toInt();
}

}  // namespace service
