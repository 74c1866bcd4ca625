#include "SearchOptions.h"

#include "CommaText.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"

#include "FakeServer.h"
#include "StavlinTest.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::RegistryRoot;

const QString kOptionsKey = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\srv:9479/\\Records\\SO");
// The older path, without server or database. It is read when the key above holds no mode.
const QString kLegacyKey = QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\SO");

class ControlsStandIn : public TKWSearchOptionsControls {
public:
    TKWSearchOptions shown;
    int shows = 0;
    // Kept apart from shown, so that a save followed by a load compares two separate objects and
    // not one with itself.
    TKWSearchOptions current;

    void ShowSearchOptions(const TKWSearchOptions& Options) override
    {
        shown = Options;
        ++shows;
    }
    TKWSearchOptions ReadSearchOptions() const override { return current; }
};

class SearchOptionsTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        scope.Title = QStringLiteral("Tutorvale");
        // Server and DB are the variable part of kOptionsKey: change one without the other and the
        // helpers look under a different key than the code being tested.
        scope.Server = QStringLiteral("srv:9479/");
        scope.Host = QStringLiteral("srv");
        scope.DB = QStringLiteral("Records");
        scope.UN = QStringLiteral("ann");
    }

    static QString Stored(const QString& name, const QString& key = kOptionsKey)
    {
        return TKWRegGetValueString(RegistryRoot::CurrentUser, key, name);
    }
    static void Store(const QString& name, const QString& value, const QString& key = kOptionsKey)
    {
        // A failed ASSERT leaves just this helper, not the calling test, which goes on with the
        // value missing.
        ASSERT_TRUE(TKWRegSetValueString(RegistryRoot::CurrentUser, key, name, value));
    }

    TKWSearchOptionsScope scope;
    ControlsStandIn controls;
};

TEST_F(SearchOptionsTest, FirstLoginWithNothingStoredGivesTheDefaults)
{
    ApplySearchOptions(QString(), scope, true, controls);
    ASSERT_EQ(controls.shows, 1);
    const TKWSearchOptions& o = controls.shown;
    EXPECT_EQ(o.Mode, TKWSearchMode::Dynafolder);
    EXPECT_EQ(o.Grouping, TKWDynaFolderGrouping::DocumentType);
    EXPECT_EQ(o.SortBy, TKWSortResultsBy::StockField);
    EXPECT_EQ(o.SortStockFieldIndex, 5);
    EXPECT_TRUE(o.DateFieldsDescending);
    EXPECT_FALSE(o.EmptyContainersFilter || o.UnqualifiedContainersFilter || o.EnforceQueryLogic);
    EXPECT_EQ(o.RecentlyPublishedDays, 7);
    EXPECT_EQ(o.RecentlyPublishedByGuestDays, 7);
    EXPECT_EQ(o.RecentlyPublishedByMeDays, 7);
    EXPECT_TRUE(o.SortFieldID.isEmpty());
    EXPECT_TRUE(Stored(QStringLiteral("M")).isEmpty());  // an empty "SOs" writes nothing
}

TEST_F(SearchOptionsTest, ServersOptionsGoToTheStoreThenToTheControls)
{
    // One value for each entry of kSearchOptionNames, matched by position. Item 0, "2", selects
    // grouping by a field, and items 1 and 2 give its ID and name; item 11 is the keyword and item
    // 12, "1", the mode, which comes out as Dynafolder.
    const QStringList sent = {"2",  "44", "Campus", "2", "3", "17", "Term", "0", "1", "0",
                              "1", "alpha beta", "1", "30", "1", "14", "1", "8"};
    ApplySearchOptions(WriteCommaText(sent), scope, true, controls);

    for (int n = 0; n < kSearchOptionNames.size(); ++n)
        EXPECT_EQ(Stored(kSearchOptionNames[n]), sent[n]) << kSearchOptionNames[n].toStdString();
    const TKWSearchOptions& o = controls.shown;
    EXPECT_EQ(o.Mode, TKWSearchMode::Dynafolder);
    EXPECT_EQ(o.Grouping, TKWDynaFolderGrouping::UserDefinedField);
    EXPECT_EQ(o.GroupingFieldID, "44");
    EXPECT_EQ(o.GroupingFieldName, "Campus");
    EXPECT_EQ(o.SortBy, TKWSortResultsBy::UserDefinedField);
    EXPECT_EQ(o.SortStockFieldIndex, 3);
    EXPECT_EQ(o.SortFieldID, "17");
    EXPECT_EQ(o.SortFieldName, "Term");
    EXPECT_FALSE(o.DateFieldsDescending);
    EXPECT_TRUE(o.EmptyContainersFilter);
    EXPECT_FALSE(o.UnqualifiedContainersFilter);
    EXPECT_TRUE(o.EnforceQueryLogic);
    EXPECT_EQ(o.RecentlyPublishedDays, 30);
    EXPECT_EQ(o.RecentlyPublishedByGuestDays, 1);
    EXPECT_EQ(o.RecentlyPublishedByMeDays, 14);
    EXPECT_TRUE(o.SourceDocsListMode);
    EXPECT_EQ(o.SourceDocsLayoutID, 8);
    EXPECT_EQ(o.KeywordText, "alpha beta");

    // Only the Tutorvale edition puts the keyword back into the box.
    LoadSearchOptions(scope, false, controls);
    EXPECT_FALSE(controls.shown.KeywordText.has_value());
}

