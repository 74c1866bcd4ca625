#pragma once

#include "SVFormats.h"
#include "SVTKWAlerts.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What a saved-search or resource file makes, by its extension.
enum TKWSavedSearchKind : std::uint8_t {
    SavedSearchKindSearch = 0,
    SavedSearchKindURL = 1,
    SavedSearchKindFile = 2,
    SavedSearchKindFolder = 3,
};

// The single byte that stands for "today" in a stored query.
inline constexpr QChar kTodayMarker = QChar(0x01);

// One saved search or resource of the toolbar. An empty Name is a deleted entry whose index
// stays taken until the next toolbar build.
struct TKWTBSS {
    QPointer<QAbstractButton> Button;
    QString Name;
    QStringList Criteria;  // the lines of the entry's file
    QStringList MDTQuery;  // the criterion blocks of "<name>.mdtss"
    std::uint8_t Kind = SavedSearchKindSearch;
    QString URL;
    QString FilePath;
    QString FolderPath;
    // The dynamic dates, one item a date in each: comparison (-1 static, 0 "<=", 1 "=", 2 ">="),
    // the date's position in the query, its days, its mode (0 static, 1 before today, 2 after).
    QStringList DateRangeKinds;
    QStringList DateSlots;
    QStringList DateOffsets;
    QStringList DateDirections;
    TKWAlert Alert;
};

// "<from> <to>" of a dynamic date: Direction 1 counts Days back from Today, 2 forward; RangeKind
// 0 runs between that day and today, 1 is that day alone, 2 runs from it to the calendar's end
// (back to its start before today).
QString DynamicDateRange(int Direction, int RangeKind, int Days, TDateTime Today);

// A stored query's text as a run reads it: each today marker becomes Today in the session's short
// date format, then the text is read as comma text.
QStringList StoredQueryParams(const QString& Text, TDateTime Today);

// The query as a saved search stores it: each whole date value equal to Today (a parameter, a side
// of a range, the value of a date block) becomes the today marker; other text that merely
// contains today's date (11/12/2024 against 1/12/2024) is left alone.
QStringList MarkTodayInQuery(const QStringList& Params, const QString& Today);
// The same for a query of criterion blocks only (a master-document-type records query).
QStringList MarkTodayInCriteria(const QStringList& Blocks, const QString& Today);

// The stored query of a saved search as a run sends it before the run's own slots: each today
// marker becomes Today in the session's short date format and the dynamic dates their ranges.
// Nothing, with Error set, when a dynamic date is malformed (a run then sends nothing).
std::optional<QStringList> SavedSearchParams(const TKWTBSS& Search, TDateTime Today, QString& Error);
