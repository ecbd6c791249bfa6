# The running program's memory and CPU time are measured by bench/app_memory.sh against the real
# `vesmar`; these baselines show how much of it the web engine and Qt itself take.
if(VESMAR_BUILD_APP)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets WebEngineWidgets)
  add_executable(app_baseline_webview AppBaseline.cpp)
  target_compile_definitions(app_baseline_webview PRIVATE VESMAR_BASELINE_WEBVIEW)
  target_link_libraries(app_baseline_webview PRIVATE Qt6::Widgets Qt6::WebEngineWidgets)
  add_executable(app_baseline_widget AppBaseline.cpp)
  target_link_libraries(app_baseline_widget PRIVATE Qt6::Widgets)
endif()

# The window's views on a big month, clicked through: bench/app_views.sh runs it.
if(VESMAR_BUILD_APP)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  add_executable(app_views_bench AppViewsBench.cpp)
  target_link_libraries(app_views_bench PRIVATE vesmar_app vesmar_platform_fake Qt6::Test)
endif()
