/*
 * Builds two arrow buttons in a vertical layout and ties their clicks to the list's current row,
 * -1 for up and +1 for down.
 */
#include "SVSpinButton.h"

#include "TreeGridView.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* arrow(QWidget* Parent, const char* Name, Qt::ArrowType Type)
{
    auto* button = new QToolButton(Parent);
    button->setObjectName(QString::fromLatin1(Name));
    button->setArrowType(Type);
    return button;
}

}  // namespace

TSVSpinButton MakeSpinButton(TreeGridView* List, QWidget* Parent, const char* UpName, const char* DownName)
{
    const TSVSpinButton spin{new QVBoxLayout, arrow(Parent, UpName, Qt::UpArrow), arrow(Parent, DownName, Qt::DownArrow)};
    spin.Layout->addWidget(spin.UpBtn);
    spin.Layout->addWidget(spin.DownBtn);
    // The stretch takes the spare height below the arrows, which keeps them together at the top.
    spin.Layout->addStretch();
    // List is also the connection's context, so destroying it disconnects the lambda that holds
    // its pointer.
    QObject::connect(spin.UpBtn, &QToolButton::clicked, List, [List] { List->moveCurrentRow(-1); });
    QObject::connect(spin.DownBtn, &QToolButton::clicked, List, [List] { List->moveCurrentRow(1); });
    return spin;
}
