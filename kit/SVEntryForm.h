#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The two texts that carry a record's metadata between client and server, free of any window:
// the entry form definition the server sends for a document type or a record (replies 52, 70 and,
// read reduced, 90), and the record entry parameter list the client posts to create (53) or
// modify (68) a record. The check-in form, the form-less check-in and the import service all read
// and write them here. Also the replies to 53, 68 and 1, read as rows of the results tree.

// As a head value of the record entry list: "not given, leave it as it is".
inline constexpr QChar kKeepValue = QChar(0x01);
QString KeepValueText();

// Type codes of the field lines. A built-in field's code equals its (negative) system field ID.
namespace EFType {
inline constexpr int Text = 0;
inline constexpr int Title = -2;
inline constexpr int Integer = 1;
inline constexpr int Date = 2;
inline constexpr int YesNo = 3;
inline constexpr int LookupSet = 4;
inline constexpr int SecurityLevel = -3;
inline constexpr int SecurityFlags = -4;
inline constexpr int SecurityGroup = -5;
inline constexpr int Container = -6;
inline constexpr int DocumentFile = -11;
inline constexpr int DocumentContents = -12;
inline constexpr int PhysicalLocation = -13;
inline constexpr int MDT = -17;
inline constexpr int Hold = -18;
inline constexpr int RetentionSchedule = -19;
}  // namespace EFType

struct TEFIDName {
    QString ID;
    QString Name;
    friend bool operator==(const TEFIDName&, const TEFIDName&) = default;
};

// One field line of an entry form definition. Items a type does not carry stay empty.
struct TEFField {
    QString IDText;  // as the server wrote it
    int ID = 0;
    QString Tab;  // empty: the first tab
    QString Caption;
    int Type = 0;
    // False for an unknown type code or a line too short for its type: no control, but the line
    // still takes its row of the layout.
    bool HasControl = false;
    QString Value;
    QString ValueName;  // name or display text of a built-in lookup's value
    bool Required = false;
    bool InheritFileName = false;  // text
    QString Minimum, Maximum;      // integer; empty: none
    int DrivenFieldID = 0;         // date: the date field this one sets; 0 none
    int OffsetDays = 0;            // date: days added for the driven field
    QString TriggerValue;          // lookup set
    int TriggerFieldID = 0;
    QString TriggerSetValue;
    int MDTLinkSlot = 0;           // lookup set: 1 or 2, 0 none
    QList<TEFIDName> Entries;      // security flags and groups
    bool HasValue = true;          // false where an optional value item was missing
};

struct TEntryFormHead {
    QString SLID;
    QList<TEFIDName> SecurityFlags;
    QList<TEFIDName> SecurityGroups;
    QString PLID;
    QString RSID;
};

struct TEntryForm {
    TEntryFormHead Head;
    QList<TEFField> Fields;
    bool TempDT = false;  // reply header "TempDT": offer the document-type chooser again
};

// Reads the reply to 52 or 70. False, with the reason, only when the head lines are missing;
// a bad field line becomes a field without a control and is logged.
bool ReadEntryForm(QStringView Body, const QStringList& ResponseHeaders, TEntryForm& Out, QString& Error);

// The reduced reading of the reply to 90: field ID alone in item 0, only text, title, container,
// integer, date and yes/no lines kept.
struct TDTUDFField {
    QString IDText;
    int Type = 0;
    QString Value;
    QString Minimum, Maximum;
};
struct TDTUDFs {
    TEntryFormHead Head;
    QList<TDTUDFField> Fields;
};
bool ReadDTUDFs(QStringView Body, TDTUDFs& Out, QString& Error);

// Positions of the record entry list's head.
enum class TEntryPos : int {
    Target = 0,  // create: document type ID; modify: record ID(s)
    SecurityLevel,
    SecurityFlags,
    SecurityGroups,
    Title,
    Container,
    PhysicalLocation,
    ParentContainer,
    MDT,
    Hold,
    RetentionSchedule,
};
inline constexpr int kEntryHeadCount = 11;

// "ID" CR LF "value" CR LF.
QString FieldValueBlock(const QString& FieldID, const QString& Value);

// The post parameters of 53 and 68: eleven head items, then the field value blocks.
class TRecordEntryList {
public:
    enum class TPurpose { Create, Modify };
    // Blocks in the check-in form's kind order (text and title, integer, date, yes/no, lookup
    // set, each in the order added), or simply in the order added.
    enum class TBlockOrder { ByKind, AsAdded };

