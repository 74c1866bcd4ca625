#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// An icon file of one colour, 16 x 16, as the server hands icons out.
inline QByteArray IcoBytes(QRgb Colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "ICO");
    return buffer.data();
}
