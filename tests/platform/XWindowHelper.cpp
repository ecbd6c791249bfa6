// Another X client for the tests: shows one window captioned by its second argument, without
// _NET_WM_PID as older toolkits leave it, announces the window in the root's
// VESMAR_HELPER_WINDOW and waits to be ended.
#include <unistd.h>

#include <string_view>

#include "tests/platform/XTestClient.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    vesmar::XTestClient client(argv[1]);
    if (!client.ok()) return 1;
    const xcb_window_t window = client.CreateWindow();
    client.SetText(window, "WM_NAME", "STRING", argv[2]);
    client.SetWord(client.root(), "VESMAR_HELPER_WINDOW", "WINDOW", window);
    client.Sync();
    for (;;) ::pause();
}
