#include "app/SoftwareRendering.h"

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <array>

namespace vesmar {
namespace {

// The GL integrations of Qt's X11 and Wayland plugins. Both take "none" to mean: no GL at all,
// so that no driver is opened even for the GL context the web engine asks for at start.
constexpr std::array kGlIntegrationVariables = {"QT_XCB_GL_INTEGRATION",
                                                "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"};

// Which of kGlIntegrationVariables this process set itself.
std::array<bool, kGlIntegrationVariables.size()> g_setHere{};

}  // namespace

void ChooseSoftwareRendering() {
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        return;
    }
    // The web engine, when its library loads, asks for OpenGL; this comes later and wins.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (std::size_t i = 0; i < kGlIntegrationVariables.size(); ++i) {
        if (qEnvironmentVariableIsSet(kGlIntegrationVariables[i])) continue;
        qputenv(kGlIntegrationVariables[i], QByteArrayLiteral("none"));
        g_setHere[i] = true;
    }
}

void ForgetRenderingVariables() {
    for (std::size_t i = 0; i < kGlIntegrationVariables.size(); ++i) {
        if (!g_setHere[i]) continue;
        qunsetenv(kGlIntegrationVariables[i]);
        g_setHere[i] = false;
    }
}

}  // namespace vesmar
