/*
 * Manages the autostart desktop entry. EntryPath picks the file, and EntryText fills the entry
 * template with the program path quoted by QuoteExecArgument. Enable writes that text to the file
 * and Disable deletes it. Both return an empty string on success and a readable message on
 * failure.
 */
#include "app/CAutostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/linux/NoFollowWrite.h"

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
        // Only these four characters get a backslash. For example, /opt/a$b becomes "/opt/a\$b"
        // here, and the doubling below turns it into "/opt/a\\$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // The key's value is itself a string whose own escapes come first: a backslash is written
    // twice, and a literal percent sign as %%.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // A path containing 50% is written as 50%% in the entry.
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
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // stops here.
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return QStringLiteral("Could not create the folder %1").arg(QFileInfo(path).path());
    }
    // A link planted in the entry's place is replaced, not written through.
    std::string error;
    // The entry is written with mode 0644, and the reason for any failure becomes part of the
    // returned message.
    if (!ReplaceFileNoFollow(path.toStdString(), EntryText(program).toStdString(), 0644, error)) {
        return QStringLiteral("Could not write %1").arg(QString::fromStdString(error));
    }
    return {};
}

QString CAutostart::Disable() {
    QFile file(EntryPath());
    // A missing entry counts as success. Otherwise remove() must succeed, and its failure reason
    // comes from QFile::errorString.
    if (!file.exists() || file.remove()) return {};
    return QStringLiteral("Could not remove %1: %2").arg(file.fileName(), file.errorString());
}

}  // namespace vesmar
