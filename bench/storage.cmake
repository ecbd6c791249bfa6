# Saving, loading and merging daily log files, and crediting a large table.
vesmar_bench(storage_bench storage_bench.cpp LIBS vesmar_storage vesmar_platform_posix)
