# Runs cmake/CheckLayerIncludes.cmake on small trees written here: one that keeps every bound
# passes, and one with an include across each kind of bound fails and names each of them.
#   cmake -DCHECK=<CheckLayerIncludes.cmake> -DWORK=<scratch folder> -P CheckLayerIncludesTest.cmake
if(NOT CHECK OR NOT WORK)
  message(FATAL_ERROR "CHECK and WORK must be set")
endif()

function(write_tree root)
  file(REMOVE_RECURSE ${root})
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files name line)
    file(WRITE ${root}/${name} "${line}\n")
  endwhile()
endfunction()

function(run_check root result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

# Within the bounds: each front end over appcore and the core, appcore over the core.
write_tree(${WORK}/good
  "appcore/Session.h" "#include \"report/ReportModel.h\""
  "cli/Command.cpp" "#include \"appcore/CommandLine.h\""
  "app/Window.cpp" "#include <QWidget>\n#include \"appcore/Session.h\""
  "winapp/Window.cpp" "#include <windows.h>\n#include \"platform/windows/Shell.h\""
  "report/Table.cpp" "#include \"storage/File.h\"")
run_check(${WORK}/good code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "a tree within its bounds was refused:\n${out}")
endif()

# One include across each bound, and the name the check must give for it.
set(crossings
  "appcore/A.h" "#include \"app/CRecorder.h\"" "appcore/A.h: includes \"app/CRecorder.h\""
  "appcore/B.cpp" "#include <QString>" "appcore/B.cpp: includes a system header"
  "appcore/C.cpp" "#include <windows.h>" "appcore/C.cpp: includes a system header"
  "appcore/D.cpp" "#include \"platform/windows/Shell.h\"" "appcore/D.cpp: includes \"platform/windows/Shell.h\""
  "cli/E.cpp" "#include \"app/CommandLine.h\"" "cli/E.cpp: includes \"app/CommandLine.h\""
  "cli/F.cpp" "#include <unistd.h>" "cli/F.cpp: includes a system header"
  "app/G.cpp" "#include \"winapp/WinCommandLine.h\"" "app/G.cpp: includes \"winapp/WinCommandLine.h\""
  "winapp/H.cpp" "#include \"cli/ReportCommand.h\"" "winapp/H.cpp: includes \"cli/ReportCommand.h\""
  "report/I.cpp" "#include \"appcore/Status.h\"" "report/I.cpp: includes \"appcore/Status.h\"")
set(tree "")
set(expected "")
while(crossings)
  list(POP_FRONT crossings name line message)
  list(APPEND tree ${name} ${line})
  list(APPEND expected ${message})
endwhile()
write_tree(${WORK}/bad ${tree})
run_check(${WORK}/bad code out)
if(code EQUAL 0)
  message(FATAL_ERROR "a tree with includes across the bounds passed:\n${out}")
endif()
foreach(message ${expected})
  string(FIND "${out}" "${message}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not name \"${message}\":\n${out}")
  endif()
endforeach()
message(STATUS "The layer check passes a good tree and names every crossing in a bad one")
