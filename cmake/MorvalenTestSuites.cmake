# One CTest entry per GoogleTest suite: `Suite` runs the binary with
# --gtest_filter=Suite.*, so a suite's tests share one process (a GUI test
# process starts the whole toolkit) while a failure still names its suite.
# The suites are listed when ctest starts, from the built binary, the way
# gtest_discover_tests(... DISCOVERY_MODE PRE_TEST) lists single tests.
#
#   morvalen_add_suite_tests(TARGET LABEL TIMEOUT)

set(_MORVALEN_SUITES_WRITER ${CMAKE_CURRENT_LIST_DIR}/MorvalenWriteSuiteTests.cmake)
function(morvalen_add_suite_tests target label timeout)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${base}_tests.cmake\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${base}_tests.cmake\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${_MORVALEN_SUITES_WRITER}\")\n"
    "    morvalen_write_suite_tests(\"$<TARGET_FILE:${target}>\" \"${CMAKE_BINARY_DIR}\"\n"
    "      ${label} ${timeout} \"${base}_tests.cmake\" \"${CMAKE_SOURCE_DIR}/tools/xvfb_one.sh\")\n"
    "  endif()\n"
    "  include(\"${base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
