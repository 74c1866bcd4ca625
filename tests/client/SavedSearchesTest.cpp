/*
 * Puts small files into the saved search folder, loads them, and checks what comes back as toolbar
 * buttons, tab entries, requests, messages or files on disk. The fixture's objects are shared
 * state: saved holds the lists and the popup index, context the options and toolbar, dialogs the
 * prepared answers, and server the requests received. Order matters: files are written before a
 * load, and dialog answers are queued before the click that asks for them. The date, marker and
 * field filter tests call their functions directly and need no loaded buttons.
 */
#include "SavedSearches.h"

#include "FieldFilterFile.h"
#include "SavedSearchQuery.h"
#include "SavedSearchStore.h"
#include "SavedSearchFixture.h"

#include "SVTKWProfiles.h"

#include "CaseName.h"
#include "RequestsSettled.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QToolBar>
#include <QAction>
#include <QColor>

namespace {

using namespace searchtest;

// A fixed day handed in as today, so the expected ranges below stay the same whatever day the
// tests run.
const TDateTime kJune10 = EncodeDate(QDate(2026, 6, 10));

// A query of the older ".svss" layout: 20 parameters, one less than the newer one.
QByteArray olderQuery()
{
    QStringList twenty;
    // Each value is its own position, so a parameter that moves during conversion shows where it
    // came from.
    for (int n = 0; n < 20; ++n)
        twenty << QString::number(n);
    return WriteCommaText(twenty).toLatin1();
}

// What a test's entry file holds: an older layout's query where the extension asks for one.
QByteArray entryText(const QString& Name)
{
    // "c.svss" and "y.SVSS" get the twenty parameters. "b.svss2" does not end in ".svss", so it
    // gets the plain "1", as do pictures and other companions.
    return Name.endsWith(QLatin1String(".svss"), Qt::CaseInsensitive) ? olderQuery() : QByteArray("1");
}

// Seven files go in and five entries come out: the extension is matched in either case, while
// "c.mdtss" and "notes.txt" make no entry. The URL entry is told apart by its extension, since its
// content is the same "1" that "b.svss2" holds.
TEST_F(SavedSearchesTest, TheListingSortsIgnoringCaseAndTakesTheKindFromTheExtension)
{
    for (const char* name : {"b.svss2", "A.svsrurl", "c.svss", "x.SVSS2", "y.SVSS", "c.mdtss", "notes.txt"})
        put(QString::fromLatin1(name), entryText(QString::fromLatin1(name)));
    const QList<TSavedSearchFile> files = ListSavedSearchFolder(TSavedSearches::Folder());
    QStringList names;
    QList<int> kinds;
    for (const TSavedSearchFile& file : files) {
        names << file.Name;
        kinds << file.Kind;
    }
    EXPECT_EQ(names, (QStringList{"A", "b", "c", "x", "y"}));
    EXPECT_EQ(kinds, (QList<int>{SavedSearchKindURL, 0, 0, 0, 0}));
    saved->LoadSavedSearchButtons();
    saved->LoadSavedResourceButtons();
    ASSERT_EQ(saved->SavedSearchButtons.size(), 5);
    ASSERT_EQ(saved->SavedResourceButtons.size(), 5);
    // The toolbar and the tab must list entries in the same order, here checked at the third one.
    EXPECT_EQ(saved->SavedSearchButtons[2].Name, saved->SavedResourceButtons[2].Name);
}

// The older layout lacks position 19. Conversion puts an empty value there, so the old value "19"
// ends up at 20 while "18" stays where it was.
TEST_F(SavedSearchesTest, AnOlderSavedSearchGetsAnEmptyParameterAtNineteen)
{
    put(QStringLiteral("old.svss"), olderQuery());
    saved->LoadSavedSearchButtons();
    ASSERT_EQ(saved->SavedSearchButtons.size(), 1);
    // Criteria holds the query as lines, so they are joined again before being read as one comma
    // text.
    const QStringList params = ReadCommaText(saved->SavedSearchButtons[0].Criteria.join(QStringLiteral("\r\n")));
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params[18], "18");
    EXPECT_EQ(params[19], "");
    EXPECT_EQ(params[20], "19");
    // The first nineteen values, 0 to 18, are the shortest query tried here that still converts,
    // giving 20 entries. A refused conversion would fall back to an empty list and fail on its
    // size of 0.
    EXPECT_EQ(ConvertOlderCriteria(WriteCommaText(ReadCommaText(QString::fromLatin1(olderQuery())).mid(0, 19))).value_or(QStringList()).size(),
              20)
        << "nineteen is enough: the empty one goes last";
}

