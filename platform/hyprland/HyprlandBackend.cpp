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

std::unique_ptr<IDesktopBackend> OpenHyprlandBackend(const SessionEnvironment& env,
                                                     std::string& whyNot) {
    const std::string folder = HyprlandSocketFolder(env);
    if (folder.empty()) {
        whyNot = "HYPRLAND_INSTANCE_SIGNATURE \"" + env.hyprlandSignature + "\" is not a name";
        return nullptr;
    }
    std::string error;
    std::unique_ptr<IDesktopBackend> windows = CHyprlandWindowSystem::Open(folder, error);
    if (!windows) whyNot = "Hyprland's IPC in \"" + folder + "\": " + error;
    return windows;
}

}  // namespace vesmar
