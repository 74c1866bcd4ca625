/*
 * Holds the session's four look-up lists as globals and searches each from the front, so the first
 * match wins. Positions count from 1 so that 0 can mean not found; CacheFieldValue relies on this
 * when it takes CachedFieldIndex's answer to choose between appending and overwriting. The ID
 * look-ups by name ignore case and give kNoID for no match, while field names must match exactly.
 * ReadDTList returns a new list and leaves CachedDTs to its caller.
 */
#include "SVTKWCaches.h"

#include "CommaText.h"

TKWCachedDTs CachedDTs;
TKWCachedMDTs CachedMDTs;
TKWCachedLUSs CachedLUSs;
TKWCachedFields CachedFields;

namespace {

// The ID a look-up gives when nothing matches; the server reads it as "none".
const QString kNoID = QStringLiteral("0");

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString WithParenthesis(const QString& name, const QString& extra)
{
    return name + QStringLiteral(" (") + extra + u')';
}

bool NamesRecord(const QString& text, const TKWCachedMDT& record)
{
    // Two records may share a name; the plain name then finds the first of them, and the forms in
    // parentheses can tell them apart.
    return SameText(text, record.Name) || SameText(text, WithParenthesis(record.Name, record.Value2))
        || SameText(text, WithParenthesis(record.Name, record.ID));
}

}  // namespace

QString CachedDTIDByName(const QString& Name)
{
    for (const TKWCachedDT& type : CachedDTs.Items) {
        if (SameText(type.Name, Name))
            return type.ID;
    }
    return kNoID;
}

QString CachedMDTIDByName(const QString& Text)
{
    for (const TKWCachedMDT& record : CachedMDTs.Items) {
        if (NamesRecord(Text, record))
            return record.ID;
    }
    return kNoID;
}

int CachedLUSIndex(int ID)
{
    for (qsizetype i = 0; i < CachedLUSs.Items.size(); ++i) {
        if (CachedLUSs.Items[i].ID == ID)
            return int(i) + 1;
    }
    return 0;
}

int AppendCachedLUS(int ID)
{
    CachedLUSs.Items.append(TKWCachedLUS{ID, {}});
    return CachedLUSs.Count();
}

void CacheFieldValue(int FieldID, const QString& Name, int Kind, const QString& Text, const QString& Value)
{
    const int position = CachedFieldIndex(Name);
    if (position == 0) {
        CachedFields.Items.append({FieldID, Name, Kind, Text, Value});
        return;
    }
    // FieldID and Kind stay as first stored; the text and the value are replaced.
    TKWCachedField& field = CachedFields.Items[position - 1];
    field.Text = Text;
    field.Value = Value;
}

int CachedFieldIndex(const QString& Name)
{
    for (qsizetype i = 0; i < CachedFields.Items.size(); ++i) {
        if (CachedFields.Items[i].Name == Name)
            return int(i) + 1;
    }
    return 0;
}

QList<TKWCachedDT> ReadDTList(const QString& ResponseText)
{
    QList<TKWCachedDT> types;
    for (const ListReplyRow& row : ReadListReply(ResponseText)) {
        if (types.size() == kMaxListedDTs)
            break;
        types.append({row.value(0).toString(), row.value(1).toString()});
    }
    return types;
}
