#pragma once

#include <QString>
#include <QStringList>

class TreeGridModel;

namespace service {

// Turn names found in file names and batch lines into the IDs the server wants, by searching the
// definition lists the last login chain loaded: the document types, the record fields and the
// master-document-type fields. Names compare with a-z folded to upper case only; the first row
// wins. A list not loaded yet finds nothing.

// The ID of the first document type named or coded Text; Text itself when it is the (non-zero)
// number of an existing type and no name or code matched; "0" otherwise.
QString DTIDByName(const TreeGridModel* DTs, const QString& Text);
QString DTNameByID(const TreeGridModel* DTs, const QString& ID);
// The field's name; "" when the list has no such field.
QString UDFNameByID(const TreeGridModel* Fields, int ID);
// Every field's ID, in list order.
QList<int> UDFIDs(const TreeGridModel* Fields);
// The names of the checked document types (check cell "1"), placeholder rows (tag -1) left out.
QStringList CheckedDTNames(const TreeGridModel* DTs);
// 0 when no field has that name.
int UDFIDByName(const TreeGridModel* Fields, const QString& Name);
// The field's format number (0 text, 1 integer, 2 date, 3 yes/no, 4 lookup set); -1 when the list
// has no such field.
int UDFFormatByID(const TreeGridModel* Fields, int ID);

// Appends the field block "<ID>\r\n<Value>\r\n" with Value normalised by the field's format (a
// record field's, else a master-document-type field's). True when appended, and for an empty
// Value, which appends nothing; false for an unknown field or a value its format refuses.
// A single blank stands for the empty value. IDs above 2,000,000,000 are master-document-type
// field IDs and lose that offset.
bool AddUDFValue(const TreeGridModel* UDFs, const TreeGridModel* MDTUDFs, QStringList& List, int ID,
                 QString Value);

// The name of the field whose format AddUDFValue judges a value of field ID by; "" when neither
// list has it.
QString FieldNameByID(const TreeGridModel* UDFs, const TreeGridModel* MDTUDFs, int ID);

bool ListHasID(const QStringList& List, int ID);

}  // namespace service
