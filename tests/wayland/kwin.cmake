# KDE Plasma: kwin_wayland 5.27 with XWayland, the KWin script backend.
if(VESMAR_BACKEND_KWIN)
  add_test(NAME kwin_end_to_end_test
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/kwin_end_to_end.sh $<TARGET_FILE:vesmar>
      $<TARGET_FILE:vesmar-report> $<TARGET_FILE:vesmar_test_window>
      $<TARGET_FILE:vesmar_x_window_helper>)
  set_tests_properties(kwin_end_to_end_test PROPERTIES LABELS wayland TIMEOUT 180
    SKIP_RETURN_CODE 77 RESOURCE_LOCK xwayland)
endif()
