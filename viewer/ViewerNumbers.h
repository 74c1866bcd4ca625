#pragma once

#include <QString>

#include <cmath>
#include <optional>

// How the viewer's windows read and round numbers.

namespace viewer {

// Half to even (0.5 to 0, 1.5 to 2), as the page sizes and the annotations were always rounded.
inline int RoundEven(double Value)
{
    return int(std::nearbyint(Value));
}

// A whole number other than 0, as the page, zoom and pen width boxes take it.
inline std::optional<int> WholeNumber(const QString& Text)
{
    bool ok = false;
    const int number = Text.trimmed().toInt(&ok);
    return ok && number != 0 ? std::optional<int>(number) : std::nullopt;
}

}  // namespace viewer
