// A plain window titled with its first argument: another program for the end-to-end tests to
// switch to. It prints "shown" once the window system shows the window, so that a test can wait
// for that instead of sleeping.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QWindow>
#include <cstdio>

namespace {

class ShownAnnouncer : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !m_said &&
            static_cast<QWindow*>(watched)->isExposed()) {
            m_said = true;
            std::puts("shown");
            std::fflush(stdout);
        }
        return false;
    }

  private:
    bool m_said = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window"));
    window.setWindowTitle(window.text());
    window.resize(320, 200);
    ShownAnnouncer announcer;
    window.winId();  // the native window, to watch before it is shown
    window.windowHandle()->installEventFilter(&announcer);
    window.show();
    return app.exec();
}
