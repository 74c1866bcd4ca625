#pragma once

#include <QDialog>

class QPushButton;
class QStackedWidget;
class TSVTP;

namespace service {

class TMainFrm;

// What the map wizards share: a top-most dialog, freed when it closes, whose page control (its
// tabs hidden) stands above "C&ancel", "&Back" and "&Next" (the default button); a request
// component of its own for the pickers, whose failures show in a top-most warning box; and a title
// of the application's and the page's ("Title" property of each page, starting with " - ").
class TMapWizard : public QDialog {
    Q_OBJECT

public:
    QStackedWidget* PC = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    TSVTP* TP = nullptr;

protected:
    TMapWizard(TMainFrm& Main, const QString& Name, QSize Minimum, QWidget* Parent);

    virtual void NextBtnClick() = 0;
    virtual void BackBtnClick() = 0;
    // As the wizard shows: the session's connection into TP and the wizard in the middle of the
    // window, kept on the screen.
    void TakeSession();
    void ShowTitleOf(const QWidget* Page);

    TMainFrm& main_;

private:
    QString title_;
};

}  // namespace service
