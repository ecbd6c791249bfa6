# One sample of the foreground window on KDE Plasma, where the KWin script has already reported
# the window: the tick reads what arrived and asks nobody. Also the cost of taking one report.
if(VESMAR_BACKEND_KWIN)
  vesmar_bench(sampler_kwin_bench ${CMAKE_CURRENT_LIST_DIR}/sampler_kwin.cpp
    LIBS vesmar_recording vesmar_platform_kde vesmar_platform_system)
endif()
