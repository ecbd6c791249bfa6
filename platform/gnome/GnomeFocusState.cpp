#include "platform/gnome/GnomeFocusState.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <algorithm>

namespace vesmar {
namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The first maxUnits units of text. Only those are copied, so a title of a megabyte costs what
// a short one does from here on. A surrogate without its partner becomes U+FFFD, as a malformed
// UTF-8 sequence does on X11.
std::u16string CutText(const QString& text, std::size_t maxUnits) {
    const std::size_t units = std::min(static_cast<std::size_t>(text.size()), maxUnits);
    std::u16string cut(reinterpret_cast<const char16_t*>(text.utf16()), units);
    for (std::size_t i = 0; i < cut.size(); ++i) {
        if (IsHighSurrogate(cut[i]) && i + 1 < cut.size() && IsLowSurrogate(cut[i + 1])) {
            ++i;
        } else if (IsHighSurrogate(cut[i]) && i + 1 == cut.size() &&
                   units < static_cast<std::size_t>(text.size()) &&
                   IsLowSurrogate(text.at(static_cast<qsizetype>(units)).unicode())) {
            // A pair split by the cut, as the X11 caption is cut.
        } else if (IsHighSurrogate(cut[i]) || IsLowSurrogate(cut[i])) {
            cut[i] = u'\uFFFD';
        }
    }
    return cut;
}

bool Holds(const QVariant& value, QMetaType::Type type) { return value.metaType().id() == type; }

}  // namespace

std::optional<GnomeFocusState> ParseGnomeFocus(const QList<QVariant>& arguments,
                                               std::string& error) {
    if (arguments.size() != 5) {
        error = "expected 5 values (serial, window, title, class, pid), got " +
                std::to_string(arguments.size());
        return std::nullopt;
    }
    if (!Holds(arguments[0], QMetaType::ULongLong) || !Holds(arguments[1], QMetaType::ULongLong) ||
        !Holds(arguments[2], QMetaType::QString) || !Holds(arguments[3], QMetaType::QString) ||
        !Holds(arguments[4], QMetaType::Int)) {
        error = "the values are not of the types (ttssi)";
        return std::nullopt;
    }
    GnomeFocusState state;
    state.serial = arguments[0].toULongLong();
    state.window = arguments[1].toULongLong();
    const int pid = arguments[4].toInt();
    if (state.window == 0) return state;
    // One unit past the cut is looked at, so that CutCaption sees a pair the cut splits.
    state.caption = CutCaption(CutText(arguments[2].toString(), kMaxCaptionUnits + 1));
    state.wmClass = CutText(arguments[3].toString(), kMaxBaseNameUnits);
    state.pid = pid > 0 ? static_cast<ProcessId>(pid) : 0;
    return state;
}

std::optional<ProcessId> CGnomeFocusCache::WindowProcess(WindowId window) {
    if (window == 0 || window != m_state.window || m_state.pid == 0) return std::nullopt;
    return m_state.pid;
}

std::u16string CGnomeFocusCache::Caption(WindowId window) {
    return window != 0 && window == m_state.window ? m_state.caption : std::u16string();
}

std::u16string CGnomeFocusCache::ProgramName(WindowId window) {
    return window != 0 && window == m_state.window ? m_state.wmClass : std::u16string();
}

void CGnomeFocusCache::Apply(GnomeFocusState state) {
    if (state.serial <= m_state.serial && m_state.serial != 0) return;
    m_state = std::move(state);
}

void CGnomeFocusCache::Forget() {
    m_state.window = 0;
    m_state.caption.clear();
    m_state.wmClass.clear();
    m_state.pid = 0;
}

}  // namespace vesmar
