include(GoogleTest)
find_package(GTest REQUIRED)

# zr907_add_test(<name> SOURCES ... LIBS ... [GUI] [QT_MAIN])
# One GoogleTest executable whose cases ctest lists one by one. GUI tests get the label
# "gui" (the sanitizer run leaves them out) and always run on the offscreen platform.
# QT_MAIN gives the test a main() that makes a QCoreApplication (a QApplication with GUI).
function(zr907_add_test name)
  cmake_parse_arguments(ARG "GUI;QT_MAIN" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_QT_MAIN)
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/common/QtGTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest Qt6::Test)
    if(ARG_GUI)
      target_compile_definitions(${name} PRIVATE ZR907_TEST_GUI)
      target_link_libraries(${name} PRIVATE Qt6::Widgets)
    endif()
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Qt6::Test)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_compile_definitions(${name} PRIVATE ZR907_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
                                             ZR907_RUNTIME_DIR="${ZR907_RUNTIME_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(labels unit)
  if(ARG_GUI)
    set(labels gui)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZR907_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
