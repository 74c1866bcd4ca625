#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the session has already fetched or the user has already entered, looked up by name.
// Positions the look-ups give count from 1, as the check-in form shows them.

struct TKWCachedDT {
    QString ID;
    QString Name;
};
// The document types, filled from the document-type list by the check-in form and the main window.
struct TKWCachedDTs {
    QList<TKWCachedDT> Items;
    int Count() const { return int(Items.size()); }
};
extern TKWCachedDTs CachedDTs;
// The most document types a list reply gives; rows past it are dropped.
inline constexpr qsizetype kMaxListedDTs = 100'000;
// The document types of a document-type list reply (a row each: ID, name), at most kMaxListedDTs.
QList<TKWCachedDT> ReadDTList(const QString& ResponseText);

struct TKWCachedMDT {
    QString ID;
    QString Name;
    QString Value2;  // a second display value
};
// The master-document records the lookup control has shown.
struct TKWCachedMDTs {
    QList<TKWCachedMDT> Items;
    int Count() const { return int(Items.size()); }
};
extern TKWCachedMDTs CachedMDTs;

struct TKWCachedLUS {
    int ID = 0;  // the lookup-set field
    QStringList List;  // the item texts
};
// The items of the lookup-set fields the lookup controls have shown, one entry per field; an
// entry lives until the program ends.
struct TKWCachedLUSs {
    QList<TKWCachedLUS> Items;
    int Count() const { return int(Items.size()); }
};
extern TKWCachedLUSs CachedLUSs;

// The document-type box takes part in the field cache under this field ID and kind, as "DT".
inline constexpr int kCachedDTFieldID = -33;

struct TKWCachedField {
    int FieldID = 0;
    QString Name;  // the entry control's name, or "DT" for the document-type box
    int Kind = 0;  // the field's format: 0 text, 1 integer, 2 date, 4 lookup set; kCachedDTFieldID
    QString Text;
    QString Value;  // the entered value as text; for a text field the same as Text
};
// The last values the user entered, offered again by the check-in form.
struct TKWCachedFields {
    QList<TKWCachedField> Items;
    int Count() const { return int(Items.size()); }
};
extern TKWCachedFields CachedFields;

// The ID of the first document type named Name in any case; "0" when none.
QString CachedDTIDByName(const QString& Name);
// The ID of the first record that Text names in any case, as "Name", "Name (Value2)" or
// "Name (ID)"; "0" when none.
QString CachedMDTIDByName(const QString& Text);
// The position (from 1) of the first entry of the lookup-set field ID; 0 when none.
int CachedLUSIndex(int ID);
// Appends an empty entry for the lookup-set field ID and gives its position (from 1).
int AppendCachedLUS(int ID);
// Replaces the Text and Value of the entry named exactly Name, or appends a new entry.
void CacheFieldValue(int FieldID, const QString& Name, int Kind, const QString& Text, const QString& Value);
// The position (from 1) of the entry named exactly Name; 0 when none.
int CachedFieldIndex(const QString& Name);
