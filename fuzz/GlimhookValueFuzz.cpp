// The value another program's edit field (through the hook) or the clipboard hands the lookup,
// read by the format of the chosen query's field. The first byte picks the format (-1 to 6, the
// known ones and beyond); the rest is the field's ID, a line end, then the value as UTF-8.
// Checked on every input: a refused value appends nothing and comes with its reason, an accepted
// one exactly the field block (ID, format, value, each ended by CR LF) with no line break inside
// the value.

#include "FuzzSupport.h"

#include "GlimhookLookup.h"

#include "SVFormats.h"
#include "SVTP.h"

#include <QWidget>

#include <cstddef>
#include <cstdint>

namespace {

class FuzzGlimhookWindow final : public TGlimhookWindow {
public:
    QWidget* GlimhookOwner() override { return &owner; }
    QPoint GlimhookPopupPosition() const override { return {}; }
    QString ContainerFilterCode() const override { return QStringLiteral("0"); }
    void UseGlimhookQuery(const QStringList&) override {}
    void ShowListResults(const QString&) override {}
    void BringGlimhookResultsForward() override {}
    void ForgetLayoutReloadAndSourceDocs() override {}
    TSVTP& GlimhookConfigTP() override { return tp; }

    QWidget owner;
    TSVTP tp;
};

TGlimhookLookup& Lookup()
{
    static FuzzGlimhookWindow* window = [] {
        TFormatSettings formats;
        formats.ShortDateFormat = QStringLiteral("m/d/yyyy");
        SetFormatSettings(formats);
        return new FuzzGlimhookWindow;
    }();
    static auto* lookup = new TGlimhookLookup(window->tp, *window);
    return *lookup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    StartFuzzApplication();
    const int format = int(data[0] % 8) - 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString fieldID = lineEnd < 0 ? text : text.left(lineEnd);
    const QString value = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);

    QStringList list{QStringLiteral("slot")};
    QString refusal;
    const bool parsed = Lookup().ParseGlimhookValue(list, fieldID, value, format, &refusal);
    // A refused value is always told why: the lookup shows the reason instead of doing nothing.
    if (!parsed && (list.size() != 1 || refusal.isEmpty()))
        __builtin_trap();
    if (parsed) {
        const QString prefix = fieldID + QStringLiteral("\r\n") + QString::number(format) + QStringLiteral("\r\n");
        if (list.size() != 2 || !list[1].startsWith(prefix) || !list[1].endsWith(QStringLiteral("\r\n")))
            __builtin_trap();
        const QStringView sent = QStringView(list[1]).sliced(prefix.size()).chopped(2);
        if (sent.contains(u'\r') || sent.contains(u'\n'))
            __builtin_trap();
    }
    RunPendingEvents();
    return 0;
}
