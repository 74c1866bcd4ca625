/*
 * Describes the container family and requests one level of containers for the picker window. Only
 * the enumeration method is set; the family's other methods stay MethodInvalid.
 */
#include "SVContainers.h"

#include "SVContainersUI.h"
#include "SVTP.h"

const TSVRecordFamily& ContainerFamily()
{
    // Built on the first call and kept until the program ends, so the reference may be held.
    static const TSVRecordFamily family = [] {
        TSVRecordFamily f;
        f.X = QStringLiteral("Container");
        f.DisplayName = QStringLiteral("Container");
        f.PluralName = QStringLiteral("Containers");
        f.MethodEnum = TKWMethod::MethodEnumContainers;
        return f;
    }();
    return family;
}

int TSVContainers::EnumContainers(TSVTP* CallerTP, const QString& ParentID, bool Show, bool Modal)
{
    // Whatever the parent, the reply fills the top level, which is known by ID 0.
    return Request(CallerTP, Show, Modal, [&ParentID](TSVTP& tp) {
        // With ParentID "7" the server is asked for the children of 7, yet they replace the tree's
        // top level.
        tp.ID = 0;
        tp.PostParams = {ParentID};
    });
}

std::unique_ptr<TSVPickerUIFrm> TSVContainers::NewForm() const
{
    return std::make_unique<TSVContainersUIFrm>();
}
