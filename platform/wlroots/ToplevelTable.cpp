#include "platform/wlroots/ToplevelTable.h"

#include <algorithm>

#include "platform/TextConversion.h"

namespace vesmar {
WindowId CToplevelTable::Add() {
    const WindowId id = ++m_lastId;
    m_windows.emplace(id, Entry{});
    return id;
}

void CToplevelTable::Remove(WindowId window) {
    m_windows.erase(window);
    // A child names its parent by id; the id is never reused, so a stale one finds nothing.
}

void CToplevelTable::SetTitle(WindowId window, std::string_view utf8) {
    if (auto it = m_windows.find(window); it != m_windows.end()) {
        it->second.title = CaptionFromUtf8(utf8);
    }
}

void CToplevelTable::SetAppId(WindowId window, std::string_view appId) {
    if (auto it = m_windows.find(window); it != m_windows.end()) {
        it->second.appId = std::string(appId.substr(0, kMaxAppIdBytes));
    }
}

void CToplevelTable::SetState(WindowId window, std::span<const std::uint32_t> states) {
    if (auto it = m_windows.find(window); it != m_windows.end()) {
        it->second.activated =
            std::find(states.begin(), states.end(), kToplevelActivated) != states.end();
    }
}

void CToplevelTable::SetParent(WindowId window, WindowId parent) {
    if (auto it = m_windows.find(window); it != m_windows.end()) it->second.parent = parent;
}

void CToplevelTable::Done(WindowId window) {
    auto it = m_windows.find(window);
    if (it == m_windows.end()) return;
    Entry& entry = it->second;
    Toplevel& now = entry.current;
    ++m_doneCount;
    if (entry.title) now.title = std::move(*entry.title);
    if (entry.appId) now.appId = std::move(*entry.appId);
    if (entry.parent) now.parent = *entry.parent;
    if (entry.activated) {
        if (*entry.activated && !now.activated) now.activatedAt = m_doneCount;
        now.activated = *entry.activated;
    }
    entry.title.reset();
    entry.appId.reset();
    entry.activated.reset();
    entry.parent.reset();
}

WindowId CToplevelTable::Focused() const {
    WindowId focused = 0;
    std::uint64_t latest = 0;
    for (const auto& [id, entry] : m_windows) {
        const Toplevel& t = entry.current;
        // Ties cannot happen (one "done" activates one window), but the id keeps the answer
        // independent of the map's order all the same.
        if (t.activated &&
            (focused == 0 || t.activatedAt > latest || (t.activatedAt == latest && id > focused))) {
            focused = id;
            latest = t.activatedAt;
        }
    }
    return focused;
}

WindowId CToplevelTable::Parent(WindowId window) const {
    const Toplevel* t = Find(window);
    if (t == nullptr || t->parent == window || Find(t->parent) == nullptr) return 0;
    return t->parent;
}

const Toplevel* CToplevelTable::Find(WindowId window) const {
    auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second.current;
}

}  // namespace vesmar
