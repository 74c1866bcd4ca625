#pragma once

#include "AnnotationProps.h"

namespace viewer {

// The pen of the freehand and straight lines and of the hollow shapes.
class THollowPropsFrm : public TPenPropsFrm {
    Q_OBJECT

public:
    THollowPropsFrm();
    void DrawPreview() override;
};

}  // namespace viewer
