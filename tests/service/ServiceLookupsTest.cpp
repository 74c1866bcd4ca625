// The lookups in the definition lists and the field-value normaliser.

#include "ServiceLookups.h"

#include "SVFormats.h"
#include "TreeGrid.h"

#include <gtest/gtest.h>

using namespace service;

// Builds small in-memory grids of document types, record fields and master fields, then checks
// lookups by name, code and ID and the turning of typed values into field blocks. Every test gets
// fresh grids from SetUp, which also fixes the date format so that the date cases do not depend on
// the machine's locale. The value cases reuse the same grids through a derived fixture, so a
// changed row here can alter their results too.
class ServiceLookupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (TreeGridModel* grid : {&dts, &fields, &mdtFields}) {
            for (const char* caption : {"", "Name", "Code or format"})
                grid->addColumn(QString::fromLatin1(caption));
        }
        // The second argument is the row's ID; the cells follow the columns above. Types 12, 20
        // and 21 all answer to "12": by ID, by name and by code.
        dts.addRow({}, 3, {"0", "Invoices", "INV"});
        dts.addRow({}, 12, {"0", "Letters", "LTR"});
        dts.addRow({}, 20, {"0", "12", "TWELVE"});
        dts.addRow({}, 21, {"0", "Memos", "12"});
        fields.addRow({}, 1, {"0", "Amount", "1"});
        fields.addRow({}, 2, {"0", "Due", "2"});
        fields.addRow({}, 3, {"0", "Paid", "3"});
        fields.addRow({}, 4, {"0", "Note", "0"});
        mdtFields.addRow({}, 15, {"0", "Student ID", "1"});
        // The format settings outlive the fixture, so they are kept here and put back in TearDown.
        saved = FormatSettings();
        TFormatSettings settings = saved;
        settings.ShortDateFormat = QStringLiteral("m/d/yyyy");
        settings.DateSeparator = u'/';
        SetFormatSettings(settings);
    }
    void TearDown() override { SetFormatSettings(saved); }

    TreeGridModel dts;
    TreeGridModel fields;
    TreeGridModel mdtFields;
    TFormatSettings saved;
};

TEST_F(ServiceLookupsTest, DocumentTypesByNameCodeOrExistingID)
{
    EXPECT_EQ(DTIDByName(&dts, QStringLiteral("invoices")), QStringLiteral("3"));
    EXPECT_EQ(DTIDByName(&dts, QStringLiteral("ltr")), QStringLiteral("12"));
    // A name or code "12" wins over the type whose ID is 12; the first row wins.
    EXPECT_EQ(DTIDByName(&dts, QStringLiteral("12")), QStringLiteral("20"));
    // No name or code matches, but the text read as a number is the existing ID 21; it comes back
    // as typed, zero included.
    EXPECT_EQ(DTIDByName(&dts, QStringLiteral("021")), QStringLiteral("021"));
    EXPECT_EQ(DTIDByName(&dts, QStringLiteral("99")), QStringLiteral("0"));
    EXPECT_EQ(DTIDByName(&dts, QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(DTIDByName(nullptr, QStringLiteral("Invoices")), QStringLiteral("0"));
    EXPECT_EQ(DTNameByID(&dts, QStringLiteral("12")), QStringLiteral("Letters"));
    // Unlike the lookup above, this one does not take a leading zero: "012" does not find type 12.
    EXPECT_EQ(DTNameByID(&dts, QStringLiteral("012")), QString());
}

TEST_F(ServiceLookupsTest, FieldsByNameAndFormatsByID)
{
    EXPECT_EQ(UDFIDByName(&fields, QStringLiteral("DUE")), 2);
    EXPECT_EQ(UDFIDByName(&fields, QStringLiteral("Missing")), 0);
    EXPECT_EQ(UDFFormatByID(&fields, 3), 3);
    // Field 15 is only in the master list. A missing field gives -1, since 0 is a real format,
    // that of "Note".
    EXPECT_EQ(UDFFormatByID(&fields, 15), -1);
    EXPECT_EQ(UDFFormatByID(&mdtFields, 15), 1);
    // Named as AddUDFValue finds the field: a record field, else a master field, with or without
    // the map code offset.
    EXPECT_EQ(FieldNameByID(&fields, &mdtFields, 2), QStringLiteral("Due"));
    EXPECT_EQ(FieldNameByID(&fields, &mdtFields, 15), QStringLiteral("Student ID"));
    EXPECT_EQ(FieldNameByID(&fields, &mdtFields, 2'000'000'015), QStringLiteral("Student ID"));
    EXPECT_EQ(FieldNameByID(&fields, &mdtFields, 99), QString());
    EXPECT_TRUE(ListHasID({"4", "15"}, 15));
    EXPECT_FALSE(ListHasID({"4", "015"}, 15));
}

struct ValueCase {
    const char* name;
    int id;
    const char* value;
    bool accepted;
    QStringList blocks;
};

void PrintTo(const ValueCase& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds only the parameter, as the base fixture already derives from
// testing::Test.
class AddUDFValueTest : public ServiceLookupsTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(AddUDFValueTest, Normalises)
{
    QStringList list;
    EXPECT_EQ(AddUDFValue(&fields, &mdtFields, list, GetParam().id, QString::fromUtf8(GetParam().value)),
              GetParam().accepted);
    EXPECT_EQ(list, GetParam().blocks);
}

// A block is the field ID and the value, each ended by CRLF. An empty value is accepted but adds
// no block, while a single blank adds one with an empty value. ID 2'000'000'015 loses its offset
// of 2'000'000'000 and is written as 15.
const ValueCase kValues[] = {
    {"IntegerLeadingZeros", 1, "0042", true, {"1\r\n42\r\n"}},
    {"IntegerOutOfRange", 1, "40000", false, {}},
    {"IntegerNotANumber", 1, "4x", false, {}},
    {"DateWithDashes", 2, "3-7-2024", true, {"2\r\n3/7/2024\r\n"}},
    {"DateTwoDigitYear", 2, "3/7/24", false, {}},
    {"DateBefore1753", 2, "1/1/1700", false, {}},
    {"YesNoYes", 3, "Yes", true, {"3\r\n1\r\n"}},
    {"YesNoNo", 3, "no", true, {"3\r\n0\r\n"}},
    {"YesNoY", 3, "Y", false, {}},
    {"TextUnchanged", 4, " a,b ", true, {"4\r\n a,b \r\n"}},
    {"SingleBlankIsEmpty", 1, " ", true, {"1\r\n\r\n"}},
    {"EmptyWritesNothing", 1, "", true, {}},
    {"MasterFieldOffset", 2'000'000'015, "7", true, {"15\r\n7\r\n"}},
    {"UnknownField", 99, "x", false, {}},
    {"IDBelowOne", 0, "x", false, {}},
};
INSTANTIATE_TEST_SUITE_P(Values, AddUDFValueTest, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });
