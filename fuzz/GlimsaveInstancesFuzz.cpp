// Glimsave's stored instances and its cleanup list, as the client finds them when it starts: the
// input's lines as UTF-8 are the instance list ("IDs"), "LastID", then eight lines per instance
// numbered from 1 (Name, Dir, DTID, DTName, TitleAsFilename, UseCheckInForm, Active,
// DeleteAfterUpload), and after a line "--" the lines of the cleanup list. Folders are kept
// inside the private folder ("..", which would leave it, becomes "__"), so the instances' folders
// made and watched are the input's own. Checked on every input: the cleanup deletes a listed copy in
// the copy folder and never a listed file outside it.

#include "FuzzSupport.h"

#include "SVGS.h"
#include "SVGSs.h"

#include "Registry.h"
#include "SVTKWRegistry.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

namespace {

using platform::RegistryRoot;

constexpr const char* kInstanceValues[] = {"Name",           "Dir",    "DTID",  "DTName", "TitleAsFilename",
                                           "UseCheckInForm", "Active", "DeleteAfterUpload"};
constexpr qsizetype kValueCount = std::size(kInstanceValues);

QString GlimsaveKey()
{
    return QStringLiteral("Software\\Tolvaine\\Tutorvale\\Client\\Glimsave");
}

QString InsidePrivateFolder(QString Dir)
{
    if (Dir.isEmpty())
        return Dir;
    Dir.replace(QStringLiteral(".."), QStringLiteral("__"));
    return FuzzFilePath(QStringLiteral("watched/")) + Dir;
}

void StoreInstances(const QStringList& Lines)
{
    const QString key = GlimsaveKey();
    platform::Registry::user().deleteKey(RegistryRoot::CurrentUser, key);
    const platform::Registry::Batch batch;
    TKWRegSetValueString(RegistryRoot::CurrentUser, key, QStringLiteral("IDs"), Lines.value(0));
    TKWRegSetValueString(RegistryRoot::CurrentUser, key, QStringLiteral("LastID"), Lines.value(1));
    for (qsizetype first = 2; first < Lines.size(); first += kValueCount) {
        const QString instance = key + QStringLiteral("\\Instances\\") + QString::number((first - 2) / kValueCount + 1);
        for (qsizetype n = 0; n < kValueCount && first + n < Lines.size(); ++n) {
            const QString name = QString::fromLatin1(kInstanceValues[n]);
            const QString value = name == u"Dir" ? InsidePrivateFolder(Lines[first + n]) : Lines[first + n];
            TKWRegSetValueString(RegistryRoot::CurrentUser, instance, name, value);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype separator = text.indexOf(QStringLiteral("\n--\n"));
    // Loading makes each instance's missing folder: a tree kept from earlier inputs would grow
    // with the run and make every later input's watchers slower than the last.
    QDir watched(FuzzFilePath(QStringLiteral("watched")));
    watched.removeRecursively();
    QDir().mkpath(watched.path());
    StoreInstances((separator < 0 ? text : text.left(separator)).split(u'\n'));

    // A copy the client made and a file outside the copy folder, both listed.
    const QString copy = GSCopyFolder() + QStringLiteral("/event/copy.pdf");
    const QString outside = FuzzFilePath(QStringLiteral("kept.pdf"));
    QDir().mkpath(GSCopyFolder() + QStringLiteral("/event"));
    WriteFuzzFile(copy, "copy");
    WriteFuzzFile(outside, "kept");
    const QString listed = separator < 0 ? QString() : text.mid(separator + 4);
    WriteFuzzFile(GSCleanupFile(), (listed + u'\n' + outside + u'\n' + copy + u'\n').toUtf8());

    {
        TSVGSs instances;
        instances.RegKeyPath = GlimsaveKey();
        instances.Initialize();
        RunPendingEvents();
        instances.Terminate();
    }
    CleanupGSCopies();
    if (!QFile::exists(outside) || QFile::exists(copy))
        __builtin_trap();
    RunPendingEvents();
    return 0;
}