// The unreadable file sits between two good ones, so the test also shows that it takes no index:
// "a" is 0 and "c" is 1, in the toolbar and in the tab.
TEST_F(SavedSearchesTest, AnOlderSavedSearchOfTooFewParametersIsToldOnceAndKept)
{
    const QByteArray shortText = WriteCommaText({"1", "2", "3"}).toLatin1();
    put(QStringLiteral("a.svss2"), "3");
    put(QStringLiteral("b.svss"), shortText);
    put(QStringLiteral("c.svss2"), "4");
    saved->LoadSavedSearchButtons();
    saved->LoadSavedResourceButtons();
    // This second toolbar build meets the same bad file again, which is what proves that the
    // message is not repeated.
    saved->LoadSavedSearchButtons();
    ASSERT_EQ(saved->SavedSearchButtons.size(), 2);
    EXPECT_EQ(saved->SavedSearchButtons[1].Name, "c");
    EXPECT_EQ(saved->SavedSearchButtons[1].Alert.Index, 1);
    ASSERT_EQ(saved->SavedResourceButtons.size(), 2);
    EXPECT_EQ(saved->SavedResourceButtons[1].Name, "c") << "the tab keeps naming the toolbar's entries";
    const QStringList told = dialogs.messageTexts();
    ASSERT_EQ(told.size(), 1) << "told once, not at every build";
    EXPECT_TRUE(told[0].startsWith("The saved search 'b' cannot be read")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("holds 3 parameters")) << told[0].toStdString();
    EXPECT_EQ(readFile(TSavedSearches::Folder() + QStringLiteral("b.svss")), shortText) << "the file is kept";
}

// A run-length packed bitmap of a few bytes whose header claims Width x Height pixels of 8 bits.
QByteArray bitmapClaiming(qint32 Width, qint32 Height)
{
    QByteArray info;
    QDataStream out(&info, QIODevice::WriteOnly);
    // A bitmap stores its numbers low byte first, whereas QDataStream writes high byte first
    // unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // File header, info header and a palette of 256 four-byte colours: 14 + 40 + 1024 = 1078
    // bytes, which is also the offset at which the pixel data starts.
    constexpr quint32 kHeaders = 14 + 40 + 256 * 4;
    out.writeRawData("BM", 2);
    // The file size counts the two data bytes written at the end, so it is 1080 and agrees with
    // the real length. What is out of proportion is the claimed width and height.
    out << quint32(kHeaders + 2) << quint32(0) << kHeaders;
    // The field after the 8 bits a pixel is the compression, where 1 means run-length packing.
    // That is what lets two bytes of data stand under such a large picture.
    out << quint32(40) << Width << Height << quint16(1) << quint16(8) << quint32(1) << quint32(2) << qint32(0)
        << qint32(0) << quint32(256) << quint32(0);
    // A grey palette: the multiplication repeats the index in the three colour bytes, so 255
    // becomes 0x00FFFFFF.
    for (int colour = 0; colour < 256; ++colour)
        out << quint32(colour * 0x010101);
    out << quint8(0) << quint8(1);  // the end of the bitmap
    return info;
}

// A toolbar picture is drawn at 32 bits a pixel: one claiming hundreds of megabytes so is told and
// left out before its memory is taken, and its saved search keeps its button.
TEST_F(SavedSearchesTest, APictureClaimingHundredsOfMegabytesIsToldAndLeftOut)
{
    put(QStringLiteral("Big.svss2"), "3");
    put(QStringLiteral("Big.bmp"), bitmapClaiming(12000, 12000));
    QToolBar toolbar;
    // The toolbar has to be in place before the load, because the picture is wanted for its
    // button.
    context->savedSearchToolbar = &toolbar;
    saved->LoadSavedSearchButtons();
    ASSERT_EQ(saved->SavedSearchButtons.size(), 1);
    const QStringList told = dialogs.messageTexts();
    ASSERT_EQ(told.size(), 1);
    // 12000 x 12000 x 4 bytes is 576,000,000, and divided by 1,048,576 that is 549 whole
    // megabytes.
    EXPECT_TRUE(told[0].contains("is 12000 x 12000 pixels: 549 MB once read")) << told[0].toStdString();
}

