# Any wlroots compositor: the foreign-toplevel backend on sway with its IPC backend switched off.
set(wlroots_e2e ${CMAKE_CURRENT_SOURCE_DIR}/wlroots_end_to_end.sh
  $<TARGET_FILE:vesmar> $<TARGET_FILE:vesmar-report> $<TARGET_FILE:vesmar_test_window>)
add_test(NAME wlroots_end_to_end_test COMMAND ${wlroots_e2e})
# The same with the compositor ended under the program, which must save and end by itself.
add_test(NAME wlroots_compositor_lost_test COMMAND ${wlroots_e2e} --compositor-dies)
set_tests_properties(wlroots_end_to_end_test wlroots_compositor_lost_test PROPERTIES
  LABELS wayland TIMEOUT 180 SKIP_RETURN_CODE 77 RESOURCE_LOCK xwayland)
