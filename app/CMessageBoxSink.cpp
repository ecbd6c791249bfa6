/*
 * Turns UTF-16 views into QString and shows them in a modal warning box or prints them to stderr,
 * labelled with the executable's base name.
 */
#include "app/CMessageBoxSink.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

namespace vesmar {

CMessageBoxSink::CMessageBoxSink() = default;

QString CMessageBoxSink::ApplicationTitle() {
    // completeBaseName keeps everything before the last dot, so vesmar.bin gives vesmar.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void CMessageBoxSink::WriteToStandardError(std::u16string_view text) {
    const QString message = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    std::fprintf(stderr, "%s: %s", qPrintable(ApplicationTitle()), qPrintable(message));
    // A newline is added only when the text lacks one, so each message ends exactly one line.
    if (!message.endsWith(u'\n')) std::fputc('\n', stderr);
}

void CMessageBoxSink::ShowMessage(std::u16string_view text) {
    const QString message = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    QMessageBox box(QMessageBox::Warning, ApplicationTitle(), message, QMessageBox::Ok,
                    m_parent.data());
    box.exec();
}

}  // namespace vesmar
