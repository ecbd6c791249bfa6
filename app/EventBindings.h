// The page's click bindings: one static table of {entry kind, event, element name, handler},
// searched in order for the id of the element actually clicked.
#pragma once

#include <QString>
#include <QStringView>

namespace vesmar {

// The event id of a click, as the document raises it.
inline constexpr int DISPID_HTMLELEMENTEVENTS_ONCLICK = -600;

enum class DHtmlEntryKind {
    kByName = 0,  // matches the id of the event's source element
    kEnd = 5,     // ends the table
};

// The clicked element as a handler sees it.
struct CPageElement {
    QString id;
};

template <class Dialog>
struct DHtmlEventMapEntry {
    DHtmlEntryKind kind;
    int dispId;
    const char16_t* szName;
    // Returns nothing: no handler of the program cancels the click's default action.
    void (Dialog::*pfnEventFunc)(const CPageElement&);
};

// The first entry for this event whose element name equals id (whole text, case-sensitive),
// or nullptr. The table ends with a kEnd entry.
template <class Dialog>
const DHtmlEventMapEntry<Dialog>* FindEventBinding(const DHtmlEventMapEntry<Dialog>* table,
                                                   int dispId, QStringView id) {
    for (; table->kind != DHtmlEntryKind::kEnd; ++table) {
        if (table->kind == DHtmlEntryKind::kByName && table->dispId == dispId &&
            id == QStringView(table->szName)) {
            return table;
        }
    }
    return nullptr;
}

}  // namespace vesmar
