#pragma once

#include <QPointer>
#include <QWidget>

class QListWidget;
class QTabBar;

// The PDF trays of the session, one tab each, listing the documents of the active tray by the name
// they arrived under and their bookmark. Read only: the trays are filled by "Send Document to PDF
// Tray" and kept in their files.
class TPDFTraysFrm : public QWidget {
    Q_OBJECT

public:
    explicit TPDFTraysFrm(QWidget* Owner = nullptr);

    QTabBar* TC;
    QListWidget* FTV;

    // The tray (from 1) whose tab is active; 0 when there is none.
    int ActiveTray() const;
    // Shows a tab for every tray in use and the documents of tray Index, which becomes active.
    void ShowTray(int Index);

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ShowTabs();
    void ShowDocs(int Index);
};

// The trays window of the run, created in the start order; nullptr before and after.
extern QPointer<TPDFTraysFrm> PDFTraysFrm;
