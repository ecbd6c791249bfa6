// Storage's messages as the program shows them: a modal box titled with the executable's name
// without its extension, a warning icon and one OK button. Once no box can be shown (the display
// is gone, or the program is exiting) the text goes to standard error instead.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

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
    // From now on, write to standard error instead of showing a box.
    void SetQuiet() { m_bQuiet = true; }
    // Asked before every box; true means no box can be shown any more.
    void SetDisplayLost(std::function<bool()> displayLost) {
        m_displayLost = std::move(displayLost);
    }

    // The executable's file name without its extension.
    static QString ApplicationTitle();
    // text as one line on standard error, after the title: what a box would have said.
    static void WriteToStandardError(std::u16string_view text);

  private:
    QPointer<QWidget> m_parent;
    bool m_bQuiet = false;
    std::function<bool()> m_displayLost;
};

}  // namespace vesmar
