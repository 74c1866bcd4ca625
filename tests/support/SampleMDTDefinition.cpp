/*
 * Answers a definition view and a modify from one list of 64 items that both handlers share behind
 * a mutex. The view writes the list out as comma text. A modify sends its lines in a different
 * order and with bare field IDs, so Keep moves each line to its item and adds the names the view
 * shows. Tables inside an item are comma text within comma text. A new item needs its place in the
 * starting list and, if a modify can change it, in Keep.
 */
#include "SampleMDTDefinition.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMutex>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

// The pair for "nothing chosen": ID 0 with an empty name. Pair gives it for an empty ID as well as
// for 0.
const QString kNone = WriteCommaText({u"0"_s, QString()});

struct SampleField {
    const char* ID;
    const char* Name;
    const char* Format;
    const char* Min;
    const char* Max;
    const char* Default;
};

// The cell order is the one SampleMDTFieldRows and item 59 send, and SampleMDTSearchForm cuts its
// lines from the first three cells, so a new cell belongs after them.
const SampleField kFields[] = {
    {"201", "Name", "0", "", "", ""},      {"202", "Student Number", "0", "", "", ""},
    {"203", "Credits", "1", "0", "240", "0"}, {"204", "Enrolled", "2", "", "", ""},
    {"205", "Active", "3", "", "", "1"},   {"206", "Status", "4", "", "", ""},
};

// Writes each row as comma text and then the rows as the cells of an outer comma text, so a reader
// has to unpack twice, as FormRows does.
QString Rows(const QList<QStringList>& Rows)
{
    QStringList texts;
    for (const QStringList& row : Rows)
        texts << WriteCommaText(row);
    return WriteCommaText(texts);
}

QString FieldName(const QString& ID)
{
    // An ID outside the table gives an empty name, which Pair and Keep take to mean that the
    // sample does not know the field.
    for (const SampleField& field : kFields)
        if (ID == QLatin1String(field.ID))
            return QString::fromLatin1(field.Name);
    return {};
}

// A lookup pair for a field ID the modify sent; other IDs keep the name the view last gave them.
QString Pair(const QString& ID, const QString& Before)
{
    if (ID.isEmpty() || ID == u"0")
        return kNone;
    const QString name = FieldName(ID);
    const QStringList before = ReadCommaText(Before);
    // The old name is kept only while the ID stays the same. With "300,Advisor" before, sending
    // 300 gives "Advisor" again, while sending 301 gives an empty name.
    return WriteCommaText({ID, name.isEmpty() && before.value(0) == ID ? before.value(1) : name});
}

QString FormRows(const QString& Sent)
{
    QList<QStringList> rows;
    for (const QString& row : ReadCommaText(Sent)) {
        const QStringList cells = ReadCommaText(row);
        // The modify marks a chosen field with -1 where the view uses 1: "-1,201" becomes 1 and
        // 201, and any other mark becomes 0.
        rows.append({cells.value(0) == u"-1" ? u"1"_s : u"0"_s, cells.value(1)});
    }
    return Rows(rows);
}

// The view's items from the modify's lines: item <- line, lookups by the field names the sample
// knows.
void Keep(QStringList& Items, const QStringList& Lines)
{
    const QStringList before = Items;
    const auto pair = [&](int item, int line) { Items[item] = Pair(Lines.value(line), before.value(item)); };
    const auto copy = [&](int item, int line) { Items[item] = Lines.value(line); };
    copy(0, 0);
    copy(1, 1);
    for (int item = 2; item <= 8; ++item)
        copy(item, item);
    for (int item = 9; item <= 14; ++item)
        pair(item, item);
    // Item 15 packs eight cells: two plain values, then three ID and name pairs at cells 2, 4 and
    // 6. The modify sends these as five lines, 15 to 19, so from here on line and item numbers no
    // longer agree.
    const QStringList sgi = ReadCommaText(before.value(15));
    const auto sgiPair = [&](int line, int at) {
        const QStringList kept = ReadCommaText(Pair(Lines.value(line), WriteCommaText(sgi.mid(at, 2))));
        return kept;
    };
    Items[15] = WriteCommaText(QStringList{Lines.value(15), Lines.value(16)} + sgiPair(17, 2) + sgiPair(18, 4) +
                               sgiPair(19, 6));
    pair(16, 20);
    // Rows follow the order of the IDs sent, so "203,201" puts Credits before Name. IDs the sample
    // does not know are dropped.
    QList<QStringList> assigned;
    for (const QString& id : ReadCommaText(Lines.value(21)))
        for (const SampleField& field : kFields)
            if (id == QLatin1String(field.ID))
                assigned.append({id, field.Name, field.Format, field.Min, field.Max, field.Default});
    Items[59] = Rows(assigned);
    Items[60] = FormRows(Lines.value(22));
    Items[61] = FormRows(Lines.value(23));
    pair(17, 24);
    pair(18, 25);
    copy(19, 26);
    pair(20, 27);
    pair(21, 28);
    for (int item = 24; item <= 28; ++item)
        pair(item, item + 5);
    copy(29, 34);
    copy(30, 35);
    copy(31, 36);
    pair(33, 37);
    for (int item = 35; item <= 41; ++item)
        copy(item, item + 3);
    copy(50, 45);
    copy(51, 46);
    copy(52, 47);
    copy(53, 48);
    copy(54, 49);
    copy(55, 50);
    copy(56, 51);
    copy(57, 52);
    // These rows carry the name first and the ID second, the reverse of the other pairs. An
    // unknown ID is still listed, 300 as "Field 300".
    QList<QStringList> webFields;
    for (const QString& id : ReadCommaText(Lines.value(53)))
        webFields.append({FieldName(id).isEmpty() ? u"Field "_s + id : FieldName(id), id});
    Items[58] = Rows(webFields);
    copy(34, 54);
    pair(22, 55);
    pair(23, 56);
    pair(32, 57);
    copy(45, 58);
    Items[46] = Lines.value(59) == u"0" ? kNone : WriteCommaText({Lines.value(59), ReadCommaText(before.value(46)).value(1)});
    copy(47, 60);
    copy(48, 61);
    copy(49, 62);
    copy(42, 63);
    copy(43, 64);
    copy(44, 65);
}

}  // namespace

