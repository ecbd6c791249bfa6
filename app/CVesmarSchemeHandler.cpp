#include "app/CVesmarSchemeHandler.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "app/Resources.h"
#include "report/ChartImage.h"
#include "report/ChartQuery.h"
#include "report/ChartService.h"

namespace vesmar {
namespace {

QString ChartServiceBase() {
    return QString::fromUtf16(ChartServiceBaseUrl.data(),
                              static_cast<qsizetype>(ChartServiceBaseUrl.size()));
}

void Reply(QWebEngineUrlRequestJob* job, const QByteArray& mimeType, QByteArray body) {
    auto* buffer = new QBuffer(job);  // the job owns the reply's data
    buffer->setData(std::move(body));
    job->reply(mimeType, buffer);
}

}  // namespace

void RegisterVesmarScheme() {
    QWebEngineUrlScheme scheme(kVesmarScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local and secure: the page and its images come from the program itself; nothing from
    // the network may load them.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl PageUrl() { return QUrl(QStringLiteral("vesmar://app/page.html")); }

std::optional<QString> ChartQueryOf(const QUrl& url, const QString& chartBaseUrl) {
    const QUrl base(chartBaseUrl);
    if (url.scheme() != base.scheme() || url.host() != base.host() ||
        url.path() != base.path() + QStringLiteral("/chart")) {
        return std::nullopt;
    }
    // QUrl treats '|' and "%7C" alike; keeping '|' literal keeps the label separators, at the
    // price of splitting a caption that contained a '|' of its own (unless the query is one of
    // the shown panes', see ChartQueryFor).
    return url.query(QUrl::EncodeSpaces | QUrl::EncodeUnicode | QUrl::EncodeReserved);
}

QString ChartQueryKey(const QUrl& url) {
    // Decoded until nothing changes: QUrl escapes every '%' again when it meets a stray one,
    // which the engine may or may not have done before it.
    std::string query = url.query(QUrl::FullyEncoded).toStdString();
    for (int pass = 0; pass < 4; ++pass) {
        std::string decoded = PercentDecode(query);
        if (decoded == query) break;
        query = std::move(decoded);
    }
    return QString::fromStdString(query);
}

void CVesmarSchemeHandler::SetShownChartQueries(const QStringList& queries) {
    m_shownQueries.clear();
    for (const QString& query : queries) {
        m_shownQueries.insert(
            ChartQueryKey(QUrl(ChartServiceBase() + QStringLiteral("/chart?") + query)), query);
    }
}

std::optional<QString> CVesmarSchemeHandler::ChartQueryFor(const QUrl& url) const {
    std::optional<QString> query = ChartQueryOf(url, ChartServiceBase());
    if (!query) return std::nullopt;
    const auto shown = m_shownQueries.constFind(ChartQueryKey(url));
    if (shown != m_shownQueries.constEnd()) return *shown;
    return query;
}

void CVesmarSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (url == PageUrl()) {
        QFile page(QString::fromLatin1(kPageResource));
        if (!page.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        Reply(job, QByteArrayLiteral("text/html"), page.readAll());
        return;
    }
    const std::optional<QString> query = ChartQueryFor(url);
    if (!query) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const std::string svg = RenderChartSvg(query->toStdString());
    emit chartDrawn(*query);
    Reply(job, QByteArrayLiteral("image/svg+xml"),
          QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
}

}  // namespace vesmar