TEST_F(SearchOptionsTest, ShortOptionsListKeepsWhatIsStoredForTheMissingItems)
{
    Store(QStringLiteral("M"), QStringLiteral("3"));
    Store(QStringLiteral("RPDocs3"), QStringLiteral("21"));
    // Five items reach up to position 4, whose "2" lands under DFMSRBSF. The mode sits at position
    // 12 and RPDocs3 at 15, beyond the end of this list, so the stored "3" and "21" remain and
    // come out as Simple and 21 days.
    ApplySearchOptions(WriteCommaText({"1", "", "", "1", "2"}), scope, true, controls);
    EXPECT_EQ(Stored(QStringLiteral("DFMSRBSF")), "2");
    EXPECT_EQ(controls.shown.Mode, TKWSearchMode::Simple);
    EXPECT_EQ(controls.shown.RecentlyPublishedByMeDays, 21);
    EXPECT_EQ(controls.shown.SortStockFieldIndex, 2);
}

TEST_F(SearchOptionsTest, OlderClientsOptionsAreReadWhenTheServersKeyHasNoMode)
{
    Store(QStringLiteral("M"), QStringLiteral("3"), kLegacyKey);
    Store(QStringLiteral("F2"), QStringLiteral("1"), kLegacyKey);
    // F2 differs between the two keys to show that they are not mixed: while this key has no M,
    // its "0" is passed over and the older key's "1" counts. Once M is stored here as well, the
    // same "0" takes effect.
    Store(QStringLiteral("F2"), QStringLiteral("0"));
    LoadSearchOptions(scope, true, controls);
    EXPECT_EQ(controls.shown.Mode, TKWSearchMode::Simple);
    EXPECT_TRUE(controls.shown.UnqualifiedContainersFilter);

    Store(QStringLiteral("M"), QStringLiteral("2"));
    LoadSearchOptions(scope, true, controls);
    EXPECT_EQ(controls.shown.Mode, TKWSearchMode::Complete);
    EXPECT_FALSE(controls.shown.UnqualifiedContainersFilter);
}

TEST_F(SearchOptionsTest, PresetFixesModeAndGrouping)
{
    Store(QStringLiteral("M"), QStringLiteral("4"));
    Store(QStringLiteral("DFM"), QStringLiteral("2"));
    Store(QStringLiteral("DFM2ID"), QStringLiteral("44"));
    // The preset overrides what is stored: List becomes Dynafolder, and field "0" means grouping
    // by document type, with the stored field 44 dropped. A real ID such as "9" gives grouping by
    // that field, under the preset's name.
    scope.PresetActive = true;
    scope.PresetGroupingFieldID = QStringLiteral("0");
    LoadSearchOptions(scope, true, controls);
    EXPECT_EQ(controls.shown.Mode, TKWSearchMode::Dynafolder);
    EXPECT_EQ(controls.shown.Grouping, TKWDynaFolderGrouping::DocumentType);
    EXPECT_TRUE(controls.shown.GroupingFieldID.isEmpty());

    scope.PresetGroupingFieldID = QStringLiteral("9");
    scope.PresetGroupingFieldName = QStringLiteral("Campus");
    LoadSearchOptions(scope, true, controls);
    EXPECT_EQ(controls.shown.Grouping, TKWDynaFolderGrouping::UserDefinedField);
    EXPECT_EQ(controls.shown.GroupingFieldID, "9");
    EXPECT_EQ(controls.shown.GroupingFieldName, "Campus");
}

