// The File Renamer: renames the PDFs of a folder tree by the search-and-replace pairs of an index
// file, reports what it could not do in an error file beside the index, and never lets a name
// from the index leave its folder or replace another file.

#include "ServiceFixture.h"

#include "DialogRecorder.h"

#include "FileRenamerFrm.h"

#include <QAction>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using service::TFileRenamerFrm;

class FileRenamerTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        tree = makeFolder(QStringLiteral("tree"));
    }

    // The window as the Utilities menu opens it.
    TFileRenamerFrm& Renamer()
    {
        if (!window)
            OpenWindow();
        window->MainMenuUtilitiesFileRenamer->trigger();
        auto* renamer = window->findChild<TFileRenamerFrm*>(QStringLiteral("FileRenamerFrm"));
        EXPECT_NE(renamer, nullptr);
        return *renamer;
    }

    // Chooses the tree and clicks Start; the run has ended when the click returns.
    TFileRenamerFrm& RunIn(const QString& Folder)
    {
        TFileRenamerFrm& renamer = Renamer();
        renamer.SrcDirLE->setText(Folder);
        EXPECT_TRUE(renamer.StartBtn->isEnabled());
        renamer.StartBtn->click();
        return renamer;
    }

    QString Write(const QString& Relative, const QByteArray& Bytes = "%PDF-1.4")
    {
        return writeFile(QStringLiteral("tree/") + Relative, Bytes);
    }

    // Every file below the tree, relative to it, sorted.
    QStringList Files() const
    {
        QStringList names;
        QDirIterator entries(tree, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext())
            names.append(entries.next().mid(tree.size() + 1));
        names.sort();
        return names;
    }

    QString tree;
};

TEST_F(FileRenamerTest, ThePathIsKeptAndStartNeedsAnExistingFolder)
{
    TFileRenamerFrm& renamer = Renamer();
    EXPECT_FALSE(renamer.StartBtn->isEnabled());
    EXPECT_EQ(renamer.StartBtn->text(), QStringLiteral("Start"));
    EXPECT_EQ(renamer.StatusLbl->text(), QStringLiteral("Idle..."));
    renamer.SrcDirLE->setText(filePath(QStringLiteral("missing")));
    EXPECT_FALSE(renamer.StartBtn->isEnabled());
    DialogRecorder dialogs;
    dialogs.choosePaths({tree});
    renamer.SrcDirBtn->click();
    EXPECT_EQ(renamer.SrcDirLE->text(), tree);
    EXPECT_TRUE(renamer.StartBtn->isEnabled());
    // A cancelled picker leaves the path as it was.
    renamer.SrcDirBtn->click();
    EXPECT_EQ(renamer.SrcDirLE->text(), tree);
    EXPECT_EQ(Setting(QStringLiteral("Utilities\\File Renamer"), QStringLiteral("Src_Path")), tree);

    // A new start of the service shows the kept folder.
    Stop();
    EXPECT_EQ(Renamer().SrcDirLE->text(), tree);
    EXPECT_TRUE(Renamer().StartBtn->isEnabled());
}

TEST_F(FileRenamerTest, PairsRenameInTheirOwnFoldersChainAndReportWhatTheyCouldNot)
{
    for (const char* name : {"inv-001.pdf", "INV-002.pdf", "2023-2023.pdf", "Orders/INV-9.PDF", "notes.doc"})
        Write(QString::fromLatin1(name));
    // The search is case-sensitive, the replacement is not; a later pair sees earlier names.
    Write(QStringLiteral("Index/pairs.csv"), "\xEF\xBB\xBF\"INV\",Invoice\r\n"
                                             "2023,2024\r\n"
                                             "\r\n"
                                             "lonely\r\n"
                                             "Invoice,Bill\r\n"
                                             "Missing,Found\r\n");
    TFileRenamerFrm& renamer = RunIn(tree);

    EXPECT_EQ(Files(), QStringList({"2024-2024.pdf", "Bill-002.pdf", "Index/pairs.err", "Orders/Bill-9.PDF",
                                    "inv-001.pdf", "notes.doc"}));
    EXPECT_EQ(readFile(tree + QStringLiteral("/Index/pairs.err")), QByteArray("lonely\n\"Missing\",\"Found\"\n"));
    EXPECT_EQ(renamer.StartBtn->text(), QStringLiteral("Start"));
    EXPECT_EQ(renamer.StatusLbl->text(), QStringLiteral("Idle..."));
    EXPECT_FALSE(renamer.State().Running);
    // Six lines, four PDFs.
    EXPECT_EQ(renamer.StatusPB->maximum(), 24);
}

TEST_F(FileRenamerTest, ALongFileNameInTheStatusLeavesTheWindowItsWidth)
{
    Write(QStringLiteral("invoice-2023-000123-for-the-customer-with-a-very-long-name-signed-and-countersigned-final.pdf"));
    Write(QStringLiteral("pairs.txt"), "2023,2024\n");
    TFileRenamerFrm& renamer = Renamer();
    const int width = renamer.width();
    RunIn(tree);
    EXPECT_EQ(Files(), QStringList({"invoice-2024-000123-for-the-customer-with-a-very-long-name-signed-and-countersigned-final.pdf"}));
    EXPECT_EQ(renamer.width(), width);
}

