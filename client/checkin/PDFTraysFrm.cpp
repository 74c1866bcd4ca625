/*
 * Lists the documents of one PDF tray at a time, chosen by tab, out of the shared PDFTrays.
 * Showing the window goes through ShowTray, which rebuilds the tabs and then fills the list, while
 * a tab change by the user only refills the list.
 */
#include "PDFTraysFrm.h"

#include "KWTrays.h"

#include <QListWidget>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

QPointer<TPDFTraysFrm> PDFTraysFrm;

TPDFTraysFrm::TPDFTraysFrm(QWidget* Owner)
    : QWidget(Owner, Qt::Window)
{
    setObjectName(QStringLiteral("PDFTraysFrm"));
    setWindowTitle(QStringLiteral("PDF Trays"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(420, 300);
    TC = new QTabBar(this);
    TC->setObjectName(QStringLiteral("TC"));
    FTV = new QListWidget(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TC);
    layout->addWidget(FTV, 1);
    connect(TC, &QTabBar::currentChanged, this, [this] { ShowDocs(ActiveTray()); });
}

int TPDFTraysFrm::ActiveTray() const
{
    return TC->currentIndex() < 0 ? 0 : TC->tabData(TC->currentIndex()).toInt();
}

void TPDFTraysFrm::ShowTabs()
{
    const QSignalBlocker quiet(TC);
    while (TC->count() > 0)
        TC->removeTab(0);
    for (int index = 1; index <= PDFTrays.Count(); ++index) {
        const TKWTray& tray = *PDFTrays.Tray(index);
        if (tray.Deleted)
            continue;
        // The tab carries its tray number because a deleted tray gets no tab: with trays 1 to 3
        // and tray 2 deleted, tabs 0 and 1 hold 1 and 3.
        TC->setTabData(TC->addTab(tray.Name), index);
    }
}

void TPDFTraysFrm::ShowTray(int Index)
{
    ShowTabs();
    for (int tab = 0; tab < TC->count(); ++tab) {
        if (TC->tabData(tab).toInt() == Index) {
            // Quiet, so that the list is filled once, by the call after the loop, and not through
            // currentChanged as well.
            const QSignalBlocker quiet(TC);
            TC->setCurrentIndex(tab);
        }
    }
    ShowDocs(ActiveTray());
}

void TPDFTraysFrm::ShowDocs(int Index)
{
    FTV->clear();
    const TKWTray* tray = PDFTrays.Tray(Index);
    if (!tray)
        return;
    for (const TKWTrayDoc& doc : tray->Docs) {
        if (!doc.Deleted)
            FTV->addItem(doc.ShownName + QStringLiteral("  (") + doc.Bookmark + u')');
    }
}

void TPDFTraysFrm::showEvent(QShowEvent* Event)
{
    QWidget::showEvent(Event);
    // ActiveTray is read before ShowTray rebuilds the tabs, so the tray chosen earlier is active
    // again.
    if (!Event->spontaneous())
        ShowTray(ActiveTray() > 0 ? ActiveTray() : 1);
}
