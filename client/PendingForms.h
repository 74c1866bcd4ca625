#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The long-lived forms whose own work comes later: each is its window, named and captioned, created
// hidden in the start order so the main window and the other forms can find it. Each moves into
// its own unit when its work is built.

class QListWidget;

class TPendingForm : public QWidget {
public:
    TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner);
};

// Until the drawers' own window exists: one page, drawer 1, listing its documents.
class TWorkTraysFrm : public TPendingForm {
public:
    explicit TWorkTraysFrm(QWidget* Owner = nullptr);

    QListWidget* FTV;
    // The drawer whose page is active.
    int ActiveDrawer() const { return 1; }
    // Lists the documents of drawer Index that are not marked deleted.
    void ShowDrawer(int Index);
};
extern QPointer<TWorkTraysFrm> WorkTraysFrm;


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

class TRavelbookCatFrm : public TPendingForm {
public:
    explicit TRavelbookCatFrm(QWidget* Owner = nullptr);
};
extern QPointer<TRavelbookCatFrm> RavelbookCatFrm;

