#include "BrowserViewFactory.h"

#include "DesktopBrowserView.h"
#include "WebEngineBrowserView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcBrowser, "stavlin.client.browser")

namespace {

// The sandbox switches of the page engine itself, which only a person sets.
bool sandboxSwitchedOffByEnvironment()
{
    return qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1")
        || qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
}

// The engine's sandbox runs in an unprivileged user namespace; a kernel setting may forbid them.
bool userNamespacesForbidden()
{
    for (const char* setting : {"/proc/sys/kernel/unprivileged_userns_clone", "/proc/sys/user/max_user_namespaces"}) {
        QFile file(QString::fromLatin1(setting));
        if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == "0")
            return true;
    }
    return false;
}

#if defined(STAVLIN_WEBENGINE)
// The page engine's module lies beside the program in the build folder and in the suite's library
// folder of an installation (STAVLIN_MODULE_FOLDER, relative to the program's folder).
std::unique_ptr<TBrowserView> loadWebEngineView(QWidget* Parent, QString& Why)
{
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(kWebEngineModuleName);
    QString error;
    for (const QString& path : {programFolder.filePath(name),
                                programFolder.filePath(QStringLiteral(STAVLIN_MODULE_FOLDER "/") + name)}) {
        // Never unloaded: the views it makes live as long as the tab.
        QLibrary module(path);
        using TMakeView = TBrowserView* (*)(QWidget*);
        if (const auto make = reinterpret_cast<TMakeView>(module.resolve(kWebEngineViewEntry)))
            return std::unique_ptr<TBrowserView>(make(Parent));
        error = module.errorString();
    }
    Why = QStringLiteral("the page engine is not installed (%1)").arg(error);
    return nullptr;
}
#endif

// Why the engine cannot run on the named windowing platform ("" when it can).
QString pageEngineUnavailableOn(const QString& platform)
{
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return QStringLiteral("the page engine needs a display, and the %1 platform has none").arg(platform);
    if (sandboxSwitchedOffByEnvironment())
        return {};
    if (geteuid() == 0)
        return QStringLiteral("the page engine's sandbox does not run for the root user");
    if (userNamespacesForbidden())
        return QStringLiteral("the system allows no user namespaces, which the page engine's sandbox needs");
    return {};
}

// The platform the application will choose, as Qt reads it: the -platform argument, else the
// environment; "" leaves the choice to Qt, which picks one with a display.
QString platformBeforeStart(const QStringList& arguments)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("-platform"));
    const QString named = option >= 0 && option + 1 < arguments.size() ? arguments[option + 1]
                                                                       : qEnvironmentVariable("QT_QPA_PLATFORM");
    return named.section(u':', 0, 0);
}

}  // namespace

QString PageEngineUnavailableReason()
{
    if (QString why = pageEngineUnavailableOn(QGuiApplication::platformName()); !why.isEmpty())
        return why;
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        return QStringLiteral("the program started without the shared graphics contexts the page engine needs");
    return {};
}

void PreparePageEngine([[maybe_unused]] const QStringList& Arguments)
{
#if defined(STAVLIN_WEBENGINE)
    if (pageEngineUnavailableOn(platformBeforeStart(Arguments)).isEmpty())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
}

std::unique_ptr<TBrowserView> MakeBrowserView(QWidget* Parent, QString& Why)
{
#if defined(STAVLIN_WEBENGINE)
    Why = PageEngineUnavailableReason();
    if (Why.isEmpty()) {
        if (std::unique_ptr<TBrowserView> view = loadWebEngineView(Parent, Why))
            return view;
    }
#else
    Why = QStringLiteral("this build has no page engine");
#endif
    qCInfo(lcBrowser) << "Web pages open in the desktop's web browser:" << Why;
    return std::make_unique<TDesktopBrowserView>(Parent, Why);
}
