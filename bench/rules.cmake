# Judging a window against the user's rules, as every tick does.
vesmar_bench(rules_bench rules_bench.cpp LIBS vesmar_window_rules)
