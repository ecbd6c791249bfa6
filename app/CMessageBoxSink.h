// Messages as the program shows them: a modal box titled with the executable's name without its
// extension, a warning icon and one OK button. Where a box can no longer be answered (the
// display is gone, the program is ending), the same line goes to standard error instead
// (WriteToStandardError; the save messages' filter decides).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/MessageSink.h"

namespace vesmar {

class CMessageBoxSink : public IMessageSink {
  public:
    CMessageBoxSink();
    CMessageBoxSink(const CMessageBoxSink&) = delete;
    CMessageBoxSink& operator=(const CMessageBoxSink&) = delete;

    void ShowMessage(std::u16string_view text) override;

    // The window the boxes are modal to; may be destroyed before the sink.
    void SetParent(QWidget* parent) { m_parent = parent; }

    // The executable's file name without its extension.
    static QString ApplicationTitle();
    // text as one line on standard error, after the title: what a box would have said.
    static void WriteToStandardError(std::u16string_view text);

  private:
    QPointer<QWidget> m_parent;
};

}  // namespace vesmar
