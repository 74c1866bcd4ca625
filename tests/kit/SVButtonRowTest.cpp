/*
 * Builds an OK and Cancel row in a dialog and checks its names, order, focus chain and what each
 * click does.
 */
#include "SVButtonRow.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(OKCancelRow, PutsTheDefaultOKBeforeCancelAtTheRightAndWiresBoth)
{
    QDialog dialog;
    int oks = 0;
    const TSVOKCancelRow row = MakeOKCancelRow(&dialog, [&oks] { ++oks; });
    (new QVBoxLayout(&dialog))->addLayout(row.Row);

    ASSERT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("OKBtn")), row.OK);
    ASSERT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn")), row.Cancel);
    EXPECT_EQ(row.OK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(row.Cancel->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(row.OK->isDefault());
    EXPECT_FALSE(row.Cancel->isDefault());
    // The three items are a stretch, which pushes the buttons to the right, then OK and Cancel.
    ASSERT_EQ(row.Row->count(), 3);
    EXPECT_NE(row.Row->itemAt(0)->spacerItem(), nullptr);
    EXPECT_EQ(row.Row->itemAt(1)->widget(), row.OK);
    EXPECT_EQ(row.Row->itemAt(2)->widget(), row.Cancel);
    EXPECT_EQ(row.OK->nextInFocusChain(), row.Cancel);

    row.OK->click();
    EXPECT_EQ(oks, 1);
    // A new dialog's result is already Rejected, so this shows that OK runs only the callback and
    // does not accept the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Sets the other result first, or Cancel's Rejected could not be told from the initial value.
    dialog.setResult(QDialog::Accepted);
    row.Cancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(oks, 1);
}

}  // namespace
