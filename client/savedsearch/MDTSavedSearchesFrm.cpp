/*
 * Keeps record queries under names in a folder and runs them again from a window of buttons.
 * Showing the window builds the entries from the folder's files into SavedSearches, and the click
 * handlers and the popup find an entry by its position there. A left click fills the shared
 * request component with the stored query, sends it and closes the window. A right click notes the
 * position in PopupIndex and opens the menu, whose commands change the files and then load the
 * folder anew. The files hold the state, so a pointer into SavedSearches must not be used past a
 * load.
 */
#include "MDTSavedSearchesFrm.h"

#include "ClientFolders.h"
#include "InputBoxes.h"
#include "SavedSearchStore.h"

#include "CommaText.h"
#include "DecodedImage.h"
#include "Dialogs.h"
#include "SVFamilyForm.h"
#include "SVTKWFolder.h"
#include "SVTP.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMDTSavedSearches, "stavlin.client.savedsearch.mdt")

namespace {

const QString kLabel = QStringLiteral("Saved Search");
const QString kExtension = QStringLiteral(".svss");
const QString kPicture = QStringLiteral(".bmp");

// A row takes 46 pixels, the button's 36 and a gap of 10. The label starts 8 right of the button:
// 10 + 36 + 8 = 54.
constexpr int kButtonSide = 36;
constexpr int kButtonLeft = 10;
constexpr int kFirstTop = 10;
constexpr int kRowStep = 46;
constexpr int kLabelLeft = 54;
constexpr int kGlyphSide = 32;

}  // namespace

// Builds the controls only; the entries come with the first showEvent. In the constructor's body
// QueryParams means the parameter, already moved from, so code added here must read
// this->QueryParams instead.
TMDTSavedSearchesFrm::TMDTSavedSearchesFrm(TSVTP& RecordsTP, QStringList QueryParams, bool CanCreate, QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , RecordsTP(RecordsTP)
    , QueryParams(std::move(QueryParams))
{
    setObjectName(QStringLiteral("MDTSavedSearchesFrm"));
    setWindowTitle(QStringLiteral("MDT Saved Searches"));
    setFixedSize(267, 411);

    SavedSearchBtn = new QPushButton(QStringLiteral("&Create Saved Search"), this);
    SavedSearchBtn->setObjectName(QStringLiteral("SavedSearchBtn"));
    SavedSearchBtn->setGeometry(2, 2, 264, 24);
    SavedSearchBtn->setEnabled(CanCreate);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    SavedSearchBtn->setAutoDefault(false);
    connect(SavedSearchBtn, &QPushButton::clicked, this, &TMDTSavedSearchesFrm::SavedSearchBtnClick);

    SavedSearchSB = new QScrollArea(this);
    SavedSearchSB->setObjectName(QStringLiteral("SavedSearchSB"));
    SavedSearchSB->setGeometry(1, 29, 265, 380);
    // Made without a parent because setWidget hands it to the scroll area, which deletes it from
    // then on.
    Entries = new QWidget;
    Entries->setObjectName(QStringLiteral("SavedSearchEntries"));
    SavedSearchSB->setWidget(Entries);

    SSPUM = new QMenu(this);
    SSPUM->setObjectName(QStringLiteral("SSPUM"));
    SSPUMModifySavedSearchName = Named(SSPUM->addAction(QString()), "SSPUMModifySavedSearchName");
    SSPUMModifySavedSearchImage = Named(SSPUM->addAction(QString()), "SSPUMModifySavedSearchImage");
    SSPUMRemoveSavedSearchImage = Named(SSPUM->addAction(QString()), "SSPUMRemoveSavedSearchImage");
    SSPUM->addSeparator();
    SSPUMDeleteSavedSearch = Named(SSPUM->addAction(QString()), "SSPUMDeleteSavedSearch");
    // The captions carry the entry's name, so they are set each time just before the menu shows.
    connect(SSPUM, &QMenu::aboutToShow, this, &TMDTSavedSearchesFrm::SSPUMPopup);
    connect(SSPUMModifySavedSearchName, &QAction::triggered, this,
            &TMDTSavedSearchesFrm::SSPUMModifySavedSearchNameClick);
    connect(SSPUMModifySavedSearchImage, &QAction::triggered, this,
            &TMDTSavedSearchesFrm::SSPUMModifySavedSearchImageClick);
    connect(SSPUMRemoveSavedSearchImage, &QAction::triggered, this,
            &TMDTSavedSearchesFrm::SSPUMRemoveSavedSearchImageClick);
    connect(SSPUMDeleteSavedSearch, &QAction::triggered, this, &TMDTSavedSearchesFrm::SSPUMDeleteSavedSearchClick);
    // The actions were made with empty captions; this gives them their text before any right
    // click. With no entry chosen the name is empty and the image removal is hidden.
    SSPUMPopup();
}

TMDTSavedSearchesFrm::~TMDTSavedSearchesFrm() = default;

QString TMDTSavedSearchesFrm::Folder()
{
    // An empty data folder must stay empty here: with the rest appended it would become a path
    // relative to the working directory. The closing slash matters too, since callers append file
    // names directly.
    const QString data = ClientDataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("Saved Searches/MDT/");
}

void TMDTSavedSearchesFrm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, as when a minimized window is restored;
    // only the program's own showing loads the folder.
    if (!Event->spontaneous())
        LoadMDTSavedSearches();
}

