#pragma once

#include "SVFieldControl.h"
#include "SVLUSPickers.h"

#include <QIcon>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QProgressBar;
class QToolButton;
class TSVTP;

Q_DECLARE_LOGGING_CATEGORY(lcLookup)

// The captioned field through which a form picks references to server records: an editable
// drop-down and a "..." button that opens the picker of the control's style. The chosen record IDs
// are Value, what the user sees is Text. MDT-style and lookup-set-style controls also fill the
// drop-down from the server, through the program-wide CachedMDTs and CachedLUSs. The owner form
// names the control (objectName): the pickers keep their settings under that name. Both events are
// raised with the control as sender.
class TSVLUS : public TSVFieldControl {
    Q_OBJECT

public:
    // The drop-down of MDT and lookup-set styles holds this many rows at least, blank ones (" ")
    // until the server's rows arrive.
    static constexpr int kDropDownRows = 25;

    // Owner is the form.
    explicit TSVLUS(QWidget* Owner);
    ~TSVLUS() override;

    // The lookup-set field whose items a lookup-set-style control offers (ID of the base).
    void SetID(int NewID);

    TKWSVLUSStyle Style() const { return Style_; }
    void SetStyle(TKWSVLUSStyle Style);
    const QString& Text() const { return Text_; }
    void SetText(const QString& Text);
    const QStringList& Value() const { return Value_; }
    void SetValue(const QStringList& Value);
    QIcon BtnGlyph() const;
    void SetBtnGlyph(const QIcon& Glyph);
    bool MDTDisplayBtn() const { return MDTDisplayBtn_; }
    void SetMDTDisplayBtn(bool Display);
    bool UDFLUSDisplayBtn() const { return UDFLUSDisplayBtn_; }
    void SetUDFLUSDisplayBtn(bool Display);
    const QString& MDTID() const { return MDTID_; }
    // Stored as a decimal integer; a text that is no number is stored as "0".
    void SetMDTID(const QString& MDTID);

    // The owner's request component; its connection is copied for every request and picker.
    QPointer<TSVTP> TP;
    // Where the drop-down request shows its progress; unset: the request component's outputs.
    QPointer<QLabel> StatusLabel;
    QPointer<QProgressBar> StatusPB;
    bool AllowManualInput = false;
    bool Required = false;
    QString MDTName;
    int UDFFilterToFormat = -1;
    bool AllowMDTMultiSelect = true;
    bool MDTUseSF = true;
    bool KDXFields = false;
    TKWUDFType UDFType = TKWUDFType::UDFType_All;
    TKWPeopleType SGRestrictToType = TKWPeopleType::PTAny;
    bool SGAllowMultiSelect = true;
    QString TriggerLUI;
    QString TriggerUDF;
    QString TriggerVal;
    bool MDTSetBtnDefault = true;
    bool MDTEnumOnFocus = true;
    QString UDFFormat;  // the format of the field a field pick chose
    QPointer<QWidget> TabToCtrl;
    bool UDFLUSSetBtnDefault = true;
    bool UDFLUSEnumOnFocus = true;
    QString OrigVal;  // accepted by MatchText as it is
    bool MDTEnumOnDropdown = true;
    bool SFAllowMultiSelect = true;

    TNotifyEvent OnTextChange;
    TNotifyEvent OnValueChange;

    QComboBox* ComboBox;

    // Blank rows up to kDropDownRows, then the server's rows are asked for.
    void ReloadItems();
    // Presses the button when the control is enabled; true when the text is not empty afterwards.
    bool Browse();
    void Clear();
    // True when the typed text may stand: it names the selected row or is empty or OrigVal, or
    // the drop-down has no rows to choose from; a text naming another row selects that row.
    bool MatchText();
    // True to go on; false only when the user cancelled the choice among records that share the
    // typed display value.
    bool ResolveMDTText();
    // The drop-down from CachedMDTs; the chosen record's row is selected and shown.
    void LoadMDTItems();
    // The same, telling the user on Status while the cached records fill the list, which can take
    // a moment on a large cache; Status reads "Idle..." afterwards.
    void LoadMDTItemsReporting(QLabel& Status);
    void LoadLUSItems();

    // True while a drop-down request is outstanding.
    bool Loading() const { return Loading_; }

protected:
    QWidget* FocusInput() const override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BtnClick();
    void OpenFilePick();
    void OpenRegisteredPick();
    void ApplyPick(const TKWLUSPick& Pick);
    TKWLUSPickerCall PickerCall(const QString& KeyEnd);
    QString ControlKey() const;
    void RaiseTextChange();
    void RaiseValueChange();
    void RaiseBothEvents();

    bool KeyDown(QKeyEvent* Event);
    bool KeyUp(QKeyEvent* Event);
    void Enter();
    void EnterWithCache(bool HasCachedRows, bool EnumOnFocus, void (TSVLUS::*Load)());
    void ComboTextEdited(const QString& Text);
    void RowChosen(int Row);
    bool PressesButtonOnEnter() const;

    bool IsMDT() const { return Style_ == TKWSVLUSStyle::LUSStyleMDT; }
    bool IsLUS() const { return Style_ == TKWSVLUSStyle::LUSStyleUDFLUS; }
    bool HasRealRows() const;
    void PadBlankRows();
    void ReplaceRows(const QStringList& Rows);
    void PutComboText(const QString& Text);
    void SetFirstValueID(const QString& RecordID);
    void PlaceButton();

    void RequestDropDownRows();
    void EnumComplete(const QString& ResponseText);
    void EnumFailure(const QString& StatusText, int StatusCode, int RequestID);
    void FillFromMDTReply(const QString& ResponseText);
    void ShowChosenMDTRow(const QStringList& Shown);
    void FillFromLUSReply(const QString& ResponseText);
    int LUSEntryIndex();
    int OwnLUSEntry();
    int MDTRowOf(const QString& RecordID) const;

    QToolButton* Btn;
    TSVTP* EnumTP;  // the drop-down requests; one for the control's life
    TKWSVLUSStyle Style_ = TKWSVLUSStyle::LUSStyleDocumentFilename;
    QString Text_;
    QStringList Value_;
    bool MDTDisplayBtn_ = true;
    bool UDFLUSDisplayBtn_ = true;
    QString MDTID_ = QStringLiteral("0");
    bool Loading_ = false;
    bool ResolvePending_ = true;  // MDT style: the text may name several records
    int LUSIndex_ = 0;            // this field's entry in CachedLUSs, from 1; 0: none yet
};

// Waits, keeping the program's events running, until the control's drop-down request has ended,
// however it ends: rows, failure, or the control going away.
void WaitWhileLoading(TSVLUS* Lookup);

// A lookup set's typed text as an entry form checks it before it sends the value: a text that
// matches no item is checked once more against items fetched afresh, so a value added on the
// server since the list was loaded passes.
enum class TLUSTextCheck { Valid, ValueRequired, NotValid };
TLUSTextCheck RecheckLUSText(TSVLUS* Lookup);
