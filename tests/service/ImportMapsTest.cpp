// The batch and Ultra 2 import maps in the settings store: read at the window's creation, written
// back whole, deleted maps dropped.

#include "ServiceFixture.h"

#include "ImportMaps.h"
#include "LogCatcher.h"

using namespace service;

namespace {

// Checks the settings store round trip of two map tables, batch and Ultra 2, through SaveMaps,
// LoadMaps and a newly opened window. The helpers build maps in memory; the tests save them, look
// at the raw values under the numbered subkeys, then read them back and compare whole maps. Maps
// are numbered from 1, in the table as in the store, which leaves 0 free to mean that a name was
// not found. Deleting takes two steps: a map is marked first, and the next save drops it and
// renumbers those after it.
Hopperly_Map FullMap()
{
    Hopperly_Map map;
    map.Name = QStringLiteral("Invoices, 2024");
    map.MDTLookup_UDF = 12;
    map.RWFID = 7;
    map.RecFields = {QStringLiteral("-31"), QStringLiteral("-28"), QStringLiteral("2000000014"), QStringLiteral("55")};
    map.DocRenameFields = {QStringLiteral("-26"), QStringLiteral("55")};
    map.ImportType = itModifyMDTRecord;
    map.FieldMapType = fmtString;
    map.RecLookup_UDF = 9;
    map.ModifyMDT_CreateOnLUFail = true;
    map.ModifyRec_SkipModifiedRecs = true;
    map.Omit_DR = true;
    map.DT = 4;
    map.DocStatusMatch = true;
    return map;
}

// Sets just the name and the two types, so every other field keeps its default and a comparison
// also catches a stray value in a field the test never set.
Hopperly_Map Named(const char* Name, int ImportType = itCreateRecord, int FieldMapType = fmtUDF)
{
    Hopperly_Map map;
    map.Name = QString::fromLatin1(Name);
    map.ImportType = ImportType;
    map.FieldMapType = FieldMapType;
    return map;
}

}  // namespace

class ImportMapsTest : public ServiceTest {
protected:
    QString Root() const { return Key(); }
};

TEST_F(ImportMapsTest, EveryValueSurvivesASaveAndTheWindowReadsThemAtCreation)
{
    Hopperly_Maps batch;
    batch.Append(FullMap());
    batch.Append(Named("Second"));
    Hopperly_Maps ultra2;
    Hopperly_Map revisions = FullMap();
    // FullMap leaves this option unset because the batch table does not store it; set there, the
    // batch comparison below would fail.
    revisions.RevisionControl = true;
    ultra2.Append(revisions);
    SaveMaps(Root(), TMapTable::Batch, batch);
    SaveMaps(Root(), TMapTable::Ultra2, ultra2);

    EXPECT_EQ(Setting(QStringLiteral("Maps"), QStringLiteral("Count")), QStringLiteral("2"));
    // The list is stored as one value joined by commas, in the order of the fields.
    EXPECT_EQ(Setting(QStringLiteral("Maps\\Map1"), QStringLiteral("RecFields")),
              QStringLiteral("-31,-28,2000000014,55"));
    EXPECT_EQ(Setting(QStringLiteral("Maps\\Map1"), QStringLiteral("ModifyMDT_CreateOnLUFail")), QStringLiteral("1"));
    // A false option is written out as 0, not left out; an absent value would read as an empty
    // string here.
    EXPECT_EQ(Setting(QStringLiteral("Maps\\Map2"), QStringLiteral("Omit_DR")), QStringLiteral("0"));
    // Only the Ultra 2 maps keep the revision option.
    EXPECT_EQ(Setting(QStringLiteral("Maps\\Map1"), QStringLiteral("RevisionControl")), QString());
    EXPECT_EQ(Setting(QStringLiteral("Ultra 2 Maps\\Map1"), QStringLiteral("RevisionControl")), QStringLiteral("1"));

    // The window has to be opened after both saves, since it reads the maps as it is created.
    const TMainFrm& frm = OpenWindow();
    ASSERT_EQ(frm.BatchMaps.Count, 2);
    EXPECT_EQ(frm.BatchMaps[1], FullMap());
    EXPECT_EQ(frm.BatchMaps[2], Named("Second"));
    ASSERT_EQ(frm.Ultra2Maps.Count, 1);
    EXPECT_EQ(frm.Ultra2Maps[1], revisions);
}

