// Any bytes from the server must read without a fault, and whatever was read must write back to
// text that reads as the same items, for plain lists and for list replies alike; a list reply must
// read as its rows' comma text read one by one, and lines of comma text as each line read on its
// own. The views of a reader must still hold its items when the whole text has been read.

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "SVTKWCaches.h"
#include "SVTKWText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = platform::FromAnsi(QByteArrayView(data, qsizetype(size)));

    const QStringList items = ReadCommaText(text);
    if (ReadCommaText(WriteCommaText(items)) != items)
        __builtin_trap();

    CommaTextReader reader(text);
    QList<QStringView> views;
    QStringView view;
    while (reader.next(view))
        views.append(view);
    if (views.size() != items.size())
        __builtin_trap();
    for (qsizetype i = 0; i < views.size(); ++i) {
        if (views[i] != items[i])
            __builtin_trap();
    }

    const QList<QStringList> rows = ReadListReply(text).toLists();
    // The reply's reader takes cells from the quoted rows where they stand: the same as undoing
    // each row's quotes and reading its comma text.
    if (!IsEmptyListReply(text)) {
        QList<QStringList> rowsOneByOne;
        for (const QString& row : ReadCommaText(text))
            rowsOneByOne.append(ReadCommaText(row));
        if (rowsOneByOne != rows)
            __builtin_trap();
    }
    if (ReadListReply(WriteListReply(rows)).toLists() != rows)
        __builtin_trap();
    // The document-type list: a type a row, its ID and name the row's first two cells, bounded.
    const QList<TKWCachedDT> types = ReadDTList(text);
    if (types.size() != std::min(rows.size(), kMaxListedDTs))
        __builtin_trap();
    for (qsizetype i = 0; i < types.size(); ++i)
        if (types[i].ID != rows[i].value(0) || types[i].Name != rows[i].value(1))
            __builtin_trap();

    QList<QStringList> linesOneByOne;
    for (const QString& line : LinesOfText(text))
        linesOneByOne.append(ReadCommaText(line));
    if (ReadCommaTextLines(text).toLists() != linesOneByOne)
        __builtin_trap();
    return 0;
}
