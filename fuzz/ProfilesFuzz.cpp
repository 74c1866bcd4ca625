// The connection profiles are read back from the settings store, which other programs and damaged
// files can fill with anything: the loader must finish, and its result must list no more profiles
// than the store holds.

#include "FuzzSupport.h"

#include "Registry.h"
#include "SVTKWProfiles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

const QString kProfiles = QStringLiteral("Software\\Tolvaine\\Fuzz\\Profiles");

QString text(FuzzedDataProvider& input)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(32));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    platform::Registry& store = platform::Registry::user();
    const auto root = platform::RegistryRoot::CurrentUser;
    store.deleteKey(root, kProfiles);

    FuzzedDataProvider input(data, size);
    store.setValue(root, kProfiles, u"Count", text(input));
    store.setValue(root, kProfiles, u"CProfile", text(input));
    const int saved = input.ConsumeIntegralInRange(0, 8);
    for (int number = 1; number <= saved; ++number) {
        const QString key = kProfiles + QStringLiteral("\\Profile%1").arg(number);
        for (const QStringView name : {u"Server", u"SSL", u"DB", u"UN", u"UseServerDT"})
            store.setValue(root, key, name, text(input));
    }
    const QString proxy = kProfiles + QStringLiteral("\\Proxy");
    for (const QStringView name : {u"Server", u"Port", u"UN", u"BA"})
        store.setValue(root, proxy, name, text(input));

    (void)LoadProfiles(QStringLiteral("Fuzz"));
    if (Profiles.Count < 0 || Profiles.Count > saved || Profiles.Items.size() != Profiles.Count + 1
        || Profiles.CProfile > Profiles.Count)
        __builtin_trap();
    return 0;
}