// "Plain" has no ".svssa" file and shows the default alert, while "Timed" has one with two
// unreadable dates in it. The login mark differs from "Timed" by one letter's case, which is
// enough for no entry to match.
TEST_F(SavedSearchesTest, AlertsComeFromTheFileOrTheDefaultsAndTheLoginMarkMatchesCase)
{
    put(QStringLiteral("Plain.svss2"), "");
    put(QStringLiteral("Timed.svss2"), "");
    put(QStringLiteral("Defaultsvss"), "timed\r\n");
    // The alert file is read by line position, so a line added or dropped here would shift the
    // values after it. The checks below trace the first line to the description, "0,30" to a
    // repeat of 30 minutes and "5,6" to the result IDs.
    QStringList lines = {"Weekly check", "1", "2", "not a date", "0,30", "2", "1", "1,0,0,0,0,0,0",
                         "1,1,1,1,1,1,1,1,1,1,1,1", "0", "",
                         "0", "0,0,0,0", "0", "0,0,0,0,0,0,0", "garbage", "0", "5,6", "1", "2"};
    QStringList days;
    for (int n = 0; n < 31; ++n)
        days << "0";
    // Entry 10, left empty in the list above, becomes 31 zeros separated by commas.
    lines[10] = days.join(u',');
    put(QStringLiteral("Timed.svssa"), lines.join(QStringLiteral("\r\n")).toLatin1());
    saved->LoadSavedSearchButtons();
    ASSERT_EQ(saved->SavedSearchButtons.size(), 2);
    const TKWAlert& plain = saved->SavedSearchButtons[0].Alert;
    EXPECT_EQ(plain.Kind, AlertKindDisabled);
    EXPECT_EQ(plain.RepeatEvery, 1);
    EXPECT_EQ(plain.RepeatUnit, AlertRepeatHours);
    EXPECT_EQ(plain.EveryNDays, 1);
    EXPECT_EQ(plain.EveryNWeeks, 1);
    const TKWAlert& timed = saved->SavedSearchButtons[1].Alert;
    EXPECT_EQ(timed.Index, 1);
    EXPECT_EQ(timed.Description, "Weekly check");
    EXPECT_EQ(timed.Kind, AlertKindDaily);
    EXPECT_EQ(timed.RepeatEvery, 30);
    EXPECT_EQ(timed.RepeatUnit, AlertRepeatMinutes);
    EXPECT_GT(timed.Start, NeverDateTime) << "an unreadable start reads as now";
    EXPECT_EQ(timed.LastRun, NeverDateTime) << "an unreadable last run reads as never";
    EXPECT_EQ(timed.ResultIDs, (QStringList{"5", "6"}));
    EXPECT_EQ(saved->LoginSavedSearchIndex, -1) << "the mark names \"timed\", not \"Timed\"";
}

// Inputs and expected text for one range. Direction 1 counts the days back from today and 2 counts
// them forward. Range kind 0 spans today and the day reached, 1 is that day alone, and 2 runs from
// that day to the open end on its side.
struct DynamicDateCase {
    const char* name;
    int direction, rangeKind, days;
    const char* expected;
};
// GoogleTest finds this overload through the type's namespace and prints the case's name instead
// of its raw bytes. The other PrintTo functions below serve the same purpose.
void PrintTo(const DynamicDateCase& c, std::ostream* os) { *os << c.name; }

// Seven days from June 10 reach June 3 or June 17. An open start is written as 12/30/1899, the day
// zero of TDateTime, and an open end as 12/30/9999.
const DynamicDateCase kDynamicDates[] = {
    {"BeforeUpToToday", 1, 0, 7, "6/3/2026 6/10/2026"},
    {"BeforeThatDay", 1, 1, 7, "6/3/2026 6/3/2026"},
    {"BeforeFromTheStart", 1, 2, 7, "12/30/1899 6/3/2026"},
    {"AfterFromToday", 2, 0, 7, "6/10/2026 6/17/2026"},
    {"AfterThatDay", 2, 1, 7, "6/17/2026 6/17/2026"},
    {"AfterToTheEnd", 2, 2, 7, "6/17/2026 12/30/9999"},
};

// No fixture is needed, because the function under test gets its day as an argument and touches no
// files.
class SavedSearchDynamicDates : public ::testing::TestWithParam<DynamicDateCase> {};

TEST_P(SavedSearchDynamicDates, TheRangeFollowsDirectionAndKind)
{
    const DynamicDateCase& c = GetParam();
    EXPECT_EQ(DynamicDateRange(c.direction, c.rangeKind, c.days, kJune10), QString::fromLatin1(c.expected));
}

