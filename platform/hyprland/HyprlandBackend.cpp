#include "platform/hyprland/HyprlandBackend.h"

#include <sys/stat.h>

#include "platform/hyprland/HyprlandWindowSystem.h"

namespace vesmar {
namespace {

bool IsSocket(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

std::string HyprlandSocketFolder(const SessionEnvironment& env) {
    const std::string& signature = env.hyprlandSignature;
    if (signature.empty() || signature.find('/') != std::string::npos || signature == "." ||
        signature == "..") {
        return {};
    }
    if (!env.runtimeDir.empty()) {
        const std::string folder = env.runtimeDir + "/hypr/" + signature;
        if (IsSocket(folder + "/.socket.sock")) return folder;
    }
    return "/tmp/hypr/" + signature;
}

BackendOpening OpenHyprlandBackend(const SessionEnvironment& env, ILogger& log) {
    const std::string folder = HyprlandSocketFolder(env);
    if (folder.empty()) {
        return BackendError{
            "HYPRLAND_INSTANCE_SIGNATURE \"" + env.hyprlandSignature + "\" is not a name", {}};
    }
    auto windows = CHyprlandWindowSystem::Open(folder, log);
    if (!windows) {
        return BackendError{"Hyprland's IPC in \"" + folder + "\": " + windows.error().message, {}};
    }
    return std::unique_ptr<IDesktopBackend>(std::move(windows.value()));
}

BackendEntry HyprlandBackend() {
    return {BackendKind::kWayland, "hyprland",
            [](const SessionEnvironment& env) -> std::string {
                return env.hyprlandSignature.empty()
                           ? "HYPRLAND_INSTANCE_SIGNATURE is not set: not a Hyprland session"
                           : "";
            },
            OpenHyprlandBackend, IdleSource::kCompositor};
}

}  // namespace vesmar
