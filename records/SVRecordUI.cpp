/*
 * Runs one record's window from the command to the end of its request. A Prepare call sets fields
 * and buttons for the command. A view keeps its fields hidden until the reply arrives, when
 * TPComplete turns the action into a modify, so that the same OK button then sends the changes.
 * The ID that comes with the end of a request is kept in idText_ and later heads the modify's
 * parameters. On completion the owner hears before the window reacts; on failure it hears after
 * the failure box.
 */
#include "SVRecordUI.h"

#include "CommaText.h"
#include "SVTP.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSVRecordUIFrm::TSVRecordUIFrm(const TSVRecordFamily& Family)
    : TSVEditorForm(Family, Family.RecordFormName(), Family.RecordFallbackSize)
{
    setWindowTitle(Family.DisplayName);
    NameLbl = new QLabel(QStringLiteral("&Name:"), this);
    NameLbl->setObjectName(QStringLiteral("NameLbl"));
    NameTxt = new QLineEdit(this);
    NameTxt->setObjectName(QStringLiteral("NameTxt"));
    NameTxt->setMaxLength(50);
    NameLbl->setBuddy(NameTxt);
    // Setting the text from code raises textChanged too, so loading a reply judges the OK button
    // just as typing does.
    connect(NameTxt, &QLineEdit::textChanged, this, [this] { UpdateOKEnabled(); });

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // A focused auto-default button would take over Enter; without it Enter in the edit stays with
    // OK.
    CancelBtn->setAutoDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &TSVRecordUIFrm::CancelBtnClick);

    fieldsLayout_ = new QGridLayout;
    AddField(NameLbl, NameTxt);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(8, 0, 8, 0);
    body_->addLayout(fieldsLayout_);
    body_->addStretch(1);
    body_->addLayout(buttons);
    layout->addLayout(body_, 1);
    layout->addWidget(StatusPanel);

    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    TP->OnCancelled = [this](int id) { TPCancelled(id); };

    SetMinimumWindowSize(Family.RecordMinimumSize);
    resize(Family.RecordClientSize);
}

void TSVRecordUIFrm::AddField(QLabel* Label, QWidget* Field)
{
    // An empty QGridLayout already counts one row, so the name lands in row 1 and later fields
    // follow below it.
    const int row = fieldsLayout_->rowCount();
    fieldsLayout_->addWidget(Label, row, 0);
    fieldsLayout_->addWidget(Field, row, 1);
    fields_ << Label << Field;
}

void TSVRecordUIFrm::AddField(QWidget* Field)
{
    fieldsLayout_->addWidget(Field, fieldsLayout_->rowCount(), 0, 1, 2);
    fields_ << Field;
    // Item 1 is the stretch between the fields and the buttons. Once it is gone the button row
    // moves up to that place, and as a layout it is no spacer, so a second wide field removes
    // nothing.
    if (QLayoutItem* spare = body_->itemAt(1); spare && spare->spacerItem())
        delete body_->takeAt(1);
    body_->setStretchFactor(fieldsLayout_, 1);
}

void TSVRecordUIFrm::LeaveOutNameField()
{
    fieldsLayout_->removeWidget(NameLbl);
    fieldsLayout_->removeWidget(NameTxt);
    // Out of fields_, the pair is not shown again by SetFieldsVisible. The widgets themselves live
    // on, because other methods still use NameTxt. A family without the name and without
    // ChecksOnOK needs its own InputComplete, as the unused edit stays empty.
    fields_.removeAll(NameLbl);
    fields_.removeAll(NameTxt);
    NameLbl->hide();
    NameTxt->hide();
}

void TSVRecordUIFrm::SetFieldsVisible(bool visible)
{
    for (QWidget* field : std::as_const(fields_))
        field->setVisible(visible);
}

void TSVRecordUIFrm::PrepareView()
{
    SetFieldsVisible(false);
    OKBtn->setText(QStringLiteral("Modify"));
    // There is nothing to modify yet; TPComplete judges the button again once the record is
    // loaded.
    OKBtn->setEnabled(false);
    OKBtn->setVisible(true);
    SetCancelRole(QStringLiteral("Cancel"), mrCancel);
}

void TSVRecordUIFrm::PrepareCreate()
{
    SetFieldsVisible(true);
    OKBtn->setText(QStringLiteral("Create"));
    OKBtn->setVisible(true);
    // Without ChecksOnOK the button waits for the first text change that makes InputComplete true.
    OKBtn->setEnabled(Family().ChecksOnOK);
    SetCancelRole(QStringLiteral("Cancel"), mrCancel);
}

