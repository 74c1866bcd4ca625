#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The long-lived forms the program creates in its start order but never shows: each is its window,
// named and captioned, created hidden so the main window and the other forms can find it.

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

