#pragma once

#include "SVFormats.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class TSVTP;

// One saved search of the master-document-type records: its button, its label and its query (the
// file's text, today's date kept as the today marker).
struct TKWSS {
    QPointer<QPushButton> Button;
    QPointer<QLabel> Label;
    QString Name;
    QString Criteria;
    bool HasPicture = false;
};

// "MDT Saved Searches": the records window's queries kept under a name, with an optional picture,
// as "<name>.svss" and "<name>.bmp" in the client's "Saved Searches/MDT" folder. A click on an
// entry runs it on the records window's request component and closes the window; the records
// window shows the reply. Made anew for each opening, modal, freed on closing.
class TMDTSavedSearchesFrm : public QDialog {
    Q_OBJECT

public:
    // RecordsTP: the records window's request component. QueryParams: the post parameters of its
    // last query, which "&Create Saved Search" stores; CanCreate: whether there is one worth keeping.
    TMDTSavedSearchesFrm(TSVTP& RecordsTP, QStringList QueryParams, bool CanCreate, QWidget* Owner);
    ~TMDTSavedSearchesFrm() override;

    // The folder, ending in a separator; "" when the client's data folder cannot be made.
    static QString Folder();

    // Sends what RecordsTP holds as the records window sends its own queries, so that its Refresh
    // repeats a saved search's run; without it the request simply goes out.
    std::function<void()> SendQuery;
    // The day a query is stored and run on.
    std::function<TDateTime()> CurrentDate = Today;

    QPushButton* SavedSearchBtn;
    QScrollArea* SavedSearchSB;
    QMenu* SSPUM;
    QAction* SSPUMModifySavedSearchName;
    QAction* SSPUMModifySavedSearchImage;
    QAction* SSPUMRemoveSavedSearchImage;
    QAction* SSPUMDeleteSavedSearch;

    QList<TKWSS> SavedSearches;
    // The entry under the last right click, -1 for none.
    int PopupIndex = -1;

    void LoadMDTSavedSearches();
    void SavedSearchBtnClick();
    void RunSavedSearch(int Index);
    void SavedSearchMouseUp(int Index, const QPoint& GlobalPosition);
    void SSPUMPopup();
    void SSPUMModifySavedSearchNameClick();
    void SSPUMModifySavedSearchImageClick();
    void SSPUMRemoveSavedSearchImageClick();
    void SSPUMDeleteSavedSearchClick();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ClearEntries();
    void AddEntry(const QString& Name, const QString& Criteria);
    const TKWSS* PopupEntry() const;
    // The name typed for a new saved search (OldName "") or a renamed one, checked; nothing when
    // refused, left empty or unchanged.
    std::optional<QString> CheckedName(const QString& Prompt, const QString& OldName);
    // The picture chosen in the bitmap dialog, "" when cancelled.
    void Warn(const QString& Text);

    TSVTP& RecordsTP;
    QStringList QueryParams;
    QWidget* Entries;
};
