#include "HollowProps.h"

#include <QPainter>

namespace viewer {

THollowPropsFrm::THollowPropsFrm() : TPenPropsFrm(QStringLiteral("HollowPropsFrm"), QStringLiteral("Hollow Props")) {}

// A hollow shape is drawn without a brush, so what lies inside it stays as it was.
void THollowPropsFrm::DrawPreview()
{
    QImage preview = ClearedPreview();
    QPainter painter(&preview);
    painter.setPen(PreviewPen());
    painter.setBrush(Qt::NoBrush);
    DrawPreviewShape(painter, Tag);
    painter.end();
    SetPreview(preview);
}

}  // namespace viewer
