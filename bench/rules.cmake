# Judging a window against the user's rules, as every tick does.
if(TARGET vesmar_window_rules)
  vesmar_bench(rules_bench rules_bench.cpp LIBS vesmar_window_rules)
endif()
