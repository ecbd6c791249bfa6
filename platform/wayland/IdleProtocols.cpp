// The interface tables wayland-scanner generates from the idle protocols, compiled as C++ (the
// project builds no C). The declarations come first so the tables keep C linkage and stay
// visible to the generated inline functions of the headers.
#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"

// The generated definitions repeat a visibility the headers' declarations already fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "ext-idle-notify-v1-protocol.c"
#include "kde-idle-protocol.c"
#pragma GCC diagnostic pop
