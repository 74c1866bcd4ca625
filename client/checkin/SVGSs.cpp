/*
 * Keeps the user's list of watched folders in step with the registry. Initialize loads the
 * instances once, writing two default ones when no "LastID" is stored, and starts those marked
 * active. ids_ and instances_ run in parallel: the same position in both belongs to one instance,
 * so they must be changed together. A new instance is edited through a callback that stores the
 * values itself, and the list then reads them back. RegKeyPath must be set before loading, since
 * each instance takes its key from it when added.
 */
#include "SVGSs.h"

#include "CommaText.h"
#include "SVTKWFiles.h"
#include "SVTKWRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcGlimsave)

using platform::RegistryRoot;

// Judges the cleaned path, so "/home/../etc" is refused as "/etc".
QString GSFolderRefusal(const QString& Folder)
{
    const QString path = QDir::cleanPath(Folder);
    if (Folder.trimmed().isEmpty() || !QDir::isAbsolutePath(path))
        return QStringLiteral("Please specify the directory to be monitored.");
    // The system reads a name only up to a null character: the folder shown and agreed to would
    // not be the one watched.
    if (Folder.contains(QChar(u'\0')))
        return QStringLiteral("The directory's name holds a null character.  Please specify another directory.");
    if (path == u"/")
        return QStringLiteral("Drive roots cannot be monitored.  Please specify a directory.");
    static const QStringList system = {QStringLiteral("bin"),  QStringLiteral("boot"), QStringLiteral("dev"),
                                       QStringLiteral("etc"),  QStringLiteral("proc"), QStringLiteral("run"),
                                       QStringLiteral("sbin"), QStringLiteral("sys"),  QStringLiteral("usr"),
                                       QStringLiteral("var")};
    const QString top = path.section(u'/', 1, 1);
    // Only the first path part counts: "/usr/share" gives "usr" and is refused, "/home/usr" gives
    // "home" and passes. The prefix test covers "lib64", and refuses other top folders beginning
    // with "lib" as well.
    if (system.contains(top) || top.startsWith(QLatin1StringView("lib")))
        return QStringLiteral("The 'System' folder cannot be monitored.  Please specify a different directory.");
    return {};
}

