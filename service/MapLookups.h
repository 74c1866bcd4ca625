#pragma once

#include "SVTKWDecs.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TSVLUS;
class TreeGridModel;

namespace service {

// The lookups page the map wizards share: a picker for each lookup field or the default document
// type, filled from the map being edited and checked before the wizard goes on.

// A lookup control named Name whose button opens the field or document-type picker; the wizard
// gives it its request component.
TSVLUS* NewMapLookup(QWidget* Page, const QString& Name, const QString& Caption, TKWSVLUSStyle Style,
                     TKWUDFType FieldType);
// Shows the map's choice, or nothing when the map has none (ID 0).
void ShowMapLookup(TSVLUS* Control, int ID, const QString& Name);
// A document type's name, or "[DT Deleted]" when the list no longer holds it.
QString DocumentTypeNameOrDeleted(const TreeGridModel* DTs, int ID);
// The page title: " - " and the names of the shown lookups.
QString MapLookupTitle(const QStringList& Shown);
// Focuses the first control shown.
void FocusFirstShown(const QList<TSVLUS*>& Controls);

// The box a shown but empty control gives.
struct TMapLookupCheck {
    TSVLUS* Control;
    QString Message;
};
// Checks in order; the first shown control without a value gets its box and the focus. True when
// one was missing.
bool MapLookupMissing(const QList<TMapLookupCheck>& Checks, QWidget* Owner);
// The chosen ID of a shown control; 0 when it is hidden or empty.
int ChosenMapLookup(const TSVLUS* Control);

}  // namespace service
