// The import maps are read back from the settings store, which other programs and damaged files
// can fill with anything: the loader must finish, list no more maps than the store holds, and a
// table it read must save and read back as the same maps.

#include "FuzzSupport.h"

#include "ImportMaps.h"
#include "Registry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace {

const QString kSettings = QStringLiteral("Software\\Tolvaine\\FuzzMaps");

QString text(FuzzedDataProvider& input)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(48));
}

void checkTable(service::TMapTable Table, int Stored)
{
    service::Hopperly_Maps maps = service::LoadMaps(kSettings, Table);
    const int most = Table == service::TMapTable::Ultra2 ? std::max(Stored, 1) : Stored;
    if (maps.Count < 0 || maps.Count > most || maps.Items.size() != maps.Count + 1)
        __builtin_trap();
    const service::Hopperly_Maps read = maps;
    service::SaveMaps(kSettings, Table, maps);
    const service::Hopperly_Maps again = service::LoadMaps(kSettings, Table);
    if (again.Count != read.Count || again.Items != read.Items)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartFuzzApplication();
    platform::Registry& store = platform::Registry::user();
    const auto root = platform::RegistryRoot::CurrentUser;
    store.deleteKey(root, kSettings);

    FuzzedDataProvider input(data, size);
    int stored[2] = {0, 0};
    for (const QString& table : {QStringLiteral("\\Maps"), QStringLiteral("\\Ultra 2 Maps")}) {
        const QString key = kSettings + table;
        store.setValue(root, key, u"Count", text(input));
        const int saved = input.ConsumeIntegralInRange(0, 6);
        for (int number = 1; number <= saved; ++number) {
            const QString map = key + QStringLiteral("\\Map%1").arg(number);
            for (const QStringView name :
                 {u"Name", u"MDTLookup_UDF", u"RWFID", u"RecFields", u"DocRenameFields", u"ImportType", u"FieldMapType",
                  u"RecLookup_UDF", u"ModifyMDT_CreateOnLUFail", u"ModifyRec_SkipModifiedRecs", u"Omit_DR", u"DT",
                  u"DocStatusMatch", u"RevisionControl"}) {
                if (input.ConsumeBool())
                    store.setValue(root, map, name, text(input));
            }
            // A map with no value at all leaves no key: the table ends before it.
            if (!store.keyExists(root, map))
                break;
            stored[table.contains(u'U')] = number;
        }
    }
    checkTable(service::TMapTable::Batch, stored[0]);
    checkTable(service::TMapTable::Ultra2, stored[1]);
    return 0;
}
