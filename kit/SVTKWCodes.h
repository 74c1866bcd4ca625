#pragma once

#include <QString>

// Numbers that travel on the wire, turned into words and back. The server uses the same tables.

// Text of an audit-log or record-history event; only the low seven bits of the code count.
QString AuditEventText(int Code);

// Caption of a built-in field, addressed by its negative field ID.
QString BuiltInFieldCaption(int FieldID);

// Field ID of an entry of the search options' stock sort-field list, sent as the sort field.
int StockSortFieldID(int Position, int Default);
