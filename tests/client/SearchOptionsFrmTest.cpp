/*
 * Tests the search options form through its controls, with no server involved. The fixture makes a
 * new form for each test and puts a counter in place of the save callback, so a test can tell a
 * saved choice from a refused one. Options go in through ShowOptions; a test then looks at which
 * controls are enabled, reads the options back with ReadOptions, or clicks OK and looks at the
 * dialogs, the counter and whether the form is still visible. Two tables supply the cases of the
 * parameterised tests.
 */
#include "SearchOptionsFrm.h"

#include "SearchOptions.h"

#include "SVLUS.h"

#include "CaseName.h"
#include "StavlinTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class SearchOptionsFrmTest : public StavlinTest {
protected:
    void SetUp() override
    {
        StavlinTest::SetUp();
        form = std::make_unique<TSearchOptionsFrm>();
        form->SaveSearchOptionsToServer = [this] { ++saves; };
    }
    // The form goes before the base fixture is torn down, the reverse of SetUp, so it does not
    // outlive what the base has prepared.
    void TearDown() override
    {
        form.reset();
        StavlinTest::TearDown();
    }

    std::unique_ptr<TSearchOptionsFrm> form;
    int saves = 0;
};

struct EnablingCase {
    const char* name;
    TKWSearchMode mode;
    // What ShowOptions must leave enabled. Two of the flags stand for a pair of controls:
    // unqualifiedFilter also covers EnforceQueryLogic, and grouping covers both radio buttons.
    bool emptyFilter, unqualifiedFilter, grouping, sortGroup;
};
void PrintTo(const EnablingCase& c, std::ostream* os) { *os << c.name; }

const EnablingCase kEnabling[] = {
    {"Dynafolder", TKWSearchMode::Dynafolder, false, false, true, true},
    {"Complete", TKWSearchMode::Complete, true, true, false, false},
    {"Simple", TKWSearchMode::Simple, false, true, false, false},
    {"List", TKWSearchMode::List, false, false, false, false},
};

class SearchOptionsEnabling : public SearchOptionsFrmTest, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(SearchOptionsEnabling, TheModeEnablesItsControls)
{
    const EnablingCase& c = GetParam();
    TKWSearchOptions options;
    options.Mode = c.mode;
    form->ShowOptions(options);
    EXPECT_EQ(form->EmptyContainersFilterChk->isEnabled(), c.emptyFilter);
    EXPECT_EQ(form->UnqualifiedContainersFilterChk->isEnabled(), c.unqualifiedFilter);
    EXPECT_EQ(form->EnforceQueryLogic->isEnabled(), c.unqualifiedFilter);
    EXPECT_EQ(form->DTRB->isEnabled(), c.grouping);
    EXPECT_EQ(form->UDFRB->isEnabled(), c.grouping);
    EXPECT_EQ(form->SortResultsByGB->isEnabled(), c.sortGroup);
    // The lookup stays disabled even in the Dynafolder row, where UDFRB itself is enabled: it
    // needs grouping by a field to be chosen, and these options do not choose it.
    EXPECT_FALSE(form->UDFLUS->isEnabled()) << "grouping by document type";
}

