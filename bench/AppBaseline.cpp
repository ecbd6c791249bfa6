// Baselines for the memory of the running program: the same Qt window holding a bare web view
// on an empty page (app_baseline_webview), or a plain label in a program that does not link
// the web engine at all (app_baseline_widget). bench/app_memory.sh measures them like vesmar.
#include <QApplication>
#include <QLabel>
#include <memory>

#ifdef VESMAR_BASELINE_WEBVIEW
#include <QWebEngineView>
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
#ifdef VESMAR_BASELINE_WEBVIEW
    auto window = std::make_unique<QWebEngineView>();
    window->setUrl(QUrl(QStringLiteral("about:blank")));
#else
    auto window = std::make_unique<QLabel>(QStringLiteral("baseline"));
#endif
    window->setWindowTitle(QStringLiteral("Logging Application Time (baseline)"));
    window->resize(1095, 735);
    window->show();
    return app.exec();
}
