// The import service's settings are read back from the settings store, which other programs and
// damaged files can fill with anything: the login values, the window's and every tab's loaders
// must finish, and a document-type list below a tab holds no more entries than the store does.

#include "FuzzSupport.h"

#include "MainFrm.h"
#include "Registry.h"
#include "ServiceSettings.h"
#include "SourceControls.h"
#include "SourceTab.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QListWidget>

#include <cstddef>
#include <cstdint>

namespace {

const QString kTitle = QStringLiteral("FuzzService");

struct TValue {
    QString Key;
    QString Name;
};

void loadEveryTab(service::TMainFrm& Window)
{
    for (service::TSourceTab* tab : Window.findChildren<service::TSourceTab*>())
        tab->LoadSettings();
}

void collect(platform::Registry& Store, const QString& Key, QList<TValue>& Values)
{
    const auto root = platform::RegistryRoot::CurrentUser;
    for (const QString& name : Store.valueNames(root, Key).value_or(QStringList())) {
        Values.append({Key, name});
        // The numbered entries of a list, which an empty list does not write.
        if (name == u"Count") {
            for (const char* number : {"1", "2", "3"})
                Values.append({Key, QString::fromLatin1(number)});
        }
    }
    for (const QString& sub : Store.subKeys(root, Key).value_or(QStringList()))
        collect(Store, Key + u'\\' + sub, Values);
}

// Every value the login and the tabs' savers write, found once by saving the defaults.
const QList<TValue>& vocabulary()
{
    static const QList<TValue> values = [] {
        platform::Registry& store = platform::Registry::user();
        const QString key = service::TitleKey(kTitle);
        service::SaveLoginValues(kTitle, {});
        {
            service::TMainFrm window({kTitle, true, true});
            loadEveryTab(window);
            for (service::TSourceTab* tab : window.findChildren<service::TSourceTab*>()) {
                tab->SaveSettings();
                service::WriteTabSetting(*tab, QStringLiteral("Dir"), {});
            }
        }
        QList<TValue> found;
        collect(store, key, found);
        return found;
    }();
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    const QList<TValue>& values = vocabulary();
    platform::Registry& store = platform::Registry::user();
    const auto root = platform::RegistryRoot::CurrentUser;
    store.deleteKey(root, service::TitleKey(kTitle));

    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        const TValue& value = values[input.ConsumeIntegralInRange<qsizetype>(0, values.size() - 1)];
        store.setValue(root, value.Key, value.Name, QString::fromStdString(input.ConsumeRandomLengthString(40)));
    }
    (void)service::LoadLoginValues(kTitle);
    {
        service::TMainFrm window({kTitle, true, true});
        loadEveryTab(window);
        for (const QListWidget* list : window.findChildren<QListWidget*>()) {
            if (list->count() > 3)
                __builtin_trap();
        }
        RunPendingEvents();
    }
    RunPendingEvents();
    return 0;
}
