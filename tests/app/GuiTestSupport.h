// Helpers for the tests of the Qt program: waiting on the event loop, running constant scripts
// in a page, answering modal dialogs as they open, and a private log folder.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>
#include <ostream>

class QTimer;
class QWebEnginePage;
class QWidget;

namespace vesmar::test {

// Processes events until condition holds or timeoutMs pass; returns the condition's last value.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

// Runs a constant script in the page's world and returns its result (invalid on time-out).
QVariant RunPageScript(QWebEnginePage& page, const QString& script, quint32 worldId);

// The HTML the browser makes of html once it stands as the inner HTML of an element: the
// engine parses and serialises it again (quotes, spaces in tags, "/>", tbody, entities).
QString NormaliseInnerHtml(const QString& html);

// Arranges for action to run on the next modal dialog that opens; it runs inside that dialog's
// event loop. Returns at once; the flag tells whether it ran.
void OnNextModal(std::function<void(QWidget*)> action, bool* ran = nullptr, int timeoutMs = 15000);

// Answers every modal dialog that opens while it lives with action, run inside that dialog's
// event loop, so that a test can count the dialogs a step opened and tell which step did.
class EveryModal {
  public:
    explicit EveryModal(std::function<void(QWidget*)> action);
    ~EveryModal();
    EveryModal(const EveryModal&) = delete;
    EveryModal& operator=(const EveryModal&) = delete;

  private:
    std::unique_ptr<QTimer> m_poll;
};

// The whole content of a file, or an empty array when it cannot be read.
QByteArray ReadFileBytes(const QString& path);

}  // namespace vesmar::test

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
