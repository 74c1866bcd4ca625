/*
 * Asks the user for a folder and builds form rows that hold one. A row's button opens the picker
 * at the folder already in the edit and writes the answer back.
 */
#include "DirFrm.h"

#include "Dialogs.h"
#include "ServiceDecs.h"
#include "SVTKWReadOnlyLook.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace service {

QString TDirFrm::Choose(QWidget* Owner, const QString& Current)
{
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogKind::Folder;
    request.title = kProductName + QStringLiteral(" - Directory");
    request.folder = Current;
    request.parent = Owner;
    return platform::Dialogs::fileDialog(request).value(0);
}

QLineEdit* NewFolderLE(QWidget& Owner, const QString& Name)
{
    auto* edit = new QLineEdit(&Owner);
    edit->setObjectName(Name);
    edit->setReadOnly(true);
    KeepReadOnlyLook(edit);
    return edit;
}

QLineEdit* AddFolderRow(QWidget& Owner, QFormLayout& Form, const char* Name, const char* Caption)
{
    auto* row = new QHBoxLayout;
    QLineEdit* edit = NewFolderLE(Owner, QString::fromLatin1(Name));
    auto* button = new QToolButton(&Owner);
    // The replacement is case-sensitive and hits every "LE" in Name: "ScanLE" gives "ScanBtn",
    // while a name without "LE" would give button and edit the same object name.
    button->setObjectName(QString::fromLatin1(Name).replace(QStringLiteral("LE"), QStringLiteral("Btn")));
    button->setText(QStringLiteral("..."));
    row->addWidget(edit, 1);
    row->addWidget(button);
    Form.addRow(QString::fromLatin1(Caption), row);
    QObject::connect(button, &QToolButton::clicked, &Owner, [&Owner, edit] {
        const QString folder = TDirFrm::Choose(&Owner, edit->text());
        // A cancelled picker gives "", which must not wipe the folder already in the edit.
        if (!folder.isEmpty())
            edit->setText(folder);
    });
    return edit;
}

}  // namespace service