QList<QStringList> SampleMDTFieldRows()
{
    QList<QStringList> rows;
    for (const SampleField& field : kFields)
        rows.append({field.ID, field.Name, field.Format, field.Min, field.Max, field.Default});
    return rows;
}

QStringList SampleMDTDefinitionItems()
{
    // Creates 64 empty strings, which makes the writes by index below valid; items 3 to 8 stay
    // empty.
    QStringList items(64);
    items[0] = u"Student"_s;
    items[1] = u"1"_s;
    items[2] = u"0"_s;
    // Has to come before the single assignments: items 15, 19 and 29 to 31 lie in this range but
    // are no pairs and are overwritten below.
    for (int item = 9; item <= 33; ++item)
        items[item] = kNone;
    items[9] = WriteCommaText({u"201"_s, u"Name"_s});
    items[10] = WriteCommaText({u"202"_s, u"Student Number"_s});
    items[15] = WriteCommaText({u"0"_s, u"0"_s, u"0"_s, QString(), u"0"_s, QString(), u"0"_s, QString()});
    items[19] = QString();
    items[29] = u"0"_s;
    items[30] = u"0"_s;
    items[31] = QString();
    items[34] = u"1"_s;
    items[35] = u"0"_s;
    items[36] = u"Registrar"_s;
    items[37] = u"ftp.example.org"_s;
    items[38] = u"21"_s;
    items[39] = u"1"_s;
    items[40] = u"registrar"_s;
    items[41] = u"sample-ftp-password"_s;
    items[42] = u"0"_s;
    items[43] = u"90"_s;
    items[44] = QString();
    items[45] = QString();
    items[46] = kNone;
    items[47] = QString();
    items[48] = u"0"_s;
    items[49] = u"0"_s;
    items[50] = u"1"_s;
    items[51] = u"Arial"_s;
    items[52] = u"10"_s;
    items[53] = u"1"_s;
    items[54] = u"0"_s;
    items[55] = u"F4F4F4"_s;
    items[56] = u"DEF3CE"_s;
    items[57] = u"0"_s;
    items[58] = Rows({{u"Name"_s, u"201"_s}, {u"Student Number"_s, u"202"_s}, {u"Document Type"_s, u"-3"_s}});
    QList<QStringList> assigned;
    QList<QStringList> form;
    for (const SampleField& field : kFields) {
        assigned.append({field.ID, field.Name, field.Format, field.Min, field.Max, field.Default});
        form.append({u"1"_s, QString::fromLatin1(field.ID)});
    }
    items[59] = Rows(assigned);
    items[60] = Rows(form);
    items[61] = Rows(form);
    items[62] = Rows({{u"1"_s, u"[None]"_s}, {u"2"_s, u"Admissions"_s}, {u"3"_s, u"Transcripts"_s}});
    items[63] = Rows({{u"1"_s, u"Admission Packet"_s, u"Everything the admission needs"_s, u"Admissions"_s}});
    return items;
}

void ServeSampleMDTDefinition(FakeServer& Server, std::function<SampleRavelbookLists()> RavelbookLists)
{
    // Lock guards Items. It is not recursive, so code that runs while it is held must not enter
    // either handler again.
    struct State {
        QMutex Lock;
        QStringList Items = SampleMDTDefinitionItems();
    };
    // Both handlers hold a copy of this pointer, which keeps the state alive after the function
    // has returned.
    auto state = std::make_shared<State>();
    if (RavelbookLists)
        state->Items[24] = WriteCommaText({QString::fromLatin1(kSampleDocumentStatusField), u"Document Status"_s});
    Server.respond(TKWMethod::MethodGetMDT, [state, RavelbookLists](const FakeRequest&) {
        const QMutexLocker locked(&state->Lock);
        if (RavelbookLists) {
            // Asked at each view and under the lock, so the lists are current and RavelbookLists
            // must not request the view or the modify itself.
            const SampleRavelbookLists lists = RavelbookLists();
            state->Items[62] = lists.Categories;
            state->Items[63] = lists.Ravelbooks;
        }
        return FakeReply::ok(WriteCommaText(state->Items));
    });
    Server.respond(TKWMethod::MethodModifyMDT, [state](const FakeRequest& Request) {
        const QMutexLocker locked(&state->Lock);
        Keep(state->Items, Request.postParams());
        return FakeReply::ok(WriteCommaText({state->Items.at(0)}));
    });
}
