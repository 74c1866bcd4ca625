// A file the server took that cannot be deleted (a folder not the service's, a share mounted so):
// every source uploads through the tab frame, which keeps such a file as taken, so no later pass
// sends it again, whichever source took it.

#include "ClientSourceFixture.h"

#include "LogCatcher.h"
#include "SVTKWRegistry.h"
#include "UndeletableFile.h"

#include <QFileInfo>
#include <QTreeWidget>

namespace {

// How the file stops being the one the server took.
enum class TEnding { Deletable, Changed };

struct StayCase {
    const char* name;
    friend void PrintTo(const StayCase& c, std::ostream* os) { *os << c.name; }
    const char* tab;
    ClientSourceTest::Settings settings;
    const char* file;
    const char* record;  // the server took the file into it
    TEnding ending;
};

}  // namespace

class UploadedFileStaysTest : public ClientSourceTest, public ::testing::WithParamInterface<StayCase> {
protected:
    // What the list under the tabs said of the file, oldest first.
    QStringList OutcomesOf(const QString& FileName) const
    {
        QStringList outcomes;
        for (int i = window->OutcomesLV->topLevelItemCount() - 1; i >= 0; --i) {
            if (const QTreeWidgetItem* row = window->OutcomesLV->topLevelItem(i); row->text(2) == FileName)
                outcomes.append(row->text(3));
        }
        return outcomes;
    }
};

// Later passes only try the delete: no lookup, no record, no upload, and the list and the journal
// say so once. A file that can go at last goes; one changed since is a new file, imported anew.
TEST_P(UploadedFileStaysTest, TheServerGetsItOnceAndLaterPassesOnlyTryItsDelete)
{
    const StayCase& c = GetParam();
    const QString tab = QString::fromLatin1(c.tab);
    const QString record = QString::fromLatin1(c.record);
    StoreTab(tab, {c.settings});
    const QString name = QString::fromLatin1(c.file);
    const QString path = WriteOldFile(tab + u'/' + name, "%PDF-1.4 first");
    UndeletableFile undeletable(path);
    SKIP_UNLESS_UNDELETABLE(undeletable);
    OpenWindow();
    LogCatcher log("stavlin.service.import");
    const QList<int> watched{162, 186, 53, 1};
    LogInAndPass();
    const QList<int> firstPass = SentMethods(watched);
    ASSERT_EQ(SentOf(1).size(), 1);
    ASSERT_TRUE(QFileInfo::exists(path));
    Pass();
    Pass();

    EXPECT_EQ(SentMethods(watched), firstPass);
    EXPECT_TRUE(QFileInfo::exists(path));
    const QStringList outcomes = OutcomesOf(name);
    ASSERT_EQ(outcomes.size(), 1) << outcomes.join(u'\n').toStdString();
    EXPECT_TRUE(outcomes[0].startsWith(QStringLiteral("Imported into record ") + record
                                       + QStringLiteral("; the file could not be deleted: ")))
        << outcomes[0].toStdString();
    EXPECT_TRUE(outcomes[0].endsWith(u"; only its delete is tried again")) << outcomes[0].toStdString();
    EXPECT_EQ(log.texts().filter(QStringLiteral("only its delete is tried again")).size(), 1);

    undeletable.Allow();
    if (c.ending == TEnding::Changed)
        WriteOldFile(tab + u'/' + name, "%PDF-1.4 second, changed");
    Pass();
    EXPECT_FALSE(QFileInfo::exists(path));
    if (c.ending == TEnding::Deletable) {
        EXPECT_EQ(SentMethods(watched), firstPass);
        EXPECT_EQ(OutcomesOf(name).value(1), QStringLiteral("Deleted at last; imported into record ") + record
                                                 + QStringLiteral(" before"));
    } else {
        EXPECT_EQ(SentMethods(watched), firstPass + firstPass);
        EXPECT_EQ(SentOf(1).value(1).body, QByteArray("%PDF-1.4 second, changed"));
        EXPECT_EQ(OutcomesOf(name).value(1), QStringLiteral("Imported"));
    }
    EXPECT_EQ(platform::Registry::user()
                  .subKeys(platform::RegistryRoot::CurrentUser, Key(tab + QStringLiteral("\\Pending Uploads")))
                  .value_or(QStringList()),
              QStringList());
}

const StayCase kStayCases[] = {
    {"UploadIntoTheRecordItFinds", "Upload", {{"MDTUDFName", "Client Number"}, {"MDTUDFID", "31"}, {"DTIsFirstParam", "1"}},
     "Invoices_12345.pdf", "7101", TEnding::Deletable},
    {"BarcodeIntoTheRecordItMakesThenChanged", "BC", {{"BCDHMode", "1"}}, "1043_5.pdf", "5001", TEnding::Changed},
};

INSTANTIATE_TEST_SUITE_P(Sources, UploadedFileStaysTest, ::testing::ValuesIn(kStayCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Run by a person (--foreground), the service still waits for nobody: a file the server took that
// cannot be deleted brought the request component's box, and every tab waited until someone pressed
// OK. No box comes, and the tabs after it import their files in the same pass.
TEST_F(ClientSourceTest, RunByAPersonAFileThatCannotBeDeletedBringsNoBoxAndHoldsNoOtherTab)
{
    StoreTab(QStringLiteral("Upload"),
             {{{"MDTUDFName", "Client Number"}, {"MDTUDFID", "31"}, {"DTIsFirstParam", "1"}}});
    StoreTab(QStringLiteral("BC"), {{{"BCDHMode", "1"}}});
    const QString kept = WriteOldFile(QStringLiteral("Upload/Invoices_12345.pdf"));
    const QString taken = WriteOldFile(QStringLiteral("BC/1043_5.pdf"));
    UndeletableFile undeletable(kept);
    SKIP_UNLESS_UNDELETABLE(undeletable);
    OpenDesktopWindow();
    LogInAndPass();

    EXPECT_TRUE(dialogs.calls().isEmpty()) << dialogs.messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(SentOf(1).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(OutcomeOf(QStringLiteral("Invoices_12345.pdf"))
                    .startsWith(QStringLiteral("Imported into record 7101; the file could not be deleted: ")));
    EXPECT_FALSE(QFileInfo::exists(taken));
    EXPECT_EQ(OutcomeOf(QStringLiteral("1043_5.pdf")), QStringLiteral("Imported"));
}
