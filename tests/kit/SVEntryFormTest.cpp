/*
 * Checks how comma-text replies are read into forms, default values and results rows, and how an
 * entry list is written back as comma text. Test input is built by Line and Reply, which nest one
 * comma-text level inside another, so the readers have to undo the same levels in turn. Head
 * supplies the five lines that a definition must open with, and the tests append field lines to
 * it. The later tests cover record, modify and document replies, where the number of lines or
 * items decides what a reply means.
 */
#include "SVEntryForm.h"

#include "CommaText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Ends both the ID and the value in an entry block, so a block reads ID, CRLF, value, CRLF.
const QString kCRLF = QStringLiteral("\r\n");

QString Line(const QStringList& items)
{
    return WriteCommaText(items);
}

// The same encoding as Line, one level further out: a line that already holds commas or quotes is
// quoted again here.
QString Reply(const QStringList& lines)
{
    return WriteCommaText(lines);
}

// The five head lines every definition starts with.
QStringList Head()
{
    // The second and third lines are nested deeper than the rest. Each ID and name pair is comma
    // text, the list of pairs is comma text again, and that list is the single item of its line.
    // The reader must therefore decode them further than a plain "2".
    return {Line({QStringLiteral("2")}),
            Line({WriteCommaText({Line({"7", "Staff"}), Line({"9", "HR"})})}),
            Line({WriteCommaText({Line({"11", "Group B"})})}),
            Line({QStringLiteral("3")}),
            Line({QStringLiteral("4")})};
}

// Puts one field line behind a valid head, so that a failure can only come from the field line
// itself.
TEFField ReadOneField(const QStringList& items)
{
    TEntryForm form;
    QString error;
    // A function that returns a value can't use ASSERT, so a refused reply is noted and the test
    // runs on.
    EXPECT_TRUE(ReadEntryForm(Reply(Head() << Line(items)), {}, form, error)) << error.toStdString();
    // QList::value gives a default field when the list is empty, where an index would run past the
    // end.
    return form.Fields.value(0);
}

struct FieldCase {
    const char* name;
    // GoogleTest finds this through the argument's type and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }
    QStringList items;
    // False when the line can't be turned into an input: an unknown type, too few items for the
    // type, or an ID that is no number. Reading the whole form still succeeds then.
    bool hasControl;
    QString value;
    QString valueName;
    bool required;
};

class EntryFormFieldLine : public ::testing::TestWithParam<FieldCase> {};

TEST_P(EntryFormFieldLine, ReadsTheItemsOfItsType)
{
    const FieldCase& c = GetParam();
    const TEFField field = ReadOneField(c.items);
    EXPECT_EQ(field.HasControl, c.hasControl);
    EXPECT_EQ(field.Value, c.value);
    EXPECT_EQ(field.ValueName, c.valueName);
    EXPECT_EQ(field.Required, c.required);
}

