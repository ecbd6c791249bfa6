// The interface tables wayland-scanner generates from protocol/, compiled as C++ (the project
// builds no C). The declarations come first so the tables keep C linkage and stay visible to the
// generated inline functions of the header.
#include <wayland-client.h>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

// The generated definitions repeat a visibility the header's declarations already fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "wlr-foreign-toplevel-management-unstable-v1-protocol.c"
#pragma GCC diagnostic pop
