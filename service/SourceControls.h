#pragma once

#include "SVEntryForm.h"
#include "SVTKWDecs.h"

#include <QList>
#include <QListWidget>
#include <QString>

#include <functional>
#include <utility>

class QCheckBox;
class QGroupBox;
class QVBoxLayout;
class QWidget;
class TSVLUS;

namespace service {

class TServiceContext;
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
// A source's lookup controls with their settings, in the loader's order.
using TLookupPairs = QList<std::pair<TSVLUS*, TLookupPair>>;
// A lookup named prefix + Part, added to Pairs with the settings Setting + "Name" and + "ID".
TSVLUS* AddSourceLUS(TSourceTab& Tab, TLookupPairs& Pairs, const QString& Part, const QString& Caption,
                     TKWSVLUSStyle Style, TKWUDFType FieldType, const QString& Setting);
// A hidden control is not loaded and keeps what it held.
void LoadLookupPairs(const TSourceTab& Tab, const TLookupPairs& Pairs);
void SaveLookupPairs(const TSourceTab& Tab, const TLookupPairs& Pairs);

// A value below the tab's settings key (TSourceTab::SettingsKey); "" when there is none.
QString ReadTabSetting(const TSourceTab& Tab, const QString& Name);
void WriteTabSetting(const TSourceTab& Tab, const QString& Name, const QString& Value);
// A list's item index, stored as its number: 0 when the value is missing, no number, or not
// below Count.
int ItemIndexSetting(const TSourceTab& Tab, const QString& Name, int Count);
// "1" is on, a missing or empty value leaves the box as it is, anything else is off.
void LoadFlag(const TSourceTab& Tab, QCheckBox* Box, const QString& Name);
// Stored as "1" or "0".
void SaveFlag(const TSourceTab& Tab, const QCheckBox* Box, const QString& Name);
// A source's check boxes with the names of their values.
using TFlagSettings = QList<std::pair<QCheckBox*, QString>>;
void LoadFlags(const TSourceTab& Tab, const TFlagSettings& Flags);
void SaveFlags(const TSourceTab& Tab, const TFlagSettings& Flags);

// Fills DTID with the document type Name names (its name, code or ID); the reason the file stays
// when none does, or "".
QString TakeDocumentType(TSourceTab& Tab, const QString& Name);

// Looks up the master record whose field FieldID holds Value into MDTID; ExtraHeaders follow the
// field's three header lines. False when the request failed.
bool LookUpMDTByUDF(TSourceTab& Tab, int FieldID, const QString& Value, const QStringList& ExtraHeaders = {},
                    const QString& Status = QStringLiteral("Performing MDT Lookup - Waiting on Reply..."));
// Why Context's AddUDFValue refused Value for field FieldID (a master field's ID may carry the map
// code offset), the field named as the user knows it.
QString MisfitValueText(const TServiceContext& Context, int FieldID, const QString& Value);
// Creates the master record with Value in FieldID; the reply fills MDTID. The reason the file
// stays, or "".
QString CreateMDTRecord(TSourceTab& Tab, int FieldID, const QString& Value);

// The "Revision Control" group (prefix + "RevisionControlGB") with its "Enable" box (prefix +
// "RevisionControlChk", off); a source adds further boxes to Layout.
struct TRevisionControl {
    QGroupBox* Group = nullptr;
    QVBoxLayout* Layout = nullptr;
    QCheckBox* EnableChk = nullptr;
};
TRevisionControl NewRevisionControl(TSourceTab& Tab);
// Asks the server for the record to revise (214) with Params; its reply is the RecordID, which is
// left empty when the server names none ("0" or nothing). The reason the file stays, or "".
QString LookUpRecordToRevise(TSourceTab& Tab, const QStringList& Params);
// Asks the server for the record of a document type under a master record (186) with the lookup's
// header lines; its reply is the RecordID, left empty when the server answers that there is none
// ("0" or nothing). The reason the file stays when the lookup itself failed, or "": a lookup
// without an answer says nothing about the record, and a record made then could be a second one.
QString LookUpRecordByDTAndMDT(TSourceTab& Tab, const QStringList& HeaderLines);

// A new record of DTID under the master record MDTID (one still "-1" goes as "0"): security level
// "0", physical location "0", no parent container, retention schedule "-1", the rest empty.
TRecordEntryList RecordUnder(const QString& DTID, const QString& MDTID);

// A list box that says when a mouse button was released over it.
class TMouseUpListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;
    std::function<void()> OnMouseUp;

protected:
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

// Document-type names in a list box: the user checks them in the document-type list, and they
// replace the box's items unless the list was cancelled. False when it was.
bool ChooseDTsInto(TSourceTab& Tab, QListWidget& List);
// An ID list below the tab's key: "Count" and the values "1" to "Count", each a document type's
// ID, which the list box shows by name.
void LoadDTIDList(TSourceTab& Tab, QListWidget& List, const QString& SubKey);
void SaveDTIDList(TSourceTab& Tab, const QListWidget& List, const QString& SubKey);

// The replies every client source keeps: the new record (53), the new master record (110: the
// first column of the second item) and the found one (162; an empty reply finds none). False
// for another method.
bool StoreClientReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply);

}  // namespace service