INSTANTIATE_TEST_SUITE_P(Modes, SearchOptionsEnabling, ::testing::ValuesIn(kEnabling),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(SearchOptionsFrmTest, WhatTheControlsShowIsReadBackWithTheHiddenFilters)
{
    TKWSearchOptions options;
    options.Mode = TKWSearchMode::Dynafolder;
    options.Grouping = TKWDynaFolderGrouping::UserDefinedField;
    options.GroupingFieldID = QStringLiteral("12");
    options.GroupingFieldName = QStringLiteral("Term");
    options.SortBy = TKWSortResultsBy::UserDefinedField;
    options.SortFieldID = QStringLiteral("7");
    options.SortFieldName = QStringLiteral("Due");
    // The stock field is set although the sort goes by a user-defined field: its box is then
    // disabled, yet the 2 must still be read back.
    options.SortStockFieldIndex = 2;
    options.DateFieldsDescending = false;
    options.EmptyContainersFilter = true;
    options.UnqualifiedContainersFilter = true;
    options.EnforceQueryLogic = true;
    form->ShowOptions(options);
    EXPECT_TRUE(form->UDFLUS->isEnabled());
    EXPECT_TRUE(form->SortResultsByUDFLUS->isEnabled());
    EXPECT_FALSE(form->SortResultsByStockFieldCB->isEnabled());
    // The form is not shown in this test, so isVisible() would be false for any child.
    // isVisibleTo() tells whether the group would appear together with the form, which makes this
    // a check on the group itself.
    EXPECT_FALSE(form->FiltersGB->isVisibleTo(form.get()));

    TKWSearchOptions read;
    form->ReadOptions(read);
    EXPECT_EQ(read.Mode, TKWSearchMode::Dynafolder);
    EXPECT_EQ(read.Grouping, TKWDynaFolderGrouping::UserDefinedField);
    EXPECT_EQ(read.GroupingFieldID, "12");
    EXPECT_EQ(read.GroupingFieldName, "Term");
    EXPECT_EQ(read.SortBy, TKWSortResultsBy::UserDefinedField);
    EXPECT_EQ(read.SortFieldID, "7");
    EXPECT_EQ(read.SortStockFieldIndex, 2);
    EXPECT_FALSE(read.DateFieldsDescending);
    EXPECT_TRUE(read.EmptyContainersFilter && read.UnqualifiedContainersFilter && read.EnforceQueryLogic);
}

TEST_F(SearchOptionsFrmTest, UnchangedPartsLeaveTheButtonsAsTheyAre)
{
    // List is checked by hand first, so that a ShowOptions that fell back to another mode would be
    // noticed.
    form->ListModeRB->setChecked(true);
    TKWSearchOptions options;
    options.Mode = TKWSearchMode::Unchanged;
    options.Grouping = TKWDynaFolderGrouping::Unchanged;
    form->ShowOptions(options);
    EXPECT_TRUE(form->ListModeRB->isChecked());
}

struct ValidationCase {
    const char* name;
    TKWSearchMode mode;
    bool groupByField;
    bool sortByField;
    const char* warning;  // nullptr: saved and closed
};
void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

const ValidationCase kValidation[] = {
    {"DocumentTypeGroupingStockSort", TKWSearchMode::Dynafolder, false, false, nullptr},
    {"FieldGroupingWithoutField", TKWSearchMode::Dynafolder, true, false,
     "'DynaFolder' Mode has been selected, but no corresponding User-Defined Field has been specified."},
    {"FieldSortWithoutField", TKWSearchMode::Dynafolder, false, true,
     "'DynaFolder' Mode and 'Sort Results by UDF' have been selected, but no corresponding User-Defined Field has "
     "been specified."},
    {"ListModeNeverValidates", TKWSearchMode::List, true, true, nullptr},
};

class SearchOptionsValidation : public SearchOptionsFrmTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(SearchOptionsValidation, OKSavesOnlyValidChoices)
{
    const ValidationCase& c = GetParam();
    // No row names a field, so choosing to group or sort by one is enough to make a Dynafolder
    // choice incomplete; List mode accepts both.
    TKWSearchOptions options;
    options.Mode = c.mode;
    options.Grouping = c.groupByField ? TKWDynaFolderGrouping::UserDefinedField : TKWDynaFolderGrouping::DocumentType;
    options.SortBy = c.sortByField ? TKWSortResultsBy::UserDefinedField : TKWSortResultsBy::StockField;
    form->ShowOptions(options);
    // The form has to be on screen before the click: a form that was hidden all along would pass
    // the check for closing without OK having closed it.
    form->show();
    form->OKBtn->click();
    if (c.warning) {
        ASSERT_EQ(dialogs.messageTexts(), QStringList{QString::fromUtf8(c.warning)});
        EXPECT_EQ(saves, 0);
        EXPECT_TRUE(form->isVisible());
    } else {
        EXPECT_TRUE(dialogs.messageTexts().isEmpty());
        EXPECT_EQ(saves, 1);
        EXPECT_FALSE(form->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchOptionsValidation, ::testing::ValuesIn(kValidation),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST_F(SearchOptionsFrmTest, TheWindowClosesOnlyThroughOK)
{
    form->show();
    // close() sends a close event that a widget may ignore; the form does so here, and no save
    // happens either.
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(saves, 0);
}

}  // namespace
