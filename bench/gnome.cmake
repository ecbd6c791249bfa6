# One sample of the focused window on GNOME, from the extension's last signal.
if(VESMAR_BACKEND_GNOME)
  vesmar_bench(sampler_gnome_bench ${CMAKE_CURRENT_LIST_DIR}/sampler_gnome.cpp
    LIBS vesmar_recording vesmar_platform_gnome vesmar_platform_system)
endif()
