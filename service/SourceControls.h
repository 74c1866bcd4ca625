#pragma once

#include "SVTKWDecs.h"

#include <QString>

class QCheckBox;
class QWidget;
class TSVLUS;

namespace service {

class TSourceTab;

// The controls and requests that the sources filling fields from file names share: lookup
// controls whose text changes run the tab's readiness handler, their settings pairs and flags,
// and the master-document-type lookup and creation.

// A required lookup control without typed input; a field control offers fields of FieldType.
TSVLUS* NewSourceLUS(TSourceTab& Tab, const QString& Name, const QString& Caption, TKWSVLUSStyle Style,
                     TKWUDFType FieldType = TKWUDFType::UDFType_All);
QCheckBox* NewSourceChk(TSourceTab& Tab, const QString& Name, const QString& Caption, bool Checked);

// The control names something: its text is not empty.
bool LUSSet(const TSVLUS* Lookup);
// The first selected ID as a field ID; 0 for none.
int LUSFieldID(const TSVLUS* Lookup);

// A lookup control's two settings: its text and its first selected ID ("DTName", "DTID").
struct TLookupPair {
    QString Name;
    QString ID;
};
// A hidden control is not loaded and keeps what it held.
void LoadLookupPair(TSourceTab& Tab, TSVLUS* Lookup, const TLookupPair& Pair);
void SaveLookupPair(TSourceTab& Tab, const TSVLUS* Lookup, const TLookupPair& Pair);
// "1" is on, a missing or empty value leaves the box as it is, anything else is off.
void LoadFlag(TSourceTab& Tab, QCheckBox* Box, const QString& Name);
void SaveFlag(TSourceTab& Tab, const QCheckBox* Box, const QString& Name);

// Looks up the master record whose field FieldID holds Value into MDTID; IgnoreDashes adds the
// "Hopperly_IgnoreDashes" line with its flag when given. False when the request failed.
bool LookUpMDTByUDF(TSourceTab& Tab, int FieldID, const QString& Value, const QString& IgnoreDashes = {},
                    const QString& Status = QStringLiteral("Performing MDT Lookup - Waiting on Reply..."));
// Creates the master record with Value in FieldID; the reply fills MDTID. The reason the file
// stays, or "".
QString CreateMDTRecord(TSourceTab& Tab, int FieldID, const QString& Value);

// The reply to the creation of a record or master record: the first column of its second item.
QString SecondItemFirstColumn(const QString& Reply);

}  // namespace service
