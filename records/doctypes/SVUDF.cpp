/*
 * Describes user-defined fields, translates their format numbers, and opens their editor. GetUDF
 * and CreateUDF send the request through the base class without showing, then prepare the form and
 * show it last; DeleteUDF needs no such preparation and leaves the showing to the base class.
 */
#include "SVUDF.h"

#include "SVUDFUI.h"

const TSVRecordFamily& UDFFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("UDF"),
        .DisplayName = QStringLiteral("User-Defined Field"),
        .PluralName = QStringLiteral("User-Defined Fields"),
        .ModifyName = QStringLiteral("UDF"),
        .MethodEnum = TKWMethod::MethodEnumUDFs,
        .MethodGet = TKWMethod::MethodGetUDF,
        .MethodCreate = TKWMethod::MethodCreateUDF,
        .MethodModify = TKWMethod::MethodModifyUDF,
        .MethodDelete = TKWMethod::MethodDeleteUDF,
        .RecordClientSize = {297, 359},
        .RecordMinimumSize = {305, 386},
        .RecordFallbackSize = {313, 395},
        .ListClientSize = {457, 430},
        .ListFallbackSize = {465, 457},
        .Columns = {{QStringLiteral("Name"), 150, false},
                    {QStringLiteral("Format"), 70, true},
                    {QStringLiteral("Min"), 50, true},
                    {QStringLiteral("Max"), 50, true},
                    {QStringLiteral("Default"), 100, false}},
    };
    return family;
}

QString UDFFormatCaption(const QString& FormatValue)
{
    static const QStringList captions{QStringLiteral("Text"), QStringLiteral("Integer"), QStringLiteral("Date"),
                                      QStringLiteral("Boolean"), QStringLiteral("Lookup Set")};
    bool ok = false;
    const int format = FormatValue.toInt(&ok);
    // The format number is the index into the captions, so their order matters: "4" gives Lookup
    // Set, while "7" and "abc" come back unchanged.
    return ok && format >= 0 && format < captions.size() ? captions.at(format) : FormatValue;
}

QString UDFFormatValue(TKWUDFFormat Format)
{
    return QString::number(static_cast<int>(Format));
}

TSVUDFUIFrm* TSVUDF::UDFForm() const
{
    // The cast is unchecked and relies on NewForm making no other kind of form.
    return static_cast<TSVUDFUIFrm*>(Form());
}

// The family prepares and sends without showing; the field form then takes the state of the
// command before it is shown.
int TSVUDF::ShowPrepared(bool Show, bool Modal)
{
    // Without showing there is no modal result, so the caller gets 0.
    return Show ? TSVRecord::Show(Modal) : 0;
}

int TSVUDF::GetUDF(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    // This must come before UDFForm, whose result is used without a null test.
    Get(IDText, CallerTP, false, false);
    UDFForm()->PrepareViewUDF();
    return ShowPrepared(Show, Modal);
}

int TSVUDF::CreateUDF(TSVTP* CallerTP, bool Show, bool Modal)
{
    Create(CallerTP, false, false);
    UDFForm()->PrepareCreateUDF();
    return ShowPrepared(Show, Modal);
}

int TSVUDF::DeleteUDF(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    return Delete(IDText, CallerTP, Show, Modal);
}

std::unique_ptr<TSVRecordUIFrm> TSVUDF::NewForm() const
{
    return std::make_unique<TSVUDFUIFrm>();
}