// ---- Loading ----

void TMDTSavedSearchesFrm::ClearEntries()
{
    // The entries do not own their widgets, so emptying the list alone would leave the old buttons
    // on the Entries widget, with clicks bound to old positions. A QPointer whose widget is
    // already gone gives null, which delete accepts.
    for (const TKWSS& entry : std::as_const(SavedSearches)) {
        delete entry.Button.data();
        delete entry.Label.data();
    }
    SavedSearches.clear();
}

void TMDTSavedSearchesFrm::LoadMDTSavedSearches()
{
    ClearEntries();
    const QString folder = Folder();
    // The listing wants the suffix without its dot: ".svss" becomes "svss". Pictures are not
    // listed, so a ".bmp" with no query beside it makes no entry.
    for (const TSavedSearchFile& file : ListSavedSearchFolder(folder, {kExtension.mid(1)})) {
        const std::optional<QString> criteria = ReadSavedSearchText(folder + file.FileName);
        if (!criteria)
            qCWarning(lcMDTSavedSearches) << "cannot read" << folder + file.FileName;
        // An unreadable query still shows, so that it can be renamed or deleted; run, it asks for
        // all records as an empty query does.
        AddEntry(file.Name, criteria.value_or(QString()));
    }
    // A long name scrolls sideways rather than being cut off.
    int width = SavedSearchSB->viewport()->width();
    // The scroll area does not resize its widget, so the size is worked out here, after the labels
    // have theirs. The height ends 10 below the last button: three entries give 10 + 3 * 46 = 148,
    // and the third button ends at 102 + 36 = 138.
    for (const TKWSS& entry : std::as_const(SavedSearches))
        width = std::max(width, entry.Label->geometry().right() + kButtonLeft);
    Entries->resize(width, kFirstTop + kRowStep * int(SavedSearches.size()));
}

void TMDTSavedSearchesFrm::AddEntry(const QString& Name, const QString& Criteria)
{
    // The position this entry will have once appended below. The button's click keeps it by value,
    // which holds because entries are only appended, and any other change rebuilds the whole list
    // along with its buttons.
    const int index = int(SavedSearches.size());
    const int top = kFirstTop + kRowStep * index;
    TKWSS entry;
    entry.Name = Name;
    entry.Criteria = Criteria;

    auto* button = new QPushButton(Entries);
    button->setObjectName(QStringLiteral("SavedSearchBtn%1").arg(index));
    button->setGeometry(kButtonLeft, top, kButtonSide, kButtonSide);
    button->setAutoDefault(false);
    button->setToolTip(Name);
    const QString picture = Folder() + Name + kPicture;
    if (QFileInfo::exists(picture)) {
        QString error;
        const QImage glyph = ReadBoundedImage(picture, error);
        // A picture that cannot be read counts as none: the button stays blank, HasPicture stays
        // false and the popup offers no removal.
        if (glyph.isNull()) {
            qCWarning(lcMDTSavedSearches).noquote() << error;
        } else {
            button->setIcon(QIcon(QPixmap::fromImage(glyph)));
            // Small pictures keep their size and larger ones are held to 32 each way: 16 x 16
            // stays as it is, 64 x 20 gives an icon size of 32 x 20.
            button->setIconSize(glyph.size().boundedTo(QSize(kGlyphSide, kGlyphSide)));
            entry.HasPicture = true;
        }
    }
    connect(button, &QPushButton::clicked, this, [this, index] { RunSavedSearch(index); });
    button->installEventFilter(this);
    // Children added to a parent that is already visible stay hidden until shown, and entries are
    // loaded while the window is up.
    button->show();

    auto* label = new QLabel(Name, Entries);
    label->setObjectName(QStringLiteral("SavedSearchLbl%1").arg(index));
    label->setTextFormat(Qt::PlainText);
    label->adjustSize();
    // Centres the label on the button, which needs its height and so follows adjustSize: a label
    // 16 high sits (36 - 16) / 2 = 10 below the button's top.
    label->move(kLabelLeft, top + (kButtonSide - label->height()) / 2);
    label->installEventFilter(this);
    label->show();

    entry.Button = button;
    entry.Label = label;
    SavedSearches.append(entry);
}

