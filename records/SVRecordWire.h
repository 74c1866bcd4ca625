#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TSVLUS;
class TreeGridView;

// How the administration windows' replies and modify lists write lookups and lists.

// A lookup pair is the comma text of an ID and a name; ID "0" or none leaves the lookup empty.
// The lookup is emptied first, so nothing of an earlier value stays.
void LoadLookupPair(TSVLUS* Lookup, const QString& Pair);
// What a lookup sends: its first ID while it shows a text, else "0".
QString LookupPairID(const TSVLUS* Lookup);
// A list inside a reply position: comma text of rows, each itself comma text. Nothing, or the
// byte that stands for no value, is no row.
QList<QStringList> ReadListRows(const QString& Text);
// The tags of a list's rows, top to bottom.
QStringList ListTags(const TreeGridView* List);
// An ordered form's rows as the server reads them: each the comma text of "-1" (active) or "0"
// and the field's ID, top to bottom.
QString ActiveFieldRows(const TreeGridView* List);
