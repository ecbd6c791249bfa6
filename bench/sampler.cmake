# One sample of the foreground window against a private Xvfb: time, X round trips, CPU.
if(VESMAR_BACKEND_X11)
  vesmar_bench(sampler_bench
    ${CMAKE_CURRENT_LIST_DIR}/sampler_x11.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/XvfbServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/XTestClient.cpp
    LIBS vesmar_recording vesmar_platform_x11 vesmar_platform_system PkgConfig::XCB)
endif()
