// The kit's entry-form codec: the entry form of a document type or a record (52, 70) with its
// header lines, a document type's fields (90), the replies to a record's creation (53), its
// change (68) and a document's upload (1), one results row with a record's or a container's ID
// read as a row's tag, and the field-column configuration.
// A form or a type's fields that read are written back as the record entry lists of a creation
// and a change, as the check-in form and the form-less check-in write them. The first byte picks
// the reader, the rest is the header lines, a blank line, then the reply's comma text.

#include "FuzzSupport.h"

#include "SVEntryForm.h"

#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <optional>

namespace {

TRecordEntryList EntryList(TRecordEntryList::TPurpose Purpose, const TEntryFormHead& Head)
{
    TRecordEntryList list(Purpose);
    list.Set(TEntryPos::Target, QStringLiteral("7"));
    list.Set(TEntryPos::SecurityLevel, Head.SLID);
    QStringList flags, groups;
    for (const TEFIDName& entry : Head.SecurityFlags)
        flags.append(entry.ID);
    for (const TEFIDName& entry : Head.SecurityGroups)
        groups.append(entry.ID);
    list.SetIDs(TEntryPos::SecurityFlags, flags);
    list.SetSecurityGroupIDs(groups);
    list.Set(TEntryPos::PhysicalLocation, Head.PLID);
    list.Set(TEntryPos::RetentionSchedule, Head.RSID);
    return list;
}

void WriteBack(const TEntryForm& Form)
{
    for (const auto purpose : {TRecordEntryList::TPurpose::Create, TRecordEntryList::TPurpose::Modify}) {
        TRecordEntryList list = EntryList(purpose, Form.Head);
        for (const TEFField& field : Form.Fields) {
            if (field.HasControl && field.ID > 0)
                list.AddValue(field.Type, field.IDText, field.HasValue ? field.Value : KeepValueText());
        }
        (void)list.PostParams(TRecordEntryList::TBlockOrder::ByKind);
    }
}

void WriteBack(const TDTUDFs& Fields)
{
    TRecordEntryList list = EntryList(TRecordEntryList::TPurpose::Create, Fields.Head);
    for (const TDTUDFField& field : Fields.Fields)
        list.AddValue(field.Type, field.IDText, field.Value);
    (void)list.PostParams(TRecordEntryList::TBlockOrder::AsAdded);
}

// The plain-digits road and the general conversion must read an ID alike: a row whose tag differs
// with its spelling would be another row.
void CheckRecordID(QStringView Text)
{
    bool isNumber = false;
    const qint64 general = Text.trimmed().toLongLong(&isNumber);
    const std::optional<qint64> id = ReadRecordID(Text);
    if (id.has_value() != isNumber || (isNumber && *id != general))
        std::abort();
    (void)ContainerTag(Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    const FuzzReply reply = SplitReply(data + 1, size - 1);
    QString error;
    switch (data[0] % 7) {
    case 0: {
        TEntryForm form;
        if (ReadEntryForm(reply.Text, reply.Headers, form, error))
            WriteBack(form);
        break;
    }
    case 1: {
        TDTUDFs fields;
        if (ReadDTUDFs(reply.Text, fields, error))
            WriteBack(fields);
        break;
    }
    case 2: {
        TCreateRecordReply created;
        if (ReadCreateRecordReply(reply.Text, created, error))
            (void)ReadUDFColumnConfig(created.UDFColConfig);
        break;
    }
    case 3: {
        QList<TModifiedRecord> modified;
        if (ReadModifyRecordReply(reply.Text, modified, error)) {
            for (const TModifiedRecord& record : modified)
                (void)ReadUDFColumnConfig(record.UDFColConfig);
        }
        break;
    }
    case 4: {
        QList<TUploadedDocument> documents;
        (void)ReadCreateDocumentReply(reply.Text, documents, error);
        break;
    }
    case 5:
        (void)ReadResultsRow(reply.Text);
        CheckRecordID(reply.Text);
        break;
    default:
        (void)ReadUDFColumnConfig(reply.Text);
        break;
    }
    return 0;
}