// The last argument builds the test's name from the case's name, which therefore has to be unique
// within its table.
INSTANTIATE_TEST_SUITE_P(Cases, SavedSearchDynamicDates, ::testing::ValuesIn(kDynamicDates),
                         [](const auto& info) { return CaseName(info.param.name); });

// The four date lists run in parallel: entry n of each describes the same date. Entry 1 puts 7
// days before today into slot 2, giving 6/3 to 6/10. Entry 2 puts the day 3 days ahead into slot
// 21, giving 6/13 twice. Slot 1 has direction 0, and its two markers become today.
TEST(SavedSearchParamsTest, TodayMarkersAndDynamicDatesFillTheirSlotsAndBlocks)
{
    TKWTBSS search;
    search.Name = QStringLiteral("Due");
    QStringList stored(21);
    stored[1] = QString(kTodayMarker) + QStringLiteral(" ") + QString(kTodayMarker);
    stored[2] = QStringLiteral("1/1/2020 1/2/2020");
    // Appended after the 21 fixed parameters, this block becomes entry 21, which is how a date
    // slot can point at a field criterion.
    stored << FieldBlock(40, kBlockDateRange, QStringLiteral("1/1/2020 1/5/2020"));
    search.Criteria = {WriteCommaText(stored)};
    search.DateRangeKinds = {"-1", "0", "1"};
    search.DateSlots = {"1", "2", "21"};
    search.DateOffsets = {"0", "7", "3"};
    search.DateDirections = {"0", "1", "2"};
    QString error;
    const std::optional<QStringList> params = SavedSearchParams(search, kJune10, error);
    ASSERT_TRUE(params) << error.toStdString();
    EXPECT_EQ(params->at(1), "6/10/2026 6/10/2026");
    EXPECT_EQ(params->at(2), "6/3/2026 6/10/2026");
    EXPECT_EQ(params->at(21), FieldBlock(40, kBlockDateRange, QStringLiteral("6/13/2026 6/13/2026")));

    // The stored list has 22 entries, 0 to 21, so slot 22 lies just past its end and the whole
    // search is refused.
    search.DateSlots = {"1", "2", "22"};
    EXPECT_FALSE(SavedSearchParams(search, kJune10, error)) << "entry 22 holds no date criterion";
    // A slot that is not a number is refused in the same way, rather than being skipped.
    search.DateSlots = {"1", "x", "21"};
    EXPECT_FALSE(SavedSearchParams(search, kJune10, error));
}

// The lines of one field filter file, followed by what reading it must give: the flags, the layout
// and the field IDs left after the head lines.
struct FieldFilterCase {
    const char* name;
    const char* extension;
    QStringList lines;
    bool myDocs, listOnly, missingDocs;
    QString layout;
    QStringList fields;
};
void PrintTo(const FieldFilterCase& c, std::ostream* os) { *os << c.name; }

// Later versions put more lines before the field IDs: none in ".ssff", one in ".ssff2", two,
// three, five and six in the next ones, and twelve in ".ssff7". A wrong count would turn a head
// line into a field ID or swallow the "-2". The layout is the third line from ".ssff4" on, and
// reads as "-1" in versions without it.
const FieldFilterCase kFieldFilters[] = {
    {"Ssff", ".ssff", {"-2", "12"}, false, false, false, "-1", {"-2", "12"}},
    {"Ssff2", ".ssff2", {"1", "-2"}, true, false, false, "-1", {"-2"}},
    {"Ssff3", ".ssff3", {"1", "1", "-2"}, true, true, false, "-1", {"-2"}},
    {"Ssff4", ".ssff4", {"0", "1", "5", "-2"}, false, true, false, "5", {"-2"}},
    {"Ssff5", ".ssff5", {"0", "0", "0", "1", "1", "-2"}, false, false, false, "0", {"-2"}},
    {"Ssff6", ".ssff6", {"0", "0", "-1", "0", "0", "1", "-2"}, false, false, true, "-1", {"-2"}},
    {"Ssff7", ".ssff7", {"1", "0", "-1", "0", "0", "1", "1", "", "", "", "", "\"4,Ann\"", "-2", "12"},
     true, false, true, "-1", {"-2", "12"}},
};

// StavlinTest already is a GoogleTest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class FieldFilterVersions : public StavlinTest, public ::testing::WithParamInterface<FieldFilterCase> {};

