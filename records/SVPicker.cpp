/*
 * Runs a grid window without checks, where the focused row is the choice. Showing it starts the
 * loading state; a reply or failure ends that state before the owner is told, so the button
 * already confirms by then. How a reply becomes rows is left to FillFromReply().
 */
#include "SVPicker.h"

#include "SVTP.h"
#include "TreeGridView.h"

#include <QPushButton>

TSVPickerUIFrm::TSVPickerUIFrm(const TSVRecordFamily& Family)
    : TSVGridForm(Family)
{
    FTV->setUniformRowHeights(true);
    FTV->showSelectionWithoutFocus();
    FTV->grid()->setCheckColumn(-1);
    // Enter is the tree's key to give or not: the button is never the dialog's default.
    CloseBtn->setAutoDefault(false);

    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
}

void TSVPickerUIFrm::showEvent(QShowEvent* event)
{
    TSVGridForm::showEvent(event);
    SetLoading(true);
    FTV->setFocus();
}

void TSVPickerUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    SetLoading(false);
    // FillFromReply() stands first in the condition so that the grid is filled even when no owner
    // handler is set.
    if (FillFromReply(ResponseText, ID) && OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders);
}

void TSVPickerUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    SetLoading(false);
    ShowFailureBox(StatusText, StatusCode, ID);
    if (OwnerFailure)
        OwnerFailure(StatusText, StatusCode);
}
