#pragma once

#include "SVTKWDecs.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;
class TSVTP;

// The master-document-type components whose own work comes later. Each keeps the settings and
// properties its callers set and opens its window, named and captioned, so the menus that open
// them work now; each moves into its own unit when its work is built.

// The editor of the master document type. Until it exists, closing its window leaves MDTName as
// it was, so the captions that follow the name do not change.
class TSVMDT : public QObject {
    Q_OBJECT

public:
    explicit TSVMDT(QWidget* Owner);

    TSVSimpleUI UI;
    QString MDTName;

    // The modal result when shown modally, else 0.
    int GetMDT(TSVTP* CallerTP, bool Show, bool Modal);

private:
    QPointer<QWidget> owner_;
    QPointer<QDialog> form_;
};
