#pragma once

#include "SVTKWDecs.h"

#include <QSize>
#include <QString>

#include <vector>

class TSVTP;

// A column of a family's list after the check column.
struct TSVRecordColumn {
    QString Caption;
    int Width = 0;
    bool Numeric = false;  // sorts as a number, else as upper-cased text
};

// Everything that tells one administered family from another where the behaviour is shared: its
// names, its five requests, its window sizes and its list columns.
struct TSVRecordFamily {
    QString X;            // "SL": identifiers, method texts and registry sub-keys
    QString DisplayName;  // "Security Level"
    QString PluralName;   // "Security Levels"
    // The family's name in the status of a running modify, where it is not DisplayName. Braced, so
    // the families that leave it out need not spell it.
    QString ModifyName{};
    TKWMethod MethodEnum = TKWMethod::MethodInvalid;
    TKWMethod MethodGet = TKWMethod::MethodInvalid;
    TKWMethod MethodCreate = TKWMethod::MethodInvalid;
    TKWMethod MethodModify = TKWMethod::MethodInvalid;
    TKWMethod MethodDelete = TKWMethod::MethodInvalid;
    QSize RecordClientSize;
    QSize RecordMinimumSize{305, 130};
    QSize RecordFallbackSize{305, 244};  // a stored placement without width or height
    QSize ListClientSize{457, 430};
    QSize ListFallbackSize{465, 457};
    std::vector<TSVRecordColumn> Columns;
    // Every check of the record window runs on OK: OK is offered as soon as a create opens the
    // window and is never withheld while the user types.
    bool ChecksOnOK{};
    // The server keeps one record of the family: its view names no record and its modify sends no
    // ID in front of the fields.
    bool SingleRecord{};

    // "View SL", "Modify SL" ...: the texts failure messages name the request by.
    QString MethodText(const char* verb) const;
    // The display name without blanks, as the list's menu entries are named.
    QString MenuKey() const;
    // "Modifying Security Level - Waiting On Reply...": the status while a modify runs.
    QString ModifyingMsg() const;
    QString RecordFormName() const { return QStringLiteral("SV") + X + QStringLiteral("UIFrm"); }
    QString ListFormName() const { return QStringLiteral("SV") + X + QStringLiteral("sUIFrm"); }
};

// The settings a record or list component starts with: persistent placement under the current
// user's root, centred on the owner form and kept on top, no hourglass, no status controls.
TSVSimpleUI FamilyUIDefaults(QWidget* Owner);

// "Software\Tolvaine\<application title>\<form>\<component>": where a window's settings live.
QString ApplicationKey(const QString& FormName, const QString& ComponentName);
