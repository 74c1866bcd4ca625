/*
 * Drives the up and down arrows from MakeSpinButton against a three-row TreeGridView in one page.
 * It first checks how the buttons are named, parented and placed, then clicks them and reads the
 * row order back through Names.
 */
#include "SVSpinButton.h"

#include "TreeGridView.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QStringList Names(TreeGridView& List)
{
    QStringList names;
    for (int row = 0; row < List.grid()->rowCount(); ++row)
        names << List.grid()->row(List.grid()->index(row, 0)).cell(0);
    return names;
}

// The arrows are one control beside the list: named after it, touching, and moving the list's
// current row a place at a time, never past either end.
TEST(SpinButton, ItsArrowsTouchAndMoveTheCurrentRow)
{
    QWidget page;
    auto* list = new TreeGridView(&page);
    list->grid()->addColumn(QStringLiteral("Field"));
    for (const char* name : {"Title", "Amount", "Due"})
        list->grid()->addRow({}, list->grid()->rowTotal(), {QString::fromLatin1(name)});
    const TSVSpinButton spin = MakeSpinButton(list, &page, QStringLiteral("FieldsSpin"));
    auto* layout = new QHBoxLayout(&page);
    layout->addWidget(list, 1);
    layout->addLayout(spin.Layout);
    // Shown before any geometry is read, because the layout places the buttons only once it is
    // activated.
    page.show();

    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("FieldsSpin")), spin.UpBtn->parentWidget());
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("FieldsSpinUp")), spin.UpBtn);
    EXPECT_EQ(page.findChild<QToolButton*>(QStringLiteral("FieldsSpinDown")), spin.DownBtn);
    // QRect's bottom() is top + height - 1, so the + 1 means there is no gap between the arrows.
    EXPECT_EQ(spin.DownBtn->geometry().top(), spin.UpBtn->geometry().bottom() + 1);

    list->setCurrentIndex(list->grid()->index(2, 0));
    spin.UpBtn->click();
    EXPECT_EQ(Names(*list), (QStringList{"Title", "Due", "Amount"}));
    // The index is not set again, so the current row has to follow Due from row 2 to 1 and then 0.
    // The third click finds it at the top and changes nothing.
    spin.UpBtn->click();
    spin.UpBtn->click();
    EXPECT_EQ(Names(*list), (QStringList{"Due", "Title", "Amount"}));
    spin.DownBtn->click();
    EXPECT_EQ(Names(*list), (QStringList{"Title", "Due", "Amount"}));
}

}  // namespace