TEST_F(FileRenamerTest, ARenameNeverReplacesAnotherFile)
{
    Write(QStringLiteral("a-1.pdf"), "first");
    Write(QStringLiteral("b-1.pdf"), "second");
    Write(QStringLiteral("pairs.txt"), "a-,b-\nb-1,c-1\n");
    RunIn(tree);

    // a-1.pdf keeps its name and content; the next pair renames b-1.pdf as usual.
    EXPECT_EQ(Files(), QStringList({"a-1.pdf", "c-1.pdf", "pairs.err"}));
    EXPECT_EQ(readFile(tree + QStringLiteral("/a-1.pdf")), QByteArray("first"));
    EXPECT_EQ(readFile(tree + QStringLiteral("/c-1.pdf")), QByteArray("second"));
    const QByteArray errors = readFile(tree + QStringLiteral("/pairs.err"));
    EXPECT_TRUE(errors.startsWith("Cannot rename " + QFile::encodeName(tree) + "/a-1.pdf to "
                                  + QFile::encodeName(tree) + "/b-1.pdf: "))
        << errors.constData();
}

TEST_F(FileRenamerTest, AReplaceTextThatLeadsOutOfTheFolderIsRefused)
{
    Write(QStringLiteral("sub/INV-1.pdf"));
    Write(QStringLiteral("sub/pairs.idx"), "INV,../../INV\nINV,x/INV\nINV,x\\INV\n,empty\n\"INV\"x\n");
    RunIn(tree);

    EXPECT_EQ(Files(), QStringList({"sub/INV-1.pdf", "sub/pairs.err"}));
    const QList<QByteArray> errors = readFile(tree + QStringLiteral("/sub/pairs.err")).split('\n');
    ASSERT_EQ(errors.size(), 6);
    // A line that reads as no field is no pair with an empty search text.
    EXPECT_EQ(errors[4], QByteArray("\"INV\"x"));
    EXPECT_TRUE(errors[0].startsWith("\"INV\",\"../../INV\" was not applied")) << errors[0].constData();
    EXPECT_TRUE(errors[1].startsWith("\"INV\",\"x/INV\" was not applied")) << errors[1].constData();
    EXPECT_TRUE(errors[2].startsWith("\"INV\",\"x\\INV\" was not applied")) << errors[2].constData();
    EXPECT_TRUE(errors[3].startsWith("\"\",\"empty\" was not applied")) << errors[3].constData();
}

TEST_F(FileRenamerTest, ARunWithoutIndexFileOrWithoutPDFsChangesNothing)
{
    Write(QStringLiteral("INV-1.pdf"));
    Write(QStringLiteral("old.err"), "INV,X\n");
    TFileRenamerFrm& renamer = RunIn(tree);
    EXPECT_EQ(renamer.StartBtn->text(), QStringLiteral("Start"));
    EXPECT_EQ(Files(), QStringList({"INV-1.pdf", "old.err"}));

    const QString other = makeFolder(QStringLiteral("other"));
    writeFile(QStringLiteral("other/pairs.csv"), "INV,X\n");
    RunIn(other);
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("/pairs.csv")));
}

TEST_F(FileRenamerTest, StopEndsTheRunBeforeTheNextLineAndKeepsTheIndexFile)
{
    Write(QStringLiteral("INV-1.pdf"));
    Write(QStringLiteral("pairs.csv"), "INV,Invoice\nInvoice,Bill\n");
    TFileRenamerFrm& renamer = Renamer();
    renamer.SrcDirLE->setText(tree);
    // The click on Stop comes while the first line works on its PDF, after the path was changed
    // to a folder that does not exist: Stop stays clickable all the same.
    const QString missing = filePath(QStringLiteral("missing"));
    QObject::connect(renamer.StatusPB, &QProgressBar::valueChanged, &renamer, [&renamer, missing](int Value) {
        if (Value != 1)
            return;
        EXPECT_EQ(renamer.StatusLbl->text(),
                  QStringLiteral("Searching for 'INV' & Replacing with 'Invoice' in INV-1.pdf..."));
        renamer.SrcDirLE->setText(missing);
        EXPECT_TRUE(renamer.StartBtn->isEnabled());
        renamer.StartBtn->click();
    });
    renamer.StartBtn->click();
    EXPECT_FALSE(renamer.StartBtn->isEnabled());

    EXPECT_EQ(Files(), QStringList({"Invoice-1.pdf", "pairs.csv"}));
    EXPECT_EQ(renamer.StartBtn->text(), QStringLiteral("Start"));
    EXPECT_EQ(renamer.StatusLbl->text(), QStringLiteral("Idle..."));
    EXPECT_FALSE(renamer.State().StopRequested);
}

TEST_F(FileRenamerTest, FileExitEndsARunningRunAsStopDoes)
{
    Write(QStringLiteral("INV-1.pdf"));
    Write(QStringLiteral("pairs.csv"), "INV,Invoice\nInvoice,Bill\n");
    TFileRenamerFrm& renamer = Renamer();
    renamer.SrcDirLE->setText(tree);
    QObject::connect(renamer.StatusPB, &QProgressBar::valueChanged, &renamer, [this](int Value) {
        if (Value == 1)
            window->MainMenuFileExit->trigger();
    });
    renamer.StartBtn->click();

    EXPECT_EQ(Files(), QStringList({"Invoice-1.pdf", "pairs.csv"}));
    EXPECT_EQ(renamer.StartBtn->text(), QStringLiteral("Start"));
}

TEST_F(FileRenamerTest, AnIndexFileWhoseErrorsCannotBeWrittenStays)
{
    Write(QStringLiteral("a.pdf"));
    Write(QStringLiteral("pairs.csv"), "Missing,Found\n");
    makeFolder(QStringLiteral("tree/pairs.err"));
    RunIn(tree);
    EXPECT_TRUE(QFileInfo::exists(tree + QStringLiteral("/pairs.csv")));
}
