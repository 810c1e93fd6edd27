# Common settings for our own targets.
function(orv_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(ORV_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# orv_add_test(<name> SOURCES ... LIBS ... [LABELS ...])
# Every test case runs in its own process (gtest_discover_tests through ctest), so
# process-wide state starts fresh for each.
function(orv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ORV_CONCURRENCY_TESTS_ONLY AND NOT "concurrency" IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  orv_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} orv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}" TIMEOUT 120)
endfunction()
