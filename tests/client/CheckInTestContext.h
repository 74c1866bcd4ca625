/*
 * Holds an in-memory results tree for the check-in tests, along with builders for entry-form text.
 * Rows live in one map by tag and their parent links in another, so the code under test can read
 * and change cells while a test looks at the maps directly. Plain fields supply what the user
 * would have focused, checked or chosen, and counters record requests that have no other effect
 * here.
 */
#pragma once

#include "CheckInContext.h"
#include "CommaText.h"

#include <QMap>

// The results as the check-in windows change them, kept in a map: the check-in tests' stand-in
// for the main window.
class FakeCheckInContext : public TCheckInContext {
public:
    TSVTP* tp = nullptr;
    QMap<qint64, TResultsRowText> rows;
    QMap<qint64, qint64> parents;
    QList<qint64> checked;
    qint64 focused = 0;
    qint64 target = 0;
    bool applyToSelected = false;
    bool crc = false;
    QStringList filter;
    QString udfConfig;
    int dropReleases = 0;
    int retrievals = 0;  // automatic document retrievals asked for

    TSVTP* SessionTP() override { return tp; }
    QWidget* OwnerWindow() override { return nullptr; }
    bool CRCMode() const override { return crc; }
    bool HasResultsRow(qint64 Tag) const override { return rows.contains(Tag); }
    QString ResultsCell(qint64 Tag, int Column) const override { return rows.value(Tag).Cells.value(Column); }
    void SetResultsCell(qint64 Tag, int Column, const QString& Text) override
    {
        // An unknown tag gets a new row here, and the loop pads short rows with empty cells:
        // writing column 4 of an empty row leaves five cells.
        QStringList& cells = rows[Tag].Cells;
        while (cells.size() <= Column)
            cells.append(QString());
        cells[Column] = Text;
    }
    QList<qint64> ChildTags(qint64 Tag) const override { return parents.keys(Tag); }
    qint64 ParentTag(qint64 Tag) const override { return parents.value(Tag); }
    void AddResultsRow(qint64 ParentTag, const TResultsRowText& Row) override
    {
        rows.insert(Row.Tag, Row);
        parents.insert(Row.Tag, ParentTag);
    }
    // The placeholder gets a parent link but no entry in rows, so this call does not make
    // HasResultsRow true for it. Its tag is fixed, so a second call moves it to the new parent.
    void AddPlaceholderRow(qint64 ParentTag) override { parents.insert(kPlaceholderTag, ParentTag); }
    void ChangeResultsRow(const TResultsRowText& Row) override
    {
        const QString check = rows.value(Row.Tag).Cells.value(0);
        rows[Row.Tag] = Row;
        // The check state in cell 0 is saved before the row is replaced and put back after. Row
        // must bring at least one cell, since none is added here.
        rows[Row.Tag].Cells[0] = check;
    }
    void RemoveResultsRow(qint64 Tag) override { rows.remove(Tag); }
    void FitUDFColumns(const QString& Config, QList<TResultsRowText>&) override { udfConfig = Config; }
    int UDFColumnNamed(const QString& UpperName) const override
    {
        const QList<TUDFColumn> columns = ReadUDFColumnConfig(udfConfig);
        for (int i = 0; i < columns.size(); ++i) {
            // Just the configured name is uppercased, so UpperName must already be upper case. The
            // second configured column gives FirstUDF + 1, an unknown name -1.
            if (columns[i].Name.toUpper() == UpperName)
                return ResultsColumn::FirstUDF + i;
        }
        return -1;
    }
    void RecordsCreated(bool) override {}
    void SyncTypeIcons(bool) override {}
    qint64 FocusedTag() const override { return focused; }
    QList<qint64> CheckedRecordTags() const override { return checked; }
    bool ModifySelectedRecords() const override { return applyToSelected; }
    void RetrieveFocusedDocument() override { ++retrievals; }
    qint64 TargetNode() const override { return target; }
    QString DropFile() const override { return {}; }
    void ReleaseDropFile() override { ++dropReleases; }
    QStringList SavedSearchFieldFilter() const override { return filter; }
    void ClearSavedSearchFieldFilter() override { filter.clear(); }
    bool DeleteLocalCopyOnUpload() const override { return true; }
    bool SendToRecycleBin() const override { return false; }
    QLabel* ActiveStatusLabel() override { return nullptr; }
    QProgressBar* ActiveStatusBar() override { return nullptr; }
};

inline QString Line(const QStringList& items)
{
    return WriteCommaText(items);
}

inline QString EntryForm(const QList<QStringList>& fields)
{
    // Each Line call quotes the level inside it, so the nesting depth is part of the format. Five
    // fixed items come first and each field adds one: kSimpleForm gives 5 + 4 = 9.
    QStringList lines{"2", Line({Line({Line({"7", "Staff"})})}), Line({Line({Line({"11", "A"}), Line({"4", "B"})})}),
                      "3", "4"};
    for (const QStringList& field : fields)
        lines.append(Line(field));
    return WriteCommaText(lines);
}

inline const QList<QStringList> kSimpleForm = {
    {"-2,", "Title", "-2"},
    {"12,", "Invoice No", "0", "", "0", "0"},
    {"14,", "Paid", "3", "0"},
    {"-11,", "Document", "-11"},
};

inline QString SimpleEntryForm()
{
    return EntryForm(kSimpleForm);
}

inline const QString kCRLF = QStringLiteral("\r\n");
inline const QString kKeep = QString(QChar(1));