TEST_P(FieldFilterVersions, EachVersionReadsItsHeadLines)
{
    const FieldFilterCase& c = GetParam();
    const QString folder = makeFolder(QStringLiteral("ss")) + u'/';
    // The reader is given the bare name "S" and has to find the version from the extension present
    // in the folder.
    writeFile(QStringLiteral("ss/S") + QLatin1String(c.extension), c.lines.join(QStringLiteral("\r\n")).toLatin1());
    const std::optional<TFieldFilterFile> file = ReadFieldFilterFile(folder, QStringLiteral("S"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->MyDocs, c.myDocs);
    EXPECT_EQ(file->ListOnly, c.listOnly);
    EXPECT_EQ(file->MissingDocs, c.missingDocs);
    EXPECT_EQ(file->Layout, c.layout);
    EXPECT_EQ(file->FieldIDs, c.fields);
}

INSTANTIATE_TEST_SUITE_P(Versions, FieldFilterVersions, ::testing::ValuesIn(kFieldFilters),
                         [](const auto& info) { return CaseName(info.param.name); });

// One older and one newest file exist beforehand. Saving must remove the first and overwrite the
// second, or a stale version would stay beside the new one. Reading back then checks that a
// recipient's name with a space in it survives.
TEST_F(SavedSearchesTest, SavingWritesOnlyTheNewestVersion)
{
    put(QStringLiteral("S.ssff3"), "1\r\n1\r\n");
    put(QStringLiteral("S.ssff7"), "");
    TFieldFilterFile file;
    file.Recipients = {{"4", "Ann Lee"}};
    file.FieldIDs = {"-2"};
    ASSERT_TRUE(WriteFieldFilterFile(TSavedSearches::Folder(), QStringLiteral("S"), file).isEmpty());
    EXPECT_EQ(QDir(TSavedSearches::Folder()).entryList(QDir::Files), QStringList{"S.ssff7"});
    const std::optional<TFieldFilterFile> read = ReadFieldFilterFile(TSavedSearches::Folder(), QStringLiteral("S"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Recipients, file.Recipients);
    EXPECT_EQ(read->FieldIDs, file.FieldIDs);
}

// One way of running a saved search, with the request method and the caller's header lines it must
// lead to.
struct RunCase {
    const char* name;
    TSavedSearchSender sender;
    bool listOnly;
    TKWMethod method;
    QStringList headers;
};
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class SavedSearchRuns : public SavedSearchesTest, public ::testing::WithParamInterface<RunCase> {};

// The full method is used when a toolbar run is not list-only. An alert asks for the list even
// with list-only off, adds its own two headers and sends no e-mail recipients.
const RunCase kRuns[] = {
    {"Saved", TSavedSearchSender::Toolbar, false, TKWMethod::MethodGetRootRecordsFull,
     {"MyDocs: 1", "MissingDocs: 0", "EMailReportRecips: 4"}},
    {"SavedListOnly", TSavedSearchSender::Toolbar, true, TKWMethod::MethodGetRecordsList,
     {"MyDocs: 1", "MissingDocs: 0", "EMailReportRecips: 4"}},
    {"Alert", TSavedSearchSender::Alerts, false, TKWMethod::MethodGetRecordsList,
     {"Alert: 1", "ACResultsChanged: 8,9", "MyDocs: 1", "MissingDocs: 0"}},
};

// The stored query has ten parameters, with "77" at position 9. The request must carry 21, with
// that value replaced by "0" and "-1" at position 10, while the "3" at position 0 passes through.
TEST_P(SavedSearchRuns, MethodContainerFilterAndHeadersFollowTheRun)
{
    const RunCase& c = GetParam();
    put(QStringLiteral("S.svss2"), WriteCommaText({"3", "", "", "", "", "", "", "", "", "77"}).toLatin1());
    // Twelve head lines and one field ID. The second line is the list-only flag taken from the
    // case, and the recipient "4,Ann" is where the header "EMailReportRecips: 4" comes from.
    put(QStringLiteral("S.ssff7"), QStringLiteral("1\r\n%1\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n\r\n\r\n\r\n\r\n\"4,Ann\"\r\n-2")
                                       .arg(c.listOnly ? 1 : 0)
                                       .toLatin1());
    saved->LoadSavedSearchButtons();
    // Set after the load, which builds the entry and its alert anew. These IDs come out as
    // "ACResultsChanged: 8,9".
    saved->SavedSearchButtons[0].Alert.ResultIDs = {"8", "9"};
    TSVTP alertTP;
    saved->AlertTP = [&alertTP] { return &alertTP; };
    context->options.Mode = TKWSearchMode::Complete;
    context->options.EmptyContainersFilter = true;
    context->options.UnqualifiedContainersFilter = true;
    // The click runs inside nextRequest, which is given the method number to expect and returns
    // the request that was sent.
    const FakeRequest sent = nextRequest(Ord(c.method), [&] { saved->ExecuteSavedSearchClick(c.sender, 0); });
    const QStringList params = sent.postParams();
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params[0], "3");
    EXPECT_EQ(params[9], "0");
    EXPECT_EQ(params[10], "-1");
    EXPECT_EQ(sent.callerHeaderLines(), c.headers);
    const bool alert = c.sender == TSavedSearchSender::Alerts;
    // The filter file asks for the user's own documents. A toolbar run copies that into the
    // search's state, whereas an alert sends it as a header and leaves the state alone.
    EXPECT_EQ(search->Query.State.MyDocsOnly, !alert) << "an alert keeps the user's flags";
    EXPECT_EQ(search->Query.State.SavedSearchFieldFilter, QStringList{"-2"});
}

INSTANTIATE_TEST_SUITE_P(Runs, SavedSearchRuns, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return CaseName(info.param.name); });

