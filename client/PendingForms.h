#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The long-lived forms whose own work comes later: each is its window, named and captioned, created
// hidden in the start order so the main window and the other forms can find it. Each moves into
// its own unit when its work is built.

class TPendingForm : public QWidget {
public:
    TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner);
};

class TP2PFrm : public TPendingForm {
public:
    explicit TP2PFrm(QWidget* Owner = nullptr);
};
extern QPointer<TP2PFrm> P2PFrm;

class TP2WFrm : public TPendingForm {
public:
    explicit TP2WFrm(QWidget* Owner = nullptr);
};
extern QPointer<TP2WFrm> P2WFrm;

