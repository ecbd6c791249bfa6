#include "app/CAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vesmar {

QString CAutostart::EntryPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/autostart/vesmar.desktop");
}

bool CAutostart::IsEnabled() { return QFileInfo::exists(EntryPath()); }

QString CAutostart::QuoteExecArgument(const QString& program) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // The key's value is itself a string whose own escapes come first: a backslash is written
    // twice, and a literal percent sign as %%.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

QString CAutostart::EntryText(const QString& program) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Vesmar\n"
               "Comment=Records how long you spend in each window and program\n"
               "Exec=%1 --minimized\n"
               "Icon=vesmar\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(QuoteExecArgument(program));
}

QString CAutostart::Enable(const QString& program) {
    const QString path = EntryPath();
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return QStringLiteral("Could not create the folder %1").arg(QFileInfo(path).path());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
    }
    file.write(EntryText(program).toUtf8());
    if (!file.commit()) {
        return QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
    }
    return {};
}

QString CAutostart::Disable() {
    QFile file(EntryPath());
    if (!file.exists() || file.remove()) return {};
    return QStringLiteral("Could not remove %1: %2").arg(file.fileName(), file.errorString());
}

}  // namespace vesmar
