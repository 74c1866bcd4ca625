#pragma once

#include <QDialog>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;
class TSVGS;
class TSVLUS;
class TSVTP;
class TSVTxt;

// The editor of one Glimsave instance ("Glimsave"): its name, the folder it watches, the
// document type and how files are checked in. OK checks the values and stores them under the
// instance's key; "Active" is the list's business.
class TSVGSUIFrm : public QDialog {
    Q_OBJECT
public:
    TSVGSUIFrm(TSVGS& Instance, QWidget* Owner = nullptr);
    ~TSVGSUIFrm() override;

    enum : int { CreateMode = 1, ModifyMode = 2 };
    int Mode = CreateMode;
    // Takes the instance's caption, position and values (a stored instance's stored values): done
    // every time the instance asks for its editor.
    void Prepare();

    TSVTxt* NameTxt;
    QLabel* DirLbl;
    QTreeView* DirSTV;
    TSVLUS* DTLUS;
    QCheckBox* TitleAsFilenameChk;
    QCheckBox* UseCheckInFormChk;
    QCheckBox* DeleteAfterUploadChk;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TSVTP* TP;
    // What Cancel, and closing the window, give: mrCancel closes the editor; mrIgnore only hides
    // it, whatever ends it, so that an owner keeping the editor can show it again.
    int CancelResult;

    QString SelectedDir() const;
    void SelectDir(const QString& Dir);

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

public Q_SLOTS:
    void reject() override;

private:
    void OKBtnClick();
    void Refuse(const QString& Text, QWidget* Focus);
    QString PlacementKey() const;

    TSVGS& instance_;
    QFileSystemModel* dirs_;
};
