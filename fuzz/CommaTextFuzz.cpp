// Any bytes from the server must read without a fault, and whatever was read must write back to
// text that reads as the same items, for plain lists and for list replies alike.

#include "AnsiCodePage.h"
#include "CommaText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = platform::FromAnsi(QByteArrayView(data, qsizetype(size)));

    const QStringList items = ReadCommaText(text);
    if (ReadCommaText(WriteCommaText(items)) != items)
        __builtin_trap();

    const QList<QStringList> rows = ReadListReply(text);
    if (ReadListReply(WriteListReply(rows)) != rows)
        __builtin_trap();
    return 0;
}
