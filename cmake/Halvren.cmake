# Helpers shared by every module's CMakeLists.txt.

# The publisher every shipped file and the installer package name (cmake/ProductVersion.rc.in,
# installer/Halvren.wxs).
set(HALVREN_PUBLISHER "Halvren project")

# halvren_product(<target> [DESCRIPTION <text>] [ICON <file.ico>]): a file that ships. In the windows
# build it is written into dist/ and carries a version resource: the version of the VERSION file,
# the description (else the file's name), its file name and, with ICON, the icon that Explorer,
# the Start menu and the window show (resource 1, which the kit's windows load).
function(halvren_product target)
  cmake_parse_arguments(P "" "DESCRIPTION;ICON" "" ${ARGN})
  if(HALVREN_WINDOWS)
    set_target_properties(${target} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY "${HALVREN_DIST_DIR}"
      LIBRARY_OUTPUT_DIRECTORY "${HALVREN_DIST_DIR}"
      PREFIX "")
    get_target_property(halvren_rc_name ${target} OUTPUT_NAME)
    if(NOT halvren_rc_name)
      set(halvren_rc_name ${target})
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(halvren_rc_type VFT_APP)
      set(halvren_rc_file "${halvren_rc_name}.exe")
    else()
      set(halvren_rc_type VFT_DLL)
      set(halvren_rc_file "${halvren_rc_name}.dll")
    endif()
    set(halvren_rc_description "${P_DESCRIPTION}")
    if(NOT P_DESCRIPTION)
      set(halvren_rc_description "${halvren_rc_name}")
    endif()
    set(halvren_rc_icon "")
    if(P_ICON)
      get_filename_component(icon "${P_ICON}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
      set(halvren_rc_icon "1 ICON \"${icon}\"")
    endif()
    set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/ProductVersion.rc.in" "${rc}" @ONLY)
    target_sources(${target} PRIVATE "${rc}")
    if(P_ICON)
      set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${icon}")
    endif()
  endif()
endfunction()

# halvren_test_paths(): the one library that knows this checkout's paths (tests/support/TestPaths.h).
function(halvren_test_paths)
  if(NOT TARGET halvren_test_paths)
    configure_file("${CMAKE_SOURCE_DIR}/tests/support/TestPaths.cpp.in"
                   "${CMAKE_BINARY_DIR}/generated/TestPaths.cpp" @ONLY)
    add_library(halvren_test_paths STATIC "${CMAKE_BINARY_DIR}/generated/TestPaths.cpp")
    target_include_directories(halvren_test_paths PUBLIC "${CMAKE_SOURCE_DIR}")
    if(NOT HALVREN_WINDOWS)
      target_compile_definitions(halvren_test_paths PUBLIC HALVREN_HAS_BIN_DIR=1)
    endif()
  endif()
endfunction()

# halvren_add_tests(<name> SOURCES <files...> [LIBS <targets...>] [NATIVE_ONLY | WINDOWS_ONLY])
#
# Native build: one GoogleTest executable per call, "tests_<name>", listed for scripts/test.sh.
# Windows build: the sources join the one test binary "halvren_tests.exe" (unless NATIVE_ONLY),
# because every process start under Wine is costly.
function(halvren_add_tests name)
  cmake_parse_arguments(T "NATIVE_ONLY;WINDOWS_ONLY" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
  halvren_test_paths()
  list(APPEND T_LIBS halvren_test_paths)
  set(abs_sources "")
  foreach(s ${T_SOURCES})
    get_filename_component(a "${s}" ABSOLUTE)
    list(APPEND abs_sources "${a}")
  endforeach()
  if(HALVREN_WINDOWS)
    if(NOT T_NATIVE_ONLY)
      set_property(GLOBAL APPEND PROPERTY HALVREN_WIN_TEST_SOURCES ${abs_sources})
      set_property(GLOBAL APPEND PROPERTY HALVREN_WIN_TEST_LIBS ${T_LIBS})
      set_property(GLOBAL APPEND PROPERTY HALVREN_WIN_TEST_DEFS ${T_DEFINITIONS})
      # The same suite alone, built only on request (ninja tests_<name>), for working on one module.
      add_executable(tests_${name} EXCLUDE_FROM_ALL ${abs_sources})
      target_link_libraries(tests_${name} PRIVATE ${T_LIBS} gmock gtest_main)
      target_compile_definitions(tests_${name} PRIVATE ${T_DEFINITIONS})
    endif()
  elseif(NOT T_WINDOWS_ONLY)
    add_executable(tests_${name} ${abs_sources})
    target_link_libraries(tests_${name} PRIVATE ${T_LIBS} gmock gtest_main)
    target_compile_definitions(tests_${name} PRIVATE ${T_DEFINITIONS})
    # The emulated libraries find the fake device-event source of the test program by name.
    set_target_properties(tests_${name} PROPERTIES ENABLE_EXPORTS ON)
    set_property(GLOBAL APPEND PROPERTY HALVREN_NATIVE_TEST_TARGETS tests_${name})
  endif()
endfunction()

function(halvren_finish_tests)
  if(HALVREN_WINDOWS)
    get_property(srcs GLOBAL PROPERTY HALVREN_WIN_TEST_SOURCES)
    get_property(libs GLOBAL PROPERTY HALVREN_WIN_TEST_LIBS)
    get_property(defs GLOBAL PROPERTY HALVREN_WIN_TEST_DEFS)
    if(srcs)
      list(REMOVE_DUPLICATES libs)
      add_executable(halvren_tests ${srcs})
      target_link_libraries(halvren_tests PRIVATE ${libs} gmock gtest_main)
      target_compile_definitions(halvren_tests PRIVATE ${defs})
      set(list_content "$<TARGET_FILE:halvren_tests>\n")
    else()
      set(list_content "")
    endif()
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/windows-tests.txt" CONTENT "${list_content}")
  else()
    get_property(targets GLOBAL PROPERTY HALVREN_NATIVE_TEST_TARGETS)
    set(list_content "")
    foreach(t ${targets})
      string(APPEND list_content "$<TARGET_FILE:${t}>\n")
    endforeach()
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/native-tests.txt" CONTENT "${list_content}")
  endif()
endfunction()
