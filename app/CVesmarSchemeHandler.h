// The program's own URL scheme, "vesmar": it serves the report page (vesmar://app/page.html)
// and draws the report's chart images locally (ChartServiceBaseUrl + "/chart?<query>"), so the
// web view needs no network.
#pragma once

#include <QHash>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <optional>

namespace vesmar {

inline constexpr char kVesmarScheme[] = "vesmar";

// Registers the scheme with the web engine. Must run before the QApplication is constructed.
void RegisterVesmarScheme();

// The address the main window loads its page from.
QUrl PageUrl();

// The query of a chart request as QUrl gives it: percent-escapes kept, label separators '|'
// literal (and so a label's own "%7C" too: CVesmarSchemeHandler::ChartQueryFor puts the shown
// panes' queries back). Nothing when url is not a chart request of the chart service base.
std::optional<QString> ChartQueryOf(const QUrl& url, const QString& chartBaseUrl);

// The form under which a chart query is looked up: percent-decoded until nothing is left to
// decode, so that whatever the engine and QUrl escape or unescape on the way ('|' and "%7C"
// alike, a stray '%' and "%25") reads the same.
QString ChartQueryKey(const QUrl& url);

class CVesmarSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // The chart queries exactly as the shown panes wrote them, replacing the earlier ones. A
    // request whose query reads the same as one of them is drawn from that query, since QUrl
    // cannot tell a label's escaped "%7C" from the '|' that separates labels.
    void SetShownChartQueries(const QStringList& queries);

    // The query the chart renderer gets for a chart request: the shown query it stands for,
    // else its own query as ChartQueryOf reads it. Nothing when url is not a chart request.
    std::optional<QString> ChartQueryFor(const QUrl& url) const;

    void requestStarted(QWebEngineUrlRequestJob* job) override;

  signals:
    // A chart was drawn from this query.
    void chartDrawn(const QString& query);

  private:
    QHash<QString, QString> m_shownQueries;  // by ChartQueryKey
};

}  // namespace vesmar
