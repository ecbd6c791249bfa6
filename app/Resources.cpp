/*
 * Maps string resource ids to their text, registers the embedded resource file on first use, and
 * builds the program icon from pictures at 16, 32 and 128 pixels.
 */
#include "app/Resources.h"

#include <QIcon>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitVesmarQrc() { Q_INIT_RESOURCE(vesmar); }

namespace vesmar {

QString LoadResourceString(int id) {
    switch (id) {
        case kAboutBoxStringId:
            return QStringLiteral("&About Vesmar...");
        default:
            return {};
    }
}

void InitVesmarResources() {
    // The local static runs InitVesmarQrc only on the first call, and C++ makes that
    // initialisation thread-safe; the comma expression just gives it a bool to hold.
    static const bool initialised = (InitVesmarQrc(), true);
    (void)initialised;
}

QIcon LoadAppIcon() {
    InitVesmarResources();
    QIcon icon;
    for (const int size : {16, 32, 128}) {
        icon.addFile(QStringLiteral(":/vesmar/icons/vesmar-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace vesmar
