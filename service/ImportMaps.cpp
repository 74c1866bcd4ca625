/*
 * Loads and saves the tables of import maps in the current user's registry and searches them by
 * name or kind. Each table has its own key, with a Count value and one subkey per map, numbered
 * from 1 as in memory. ReadMap and WriteMap handle one map and must agree on value names and
 * formats. LoadMaps builds a table through Append, and SaveMaps renumbers the kept maps through
 * it, so numbers and subkeys stay without gaps.
 */
#include "ImportMaps.h"

#include "CommaText.h"
#include "SVTKWRegistry.h"
#include "ServiceSettings.h"

namespace service {

namespace {

constexpr auto kRoot = platform::RegistryRoot::CurrentUser;
// Far more than anyone makes in the map wizard, few enough that a damaged count does not keep the
// service reading maps for hours before its login.
constexpr int kMostMaps = 1000;

QString MapKey(const QString& TableKey, int Number)
{
    return TableKey + QStringLiteral("\\Map") + QString::number(Number);
}

QString Read(const QString& Key, const char* Name)
{
    return TKWRegGetValueString(kRoot, Key, QString::fromLatin1(Name));
}

bool ReadFlag(const QString& Key, const char* Name)
{
    // Only the exact text 1 means on; a missing value or any other text reads as off.
    return Read(Key, Name) == u'1';
}

void Write(const QString& Key, const char* Name, const QString& Value)
{
    TKWRegSetValueString(kRoot, Key, QString::fromLatin1(Name), Value);
}

void Write(const QString& Key, const char* Name, int Value)
{
    Write(Key, Name, QString::number(Value));
}

// The type of Value picks the overload. A plain string literal would land here, as a pointer
// converts to bool before it converts to QString, so texts must be passed as QString.
void Write(const QString& Key, const char* Name, bool Value)
{
    Write(Key, Name, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A field added to the map needs a line here and one in WriteMap under the same name, or it is
// lost between saving and loading.
Hopperly_Map ReadMap(const QString& Key, TMapTable Table)
{
    const auto number = [&Key](const char* Name) { return NumberSetting(Key, QString::fromLatin1(Name), 0); };
    Hopperly_Map map;
    map.Name = Read(Key, "Name");
    map.MDTLookup_UDF = number("MDTLookup_UDF");
    map.RWFID = number("RWFID");
    map.RecFields = ReadCommaText(Read(Key, "RecFields"));
    map.DocRenameFields = ReadCommaText(Read(Key, "DocRenameFields"));
    map.ImportType = number("ImportType");
    map.FieldMapType = number("FieldMapType");
    map.RecLookup_UDF = number("RecLookup_UDF");
    map.ModifyMDT_CreateOnLUFail = ReadFlag(Key, "ModifyMDT_CreateOnLUFail");
    map.ModifyRec_SkipModifiedRecs = ReadFlag(Key, "ModifyRec_SkipModifiedRecs");
    map.Omit_DR = ReadFlag(Key, "Omit_DR");
    map.DT = number("DT");
    map.DocStatusMatch = ReadFlag(Key, "DocStatusMatch");
    // A batch map keeps the default, off, and WriteMap leaves the value out for that table as
    // well.
    if (Table == TMapTable::Ultra2)
        map.RevisionControl = ReadFlag(Key, "RevisionControl");
    return map;
}

void WriteMap(const QString& Key, TMapTable Table, const Hopperly_Map& Map)
{
    Write(Key, "Name", Map.Name);
    Write(Key, "MDTLookup_UDF", Map.MDTLookup_UDF);
    Write(Key, "RWFID", Map.RWFID);
    Write(Key, "RecFields", WriteCommaText(Map.RecFields));
    Write(Key, "DocRenameFields", WriteCommaText(Map.DocRenameFields));
    Write(Key, "ImportType", Map.ImportType);
    Write(Key, "FieldMapType", Map.FieldMapType);
    Write(Key, "RecLookup_UDF", Map.RecLookup_UDF);
    Write(Key, "ModifyMDT_CreateOnLUFail", Map.ModifyMDT_CreateOnLUFail);
    Write(Key, "ModifyRec_SkipModifiedRecs", Map.ModifyRec_SkipModifiedRecs);
    Write(Key, "Omit_DR", Map.Omit_DR);
    Write(Key, "DT", Map.DT);
    Write(Key, "DocStatusMatch", Map.DocStatusMatch);
    if (Table == TMapTable::Ultra2)
        Write(Key, "RevisionControl", Map.RevisionControl);
}

// Until its wizard has run, the Ultra 2 source reads a file name as one MDT lookup value.
Hopperly_Map DefaultUltra2Map()
{
    Hopperly_Map map;
    map.ImportType = itCreateRecord;
    map.FieldMapType = fmtUDF;
    // RecFields holds codes as text, the form they have in the registry, so fcMDTLookup goes in as
    // -31.
    map.RecFields = {QString::number(fcMDTLookup)};
    return map;
}

}  // namespace

int Hopperly_Maps::Append(const Hopperly_Map& Map)
{
    Items.append(Map);
    // Items starts with its unused entry 0, so the first map lands at index 1 and Count becomes 1.
    // Count must stay one below the size of Items for the numbers to fit.
    return ++Count;
}

QString MapsKey(const QString& SettingsKey, TMapTable Table)
{
    return SettingsKey + (Table == TMapTable::Batch ? QStringLiteral("\\Maps") : QStringLiteral("\\Ultra 2 Maps"));
}

Hopperly_Maps LoadMaps(const QString& SettingsKey, TMapTable Table)
{
    const QString key = MapsKey(SettingsKey, Table);
    Hopperly_Maps maps;
    // The callback tells StoredCount whether the subkey of a given map number exists, so the count
    // can be checked against what is there.
    const int count = StoredCount(key, kMostMaps, [&key](int Number) {
        return platform::Registry::user().keyExists(kRoot, MapKey(key, Number));
    });
    for (int number = 1; number <= count; ++number)
        maps.Append(ReadMap(MapKey(key, number), Table));
    if (Table == TMapTable::Ultra2 && maps.Count == 0)
        maps.Append(DefaultUltra2Map());
    return maps;
}

void SaveMaps(const QString& SettingsKey, TMapTable Table, Hopperly_Maps& Maps)
{
    const QString key = MapsKey(SettingsKey, Table);
    Hopperly_Maps kept;
    for (int number = 1; number <= Maps.Count; ++number) {
        if (Maps[number].Deleted)
            continue;
        // Append gives the number to write under, which closes the gaps: with map 2 of three
        // deleted, map 3 is written as Map2 and Count becomes 2. The maps are read from memory, so
        // overwriting a lower subkey loses nothing.
        WriteMap(MapKey(key, kept.Append(Maps[number])), Table, Maps[number]);
    }
    Write(key, "Count", kept.Count);
    // Map numbers taken before the save may mean another map from here on.
    Maps = kept;
}

int MapIndexByName(const Hopperly_Maps& Maps, const QString& Name)
{
    const QString wanted = Name.toUpper();
    for (int number = 1; number <= Maps.Count; ++number) {
        if (Maps[number].Name.toUpper() == wanted)
            return number;
    }
    // Map numbers start at 1, which leaves 0 free to mean not found.
    return 0;
}

QStringList MetadataMapNames(const Hopperly_Maps& Maps)
{
    QStringList names;
    for (int number = 1; number <= Maps.Count; ++number) {
        // Skipped maps leave no gap in the list, so a position in it is not a map number: if only
        // maps 1 and 3 qualify, map 3 is at position 1. MapIndexByName leads from a name back to a
        // number.
        if (Maps[number].ImportType == itCreateRecord && Maps[number].FieldMapType == fmtUDF)
            names.append(Maps[number].Name);
    }
    return names;
}

}  // namespace service
