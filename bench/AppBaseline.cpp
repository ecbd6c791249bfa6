// Baselines for the memory of the running program: the same Qt window with a bare web view on
// an empty page ("webview"), or with a plain label and no web engine at all ("widget").
// bench/app_memory.sh measures them the way it measures vesmar.
#include <QApplication>
#include <QLabel>
#include <QWebEngineView>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool webView = argc < 2 || std::strcmp(argv[1], "widget") != 0;
    std::unique_ptr<QWidget> window;
    if (webView) {
        auto view = std::make_unique<QWebEngineView>();
        view->setUrl(QUrl(QStringLiteral("about:blank")));
        window = std::move(view);
    } else {
        window = std::make_unique<QLabel>(QStringLiteral("baseline"));
    }
    window->setWindowTitle(QStringLiteral("Logging Application Time (baseline)"));
    window->resize(1095, 735);
    window->show();
    return app.exec();
}