// Position 13 carries the grouping. The first run has no layout levels and sends the options'
// field "40" with its format. The second has levels and the bypass flag set, and sends "-1"
// instead.
TEST_F(SavedSearchesTest, ADynafolderRunGroupsByTheOptionsWithTheirFieldsFormatOrByTheLayoutsLevel)
{
    put(QStringLiteral("S.svss2"), "3");
    saved->LoadSavedSearchButtons();
    context->options.Mode = TKWSearchMode::Dynafolder;
    context->options.Grouping = TKWDynaFolderGrouping::UserDefinedField;
    context->options.GroupingFieldID = QStringLiteral("40");
    context->options.GroupingFieldFormat = QStringLiteral("2");
    // A reference, so the checks after each run read the live state and not an earlier copy.
    TSearchState& state = search->Query.State;

    const auto runSaved = [this] { saved->ExecuteSavedSearchClick(TSavedSearchSender::Toolbar, 0); };
    EXPECT_EQ(nextRequest(Ord(TKWMethod::MethodGetDynaFolders), runSaved).postParams().value(13), "40");
    EXPECT_EQ(state.DynaFolderGrouping, "40");
    EXPECT_EQ(state.DynaFolderGroupingFormat, "2");

    state.LayoutDynaFolderLevels = {QStringLiteral("-7"), QStringLiteral("12")};
    state.LayoutBypassSODFGrouping = true;
    // Changed on purpose before the second run: if that run copied the options' format, the state
    // would show "0" and not the earlier "2".
    context->options.GroupingFieldFormat = QStringLiteral("0");
    EXPECT_EQ(nextRequest(Ord(TKWMethod::MethodGetDynaFolders), runSaved).postParams().value(13), "-1");
    EXPECT_EQ(state.DynaFolderGrouping, "-1");
    EXPECT_EQ(state.DynaFolderGroupingFormat, "2") << "the layout's level leaves the options' format alone";
}