bool TMDTSavedSearchesFrm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Button and label share this filter, so a right click on either opens the same menu. The
    // event is consumed only when it belongs to an entry; left clicks pass on and reach the
    // button.
    if (Event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(Event)->button() == Qt::RightButton) {
        for (int index = 0; index < SavedSearches.size(); ++index) {
            const TKWSS& entry = SavedSearches.at(index);
            if (Watched == entry.Button || Watched == entry.Label) {
                SavedSearchMouseUp(index, static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---- Creating and running ----

void TMDTSavedSearchesFrm::Warn(const QString& Text)
{
    platform::Dialogs::tell(platform::DialogIcon::Warning, Text, this);
}

// Refusals are told to the user here, so a caller that gets nothing just stops. A renaming that
// changes only the case, "Orders" to "ORDERS", ends without a message, before the check for
// existing names could find the search itself.
std::optional<QString> TMDTSavedSearchesFrm::CheckedName(const QString& Prompt, const QString& OldName)
{
    const std::optional<QString> typed = OldName.isEmpty() ? AskForText(Prompt, this) : AskForText(Prompt, this, OldName);
    if (!typed)
        return std::nullopt;
    // Names are told apart without regard to case, as the files of this folder once were.
    if (!OldName.isEmpty() && typed->compare(OldName, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const QString name = *typed;
    if (!IsValidSavedSearchName(name)) {
        Warn(InvalidSavedSearchNameText(kLabel, name));
        return std::nullopt;
    }
    // Compared with the folder as it is now rather than with SavedSearches, so files added since
    // the last load count too.
    const QList<TSavedSearchFile> files = ListSavedSearchFolder(Folder(), {kExtension.mid(1)});
    if (std::any_of(files.begin(), files.end(),
                    [&name](const TSavedSearchFile& file) { return file.Name.compare(name, Qt::CaseInsensitive) == 0; })) {
        Warn(SavedSearchExistsText(kLabel, name));
        return std::nullopt;
    }
    return name;
}

// Nothing is written until the name is accepted and the folder exists. The query file comes before
// the picture, so a cancelled picture choice still leaves a complete saved search.
void TMDTSavedSearchesFrm::SavedSearchBtnClick()
{
    const std::optional<QString> name =
        CheckedName(QStringLiteral("Please enter a name for the Saved Search:"), QString());
    if (!name)
        return;
    const QString folder = Folder();
    if (const QString reason = MakeFolder(folder); !reason.isEmpty()) {
        Warn(QStringLiteral("The folder \"%1\" for the Saved Searches cannot be created: %2.").arg(folder, reason));
        return;
    }
    // Today's date goes into the file as a marker, which RunSavedSearch turns back into the date
    // of the run: a search for today stored on a Monday asks for Friday when run on a Friday.
    const QStringList stored = MarkTodayInCriteria(QueryParams, DateToStr(CurrentDate()));
    if (const QString failure = WriteSavedSearchText(folder + *name + kExtension, WriteCommaText(stored));
        !failure.isEmpty()) {
        Warn(failure);
        return;
    }
    if (const QString picture = ChooseSavedSearchPicture(QStringLiteral("Please select a Bitmap Image for the Saved Search..."), this);
        !picture.isEmpty())
        CopySavedSearchPicture(picture, folder + *name + kPicture);
    LoadMDTSavedSearches();
}

// RecordsTP belongs to the records window and may still hold its last request, so method, headers
// and parameters are all set before sending.
void TMDTSavedSearchesFrm::RunSavedSearch(int Index)
{
    if (Index < 0 || Index >= SavedSearches.size())
        return;
    RecordsTP.UI.Parent.ActiveMsg = QStringLiteral("Executing Saved Search - Waiting on Reply...");
    RecordsTP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    RecordsTP.UI.Display = false;
    RecordsTP.Server.Method = TKWMethod::MethodGetMDTRecords;
    RecordsTP.Server.MethodText = QStringLiteral("Get MDT Records");
    // The file keeps the criteria only: a view's header line left on the component would narrow
    // them to unlinked or duplicate records.
    RecordsTP.Server.RequestHeaders.clear();
    RecordsTP.PostParams = StoredQueryParams(SavedSearches.at(Index).Criteria, CurrentDate());
    if (SendQuery)
        SendQuery();
    else
        RecordsTP.GetData();
    close();
}

// ---- The popup's commands ----

void TMDTSavedSearchesFrm::SavedSearchMouseUp(int Index, const QPoint& GlobalPosition)
{
    // Must be set before popup(), whose aboutToShow signal makes SSPUMPopup read it. popup()
    // returns at once, unlike exec(), so the mouse event is over before a command can delete the
    // widget that was clicked.
    PopupIndex = Index;
    SSPUM->popup(GlobalPosition);
}

const TKWSS* TMDTSavedSearchesFrm::PopupEntry() const
{
    // PopupIndex is not reset by a load, so it can lie past the end: after deleting the last of
    // three entries it is still 2 while the size is 2. The pointer holds only until the list is
    // next rebuilt.
    return PopupIndex >= 0 && PopupIndex < SavedSearches.size() ? &SavedSearches.at(PopupIndex) : nullptr;
}

void TMDTSavedSearchesFrm::SSPUMPopup()
{
    const TKWSS* entry = PopupEntry();
    const QString name = entry ? entry->Name : QString();
    SSPUMModifySavedSearchName->setText(QStringLiteral("&Modify Name of Saved Search '%1'").arg(name));
    SSPUMModifySavedSearchImage->setText(QStringLiteral("M&odify Image for Saved Search '%1'").arg(name));
    SSPUMRemoveSavedSearchImage->setText(QStringLiteral("&Remove Image for Saved Search '%1'").arg(name));
    SSPUMRemoveSavedSearchImage->setVisible(entry && entry->HasPicture);
    SSPUMDeleteSavedSearch->setText(QStringLiteral("&Delete Saved Search '%1'").arg(name));
}

void TMDTSavedSearchesFrm::SSPUMModifySavedSearchNameClick()
{
    const TKWSS* entry = PopupEntry();
    if (!entry)
        return;
    // A copy, so that the name does not depend on the list while the dialog is open.
    const QString old = entry->Name;
    const std::optional<QString> name = CheckedName(QStringLiteral("Please enter a new name for the Saved Search:"), old);
    if (!name)
        return;
    const QString folder = Folder();
    // QFile::rename does not replace an existing file, so a query that took the new name after
    // CheckedName looked makes this fail and stays intact. The query goes first: when it cannot be
    // renamed, the picture keeps its name as well.
    if (!QFile::rename(folder + old + kExtension, folder + *name + kExtension)) {
        Warn(QStringLiteral("The Saved Search '%1' could not be renamed.").arg(old));
        return;
    }
    // By now the search has its new name, so a picture left behind is only logged and the load
    // below goes on.
    if (QFileInfo::exists(folder + old + kPicture) && !QFile::rename(folder + old + kPicture, folder + *name + kPicture))
        qCWarning(lcMDTSavedSearches) << "cannot rename the picture" << folder + old + kPicture;
    LoadMDTSavedSearches();
}

void TMDTSavedSearchesFrm::SSPUMModifySavedSearchImageClick()
{
    const TKWSS* entry = PopupEntry();
    if (!entry)
        return;
    const QString name = entry->Name;
    if (const QString picture =
            ChooseSavedSearchPicture(QStringLiteral("Please select a new Bitmap Image for the Saved Search '%1'...").arg(name), this);
        !picture.isEmpty())
        CopySavedSearchPicture(picture, Folder() + name + kPicture);
    LoadMDTSavedSearches();
}

void TMDTSavedSearchesFrm::SSPUMRemoveSavedSearchImageClick()
{
    const TKWSS* entry = PopupEntry();
    // The entry is tested first, as the question needs its name.
    if (!entry
        || !platform::Dialogs::askYesNo(QStringLiteral("Remove the Image for Saved Search '%1'?").arg(entry->Name), this))
        return;
    const QString picture = Folder() + entry->Name + kPicture;
    if (!QFile::remove(picture))
        qCWarning(lcMDTSavedSearches) << "cannot delete the picture" << picture;
    // Loaded even when the removal failed, so the entry shows the picture if its file is still
    // there.
    LoadMDTSavedSearches();
}

void TMDTSavedSearchesFrm::SSPUMDeleteSavedSearchClick()
{
    const TKWSS* entry = PopupEntry();
    if (!entry || !platform::Dialogs::askYesNo(QStringLiteral("Delete the Saved Search '%1'?").arg(entry->Name), this))
        return;
    const QString base = Folder() + entry->Name;
    // The picture is touched only once the query is gone, so a failed deletion leaves the saved
    // search whole. A picture that stays behind is merely logged, since it makes no entry by
    // itself.
    if (!QFile::remove(base + kExtension))
        Warn(QStringLiteral("The Saved Search '%1' could not be deleted.").arg(entry->Name));
    else if (QFileInfo::exists(base + kPicture) && !QFile::remove(base + kPicture))
        qCWarning(lcMDTSavedSearches) << "cannot delete the picture" << base + kPicture;
    LoadMDTSavedSearches();
}