// The first item holds ID and tab as comma text, then come the name and the type code, and the
// rest depends on the type. In the integer case "5","0","100","1" the value is 5 and the closing 1
// makes it required. A type that needs more items than the line has loses its control, as the
// integer with four items does. A hold with four items keeps its control but drops the value 6,
// and a yes/no without a value reads as "0".
INSTANTIATE_TEST_SUITE_P(
    Types, EntryFormFieldLine,
    ::testing::Values(
        FieldCase{"text", {"12,General", "Invoice No", "0", "A-1", "1", "0"}, true, "A-1", "", true},
        FieldCase{"text_without_value", {"12,", "Invoice No", "0"}, true, "", "", false},
        FieldCase{"title", {"-2,", "Title", "-2", "Scan"}, true, "Scan", "", false},
        FieldCase{"integer", {"13,", "Amount", "1", "5", "0", "100", "1"}, true, "5", "", true},
        FieldCase{"date", {"20,Dates", "Received", "2", "1/2/2024", "1", "21", "30"}, true, "1/2/2024", "", true},
        FieldCase{"yes_no_missing_value", {"14,", "Paid", "3"}, true, "0", "", false},
        FieldCase{"lookup_set", {"30,", "Status", "4", "Open", "1", "Closed", "20", "12/31/2024", "2"}, true, "Open", "", true},
        FieldCase{"security_level", {"-3,", "Security Level", "-3", "2", "Confidential"}, true, "2", "Confidential", false},
        FieldCase{"container", {"-6,", "Container", "-6", "40", "Box 40"}, true, "40", "Box 40", false},
        FieldCase{"physical_location", {"-13,", "Location", "-13", "3", "Shelf"}, true, "3", "Shelf", false},
        FieldCase{"mdt", {"-17,", "Student", "-17", "8,9", "Ann; Bo"}, true, "8,9", "Ann; Bo", false},
        FieldCase{"hold_full", {"-18,", "Hold", "-18", "6", "Audit"}, true, "6", "Audit", false},
        FieldCase{"hold_of_four_items_has_no_preset", {"-18,", "Hold", "-18", "6"}, true, "", "", false},
        FieldCase{"retention_schedule", {"-19,", "Retention", "-19", "4", "Seven years"}, true, "4", "Seven years", false},
        FieldCase{"document_file", {"-11,", "File", "-11"}, true, "", "", false},
        FieldCase{"document_contents", {"-12,", "Contents", "-12"}, true, "", "", false},
        FieldCase{"unknown_type", {"50,", "Odd", "77", "x"}, false, "", "", false},
        FieldCase{"type_not_a_number", {"50,", "Odd", "abc"}, false, "", "", false},
        FieldCase{"integer_too_short", {"13,", "Amount", "1", "5"}, false, "", "", false},
        FieldCase{"lookup_too_short", {"30,", "Status", "4", "Open", "1"}, false, "", "", false},
        FieldCase{"id_not_a_number", {"x,", "Name", "0", "v", "0", "0"}, false, "", "", false}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST(EntryForm, ReadsHeadTabsTriggersAndKeepsRowsOfLinesWithoutControl)
{
    QStringList lines = Head();
    // Five lines of different types, the second with the unknown type 77. The tab travels inside
    // the first item, so "12,General" gives field 12 on tab General.
    lines << Line({"12,General", "Invoice No", "0", "", "0", "1"})
          << Line({"50,", "Odd", "77"})
          << Line({"20,Dates", "Received", "2", "", "0", "21", "30"})
          << Line({"30,Dates", "Status", "4", "", "0", "Closed", "21", "12/31/2024", "7"})
          << Line({"-4,", "Flags", "-4", WriteCommaText({Line({"7", "Staff"})})});
    TEntryForm form;
    QString error;
    // A refused reply would leave fewer fields than the indexes below need, so the test stops here
    // on failure.
    ASSERT_TRUE(ReadEntryForm(Reply(lines), {QStringLiteral("TempDT:1")}, form, error));

    EXPECT_EQ(form.Head.SLID, "2");
    EXPECT_EQ(form.Head.SecurityFlags, (QList<TEFIDName>{{"7", "Staff"}, {"9", "HR"}}));
    EXPECT_EQ(form.Head.SecurityGroups, (QList<TEFIDName>{{"11", "Group B"}}));
    EXPECT_EQ(form.Head.PLID, "3");
    EXPECT_EQ(form.Head.RSID, "4");
    EXPECT_TRUE(form.TempDT);

    // The line without a control still takes its place in the list, so field indexes match line
    // indexes: the date from the third line is Fields[2].
    ASSERT_EQ(form.Fields.size(), 5);
    EXPECT_EQ(form.Fields[0].Tab, "General");
    EXPECT_TRUE(form.Fields[0].InheritFileName);
    EXPECT_FALSE(form.Fields[1].HasControl);
    // The last two items of the date line, 21 and 30, name the field that this date drives and the
    // days added to it.
    EXPECT_EQ(form.Fields[2].DrivenFieldID, 21);
    EXPECT_EQ(form.Fields[2].OffsetDays, 30);
    EXPECT_EQ(form.Fields[3].TriggerValue, "Closed");
    EXPECT_EQ(form.Fields[3].TriggerFieldID, 21);
    EXPECT_EQ(form.Fields[3].TriggerSetValue, "12/31/2024");
    // The lookup line ends in 7, yet the slot is expected to be 0.
    EXPECT_EQ(form.Fields[3].MDTLinkSlot, 0);
    EXPECT_EQ(form.Fields[4].Entries, (QList<TEFIDName>{{"7", "Staff"}}));
}

TEST(EntryForm, RefusesADefinitionWithoutItsHeadAndReadsTempDTOffByDefault)
{
    TEntryForm form;
    QString error;
    // Three lines are fewer than the five of the head, so the read fails and has to say why.
    EXPECT_FALSE(ReadEntryForm(Reply({"2", "", ""}), {}, form, error));
    EXPECT_FALSE(error.isEmpty());

    // A head with no field lines is a valid form with an empty field list.
    ASSERT_TRUE(ReadEntryForm(Reply(Head()), {QStringLiteral("TempDT:0")}, form, error));
    EXPECT_FALSE(form.TempDT);
    EXPECT_TRUE(form.Fields.isEmpty());
}

// Here the first item of a field line is the bare ID, without a tab. Of the six lines the lookup
// set and the security level are dropped, and the other four keep their order.
TEST(DTUDFs, KeepsOnlyTheTypesTheFormlessCheckInSets)
{
    QStringList lines = Head();
    lines << Line({"12", "Invoice No", "0"})
          << Line({"30", "Status", "4", "Open", "0", "", "", "", ""})
          << Line({"13", "Amount", "1", "5", "1", "10", "0"})
          << Line({"14", "Paid", "3"})
          << Line({"-6", "Container", "-6", "40", "Box"})
          << Line({"-3", "Security Level", "-3", "2", "Top"});
    TDTUDFs udfs;
    QString error;
    ASSERT_TRUE(ReadDTUDFs(Reply(lines), udfs, error));
    EXPECT_EQ(udfs.Head.RSID, "4");
    ASSERT_EQ(udfs.Fields.size(), 4);
    EXPECT_EQ(udfs.Fields[0].IDText, "12");
    // The text line stops after its type, which still gives a field, with an empty value.
    EXPECT_EQ(udfs.Fields[0].Value, "");
    // Index 1 is the integer field, because the lookup line before it was dropped. Its items
    // "5","1","10","0" put the bounds right after the value.
    EXPECT_EQ(udfs.Fields[1].Minimum, "1");
    EXPECT_EQ(udfs.Fields[1].Maximum, "10");
    EXPECT_EQ(udfs.Fields[2].Value, "0");
    EXPECT_EQ(udfs.Fields[3].Type, EFType::Container);
    EXPECT_EQ(udfs.Fields[3].Value, "40");
}

TEST(RecordEntryList, CreateGoesOutWithBlocksInKindOrderTitleTwiceAndEmptiesLeftOut)
{
    TRecordEntryList list(TRecordEntryList::TPurpose::Create);
    list.Set(TEntryPos::Target, "5");
    list.Set(TEntryPos::SecurityLevel, "2");
    // Given as 4 and 11, the groups go out as "11,4", so the caller's order is not kept here.
    list.SetSecurityGroupIDs({"4", "11"});
    list.Set(TEntryPos::Title, "Scan 1");
    list.Set(TEntryPos::PhysicalLocation, "0");
    list.Set(TEntryPos::ParentContainer, "0");
    list.Set(TEntryPos::Hold, KeepValueText());
    list.Set(TEntryPos::RetentionSchedule, "0");
    // Added with blanks around it and expected without them in the block. The blocks are also
    // added in another order than the one they go out in.
    list.AddValue(EFType::LookupSet, "30", " Open ");
    list.AddValue(EFType::YesNo, "14", "1");
    list.AddValue(EFType::Text, "12", " ABC ");
    // An empty value makes no block when a record is created; compare the Modify test, where it
    // does.
    list.AddValue(EFType::Integer, "13", "");
    list.AddValue(EFType::Title, "-2", "Scan 1");

    const QString body = WriteCommaText(list.PostParams(TRecordEntryList::TBlockOrder::ByKind));
    // Eleven head entries come first, and one that was not set stays as an empty item so that
    // later ones keep their position. Then the blocks follow by kind: text 12, title -2, yes/no
    // 14, lookup 30, although they were added as 30, 14, 12, -2. The title appears both as a head
    // entry and as a block.
    EXPECT_EQ(body, QStringLiteral("5,2,,\"11,4\",\"Scan 1\",,0,0,,\"\x01\",0,"
                                   "\"12\r\nABC\r\n\",\"-2\r\nScan 1\r\n\",\"14\r\n1\r\n\",\"30\r\nOpen\r\n\""));
    EXPECT_FALSE(list.HasBlock("13"));
}

TEST(RecordEntryList, ModifySendsEmptyValuesAndAnEmptyTitleAsBlocks)
{
    TRecordEntryList list(TRecordEntryList::TPurpose::Modify);
    // Target IDs keep the order given, 101, 102, 100, unlike the security groups.
    list.SetIDs(TEntryPos::Target, {"101", "102", "100"});
    list.AddValue(EFType::Title, "-2", "  ");
    list.AddValue(EFType::Date, "20", "");

    const QStringList params = list.PostParams(TRecordEntryList::TBlockOrder::ByKind);
    // The two blocks start at index 11, straight after the head. Both are there although their
    // values are empty.
    ASSERT_EQ(params.size(), kEntryHeadCount + 2);
    EXPECT_EQ(params[0], "101,102,100");
    // Adding a title block doesn't fill the head entry, which has to be set by itself.
    EXPECT_EQ(params[int(TEntryPos::Title)], "");
    // The two blanks are trimmed away, which leaves the ID line followed by an empty value line.
    EXPECT_EQ(params[11], "-2" + kCRLF + kCRLF);
    EXPECT_EQ(params[12], "20" + kCRLF + kCRLF);
}

TEST(RecordEntryList, AsAddedKeepsTheCallersOrderAndHeaderLinesReadAsSent)
{
    TRecordEntryList list(TRecordEntryList::TPurpose::Create);
    list.AddValue(EFType::YesNo, "14", "0");
    list.AddValue(EFType::Text, "12", "x");
    const QStringList params = list.PostParams(TRecordEntryList::TBlockOrder::AsAdded);
    // Yes/no 14 stays ahead of text 12 because it was added first; ByKind would put the text
    // first. The value "0" is not empty, so it is sent on create too.
    EXPECT_EQ(params.mid(11), (QStringList{"14" + kCRLF + "0" + kCRLF, "12" + kCRLF + "x" + kCRLF}));

    EXPECT_EQ(DocFollowsHeader(true), "DocFollows: 1");
    EXPECT_EQ(DocFollowsHeader(false), "DocFollows: 0");
    EXPECT_EQ(NewDTHeader("9"), "NewDT: 9");
    EXPECT_EQ(DefaultValuesHeader(), "DefaultValues: 1");
}

// Builds a record row of 17 items: four given ones, the fillers c4 to c15 named after their index,
// and the user field at index 16. A wrong column mapping then shows up as the wrong filler.
QString RecordRow(const QString& id, const QString& title, const QString& file, const QString& udf)
{
    QStringList items{id, "Invoice", title, file};
    for (int i = 4; i < 16; ++i)
        items << QStringLiteral("c%1").arg(i);
    items << udf;
    return Line(items);
}

TEST(CreateRecordReply, MapsRowsToColumnsAndOnlyAReplyOfOtherThanFourLinesUpdatesResults)
{
    const QString config = WriteCommaText({Line({"0", "Status"})});
    TCreateRecordReply reply;
    QString error;

    // The lines are the container ID, the record IDs, the user column setup and then the rows.
    // With one row that makes four lines, which leaves the results alone.
    ASSERT_TRUE(ReadCreateRecordReply(Reply({"0", "100", config, RecordRow("100", "T", "a.pdf", "Open")}), reply, error));
    EXPECT_FALSE(reply.UpdatesResults);

    // A line past the named records (servers end with an empty one) makes the reply update the
    // results, and is no row.
    ASSERT_TRUE(ReadCreateRecordReply(Reply({"0", "100", config, RecordRow("100", "T", "a.pdf", "Open"), ""}), reply, error));
    EXPECT_TRUE(reply.UpdatesResults);
    ASSERT_EQ(reply.Rows.size(), 1);
    EXPECT_EQ(reply.Rows[0].Tag, 100);

    // Two IDs are named and two rows are expected, though the second row is container 41, which is
    // not among them. The reply object still holds the row of the call before, so a count of two
    // also shows that a read replaces the rows.
    ASSERT_TRUE(ReadCreateRecordReply(
        Reply({"40", "100,101", config, RecordRow("100", "T", "a.pdf", "Open"), Line({"41", "Box 41", ""})}), reply, error));
    EXPECT_TRUE(reply.UpdatesResults);
    EXPECT_EQ(reply.ParentContainerID, "40");
    EXPECT_EQ(reply.RecordIDs, (QStringList{"100", "101"}));
    EXPECT_EQ(ReadUDFColumnConfig(reply.UDFColConfig).value(0).Name, "Status");
    ASSERT_EQ(reply.Rows.size(), 2);

    const TResultsRowText& record = reply.Rows[0];
    EXPECT_FALSE(record.IsContainer);
    EXPECT_EQ(record.Tag, 100);
    EXPECT_EQ(record.Cells[ResultsColumn::DocumentType], "Invoice");
    EXPECT_EQ(record.Cells[ResultsColumn::ID], "100");
    EXPECT_EQ(record.Cells[ResultsColumn::Title], "T");
    EXPECT_EQ(record.Cells[ResultsColumn::Filename], "a.pdf");
    // The filler at index 15, the last item before the user fields.
    EXPECT_EQ(record.Cells[ResultsColumn::Revision], "c15");
    EXPECT_EQ(record.Cells[ResultsColumn::FirstUDF], "Open");

    const TResultsRowText& container = reply.Rows[1];
    EXPECT_TRUE(container.IsContainer);
    // 41 becomes 2,000,000,041, which keeps a container apart from the record with ID 41. The row
    // is taken for a container because it has three items.
    EXPECT_EQ(container.Tag, 41 + kContainerTagOffset);
    EXPECT_EQ(container.Cells[ResultsColumn::DocumentType], "0");
    EXPECT_EQ(container.Cells[ResultsColumn::Title], "Box 41");
}

TEST(CreateRecordReply, WithoutARecordIDIsAFailure)
{
    TCreateRecordReply reply;
    QString error;
    // An empty ID list and a reply too short to have one are both refused.
    EXPECT_FALSE(ReadCreateRecordReply(Reply({"0", "", ""}), reply, error));
    EXPECT_FALSE(ReadCreateRecordReply(Reply({"0"}), reply, error));
    EXPECT_FALSE(error.isEmpty());
}

// Every reader of an ID from reply text (the results tree's rows, the record commands, the
// viewer's export lines) reads it here; plain digits take a way of their own, so the cases cover
// both ways and the boundary between them.
TEST(RecordID, IsAWholeNumberWithBlanksAroundItAllowed)
{
    // The largest 64-bit number, 9223372036854775807, is accepted and the next one is refused
    // instead of wrapping. Blanks are allowed around the number but not inside it, and leading
    // zeros are dropped, so "007" gives 7.
    const struct {
        const char* text;
        std::optional<qint64> id;
    } cases[] = {
        {"41", 41},
        {"007", 7},
        {"0", 0},
        {" 41 ", 41},
        {"-5", -5},
        {"+5", 5},
        {"999999999999999999", 999'999'999'999'999'999},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"4 1", std::nullopt},
        {"41a", std::nullopt},
        {"Box 41", std::nullopt},
        {"1.5", std::nullopt},
    };
    // The text is printed in quotes so that the empty and the blank case can be told apart in a
    // failure.
    for (const auto& c : cases)
        EXPECT_EQ(ReadRecordID(QString::fromLatin1(c.text)), c.id) << '"' << c.text << '"';
}

struct ContainerIDCase {
    const char* name;
    friend void PrintTo(const ContainerIDCase& c, std::ostream* os) { *os << c.name; }
    QString id;
    // Empty when the ID gives no tag; the test then expects the row and both kinds of reply to be
    // refused.
    std::optional<qint64> tag;
};

class ContainerRow : public ::testing::TestWithParam<ContainerIDCase> {};

// A container's tag is its ID + 2,000,000,000: an ID past the largest tag would wrap over to
// another row's tag, so the row is refused as a row whose ID is no number is.
TEST_P(ContainerRow, IsTaggedOnlyWhenItsIDGivesATag)
{
    const ContainerIDCase& c = GetParam();
    EXPECT_EQ(ContainerTag(c.id), c.tag);
    const QString row = Line({c.id, "Box", ""});
    const std::optional<TResultsRowText> read = ReadResultsRow(row);
    // Stops the test if the two disagree, so that the tag below is read only when the case has
    // one.
    ASSERT_EQ(read.has_value(), c.tag.has_value());
    if (read) {
        EXPECT_EQ(read->Tag, *c.tag);
    }

    // The same row goes through both reply readers: one row without a valid tag fails the whole
    // reply.
    TCreateRecordReply created;
    QList<TModifiedRecord> modified;
    QString error;
    EXPECT_EQ(ReadCreateRecordReply(Reply({"0", "100", "", row}), created, error), c.tag.has_value());
    EXPECT_EQ(ReadModifyRecordReply(Reply({Line({"0", "100", "", row, ""})}), modified, error), c.tag.has_value());
    if (!c.tag) {
        // The error must name the offending ID. Only its first 20 characters are looked for, so a
        // message that shortens a longer ID would pass too.
        EXPECT_TRUE(error.contains(c.id.trimmed().left(20))) << error.toStdString();
    }
}

// The largest ID is the 64-bit maximum less 2,000,000,000, which is 9223372034854775807. One more
// would overflow, and so would 9223372036854775000, although that fits into 64 bits by itself.
INSTANTIATE_TEST_SUITE_P(
    IDs, ContainerRow,
    ::testing::Values(ContainerIDCase{"plain", "41", 41 + kContainerTagOffset},
                      ContainerIDCase{"largest", "9223372034854775807", std::numeric_limits<qint64>::max()},
                      ContainerIDCase{"one_past_the_largest", "9223372034854775808", std::nullopt},
                      ContainerIDCase{"near_the_64_bit_end", "9223372036854775000", std::nullopt},
                      ContainerIDCase{"past_64_bits", "99999999999999999999", std::nullopt},
                      ContainerIDCase{"not_a_number", "Box 41", std::nullopt}),
    [](const ::testing::TestParamInfo<ContainerIDCase>& info) { return std::string(info.param.name); });

TEST(ModifyRecordReply, AFourItemLineRemovesTheRowAndALongerOneUpdatesIt)
{
    QList<TModifiedRecord> records;
    QString error;
    // Both lines hold container ID, record ID, column setup and row. The second has a fifth item,
    // and that it is there counts, even though it is empty.
    ASSERT_TRUE(ReadModifyRecordReply(
        Reply({Line({"0", "100", "", RecordRow("100", "T", "", "")}),
               Line({"0", "101", "", RecordRow("101", "New", "b.pdf", ""), ""})}),
        records, error));
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].RemovesRow);
    EXPECT_FALSE(records[1].RemovesRow);
    EXPECT_EQ(records[1].Row.Cells[ResultsColumn::Title], "New");

    // Two items are too few to hold a row, so the reply is refused.
    EXPECT_FALSE(ReadModifyRecordReply(Reply({Line({"0", "100"})}), records, error));
}

TEST(CreateDocumentReply, ReadsNewDocumentsAndRevisions)
{
    QList<TUploadedDocument> documents;
    QString error;
    // The fourth item changes its meaning. In a line of four it is the status, with the keep-value
    // text read as an empty status; in the line of six it is the revision number, and the last
    // item carries the portal errors.
    ASSERT_TRUE(ReadCreateDocumentReply(
        Reply({Line({"100", "a.pdf", "1/2/2024", KeepValueText()}),
               Line({"101", "b.pdf", "1/3/2024", "Filed"}),
               Line({"102", "c.pdf", "1/4/2024", "3", "", "no portal"})}),
        documents, error));
    ASSERT_EQ(documents.size(), 3);
    EXPECT_TRUE(documents[0].IsNewDocument);
    EXPECT_EQ(documents[0].Status, "");
    EXPECT_EQ(documents[1].Status, "Filed");
    EXPECT_TRUE(documents[2].IsRevision);
    EXPECT_EQ(documents[2].Revision, "3");
    EXPECT_EQ(documents[2].PortalErrors, "no portal");
}

}  // namespace
