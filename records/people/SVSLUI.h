/*
 * Declares the security level editor, which works on the level's text and enforces the range
 * itself.
 */
#pragma once

#include "SVRecordUI.h"

class QSpinBox;

// The security level's editor: a name and a level from 1 to 2147483647.
class TSVSLUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVSLUIFrm();

    // Also the starting level, and the replacement for unreadable text.
    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 2147483647;

    QLabel* LevelLbl;
    QSpinBox* LevelSE;

protected:
    bool CheckInput() override;
    bool InputComplete() const override;
    QStringList WireFields() const override;
    void LoadReply(const QStringList& Fields) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString LevelText() const;
    void SetLevelText(const QString& text);
    // Normalises the text; clamp also forces it into the range.
    void RewriteLevel(bool clamp);
};
