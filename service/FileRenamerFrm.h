#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace service {

class TServiceContext;

// The File Renamer's state: the folder tree it works in and the two flags of a run.
struct TKWHopperly_FileRenamer {
    QString SrcPath;
    bool Running = false;
    // Stop was clicked; read between index lines.
    bool StopRequested = false;
};

// One search-and-replace pair of an index file, or the reason its line cannot be used.
struct TRenamePair {
    QString Search;
    QString Replace;
    // The line as the error file reports it when it cannot be used; "" for a usable pair.
    QString Refusal;
};

// Reads one index line into a pair. A blank line gives nothing: it would otherwise repeat the
// line before it. A replace text that could lead out of the PDF's own folder is refused.
std::optional<TRenamePair> ParseRenameLine(const QString& Line);

// The File Renamer: renames the PDFs below a folder by the search-and-replace pairs of an index
// file found in the same tree. A run goes on inside the Start click, letting the service's timers
// run between files, until its pairs are done or Stop is clicked.
class TFileRenamerFrm : public QWidget {
    Q_OBJECT

public:
    explicit TFileRenamerFrm(TServiceContext& Context, QWidget* Parent = nullptr);

    // The registry key of its one setting, "Src_Path".
    static QString KeyBelow(const QString& SettingsKey);

    const TKWHopperly_FileRenamer& State() const { return state_; }

    QLineEdit* SrcDirLE = nullptr;
    QToolButton* SrcDirBtn = nullptr;
    QPushButton* StartBtn = nullptr;
    QLabel* StatusLbl = nullptr;
    QProgressBar* StatusPB = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void SrcDirLEChange();
    void StartBtnClick();
    void Run();
    // Applies one pair to every PDF of the list, which then holds the new names; the error lines
    // it adds. Matched tells whether any name held the search text.
    QStringList ApplyPair(const TRenamePair& Pair, QStringList& PDFs, bool& Matched);
    void EndRun();
    bool StopNow() const;

    TServiceContext& context_;
    TKWHopperly_FileRenamer state_;
};

}  // namespace service
