# One sample of the foreground window through the compositors' IPC (sway, Hyprland, niri).
if(VESMAR_BACKEND_SWAY AND VESMAR_BACKEND_HYPRLAND AND VESMAR_BACKEND_NIRI)
  vesmar_bench(sampler_ipc_bench
    ${CMAKE_CURRENT_LIST_DIR}/sampler_ipc.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/FakeSocketServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TempFolder.cpp
    LIBS vesmar_recording vesmar_platform_sway vesmar_platform_hyprland vesmar_platform_niri
      vesmar_platform_system)

  # Messages cut out of a backlog of events: sway's framing and the lines of Hyprland and niri.
  vesmar_bench(ipc_framing_bench
    ${CMAKE_CURRENT_LIST_DIR}/ipc_framing.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/FakeSocketServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TempFolder.cpp
    LIBS vesmar_platform_sway)
endif()
