#pragma once

#include <QImage>
#include <QSize>

// Resamples a picture to Size with the Mitchell-Netravali filter (B = C = 1/3, support 2), one
// direction after the other: sharper than a box or bilinear filter, with little ringing. When
// shrinking, the filter is widened by the ratio so every source pixel counts. Edges repeat their
// last pixel. A source more than eight times the target in a direction is first averaged down to
// eight times it, so the work and memory stay those of the target's size. The result is
// premultiplied ARGB; a null picture or an empty size gives a null one.
QImage ResampleMitchell(const QImage& Source, const QSize& Size);
