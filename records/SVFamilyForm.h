#pragma once

#include "SVRecordFamily.h"
#include "SVTKWDecs.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QTabWidget;
class TSVTP;
class TreeGridView;

// What record windows and list windows share: their own request component, the status panel,
// the window settings their component hands over, placement kept in the registry, and the
// failure box.
// Gives a new control its object name, by which settings keys and tests find it.
template <typename T>
T* Named(T* Object, const char* Name)
{
    Object->setObjectName(QString::fromLatin1(Name));
    return Object;
}

class TSVFamilyForm : public QDialog {
    Q_OBJECT

public:
    TSVFamilyForm(const TSVRecordFamily& Family, const QString& Name, QSize FallbackSize);

    TSVTP* TP;
    QWidget* StatusPanel;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    TSVUISettings Settings;
    TSVUIPosition Position;

    const TSVRecordFamily& Family() const { return family_; }

    // The component's preparation of its window before each use: caption, status display and the
    // request component's display settings.
    void Prepare(const TSVSimpleUI& UI, const QString& DefaultCaption, const QString& DefaultActiveMsg);
    // The modal result when shown modally, else 0 at once.
    int ShowForm(bool Modal);
    void ShowStatus(const QString& Text);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    // What the window does each time the program shows it; the desktop showing it again (after a
    // minimise, on another desktop) is no new show.
    virtual void FormShow() {}
    bool InModalLoop() const { return modalDepth_ > 0; }
    // Restores the stored placement when the settings ask for it, else places the window by its
    // position settings.
    void PlaceWindow();
    void SavePlacement();
    // A grid window's placement and column layout: placed, and its columns restored when the
    // settings keep them; saved again when it closes.
    void RestoreGridLayout(TreeGridView* Grid);
    void SaveGridLayout(TreeGridView* Grid);
    bool RemembersPlacement() const { return Settings.Persistent && Settings.ImplicitOverrideUI; }
    // The request failure box, unless the component's UI asks for none (FailureBox).
    void ShowFailureBox(const QString& StatusText, int StatusCode, int ID);
    // A refused input: a warning owned by the window, under the application's title, that stays
    // with its window rather than above every other.
    void ShowInputWarning(const QString& Text);
    // The same warning on a window of pages: the page holding the control at fault comes forward
    // and the control takes the focus when it can, then the warning says why.
    void RefuseOnPage(QTabWidget* Pages, QWidget* Fault, QWidget* Focus, const QString& Text);
    // The least size of the whole window, frame included, as stored placements measure it.
    void SetMinimumWindowSize(QSize size) { minimumWindowSize_ = size; }

private:
    bool RestorePlacement();
    void BelongToOwner();

    const TSVRecordFamily& family_;
    QSize fallbackSize_;
    QSize minimumWindowSize_;
    int modalDepth_ = 0;
    bool failureBox_ = true;
};
