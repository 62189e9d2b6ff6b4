# Fails when a file has no run path relative to itself ($ORIGIN), or one with an empty entry: the
# loader reads an empty entry as the current folder, so a program started elsewhere could load a
# library planted there.
# Usage: cmake -DFILES="a;b;..." -P CheckRunPaths.cmake
find_program(READELF readelf REQUIRED)
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf could not read ${file}")
  endif()
  string(REGEX MATCHALL "(RUNPATH|RPATH)[^\n]*\\[[^]\n]*\\]" paths "${dynamic}")
  # Each file finds the project's libraries beside itself or in ../lib.
  if(NOT paths MATCHES "\\$ORIGIN")
    message(FATAL_ERROR "${file}: no run path relative to the file (${paths})")
  endif()
  foreach(line IN LISTS paths)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" path "${line}")
    if(path STREQUAL "" OR path MATCHES "^:" OR path MATCHES ":$" OR path MATCHES "::")
      message(FATAL_ERROR "${file}: run path [${path}] has an empty entry")
    endif()
    message(STATUS "${file}: [${path}]")
  endforeach()
endforeach()
