// The web page that shows the report: it loads the program's own page and nothing else (no
// links followed, no dropped files, no new windows, no reload that would empty the panes), runs
// no script of the page's own, and carries the click/HTML bridge in an isolated script world.
#pragma once

#include <QWebEnginePage>
#include <QWebEngineScript>

class QWebChannel;

namespace vesmar {

class CPageBridge;

class CReportPage : public QWebEnginePage {
    Q_OBJECT
  public:
    // The profile must outlive the page; the bridge becomes the channel's object "host".
    CReportPage(QWebEngineProfile* profile, CPageBridge* bridge, QObject* parent = nullptr);

    // The script world the bridge lives in.
    static constexpr quint32 kBridgeWorld = QWebEngineScript::ApplicationWorld;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

  private:
    QWebChannel* m_pChannel;  // child
};

}  // namespace vesmar
