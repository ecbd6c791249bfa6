// A plain window titled with its first argument: another program for the end-to-end test to
// switch to.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("window"));
    window.setWindowTitle(window.text());
    window.resize(320, 200);
    window.show();
    return app.exec();
}
