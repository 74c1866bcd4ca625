#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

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

// Until the comment-sheets window exists: a window that says so, names the sheet a command
// created, and lists the open comment sheets assigned to the user as the last check of "My Open
// Comments" found them.
class TCSsFrm : public TPendingForm {
public:
    explicit TCSsFrm(QWidget* Owner = nullptr);

    // The sheet the window shows first when it opens; 0 for none.
    int FirstSheet = 0;
    QLabel* InfoLbl;
    QListWidget* FTV;  // hidden while empty

    // Shows the window as File > Comment Sheets does: restored, in front, not modal.
    void Open();
    // Items as the server sent them: a sheet's ID, or a row of ID and title.
    void ShowOpenComments(const QStringList& Items);

private:
    void ShowInfo();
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

class TRavelbookCatFrm : public TPendingForm {
public:
    explicit TRavelbookCatFrm(QWidget* Owner = nullptr);
};
extern QPointer<TRavelbookCatFrm> RavelbookCatFrm;

