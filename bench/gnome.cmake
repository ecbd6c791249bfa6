# One sample of the focused window on GNOME, from the extension's last signal.
if(VESMAR_BACKEND_GNOME)
  vesmar_bench(sampler_gnome_bench ${CMAKE_CURRENT_LIST_DIR}/sampler_gnome.cpp
    LIBS vesmar_recording vesmar_platform_gnome vesmar_platform_system)
endif()

# What GNOME's idle time and inhibitors add to a tick, against stand-ins on a private bus.
if(VESMAR_BACKEND_GNOME)
  add_executable(presence_gnome_bench ${CMAKE_CURRENT_LIST_DIR}/presence_gnome.cpp)
  target_link_libraries(presence_gnome_bench PRIVATE vesmar_platform_gnome benchmark::benchmark)
endif()
