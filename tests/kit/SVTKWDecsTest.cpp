/*
 * Pins the numbers and default values that the shared declarations must keep: method ordinals, the
 * settings a fresh request starts with, the small set type for window styles, and the dialog
 * result codes.
 */
#include "SVTKWDecs.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerMethods, OrdinalsAreTheRequestPaths)
{
    // Samples spread along the enumeration: a method inserted or removed anywhere before the last
    // one shifts the later ordinals and fails at least the check for 347.
    EXPECT_EQ(Ord(TKWMethod::MethodInvalid), 0);
    EXPECT_EQ(Ord(TKWMethod::MethodGetClientDetails), 2);
    EXPECT_EQ(Ord(TKWMethod::MethodGetUDFLUS), 92);
    EXPECT_EQ(Ord(TKWMethod::MethodEnumMDT), 173);
    EXPECT_EQ(Ord(TKWMethod::MethodEnumUDFLUSLUIs), 300);
    EXPECT_EQ(Ord(TKWMethod::MethodModifyRecordDT_BA), 347);
    EXPECT_EQ(Ord(TKWMethod::MethodModifyRecordDT_BA) + 1, kTKWMethodCount);
    // 347 does not fit in one byte. A wrong size already stops the build.
    static_assert(sizeof(TKWMethod) == 2);
}

TEST(SettingsDefaults, RequestSettingsStartAsTheServerExpects)
{
    // A const object without an initializer compiles only if its type sets up its members itself,
    // so a plain member added without a default value stops the build here.
    const TSVServer server;
    EXPECT_EQ(server.Port, 9479);
    EXPECT_EQ(server.DocPort, 9480);
    EXPECT_FALSE(server.SSL);
    EXPECT_EQ(server.Method, TKWMethod::MethodInvalid);
    EXPECT_EQ(TSVProxy().Port, 1080);

    const TSVSaveAs saveAs;
    EXPECT_TRUE(saveAs.ActivateOnExecute);
    EXPECT_TRUE(saveAs.DeleteOnCancel);
    EXPECT_TRUE(saveAs.DeleteOnError);
    EXPECT_FALSE(saveAs.ExecuteOnComplete);
    EXPECT_FALSE(saveAs.EMailOnComplete);

    const TSVUI ui;
    EXPECT_TRUE(ui.Display);
    EXPECT_TRUE(ui.Hourglass);
    EXPECT_TRUE(ui.MinimizedStyle.contains(TSVUIMinimizedStyle::UIMinimizedStyleRate));
    EXPECT_TRUE(ui.MinimizedStyle.contains(TSVUIMinimizedStyle::UIMinimizedStyleProgress));
    EXPECT_EQ(ui.Position.Style, TSVUIPositionStyle::UIPSBottomRight);
    EXPECT_TRUE(ui.Position.StayOnTop);
    EXPECT_EQ(ui.Settings.RegKeyRoot, TSVUISettingsRegKeyRoot::UIRKR_HKEY_CURRENT_USER);
    EXPECT_TRUE(ui.Settings.Persistent);
    // Both start at -1, not at zero.
    EXPECT_EQ(ui.Parent.OnCompleteMsg, -1);
    EXPECT_EQ(ui.Parent.OnCompleteMsgHwnd, -1);
}

TEST(SettingsDefaults, SetOfStylesIncludesAndExcludes)
{
    TSVUIMinimizedStyleSet set;
    EXPECT_TRUE(set.empty());
    set.include(TSVUIMinimizedStyle::UIMinimizedStyleProgress);
    EXPECT_TRUE(set.contains(TSVUIMinimizedStyle::UIMinimizedStyleProgress));
    EXPECT_FALSE(set.contains(TSVUIMinimizedStyle::UIMinimizedStyleRate));
    set.exclude(TSVUIMinimizedStyle::UIMinimizedStyleProgress);
    EXPECT_TRUE(set.empty());
}

TEST(ModalResults, MatchTheDialogAnswers)
{
    // The same values as Windows gives IDOK, IDCANCEL, IDYES and IDNO.
    EXPECT_EQ(mrOk, 1);
    EXPECT_EQ(mrCancel, 2);
    EXPECT_EQ(mrYes, 6);
    EXPECT_EQ(mrNo, 7);
}

}  // namespace