namespace {

// InstanceActive takes exactly "1" as true, so the two must agree.
QString Flag(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

TSVGSs::TSVGSs(QWidget* Owner)
    : QObject(Owner)
    , owner_(Owner)
{
}

TSVGSs::~TSVGSs()
{
    // ~QObject deletes the instances only after this object's own members are gone, so the
    // watchers are joined here, while the handlers they report to still exist.
    Terminate();
}

void TSVGSs::Initialize()
{
    const QString copies = GSCopyFolder();
    // A failure is only logged; the instances are loaded all the same.
    if (copies.isEmpty() || !QDir().mkpath(copies))
        qCWarning(lcGlimsave) << "The folder of the Glimsave copies cannot be created:" << copies;
    if (!loaded_)
        LoadInstances();
}

TSVGS* TSVGSs::Instance(int ID) const
{
    const auto at = ids_.indexOf(ID);
    return at < 0 ? nullptr : instances_.at(at);
}

void TSVGSs::WriteFirstRun()
{
    const QString title = QGuiApplication::applicationDisplayName();
    const QString defaultDir = QDir::homePath() + QStringLiteral("/_Send to ") + title;
    QDir().mkdir(defaultDir);
    const struct {
        int ID;
        QString Name;
        QString Dir;
        bool Active;
    } firstRun[] = {{1, QStringLiteral("My Documents"), GetSpecialFolderPath(TKWSpecialFolder::Documents), false},
                    {2, QStringLiteral("Default"), defaultDir, true}};
    const platform::Registry::Batch batch;
    for (const auto& instance : firstRun) {
        const QString key = InstancesKey() + u'\\' + QString::number(instance.ID);
        auto write = [&key](const char* Name, const QString& Value) {
            TKWRegSetValueString(RegistryRoot::CurrentUser, key, QString::fromLatin1(Name), Value);
        };
        write("Name", instance.Name);
        write("Dir", instance.Dir);
        write("DTID", QStringLiteral("-1"));
        write("DTName", QString());
        write("TitleAsFilename", Flag(true));
        write("UseCheckInForm", Flag(true));
        write("Active", Flag(instance.Active));
        write("DeleteAfterUpload", Flag(true));
    }
    TKWRegSetValueString(RegistryRoot::CurrentUser, RegKeyPath, QStringLiteral("IDs"), QStringLiteral("1,2"));
    // Matches the highest number used above, so the first instance the user creates becomes 3. Its
    // presence also keeps LoadInstances from writing the defaults again, even after the user has
    // deleted both.
    TKWRegSetValueString(RegistryRoot::CurrentUser, RegKeyPath, QStringLiteral("LastID"), QStringLiteral("2"));
}

void TSVGSs::LoadInstances()
{
    loaded_ = true;
    if (TKWRegGetValueString(RegistryRoot::CurrentUser, RegKeyPath, QStringLiteral("LastID")).isEmpty())
        WriteFirstRun();
    const QStringList ids = ReadCommaText(TKWRegGetValueString(RegistryRoot::CurrentUser, RegKeyPath, QStringLiteral("IDs")));
    for (const QString& text : ids) {
        bool number = false;
        const int id = text.toInt(&number);
        // Text that is no number and repeated numbers are skipped: "1,x,1,2" loads 1 and 2.
        if (!number || ids_.contains(id))
            continue;
        TSVGS* instance = AddInstance(id);
        instance->LoadFromRegistry();
        // Done before SetActive, so that the watcher finds its folder. mkdir makes only the last
        // folder of the path; if the parent is missing too, nothing is created.
        if (!instance->Dir.isEmpty() && !QFileInfo(instance->Dir).isDir())
            QDir().mkdir(instance->Dir);
        if (InstanceActive(id))
            instance->SetActive(true);
    }
}

TSVGS* TSVGSs::AddInstance(int ID)
{
    auto* instance = new TSVGS(this);
    instance->ID = ID;
    instance->setObjectName(QStringLiteral("GS%1").arg(ID));
    instance->UI.Settings.RegKeyPath = InstancesKey();
    instance->AssignTP(TP);
    // The handlers are looked up when an event arrives, so they may be set or replaced after
    // loading; an unset one drops the event.
    instance->OnGSCreate = [this](auto&&... Args) {
        if (OnGSCreate)
            OnGSCreate(Args...);
    };
    instance->OnGSModify = [this](auto&&... Args) {
        if (OnGSModify)
            OnGSModify(Args...);
    };
    instance->OnProblem = [this](const QString& Text) {
        if (OnProblem)
            OnProblem(Text);
    };
    ids_.append(ID);
    instances_.append(instance);
    return instance;
}

void TSVGSs::WriteIDs()
{
    QStringList ids;
    for (const int id : std::as_const(ids_))
        ids.append(QString::number(id));
    TKWRegSetValueString(RegistryRoot::CurrentUser, RegKeyPath, QStringLiteral("IDs"), ids.join(u','));
}

// The editor works on a temporary instance with the next number, and the lasting one is loaded
// from what the editor stored. With "LastID" at "2" the candidate is 3; a cancelled edit leaves
// "LastID" alone, so 3 is offered again. A missing value reads as 0 and gives 1.
TSVGS* TSVGSs::CreateInstance(const std::function<bool(TSVGS&)>& Edit)
{
    const int id = TKWRegGetValueString(RegistryRoot::CurrentUser, RegKeyPath, QStringLiteral("LastID")).toInt() + 1;
    TSVGS candidate(owner_);
    candidate.ID = id;
    candidate.UI.Settings.RegKeyPath = InstancesKey();
    if (!Edit(candidate))
        return nullptr;
    TKWRegSetValueString(RegistryRoot::CurrentUser, RegKeyPath, QStringLiteral("LastID"), QString::number(id));
    TSVGS* instance = AddInstance(id);
    instance->LoadFromRegistry();
    WriteIDs();
    return instance;
}

void TSVGSs::DeleteInstance(int ID)
{
    const auto at = ids_.indexOf(ID);
    if (at < 0)
        return;
    // The destructor joins the watcher. "LastID" is not lowered, so the number is not given out
    // again.
    delete instances_.takeAt(at);
    ids_.removeAt(at);
    WriteIDs();
}

bool TSVGSs::InstanceActive(int ID) const
{
    return TKWRegGetValueString(RegistryRoot::CurrentUser, InstancesKey() + u'\\' + QString::number(ID),
                                QStringLiteral("Active"))
           == u"1";
}

void TSVGSs::SetInstanceActive(int ID, bool Active)
{
    TSVGS* instance = Instance(ID);
    if (!instance)
        return;
    // Stored first, because SetActive reads the stored values.
    TKWRegSetValueString(RegistryRoot::CurrentUser, InstancesKey() + u'\\' + QString::number(ID),
                         QStringLiteral("Active"), Flag(Active));
    instance->SetActive(Active);
}

// The stored "Active" values are not touched, so the same instances start again on the next
// program run.
void TSVGSs::Terminate()
{
    for (TSVGS* instance : std::as_const(instances_))
        instance->StopWatching();
}