TEST_F(ImportMapsTest, MissingTablesAndMissingMaps)
{
    // No table at all: no batch map, and the one Ultra 2 map that reads a name as an MDT lookup.
    EXPECT_EQ(LoadMaps(Root(), TMapTable::Batch).Count, 0);
    const Hopperly_Maps ultra2 = LoadMaps(Root(), TMapTable::Ultra2);
    ASSERT_EQ(ultra2.Count, 1);
    // The default map has an empty name and the single record field -31.
    Hopperly_Map byLookup = Named("", itCreateRecord, fmtUDF);
    byLookup.RecFields = {QStringLiteral("-31")};
    EXPECT_EQ(ultra2[1], byLookup);
    // The default is not stored until a save.
    EXPECT_EQ(Setting(QStringLiteral("Ultra 2 Maps"), QStringLiteral("Count")), QString());

    // A damaged Count: the maps end at the first one missing (however large the count), and the
    // damage is logged; one that is not a number gives none.
    SetSetting(QStringLiteral("Maps\\Map1"), QStringLiteral("Name"), QStringLiteral("Only"));
    // Not a number, so it reads as 0, as does the FieldMapType that was never stored; hence the
    // two zeros expected below.
    SetSetting(QStringLiteral("Maps\\Map1"), QStringLiteral("ImportType"), QStringLiteral("x"));
    // With Map2 absent, reading ends after Map1 and this map is never reached, whether Count says
    // 2 or 2000000000.
    SetSetting(QStringLiteral("Maps\\Map3"), QStringLiteral("Name"), QStringLiteral("Beyond a gap"));
    for (const char* count : {"2", "2000000000"}) {
        SetSetting(QStringLiteral("Maps"), QStringLiteral("Count"), QString::fromLatin1(count));
        // Created anew in each round, so the single message expected belongs to this count alone.
        LogCatcher log("stavlin.service.settings");
        const Hopperly_Maps batch = LoadMaps(Root(), TMapTable::Batch);
        ASSERT_EQ(batch.Count, 1) << count;
        EXPECT_EQ(batch[1], Named("Only", 0, 0));
        ASSERT_EQ(log.texts().size(), 1) << count;
        EXPECT_TRUE(log.texts().first().contains(QString::fromLatin1(count) + QStringLiteral(" below"))) << log.texts().first().toStdString();
    }
    // Map1 is still stored, yet an unreadable Count yields no maps at all.
    SetSetting(QStringLiteral("Maps"), QStringLiteral("Count"), QStringLiteral("many"));
    EXPECT_EQ(LoadMaps(Root(), TMapTable::Batch).Count, 0);
}

TEST_F(ImportMapsTest, ADeletedMapLeavesTheStoreAndTheTable)
{
    Hopperly_Maps maps;
    for (const char* name : {"One", "Two", "Three"})
        maps.Append(Named(name));
    SaveMaps(Root(), TMapTable::Batch, maps);
    maps[2].Deleted = true;
    // Marked but not yet saved, the map is still found.
    EXPECT_EQ(MapIndexByName(maps, QStringLiteral("two")), 2);
    // The save also updates the table passed in: Three moves from position 3 to 2, in memory and
    // in the store.
    SaveMaps(Root(), TMapTable::Batch, maps);

    EXPECT_EQ(Setting(QStringLiteral("Maps"), QStringLiteral("Count")), QStringLiteral("2"));
    EXPECT_EQ(Setting(QStringLiteral("Maps\\Map2"), QStringLiteral("Name")), QStringLiteral("Three"));
    // The old third subkey stays behind, unread.
    EXPECT_EQ(Setting(QStringLiteral("Maps\\Map3"), QStringLiteral("Name")), QStringLiteral("Three"));
    ASSERT_EQ(maps.Count, 2);
    EXPECT_EQ(MapIndexByName(maps, QStringLiteral("Two")), 0);
    EXPECT_EQ(MapIndexByName(maps, QStringLiteral("three")), 2);
    // Count bounds the reading, so the leftover Map3 does not come back as a third map.
    EXPECT_EQ(LoadMaps(Root(), TMapTable::Batch).Count, 2);
}

TEST_F(ImportMapsTest, NamesAreFoundInAnyCaseAndOnlyUDFCreateMapsAreOfferedForFileNames)
{
    Hopperly_Maps maps;
    maps.Append(Named("orders"));
    // Differs from the first name only in case: the lookup returns the earlier position, 1, while
    // the list of names keeps both.
    maps.Append(Named("ORDERS"));
    // This map and the next each miss one condition, the first by its field map type, the second
    // by its import type, so each check is tested by itself.
    maps.Append(Named("Pairs", itCreateRecord, fmtString));
    maps.Append(Named("Changes", itModifyRecord, fmtUDF));
    maps.Append(Named("Scans"));
    EXPECT_EQ(MapIndexByName(maps, QStringLiteral("Orders")), 1);
    EXPECT_EQ(MapIndexByName(maps, QStringLiteral("missing")), 0);
    EXPECT_EQ(MetadataMapNames(maps), QStringList({"orders", "ORDERS", "Scans"}));
}
