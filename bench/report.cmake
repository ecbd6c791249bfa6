# Rendering a large table, and the month view end to end in process.
vesmar_bench(report_bench report_bench.cpp LIBS vesmar_report_cli vesmar_platform_system)

# Writes the benchmark month into a folder, for timing the vesmar-report program itself.
add_executable(report_month_fixture report_month_fixture.cpp)
target_link_libraries(report_month_fixture PRIVATE vesmar_storage vesmar_platform_system)

# Writes today's files of a busy day into a folder, for timing `vesmar-report status` itself.
add_executable(status_day_fixture status_day_fixture.cpp)
target_link_libraries(status_day_fixture PRIVATE vesmar_storage vesmar_platform_system)
