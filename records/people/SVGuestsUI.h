#pragma once

#include "SVListUI.h"

class QLineEdit;
class TSVGuest;

// The window of all guests. Besides the family's commands it filters the rows by name and
// e-mail, enables and disables portal accounts, and exports the guests to CSV. Its record commands
// and the account commands need the portal-management right; without it the window only lists
// and picks.
class TSVGuestsUIFrm : public TSVListUIFrm {
    Q_OBJECT

public:
    TSVGuestsUIFrm();

    QLineEdit* FilterNameLE;
    QLineEdit* FilterEMailLE;
    QAction* PUMEnableAccount;
    QAction* PUMDisableAccount;
    QAction* PUMExportGuests;
    QAction* PUMClearFilters;

    QString MDTName;
    QString ParentMDTID = QStringLiteral("0");

    // The guest component kept for every create, modify and delete; none before the first.
    TSVGuest* Guest() const { return guest_; }
    QString LastExportPath() const { return lastExportPath_; }

    void UpdateGuestPopup();
    void CreateGuestClick();
    void ModifyGuestClick();
    void DeleteGuestClick();
    void AccountsClick(bool Enable);
    void ExportGuestsClick();
    void ClearFiltersClick();
    void ApplyFilters();
    void GuestChanged(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);

protected:
    TSVRecord* NewRecord() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateFilters();
    void ExtendPopup();
    void RewireCommands();
    void StyleColumns();
    TSVGuest& KeptGuest(const QString& Caption);
    QString FocusedCell(int Column) const;
    void GuestsReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void LoadRows(const QString& ResponseText, const QStringList& ResponseHeaders);
    void AccountsReplied(const QString& ResponseText, bool Enabled);
    void ExportReplied(const QString& ResponseText);

    TSVGuest* guest_ = nullptr;
    QString lastExportPath_;
};
