// The object the page's script talks to over the web channel. The script runs in the program's
// own script world, apart from the page: it reports the id of every clicked element and writes
// the HTML it is handed into the element with the given id. Ids and HTML travel as data.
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

    // To the page: replace the inner HTML of the element with this id, if there is one.
    void SetElementHtml(const QString& id, const QString& html) { emit elementHtmlSet(id, html); }

  signals:
    void elementHtmlSet(const QString& id, const QString& html);
    void documentClicked(const QString& sourceId);
    void scriptReady();
};

}  // namespace vesmar
