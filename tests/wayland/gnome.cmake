# The real vesmar in a headless GNOME Shell 43 with the extension the build assembled.
if(VESMAR_BACKEND_GNOME)
  add_test(NAME gnome_end_to_end_test
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gnome-end-to-end.sh
      $<TARGET_FILE:vesmar> $<TARGET_FILE:vesmar-report> $<TARGET_FILE:vesmar_test_window>
      $<TARGET_FILE:vesmar_x_window_helper> ${VESMAR_GNOME_EXTENSION_DIR}/43)
  set_tests_properties(gnome_end_to_end_test PROPERTIES
    LABELS wayland TIMEOUT 180 SKIP_RETURN_CODE 77 RESOURCE_LOCK "gnome_shell;xwayland")

  # The screen locked through GNOME's own interface, then a minute without input as Mutter
  # tells it. About 1.5 minutes; one GNOME Shell at a time, as it needs most of a core.
  add_test(NAME gnome_lock_end_to_end_test
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/gnome-lock-end-to-end.sh
      $<TARGET_FILE:vesmar> $<TARGET_FILE:vesmar-report> $<TARGET_FILE:vesmar_test_window>
      ${VESMAR_GNOME_EXTENSION_DIR}/43)
  set_tests_properties(gnome_lock_end_to_end_test PROPERTIES
    LABELS "wayland;slow" TIMEOUT 240 SKIP_RETURN_CODE 77 RESOURCE_LOCK "gnome_shell;xwayland")
endif()