TEST_F(SearchOptionsTest, SortFieldNeedsAnIDAndAName)
{
    struct Case {
        const char* id;
        const char* name;
        bool restored;
    };
    // The IDs "0" and "x" are refused even with a name, and "17" is refused without one. Each pass
    // overwrites both values, so nothing carries over from the case before.
    const Case cases[] = {{"17", "Term", true}, {"0", "Term", false}, {"17", "", false}, {"x", "Term", false}};
    Store(QStringLiteral("M"), QStringLiteral("1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Store(QStringLiteral("DFMSRBUDFID"), QString::fromLatin1(c.id));
        Store(QStringLiteral("DFMSRBUDFN"), QString::fromLatin1(c.name));
        LoadSearchOptions(scope, true, controls);
        EXPECT_EQ(!controls.shown.SortFieldID.isEmpty(), c.restored);
    }
}

TEST_F(SearchOptionsTest, RecentlyPublishedCaptionsCountDays)
{
    // The first argument picks the list, the second is the number of days; 1 takes the singular
    // "Day".
    EXPECT_EQ(RecentlyPublishedCaption(1, 7), "Recently Published Documents (7 Days Ago)");
    EXPECT_EQ(RecentlyPublishedCaption(1, 1), "Recently Published Documents (1 Day Ago)");
    EXPECT_EQ(RecentlyPublishedCaption(2, 3), "Recently Published Documents by Guest (3 Days Ago)");
    EXPECT_EQ(RecentlyPublishedCaption(3, 1), "Recently Published Documents by Me (1 Day Ago)");
}

TEST_F(SearchOptionsTest, SavingListModeLeavesTheGroupingAsItWas)
{
    Store(QStringLiteral("DFM"), QStringLiteral("2"));
    Store(QStringLiteral("DFM2ID"), QStringLiteral("44"));
    controls.current.Mode = TKWSearchMode::List;
    controls.current.Grouping = TKWDynaFolderGrouping::DocumentType;
    SaveSearchOptions(scope, controls);
    // "4" is List mode. The controls ask for document type grouping, which would be stored as "1",
    // but in List mode it is not written, so "2" and its field 44 survive. The second save, in
    // Dynafolder mode, does write the "1".
    EXPECT_EQ(Stored(QStringLiteral("M")), "4");
    EXPECT_EQ(Stored(QStringLiteral("DFM")), "2");
    EXPECT_EQ(Stored(QStringLiteral("DFM2ID")), "44");

    controls.current.Mode = TKWSearchMode::Dynafolder;
    SaveSearchOptions(scope, controls);
    EXPECT_EQ(Stored(QStringLiteral("DFM")), "1");
    EXPECT_EQ(Stored(QStringLiteral("DFMSRBUDFID")), "0");  // no sort field chosen
}

TEST_F(SearchOptionsTest, SavedOptionsLoadBackAsTheyWere)
{
    TKWSearchOptions& o = controls.current;
    o.Mode = TKWSearchMode::Dynafolder;
    o.Grouping = TKWDynaFolderGrouping::UserDefinedField;
    o.GroupingFieldID = QStringLiteral("44");
    o.GroupingFieldName = QStringLiteral("Campus");
    o.SortBy = TKWSortResultsBy::UserDefinedField;
    o.SortStockFieldIndex = 2;
    o.SortFieldID = QStringLiteral("17");
    o.SortFieldName = QStringLiteral("Term");
    o.DateFieldsDescending = false;
    o.UnqualifiedContainersFilter = true;
    o.RecentlyPublishedDays = 1;
    o.SourceDocsLayoutID = 5;
    o.SourceDocsListMode = true;
    o.KeywordText = QStringLiteral("smith");
    o.DynaSubfolderHistory.LastName = QStringLiteral("Campus");
    o.DynaSubfolderHistory.LastID = QStringLiteral("44");
    o.DynaSubfolderHistory.Entries[4] = {QStringLiteral("Term"), QStringLiteral("17")};
    SaveSearchOptions(scope, controls);

    LoadSearchOptions(scope, true, controls);
    TKWSearchOptions expected = o;
    expected.BrowserURL.clear();  // the login shows the address itself
    EXPECT_EQ(controls.shown, expected);
}

TEST_F(SearchOptionsTest, FailedWriteIsToldAndTheRestIsStillWritten)
{
    controls.current.BrowserURL = QString(70'000, u'a');  // longer than a value may be
    controls.current.EnforceQueryLogic = true;
    SaveSearchOptions(scope, controls);
    // Exactly one message: the failed value does not stop the other writes, and those raise no
    // further box.
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"TKWRegSetValueString:  Error encountered saving Settings in registry."});
    EXPECT_EQ(Stored(QStringLiteral("F3")), "1");
    EXPECT_EQ(Stored(QStringLiteral("SDLO")), "0");
}

TEST_F(SearchOptionsTest, SavingToTheServerSendsTheEighteenStoredValuesInOrder)
{
    FakeServer server;
    TSVTP tp;
    tp.Server.Server = QStringLiteral("127.0.0.1");
    tp.Server.Port = server.port();
    tp.Server.RequestHeaders = {QStringLiteral("DocFollows: 1")};
    // This parameter and the header above are left from an earlier command. The request must carry
    // neither, as the exact comparison of the parameters and the header check below show.
    tp.PostParams = {QStringLiteral("left over")};
    bool done = false;
    tp.OnComplete = [&](const QString&, const QStringList&, int) { done = true; };
    controls.current.Mode = TKWSearchMode::Complete;
    controls.current.KeywordText = QStringLiteral("smith, ann");

    SaveSearchOptionsToServer(tp, scope, controls);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20'000));

    const QList<FakeRequest> sent = server.requestsFor(TKWMethod::MethodSaveSearchOptions);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].postParams(), StoredSearchOptionValues(scope));
    // The comma must not split the keyword: as two parameters it would push the mode "2" from
    // position 12 to 13.
    EXPECT_EQ(sent[0].postParams().value(11), "smith, ann");
    EXPECT_EQ(sent[0].postParams().value(12), "2");
    EXPECT_FALSE(sent[0].header(u"DocFollows").has_value());
    EXPECT_EQ(tp.UI.Parent.ActiveMsg, "Saving Preferences...");
}

}  // namespace
