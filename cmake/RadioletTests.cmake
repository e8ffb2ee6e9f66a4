find_package(GTest REQUIRED)
include(GoogleTest)

# Under ThreadSanitizer, the hand-offs inside GLib (which it cannot see) are ignored; races in our own code
# are still reported. See tests/sanitizers/tsan.supp.
set(RADIOLET_TEST_ENVIRONMENT "")
if(RADIOLET_SANITIZE STREQUAL "thread")
  set(RADIOLET_TEST_ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/tsan.supp")
elseif(RADIOLET_SANITIZE STREQUAL "address")
  # Leak checking stays on; only what the desktop libraries keep for the whole process is let pass (the
  # program reads the font configuration as soon as a display is named, before it knows it can open it).
  set(RADIOLET_TEST_ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/e2e/lsan.supp:print_suppressions=0")
endif()

# radiolet_test(NAME LABEL label SOURCES ... LIBS ...)
# One GoogleTest binary; every test in it carries LABEL (unit, bluez or e2e), and its ctest name starts
# with the area of the folder it lives in (tests/bluetooth/bluez: "bluetooth.bluez."), so that
# `ctest -R '^kernel\.'` runs one area.
function(radiolet_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "." area "${area}")
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} platform_testing GTest::gtest GTest::gtest_main GTest::gmock
                                        Threads::Threads)
  set(properties LABELS ${T_LABEL})
  if(RADIOLET_TEST_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${RADIOLET_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${area}." PROPERTIES ${properties} DISCOVERY_TIMEOUT 30)
endfunction()
