// The program's own URL scheme, "vesmar": it serves the report page (vesmar://app/page.html)
// and draws the report's chart images locally (ChartServiceBaseUrl + "/chart?<query>"), so the
// web view needs no network.
#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <optional>

namespace vesmar {

inline constexpr char kVesmarScheme[] = "vesmar";

// Registers the scheme with the web engine. Must run before the QApplication is constructed.
void RegisterVesmarScheme();

// The address the main window loads its page from.
QUrl PageUrl();

// The query of a chart request as the chart renderer reads it: percent-escapes kept, label
// separators '|' literal. Nothing when url is not a chart request of the chart service base.
std::optional<QString> ChartQueryOf(const QUrl& url, const QString& chartBaseUrl);

class CVesmarSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace vesmar
