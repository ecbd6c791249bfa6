// The object the page's script talks to over the web channel. The script runs in the program's
// own script world, apart from the page: it reports the id of every clicked element, writes the
// HTML it is handed into the element with the given id (or appends rows to its table), and says
// when a frame with what it got has been drawn. Ids and HTML travel as data.
#pragma once

#include <QObject>
#include <QString>

namespace vesmar {

class CPageBridge : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // From the page: the document was clicked; sourceId is the id of the element actually
    // clicked, empty when it has none.
    Q_INVOKABLE void OnDocumentClick(const QString& sourceId) { emit documentClicked(sourceId); }
    // From the page: the script is connected and listening.
    Q_INVOKABLE void OnScriptReady() { emit scriptReady(); }

    // From the page: what was handed over before the last RequestPaintedSignal is on screen.
    Q_INVOKABLE void OnPainted() { emit painted(); }

    // To the page: replace the inner HTML of the element with this id, if there is one.
    void SetElementHtml(const QString& id, const QString& html) { emit elementHtmlSet(id, html); }
    // To the page: append table rows to the body of the first table inside the element.
    void AppendTableRows(const QString& id, const QString& rows) {
        emit tableRowsAppended(id, rows);
    }
    // To the page: call OnPainted once the page has drawn a frame with everything before this.
    void RequestPaintedSignal() { emit paintedSignalRequested(); }

  signals:
    void elementHtmlSet(const QString& id, const QString& html);
    void tableRowsAppended(const QString& id, const QString& rows);
    void paintedSignalRequested();
    void documentClicked(const QString& sourceId);
    void scriptReady();
    void painted();
};

}  // namespace vesmar