// An empty name is the mark of a deleted entry. The entry keeps its place in the list, so a click
// on its index has to be ignored.
TEST_F(SavedSearchesTest, ADeletedEntryRunsNoMore)
{
    put(QStringLiteral("S.svss2"), "3");
    saved->LoadSavedSearchButtons();
    saved->SavedSearchButtons[0].Name.clear();
    saved->ExecuteSavedSearchClick(TSavedSearchSender::Toolbar, 0);
    // A request may be sent with a delay, so an empty list means something only once things have
    // settled.
    ASSERT_TRUE(RequestsSettled());
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace

namespace {

// The date is also the tail of "11/12/2024", so plain text replacement would leave a stray "1"
// before the marker. Values are compared whole, and a date inside free text or in a text block
// stays as it is.
TEST(MarkTodayTest, OnlyWholeDateValuesBecomeTheMarker)
{
    QStringList params(21);
    params[1] = QStringLiteral("1/12/2024 1/12/2024");
    params[2] = QStringLiteral("11/12/2024 1/12/2024");
    params[6] = QStringLiteral("report of 1/12/2024");
    params << FieldBlock(40, kBlockDateRange, QStringLiteral("11/12/2024 1/12/2024"))
           << FieldBlock(41, kBlockText, QStringLiteral("1/12/2024"));
    const QStringList marked = MarkTodayInQuery(params, QStringLiteral("1/12/2024"));
    const QString today(kTodayMarker);
    EXPECT_EQ(marked[1], today + u' ' + today);
    EXPECT_EQ(marked[2], QStringLiteral("11/12/2024 ") + today);
    EXPECT_EQ(marked[6], params[6]);
    EXPECT_EQ(marked[21], FieldBlock(40, kBlockDateRange, QStringLiteral("11/12/2024 ") + today));
    EXPECT_EQ(marked[22], params[22]) << "a text criterion is no date";
}

// Adds a quick way to fill the folder and to list it again, for tests that rename, create or
// delete entries.
class SavedSearchMaintenance : public SavedSearchesTest {
protected:
    // Both lists are built, toolbar first, because the tab names the toolbar's entries and the
    // commands under test work with both.
    void entries(std::initializer_list<const char*> Files)
    {
        for (const char* file : Files)
            put(QString::fromLatin1(file), entryText(QString::fromLatin1(file)));
        saved->LoadSavedSearchButtons();
        saved->LoadSavedResourceButtons();
    }
    QStringList folderFiles() const { return QDir(TSavedSearches::Folder()).entryList(QDir::Files, QDir::Name); }
};

// Companions share the entry's base name, so one left behind would lose its search. Both field
// filter versions move, not just the newest, and the file of the other entry stays untouched.
TEST_F(SavedSearchMaintenance, RenameMovesEveryCompanionAndTheLoginMark)
{
    entries({"Old.svss", "Old.bmp", "Old.mdtss", "Old.nomdtss", "Old.svssa", "Old.ssff3", "Old.ssff7", "Other.svss2"});
    put(QStringLiteral("Defaultsvss"), "Old\r\n");
    // The first load ran before the login mark existed, so a second one is needed to pick up its
    // index.
    saved->LoadSavedSearchButtons();
    ASSERT_EQ(saved->LoginSavedSearchIndex, 0);
    // The popup commands act on the entry at this index. "Old" sorts before "Other" and is
    // therefore 0.
    saved->PopupSavedSearchIndex = 0;
    dialogs.enterText(QStringLiteral("New"));
    saved->SSPUMModifySavedSearchNameClick();
    EXPECT_EQ(folderFiles(), (QStringList{"Defaultsvss", "New.bmp", "New.mdtss", "New.nomdtss", "New.ssff3",
                                          "New.ssff7", "New.svss", "New.svssa", "Other.svss2"}));
    EXPECT_EQ(LoginSavedSearchName(TSavedSearches::Folder()), "New");
    EXPECT_EQ(saved->SavedSearchButtons[0].Name, "New");
}

// Names are compared without regard to case, so "SALES" counts as the name the entry already has
// and the file keeps its spelling.
TEST_F(SavedSearchMaintenance, RenamingToTheSameNameInOtherLettersDoesNothing)
{
    entries({"Sales.svss2"});
    saved->PopupSavedSearchIndex = 0;
    dialogs.enterText(QStringLiteral("SALES"));
    saved->SSPUMModifySavedSearchNameClick();
    EXPECT_EQ(folderFiles(), QStringList{"Sales.svss2"});
}

TEST_F(SavedSearchMaintenance, ACreatedEntryGetsItsToolbarButtonWithItsPictureAndFollowsARename)
{
    QToolBar toolbar;
    // Set before the entries are loaded, so that "A" takes button 0 and the created entry follows
    // as button 1.
    context->savedSearchToolbar = &toolbar;
    entries({"A.svss2"});
    const QString picture = filePath(QStringLiteral("star.bmp"));
    QImage square(40, 40, QImage::Format_RGB32);
    square.fill(Qt::red);
    ASSERT_TRUE(square.save(picture, "BMP"));
    // The answers are used in the order asked: the name, the address, then the picture. The count
    // of three dialogs below confirms that nothing else was asked.
    dialogs.enterText(QStringLiteral("Site"));
    dialogs.enterText(QStringLiteral("example.org"));
    dialogs.choosePaths({picture});
    saved->SSPUMCreateSavedSearchClick(SavedSearchKindURL);

    ASSERT_EQ(dialogs.calls().size(), 3);
    const platform::FileDialogRequest& pictureDialog = dialogs.calls().back().fileDialog;
    EXPECT_EQ(pictureDialog.folder, QCoreApplication::applicationDirPath() + "/Images");
    EXPECT_EQ(pictureDialog.filter, "Bitmap images (*.bmp)");
    const auto* button = toolbar.findChild<QAction*>(QStringLiteral("SavedSearchTBtn1"));
    ASSERT_NE(button, nullptr) << "the new entry's button, beside the built one";
    EXPECT_EQ(button->toolTip(), "Site");
    // The picture is 40 pixels wide but asked for at 24, so its middle is at 12, 12. Red there
    // shows that the chosen file reached the button.
    EXPECT_EQ(button->icon().pixmap(QSize(24, 24)).toImage().pixelColor(12, 12), QColor(Qt::red));
    saved->PopupSavedSearchIndex = 1;
    dialogs.enterText(QStringLiteral("Site 2"));
    saved->SSPUMModifySavedSearchNameClick();
    EXPECT_EQ(button->iconText(), "Site 2") << "the caption follows the name";
    dialogs.answer(platform::Answer::Yes);
    saved->SSPUMDeleteSavedSearchClick();
    // Looked up again by name, since the deletion may have destroyed the action that the earlier
    // pointer refers to.
    EXPECT_EQ(toolbar.findChild<QAction*>(QStringLiteral("SavedSearchTBtn1")), nullptr);
}

// Deleting "B" empties its name but leaves its place, so the list still has three entries and "C"
// stays at 2. Toolbar buttons that hold an index therefore remain right.
TEST_F(SavedSearchMaintenance, DeleteKeepsTheOtherIndicesAndTheTabActsByName)
{
    entries({"A.svss2", "B.svss2", "B.ssff7", "C.svss2"});
    // Tab positions are turned into toolbar indices by name. Before the deletion the two agree, so
    // 1 gives 1.
    saved->SetPopupEntryFromTab(1);
    ASSERT_EQ(saved->PopupSavedSearchIndex, 1);
    dialogs.answer(platform::Answer::Yes);
    saved->SSPUMDeleteSavedSearchClick();
    EXPECT_EQ(folderFiles(), (QStringList{"A.svss2", "C.svss2"}));
    ASSERT_EQ(saved->SavedSearchButtons.size(), 3);
    EXPECT_TRUE(saved->SavedSearchButtons[1].Name.isEmpty());
    EXPECT_EQ(saved->SavedSearchButtons[2].Name, "C");
    // The tab was rebuilt: its second button is now C, which is still the toolbar's third.
    saved->SetPopupEntryFromTab(1);
    EXPECT_EQ(saved->PopupSavedSearchIndex, 2);
}

// A name typed for a new entry of one kind, and the warning it must bring.
struct NameCase {
    const char* name;
    std::uint8_t kind;
    const char* typed;
    const char* warning;  // nullptr: created
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The folder already holds "x.svss". A new search named "x" clashes with it although the layouts
// differ, while a URL entry may share the name because it is another kind.
const NameCase kNames[] = {
    {"InvalidCharacter", SavedSearchKindSearch, "a/b",
     "The Saved Search name 'a/b' contains one or more of the following invalid characters: '\\/:*?\"<>'."},
    {"TakenByOlderLayout", SavedSearchKindSearch, "x", "A Saved Search with the name 'x' already exists."},
    {"UrlBesideASavedSearch", SavedSearchKindURL, "x", nullptr},
};

class SavedSearchNames : public SavedSearchMaintenance, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SavedSearchNames, NewNamesAreCheckedByKind)
{
    const NameCase& c = GetParam();
    entries({"x.svss"});
    dialogs.enterText(QString::fromLatin1(c.typed));
    // The address is asked for URL entries alone, so the other cases queue one answer.
    if (c.kind == SavedSearchKindURL)
        dialogs.enterText(QStringLiteral("Example.org"));
    saved->SSPUMCreateSavedSearchClick(c.kind);
    if (c.warning) {
        EXPECT_EQ(dialogs.messageTexts(), QStringList{QString::fromUtf8(c.warning)});
        // A refused name must leave the folder as it was.
        EXPECT_EQ(folderFiles(), QStringList{"x.svss"});
        return;
    }
    EXPECT_TRUE(dialogs.messageTexts().isEmpty());
    EXPECT_EQ(ReadSavedSearchText(TSavedSearches::Folder() + QStringLiteral("x.svsrurl")).value_or(QString()),
              "http://Example.org");
    EXPECT_EQ(saved->SavedSearchButtons.size(), 2);
    // The new entry is appended rather than sorted in, so earlier indices do not move.
    EXPECT_EQ(saved->SavedSearchButtons.last().URL, "http://Example.org");
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedSearchNames, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return CaseName(info.param.name); });

}  // namespace
