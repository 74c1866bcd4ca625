/*
 * Builds up-down controls from two stacked tool buttons and, for an ordered list, wires them to
 * move its current row. MakeSpinButton builds on MakeUpDown, which builds on AddUpDownArrows.
 */
#include "SVSpinButton.h"

#include "TreeGridView.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* arrow(QWidget* Parent, const QString& Name, Qt::ArrowType Type)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(Name);
    button->setArrowType(Type);
    return button;
}

}  // namespace

TSVUpDownArrows AddUpDownArrows(QWidget* Control, const QString& UpName, const QString& DownName)
{
    const TSVUpDownArrows upDown{Control, arrow(Control, UpName, Qt::UpArrow), arrow(Control, DownName, Qt::DownArrow)};
    // Installs itself as Control's layout, so Control must not have one yet.
    auto* arrows = new QVBoxLayout(Control);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(upDown.UpBtn);
    arrows->addWidget(upDown.DownBtn);
    return upDown;
}

TSVUpDownArrows MakeUpDown(QWidget* Parent, const QString& Name)
{
    auto* control = new QWidget(Parent);
    control->setObjectName(Name);
    return AddUpDownArrows(control, Name + QStringLiteral("Up"), Name + QStringLiteral("Down"));
}

TSVSpinButton MakeSpinButton(TreeGridView* List, QWidget* Parent, const QString& Name)
{
    const TSVUpDownArrows upDown = MakeUpDown(Parent, Name);
    // List is the connection's context, so a click after the list is destroyed calls nothing.
    QObject::connect(upDown.UpBtn, &QToolButton::clicked, List, [List] { List->moveCurrentRow(-1); });
    QObject::connect(upDown.DownBtn, &QToolButton::clicked, List, [List] { List->moveCurrentRow(1); });
    // Has no parent: the caller must add it to a layout, while the buttons already belong to
    // Parent's tree.
    auto* layout = new QVBoxLayout;
    layout->addWidget(upDown.Control);
    layout->addStretch();
    return {layout, upDown.UpBtn, upDown.DownBtn};
}
