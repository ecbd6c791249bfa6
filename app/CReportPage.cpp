/*
 * Sets up a web page with most web features switched off and registers the bridge on a web channel
 * bound to the isolated world. Two scripts are injected into that world: Qt's qwebchannel.js at
 * document creation, then the program's bridge script once the document is ready. Navigation is
 * limited to a typed load of the program's own page URL in the main frame, and every new-window
 * request is refused.
 */
#include "app/CReportPage.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "app/CPageBridge.h"
#include "app/CVesmarSchemeHandler.h"
#include "app/Resources.h"

namespace vesmar {
namespace {

QString ReadResource(const QString& path) {
    QFile file(path);
    // A resource that cannot be opened gives an empty script source, not an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript BridgeScript(const QString& name, const QString& resource,
                              QWebEngineScript::InjectionPoint point) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(ReadResource(resource));
    script.setInjectionPoint(point);
    script.setWorldId(CReportPage::kBridgeWorld);
    // The scripts run only in the top frame, never in embedded frames.
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace

CReportPage::CReportPage(QWebEngineProfile* profile, CPageBridge* bridge, QObject* parent)
    : QWebEnginePage(profile, parent), m_pChannel(new QWebChannel(this)) {
    QWebEngineSettings* web = settings();
    // Only the page's own scripts are switched off; the bridge's world still runs.
    web->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    web->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    web->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    web->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    web->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    web->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    web->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    web->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    web->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    web->setAttribute(QWebEngineSettings::WebGLEnabled, false);

    m_pChannel->registerObject(QStringLiteral("host"), bridge);
    // The channel is bound to kBridgeWorld, so only scripts in that world can reach the host
    // object.
    setWebChannel(m_pChannel, kBridgeWorld);
    // This is injected at DocumentCreation, which comes before the bridge script's DocumentReady,
    // so the channel library already exists when the bridge script runs.
    scripts().insert(BridgeScript(QStringLiteral("qwebchannel"),
                                  QStringLiteral(":/qtwebchannel/qwebchannel.js"),
                                  QWebEngineScript::DocumentCreation));
    scripts().insert(BridgeScript(QStringLiteral("vesmar-bridge"),
                                  QString::fromLatin1(kBridgeScriptResource),
                                  QWebEngineScript::DocumentReady));
}

// A clicked link arrives as NavigationTypeLinkClicked and is refused. A typed load of PageUrl into
// a subframe also fails the isMainFrame test.
bool CReportPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The one navigation the program makes itself: loading its page. A reload would empty the
    // panes, a followed link or a dropped file would replace the report.
    return isMainFrame && type == NavigationTypeTyped && url == PageUrl();
}

// Returning nullptr refuses every popup and new-window request.
QWebEnginePage* CReportPage::createWindow(WebWindowType) { return nullptr; }

}  // namespace vesmar
