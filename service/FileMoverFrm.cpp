/*
 * Shows the File Mover's settings for editing and hands back a new settings value. The constructor
 * puts the given settings into the controls, OK closes the dialog once the interval fields pass
 * their check, and Settings() then builds its result from the controls alone. Nothing is stored
 * here; that is left to the caller.
 */
#include "FileMoverFrm.h"

#include "DirFrm.h"
#include "SVButtonRow.h"
#include "SVInt.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace service {

TFileMoverFrm::TFileMoverFrm(const TKWHopperly_FileMover& Settings, QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("FileMoverFrm"));
    setWindowTitle(QStringLiteral("File Mover"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    EnabledChk = new QCheckBox(QStringLiteral("Enabled"), this);
    EnabledChk->setObjectName(QStringLiteral("EnabledChk"));
    EnabledChk->setChecked(Settings.Enabled);
    layout->addWidget(EnabledChk);
    auto* group = new QGroupBox(QStringLiteral("Interval"), this);
    auto* groupLayout = new QVBoxLayout(group);
    // The fields are given one total in seconds: 1 hour, 30 minutes and 15 seconds go in as 3600 +
    // 1800 + 15 = 5415.
    interval_ = AddIntervalFields(*group, *groupLayout, Settings.Hours * 3600 + Settings.Minutes * 60 + Settings.Seconds);
    layout->addWidget(group);
    auto* folders = new QFormLayout;
    SrcDirLE = AddFolderRow(*this, *folders, "SrcDirLE", "Origin:");
    DestDirLE = AddFolderRow(*this, *folders, "DestDirLE", "Destination:");
    SrcDirLE->setText(Settings.SrcDir);
    DestDirLE->setText(Settings.DestDir);
    layout->addLayout(folders);
    layout->addLayout(MakeOKCancelRow(this, [this] { OKBtnClick(); }).Row);
}

TKWHopperly_FileMover TFileMoverFrm::Settings() const
{
    TKWHopperly_FileMover settings;
    settings.Enabled = EnabledChk->isChecked();
    settings.Hours = interval_.Hours->Value();
    settings.Minutes = interval_.Minutes->Value();
    settings.Seconds = interval_.Seconds->Value();
    settings.SrcDir = SrcDirLE->text();
    settings.DestDir = DestDirLE->text();
    return settings;
}

void TFileMoverFrm::OKBtnClick()
{
    // A failed check leaves the dialog open, so an accepted dialog has an interval that passed.
    if (ValidIntervalFields(interval_))
        accept();
}

}  // namespace service
