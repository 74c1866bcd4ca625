/*
 * Reads, writes and deletes text settings through the store that Registry::user() gives, whichever
 * root is named. Reading and writing share one length check, so a text accepted for writing is not
 * refused for its length later. Refusals are only logged; TKWRegSaveSetting is the one function
 * here that also shows a box.
 */
#include "SVTKWRegistry.h"

#include "Dialogs.h"

using platform::lcRegistry;
using platform::Registry;
using platform::RegistryRoot;

namespace {

// Counts UTF-16 code units, not bytes, and the limit itself still passes: 65,536 units are
// accepted, 65,537 are not.
bool fitsReadBuffer(const QString& value)
{
    return value.size() <= kRegValueMaxLength;
}

}  // namespace

QString TKWRegGetValueString(RegistryRoot Root, const QString& SubKey, const QString& Name)
{
    const std::optional<QString> value = Registry::user().value(Root, SubKey, Name);
    // Nothing is logged for a missing value, and the caller cannot tell it from a stored empty
    // text.
    if (!value)
        return QString();
    if (!fitsReadBuffer(*value)) {
        qCWarning(lcRegistry).noquote() << "Refused to read value" << Name << "of key" << SubKey << "which holds"
                                        << value->size() << "characters, more than" << kRegValueMaxLength;
        return QString();
    }
    return *value;
}

QString TKWRegGetUserString(const QString& SubKey, const QString& Name)
{
    return TKWRegGetValueString(RegistryRoot::CurrentUser, SubKey, Name);
}

bool TKWRegSetValueString(RegistryRoot Root, const QString& SubKey, const QString& Name, const QString& Value)
{
    // Checked before the store is touched, so a refused value leaves the earlier one in place.
    if (!fitsReadBuffer(Value)) {
        qCWarning(lcRegistry).noquote() << "Refused to write value" << Name << "of key" << SubKey << "with"
                                        << Value.size() << "characters, more than" << kRegValueMaxLength;
        return false;
    }
    return Registry::user().setValue(Root, SubKey, Name, Value);
}

void TKWRegDeleteValue(RegistryRoot Root, const QString& SubKey, const QString& Name)
{
    Registry::user().deleteValue(Root, SubKey, Name);
}

RegistryRoot RegKeyRootToHKey(TSVUISettingsRegKeyRoot RegKeyRoot)
{
    // There is no default label, so compilers can warn about an enumerator left without a case.
    switch (RegKeyRoot) {
    case TSVUISettingsRegKeyRoot::UIRKR_HKEY_CLASSES_ROOT: return RegistryRoot::ClassesRoot;
    case TSVUISettingsRegKeyRoot::UIRKR_HKEY_CURRENT_USER: return RegistryRoot::CurrentUser;
    case TSVUISettingsRegKeyRoot::UIRKR_HKEY_LOCAL_MACHINE: return RegistryRoot::LocalMachine;
    case TSVUISettingsRegKeyRoot::UIRKR_HKEY_USERS: return RegistryRoot::Users;
    case TSVUISettingsRegKeyRoot::UIRKR_HKEY_PERFORMANCE_DATA: return RegistryRoot::PerformanceData;
    case TSVUISettingsRegKeyRoot::UIRKR_HKEY_CURRENT_CONFIG: return RegistryRoot::CurrentConfig;
    case TSVUISettingsRegKeyRoot::UIRKR_HKEY_DYN_DATA: return RegistryRoot::DynData;
    }
    return RegistryRoot::CurrentUser;
}

bool TKWRegSaveSetting(RegistryRoot Root, const QString& SubKey, const QString& Name, const QString& Value)
{
    if (TKWRegSetValueString(Root, SubKey, Name, Value))
        return true;
    // The box reads the same for an over-long value and for a failed store, since both arrive here
    // as false.
    platform::Dialogs::warnTopMost(QStringLiteral("TKWRegSetValueString:  Error encountered saving Settings in registry."));
    return false;
}
