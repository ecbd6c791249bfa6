# One tick through the generic wlroots backend; bench/wlroots_tick.sh runs it inside headless sway.
if(VESMAR_BACKEND_WLROOTS)
  vesmar_bench(sampler_wlroots_bench ${CMAKE_CURRENT_LIST_DIR}/sampler_wlroots.cpp
    LIBS vesmar_recording vesmar_platform_wlroots vesmar_platform_system)
endif()