    // Every head position starts empty.
    explicit TRecordEntryList(TPurpose Purpose);

    TPurpose Purpose() const { return purpose_; }
    void Set(TEntryPos Pos, const QString& Value);
    QString Get(TEntryPos Pos) const;
    void SetIDs(TEntryPos Pos, const QStringList& IDs);  // as comma text
    // Security group IDs go out sorted as text ("11" before "4").
    void SetSecurityGroupIDs(QStringList IDs);

    // Adds the value of a field of the given type code. The value is trimmed; on create an empty
    // value is left out, except that yes/no values ("1"/"0") always go.
    void AddValue(int Type, const QString& FieldID, const QString& Value);
    bool HasBlock(const QString& FieldID) const;

    QStringList PostParams(TBlockOrder Order) const;

private:
    struct Block {
        int Rank;
        QString FieldID;
        QString Text;
    };
    TPurpose purpose_;
    QStringList head_;
    QList<Block> blocks_;
};

// Request header lines that go with the list.
QString DocFollowsHeader(bool DocumentFollows);
QString NewDTHeader(const QString& DTID);
QString DefaultValuesHeader();

// A row of the results tree as a create, modify or list reply writes it. A record row is tagged
// with its record ID, a container row with its container ID + 2,000,000,000; the replies name a
// container's unloaded contents by the tag -2.
inline constexpr qint64 kContainerTagOffset = 2'000'000'000;
inline constexpr qint64 kPlaceholderTag = -2;
// A record's or container's ID as a reply or a file of the client's writes it: a whole number, blanks
// around it allowed; nothing for any other text or one past 64 bits.
std::optional<qint64> ReadRecordID(QStringView Text);
// The tag of a container's row from the container ID a reply names; nothing when the text is no
// whole number or the ID too large for a tag.
std::optional<qint64> ContainerTag(QStringView ContainerID);
namespace ResultsColumn {
inline constexpr int Check = 0;
inline constexpr int DocumentType = 1;
inline constexpr int ID = 2;
inline constexpr int Title = 3;
inline constexpr int Filename = 4;
inline constexpr int PhysicalLocation = 5;
inline constexpr int RecordCreated = 6;
inline constexpr int DocumentCreated = 8;
inline constexpr int DocumentModified = 9;
inline constexpr int DocumentDeleted = 10;
inline constexpr int Hold = 11;
inline constexpr int RetentionSchedule = 12;
inline constexpr int DestructionDue = 13;
inline constexpr int Destroyed = 14;
inline constexpr int DestroyedBy = 15;
inline constexpr int Revision = 16;
// The user-defined-field columns follow the fixed ones.
inline constexpr int FirstUDF = 17;
}  // namespace ResultsColumn

struct TResultsRowText {
    bool IsContainer = false;
    qint64 Tag = 0;
    QStringList Cells;  // by results column; the check cell "0"
};
// A row of exactly three items is a container [ID, name, -]; any other is a record. Nothing when
// a container row's ID gives no tag.
std::optional<TResultsRowText> ReadResultsRow(QStringView Row);

struct TUDFColumn {
    QString Format;
    QString Name;
};
QList<TUDFColumn> ReadUDFColumnConfig(QStringView Config);

struct TCreateRecordReply {
    QString ParentContainerID;
    QStringList RecordIDs;
    QString UDFColConfig;
    QList<TResultsRowText> Rows;  // one per new record, in the order of RecordIDs
    // A reply of exactly four lines leaves the results tree as it is.
    bool UpdatesResults = false;
};
bool ReadCreateRecordReply(QStringView Body, TCreateRecordReply& Out, QString& Error);

struct TModifiedRecord {
    QString ParentContainerID;
    QString RecordID;
    bool RemovesRow = false;  // a line of exactly four items
    QString UDFColConfig;
    TResultsRowText Row;
};
bool ReadModifyRecordReply(QStringView Body, QList<TModifiedRecord>& Out, QString& Error);

// A row of the reply to the document upload (1).
struct TUploadedDocument {
    QString RecordID;
    QString FileName;
    bool IsNewDocument = false;  // exactly four items
    bool IsRevision = false;     // six or more items: a new revision of an existing document
    QString Time;             // created (new document) or modified (revision)
    QString Status;           // new document: its status; empty when the server sent none
    QString Revision;         // revision: its number
    QString PortalErrors;     // revision: errors of the portal notification
};
bool ReadCreateDocumentReply(QStringView Body, QList<TUploadedDocument>& Out, QString& Error);
