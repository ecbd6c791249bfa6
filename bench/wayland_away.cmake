# What the away detection adds to a tick on the Wayland desktops; bench/wayland_away_tick.sh runs
# it inside headless sway and kwin_wayland.
if(VESMAR_WAYLAND_IDLE AND VESMAR_BACKEND_SWAY AND VESMAR_BACKEND_WLROOTS)
  vesmar_bench(sampler_wayland_away_bench ${CMAKE_CURRENT_LIST_DIR}/sampler_wayland_away.cpp
    LIBS vesmar_recording vesmar_platform_sway vesmar_platform_wlroots
      vesmar_platform_wayland_idle vesmar_platform_system)
endif()
