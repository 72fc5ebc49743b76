# Read by ctest through morvalen_add_suite_tests(): lists a test binary's
# suites and writes one test per suite.
function(morvalen_write_suite_tests exe workdir label timeout out xvfb_one)
  execute_process(COMMAND "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}" TIMEOUT 120
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${exe} failed (${rc}):\n${listing}\n${errors}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(content "")
  # Window tests move the pointer and type through the X server: each suite
  # runs under a server of its own (tools/xvfb_one.sh), so suites that run at
  # once cannot take each other's clicks and keys.
  foreach(line IN LISTS lines)
    # Suite lines start in the first column and end with '.' (typed and
    # parameterised suites carry a comment after it); test lines are indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_|/DISABLED_")
        continue()
      endif()
      set(command "[==[${exe}]==] [==[--gtest_filter=${suite}.*]==]")
      if(label STREQUAL "gui")
        set(command "[==[${xvfb_one}]==] ${command}")
      endif()
      string(APPEND content
        "add_test([==[${suite}]==] ${command})\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${workdir}]==]"
        " LABELS [==[${label}]==] TIMEOUT ${timeout})\n")
    endif()
  endforeach()
  file(WRITE "${out}" "${content}")
endfunction()
