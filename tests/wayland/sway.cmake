# sway, through its IPC. Ended by SIGTERM, and by the user leaving sway (the program must save
# before Qt ends it).
foreach(ending sigterm logout)
  add_test(NAME sway_end_to_end_${ending}_test
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sway-end-to-end.sh
      $<TARGET_FILE:vesmar> $<TARGET_FILE:vesmar-report> $<TARGET_FILE:vesmar_test_window>
      ${ending})
  set_tests_properties(sway_end_to_end_${ending}_test PROPERTIES
    LABELS wayland TIMEOUT 180 SKIP_RETURN_CODE 77 RESOURCE_LOCK xwayland)
endforeach()
# Away time on sway: wtype input, no input past a one-minute threshold, and a window holding an
# idle inhibitor. About three minutes; its own sway, home and runtime folder, so it runs beside
# the others.
add_test(NAME sway_away_end_to_end_test
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/sway-away-end-to-end.sh
    $<TARGET_FILE:vesmar> $<TARGET_FILE:vesmar-report> $<TARGET_FILE:vesmar_test_window>)
set_tests_properties(sway_away_end_to_end_test PROPERTIES
  LABELS "wayland;slow" TIMEOUT 360 SKIP_RETURN_CODE 77 RESOURCE_LOCK xwayland)
