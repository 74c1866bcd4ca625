#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace service {

// What one batch line (or metadata-encoded file name) does.
enum THopperlyImportType : int {
    itCreateRecord = 1,
    itModifyRecord = 2,
    itCreateMDTRecord = 3,
    itModifyMDTRecord = 4,
    itDeleteRecord = 5,
    itDeleteMDTRecord = 6,
    itSyncStudentDocument = 7,
    itCampusVueDocument = 8,
    itCampusVueRevision = 9,
};

// How a map's user fields arrive: one column per field, or name=value pairs in one String column.
enum THopperlyFieldMapType : int {
    fmtUDF = 1,
    fmtString = 2,
};

// The field codes of RecFields and DocRenameFields besides record field IDs; a code above
// kMDTFieldCodeBase is an MDT field's ID plus kMDTFieldCodeBase.
enum THopperlyFieldCode : int {
    fcCampusVueID = -40,
    fcRecordLookup = -39,
    fcRecordWorkflow = -38,
    fcDocumentType = -32,
    fcMDTLookup = -31,
    fcRecordID = -30,
    fcUsername = -29,
    fcFilename = -28,
    fcString = -27,
    fcClassificationInheritance = -26,
};
inline constexpr qint64 kMDTFieldCodeBase = 2'000'000'000;

// The field's own ID: an MDT field's code without kMDTFieldCodeBase; any other code as it is.
inline constexpr int FieldIDOfCode(qint64 Code)
{
    return int(Code > kMDTFieldCodeBase ? Code - kMDTFieldCodeBase : Code);
}

// One import map: how to read a batch line and which requests it runs.
struct Hopperly_Map {
    QString Name;
    int MDTLookup_UDF = 0;
    int RWFID = 0;
    QStringList RecFields;
    QStringList DocRenameFields;
    int ImportType = 0;
    int FieldMapType = 0;
    // The map wizard's delete mark; never stored.
    bool Deleted = false;
    int RecLookup_UDF = 0;
    bool ModifyMDT_CreateOnLUFail = false;
    bool ModifyRec_SkipModifiedRecs = false;
    bool Omit_DR = false;
    int DT = 0;
    bool DocStatusMatch = false;
    // Kept for the Ultra 2 maps only.
    bool RevisionControl = false;

    bool operator==(const Hopperly_Map&) const = default;
};

// A table of maps numbered from 1: Items[0] holds no map.
struct Hopperly_Maps {
    int Count = 0;
    QVector<Hopperly_Map> Items{Hopperly_Map()};

    Hopperly_Map& operator[](int Number) { return Items[Number]; }
    const Hopperly_Map& operator[](int Number) const { return Items[Number]; }
    // Appends at Count + 1 and gives the new map's number.
    int Append(const Hopperly_Map& Map);
};

// The two tables and where each lives below the settings key.
enum class TMapTable { Batch, Ultra2 };
QString MapsKey(const QString& SettingsKey, TMapTable Table);

// Reads a table: "Count" maps (missing or not a number: none; at most 1000, and up to the first
// Map<N> missing: a damaged count is logged), each Map<N> value by value; a missing value reads
// as empty, 0 or off. An empty Ultra 2 table gets its one default map, which
// is not stored until saved.
Hopperly_Maps LoadMaps(const QString& SettingsKey, TMapTable Table);

// Writes the maps not marked deleted as Map1, Map2, ... and "Count", and drops the deleted ones
// from the table too, so that what the service uses is what the next start reads. Map subkeys
// above the new Count stay, unread.
void SaveMaps(const QString& SettingsKey, TMapTable Table, Hopperly_Maps& Maps);

// The number of the first map whose name equals Name in any letter case; 0 for none.
int MapIndexByName(const Hopperly_Maps& Maps, const QString& Name);

// The names the batch source offers for files with metadata-encoded names: the maps that create
// a standard record from one column per field, in map order.
QStringList MetadataMapNames(const Hopperly_Maps& Maps);

}  // namespace service