void TSVRecordUIFrm::PrepareDelete()
{
    SetFieldsVisible(false);
    OKBtn->setVisible(false);
    SetCancelRole(QStringLiteral("Cancel"), mrIgnore);
}

bool TSVRecordUIFrm::InputComplete() const
{
    // A name of blanks only counts as no name, so "   " keeps OK disabled while " A" enables it.
    return Family().ChecksOnOK || !NameTxt->text().trimmed().isEmpty();
}

QStringList TSVRecordUIFrm::WireFields() const
{
    return {NameTxt->text()};
}

void TSVRecordUIFrm::LoadReply(const QStringList& Fields)
{
    // A reply without fields gives an empty text here, which clears the edit instead of leaving an
    // earlier record's name in it.
    NameTxt->setText(Fields.value(0));
}

void TSVRecordUIFrm::LoadReplyText(const QString& ResponseText)
{
    LoadReply(ReadCommaText(ResponseText));
}

void TSVRecordUIFrm::UpdateOKEnabled()
{
    OKBtn->setEnabled(InputComplete());
}

void TSVRecordUIFrm::showEvent(QShowEvent* event)
{
    TSVEditorForm::showEvent(event);
    PlaceWindow();
    // During a view the edit is still hidden at this point and gets the focus in TPComplete
    // instead.
    if (NameTxt->isVisible())
        NameTxt->setFocus();
}

void TSVRecordUIFrm::OKBtnClick()
{
    if (!CheckInput())
        return;
    // From here on closing only hides the window: the request goes on and its end still reaches
    // the record component.
    SetCancelRole(QStringLiteral("Close"), mrIgnore);
    TP->PostParams.clear();
    // A create goes out with the method already set on the request. A modify has to set its own,
    // because the same request has just served the view.
    if (TP->Action == TSVAction::ActionCreate) {
        TP->PostParams = WireFields();
        TP->GetData();
    } else if (TP->Action == TSVAction::ActionModify) {
        // For record 12 named "Public" the modify sends "12", "Public"; a single-record family
        // sends just "Public".
        const QStringList id = Family().SingleRecord ? QStringList() : QStringList{idText_};
        SendRecord(Family().MethodModify, Family().MethodText("Modify"), id + WireFields(), Family().ModifyingMsg(),
                   ModifyHeaders());
    }
}

void TSVRecordUIFrm::SendRecord(TKWMethod Method, const QString& MethodText, const QStringList& Params,
                                const QString& ActiveMsg, const QStringList& Headers)
{
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    // Assigned even when empty, since the request object is used again and would otherwise repeat
    // its last header lines.
    TP->Server.RequestHeaders = Headers;
    TP->UI.Parent.ActiveMsg = ActiveMsg;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle");
    TP->PostParams = Params;
    TP->GetData();
}

void TSVRecordUIFrm::done(int result)
{
    // The placement is stored before the base class ends the dialog, while the window still stands
    // where the user left it.
    if (RemembersPlacement())
        SavePlacement();
    TSVEditorForm::done(result);
}

void TSVRecordUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    // The owner acts first: a list updates its row before this window closes.
    if (OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders, ID, TP->Action);
    // Set before TakeReply, so an override that sends a further request already finds this ID in
    // IDText().
    idText_ = QString::number(ID);
    if (TakeReply(ResponseText, ResponseHeaders, ID))
        return;
    switch (TP->Action) {
    case TSVAction::ActionView:
        // The owner has been told of a view by now; from here on a click on OK takes the modify
        // branch.
        TP->Action = TSVAction::ActionModify;
        LoadReplyText(ResponseText);
        SetFieldsVisible(true);
        // A reply without the record's fields must not let an empty record be sent back.
        UpdateOKEnabled();
        NameTxt->setFocus();
        break;
    default:
        // Creates, modifies and deletes leave nothing to edit, so their completion leads to
        // closing.
        CloseAfter(TP->Action);
        break;
    }
}

void TSVRecordUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    idText_ = QString::number(ID);
    ReportFailure(StatusText, StatusCode, ID, TP->Action);
}

void TSVRecordUIFrm::ReportFailure(const QString& StatusText, int StatusCode, int ID, TSVAction Action)
{
    ShowFailureBox(StatusText, StatusCode, ID);
    if (OwnerFailure)
        OwnerFailure(StatusText, StatusCode, ID, Action);
}

void TSVRecordUIFrm::TPCancelled(int ID)
{
    idText_ = QString::number(ID);
    if (OwnerCancelled)
        OwnerCancelled(ID, TP->Action);
}
