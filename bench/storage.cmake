# Saving, loading and merging daily log files, and crediting a large table.
vesmar_bench(storage_bench storage_bench.cpp ${PROJECT_SOURCE_DIR}/tests/support/TempFolder.cpp LIBS vesmar_storage vesmar_platform_system)
