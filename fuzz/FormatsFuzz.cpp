// Dates, times and numbers read and written under any session formats: the login reply sets the
// formats, and the server, files and the user hand over the texts and masks.

#include "SVFormats.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Takes at most 64 bytes and reads them as UTF-8, so invalid bytes arrive as replacement
// characters.
QString text(FuzzedDataProvider& input)
{
    return QString::fromStdString(input.ConsumeRandomLengthString(64));
}

// Any UTF-16 unit can come out, a null or half a surrogate pair included.
QChar character(FuzzedDataProvider& input)
{
    return QChar(input.ConsumeIntegral<char16_t>());
}

// The order of the draws decides which input bytes feed which setting, so moving a line changes
// what saved inputs mean. Used-up input still gives settings: empty texts, null separators and a
// window of 0.
TFormatSettings settings(FuzzedDataProvider& input)
{
    TFormatSettings formats;
    formats.ShortDateFormat = text(input);
    formats.LongDateFormat = text(input);
    formats.ShortTimeFormat = text(input);
    formats.LongTimeFormat = text(input);
    formats.DateSeparator = character(input);
    formats.TimeSeparator = character(input);
    formats.TimeAMString = text(input);
    formats.TimePMString = text(input);
    formats.DecimalSeparator = character(input);
    formats.ThousandSeparator = character(input);
    formats.TwoDigitYearCenturyWindow = input.ConsumeIntegralInRange(0, 99);
    return formats;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const TFormatSettings formats = settings(input);
    const QString mask = text(input);
    // This draw gives finite numbers only, so infinities and NaN do not reach the formatters.
    const double value = input.ConsumeFloatingPoint<double>();
    // Takes all that is left, so it must stay the last draw.
    const QString read = QString::fromStdString(input.ConsumeRemainingBytesAsString());

    (void)StrToDate(read, formats);
    (void)StrToTime(read, formats);
    (void)StrToDateTime(read, formats);
    (void)StrToFloat(read, formats);
    (void)FormatFloat(mask, value, formats);
    (void)FormatDateTime(mask, value, formats);
    return 0;
}
