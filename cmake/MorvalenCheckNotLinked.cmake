# Fails when BINARY, or any library it loads at start, is the VDB library:
# run after linking a program that must reach it only through the module.
#   cmake -DBINARY=<file> -P MorvalenCheckNotLinked.cmake
execute_process(COMMAND ldd "${BINARY}" OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${BINARY} failed")
endif()
if(libs MATCHES "libopenvdb")
  message(FATAL_ERROR "${BINARY} links the VDB library; it must load it only through the VDB module")
endif()
