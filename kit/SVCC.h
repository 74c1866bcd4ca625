#pragma once

#include "SVTKWDecs.h"

#include <QObject>
#include <QPointer>

#include <memory>

class TSVCCUIFrm;
class TreeGridView;

// The column chooser a list window places on itself and points at its tree-grid. Callers set
// UI.Settings.RegKeyPath ("Software\Tolvaine\<application title>\<form name>\<component name>")
// and show it modally; the list window keeps the resulting columns itself.
class TSVCC : public QObject {
    Q_OBJECT

public:
    // The owner is the list window; the chooser's window is placed over it.
    explicit TSVCC(QWidget* Owner);
    ~TSVCC() override;

    TSVSimpleUI2 UI;
    QPointer<TreeGridView> FTV;

    // The modal result when Modal, else 0 once the window is showing.
    int Show(bool Modal);
    // Creates the window once and hands it the settings, the position and the grid.
    void PrepareForm();

    TSVCCUIFrm* Form() const { return form_.get(); }

private:
    std::unique_ptr<TSVCCUIFrm> form_;
};
