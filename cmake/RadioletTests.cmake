find_package(GTest REQUIRED)
include(GoogleTest)

# radiolet_test(NAME LABEL label SOURCES ... LIBS ...)
# One GoogleTest binary; every test in it carries LABEL (unit, bluez or e2e).
function(radiolet_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${name} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 30)
endfunction()
