# kestrova_test(NAME [CORE] sources... LIBS libs...)
# One test program per group; window tests run headless. CORE tests run in
# a core application without QtGui (data and logic libraries).
function(kestrova_test name)
  cmake_parse_arguments(KT "CORE" "" "LIBS" ${ARGN})
  add_executable(${name} ${KT_UNPARSED_ARGUMENTS})
  if(KT_CORE)
    set(support test_support_core)
  else()
    set(support test_support)
  endif()
  target_link_libraries(${name} PRIVATE ${support} ${KT_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    TIMEOUT 300)
endfunction()
