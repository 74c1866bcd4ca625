#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class TSVLUS;

// The long-lived forms whose own work comes later: each is its window, named and captioned, created
// hidden in the start order so the main window and the other forms can find it. Each moves into
// its own unit when its work is built.

class QLabel;
class QListWidget;

class TPendingForm : public QWidget {
public:
    TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner);
};

class TUELFrm : public TPendingForm {
public:
    explicit TUELFrm(QWidget* Owner = nullptr);
};
extern QPointer<TUELFrm> UELFrm;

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

// Until the trays' own window exists: one page, tray 1, listing its documents' shown names and
// bookmarks.
class TPDFTraysFrm : public TPendingForm {
public:
    explicit TPDFTraysFrm(QWidget* Owner = nullptr);

    QListWidget* FTV;
    int ActiveTray() const { return 1; }
    void ShowTray(int Index);
};
extern QPointer<TPDFTraysFrm> PDFTraysFrm;

class TCommentsFrm : public TPendingForm {
public:
    explicit TCommentsFrm(QWidget* Owner = nullptr);
};
extern QPointer<TCommentsFrm> CommentsFrm;

// Until the comment-sheet commands come: the open comment sheets assigned to the user, as the
// last check of "My Open Comments" found them, one line each.
class TCSsFrm : public TPendingForm {
public:
    explicit TCSsFrm(QWidget* Owner = nullptr);

    QLabel* NoteLbl;
    QListWidget* FTV;
    // Items as the server sent them: a sheet's ID, or a row of ID and title.
    void ShowOpenComments(const QStringList& Items);
};
extern QPointer<TCSsFrm> CSsFrm;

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

class TCOMgmtFrm : public TPendingForm {
public:
    explicit TCOMgmtFrm(QWidget* Owner = nullptr);
};
extern QPointer<TCOMgmtFrm> COMgmtFrm;

// The pick of a master-document record: the lookup control of the records and OK. The record
// search's own form replaces it.
class TSelectMDTFrm : public QDialog {
public:
    explicit TSelectMDTFrm(QWidget* Owner = nullptr);

    TSVLUS* MDTLUS;  // the chosen record IDs are its Value; its TP is set by the caller
};
extern QPointer<TSelectMDTFrm> SelectMDTFrm;

class TRavelbookCatFrm : public TPendingForm {
public:
    explicit TRavelbookCatFrm(QWidget* Owner = nullptr);
};
extern QPointer<TRavelbookCatFrm> RavelbookCatFrm;

