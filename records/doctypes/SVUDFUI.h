#pragma once

#include "SVRecordUI.h"

#include <QGroupBox>

#include <QAbstractSpinBox>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TSVDTP;
class TSVLUS;

// An integer edit with arrows that may also be empty: an empty edit has no value, which a spin box
// showing 0 could not tell from a typed 0. The bounds limit the arrows and what leaving the edit
// keeps; a bound that is not set limits nothing.
class TSVUDFSpin : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit TSVUDFSpin(QWidget* Parent);

    QString Text() const;
    void SetText(const QString& Text);
    void Clear() { SetText(QString()); }
    // None while the edit is empty or holds no whole number.
    std::optional<int> Value() const;
    void SetLowerBound(std::optional<int> Bound) { lower_ = Bound; }
    void SetUpperBound(std::optional<int> Bound) { upper_ = Bound; }
    std::optional<int> LowerBound() const { return lower_; }
    std::optional<int> UpperBound() const { return upper_; }

    void stepBy(int Steps) override;
    QValidator::State validate(QString& Input, int& Position) const override;

Q_SIGNALS:
    void Changed();

protected:
    StepEnabled stepEnabled() const override;

private:
    int Clamped(qint64 Value) const;
    void KeepWithinBounds();

    std::optional<int> lower_;
    std::optional<int> upper_;
};

class QRadioButton;

// What a descendant record takes of a field or lookup set its ancestor has set: "0" inherit the
// ancestor's value, "1" blank, "2" revert to the default value.
class TSVDRIGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit TSVDRIGroup(QWidget* Parent);

    QRadioButton* DRIRB0;
    QRadioButton* DRIRB1;
    QRadioButton* DRIRB2;

    QString WireText() const;
    // An unknown text leaves the choice as it was.
    void SetWireText(const QString& Text);
};

// A hidden button that only carries the picture the field editors put on their lookup controls'
// buttons.
QPushButton* NewLookupGlyphBtn(QWidget* Parent, const char* Name);

// The editor of a text, integer, date or Boolean field. The controls of every format exist for the
// life of the window; choosing a format shows that format's controls and empties all of them, the
// name included.
class TSVUDFUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVUDFUIFrm();

    QLabel* FormatLbl;
    QComboBox* FormatCB;
    QGroupBox* GB;
    TSVDRIGroup* DRIGB;

    QLabel* MinLbl;
    TSVUDFSpin* MinSpin;
    QLabel* MaxLbl;
    TSVUDFSpin* MaxSpin;
    QLabel* DefaultLbl;
    QLineEdit* DefaultTxt;
    QCheckBox* DefaultChk;
    TSVUDFSpin* DefaultSpin;
    TSVDTP* DefaultDTP;
    QCheckBox* RequiredChk;
    QCheckBox* InheritFNChk;
    QCheckBox* TriggerChk;
    TSVLUS* TriggerUDFLUS;  // the date field whose date sets this one's
    QPushButton* LUSGlyphBtn;
    QLabel* OffsetLbl;
    TSVUDFSpin* OffsetSpin;
    QLabel* DaysLbl;

    // What the view and create states add to the family's.
    void PrepareViewUDF();
    void PrepareCreateUDF();

    void FormatCBSelect();

protected:
    QStringList WireFields() const override;
    void LoadReply(const QStringList& Fields) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateFormatControls();
    void PlaceFormatControls();
    void ClearFormatControls();
    void ShowFormatControls(int Format);
    QString DefaultWireText(int Format) const;
    QString InheritanceWireText() const;
    void LoadDefault(int Format, const QString& Value);
    void MinSpinChange();
    void MaxSpinChange();
    void InheritFNChkClick();
    QString TriggerUDFID() const;
};
