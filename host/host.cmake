# The host executable (build/bin/tessarine-veltrano), its test-front-end variant for the
# end-to-end test, the host's unit tests, and the check of the Windows resources.
find_package(nlohmann_json REQUIRED)

# host_main_library(<name> <backend library>)
function(host_main_library name backend)
  add_library(${name} STATIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/src/main.cpp ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/src/update_transport.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/src)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(${name} PUBLIC shell_core ${backend} host_download nlohmann_json::nlohmann_json)
endfunction()
host_main_library(host_main shell_webkitgtk)
# The same with the test-only switches compiled in (VELTRANO_TEST_FAIL_CONTEXT), for the end-to-end
# executable and the unit tests; what ships has none.
host_main_library(host_main_test shell_webkitgtk)
target_compile_definitions(host_main_test PRIVATE VELTRANO_TEST_SWITCHES)

# veltrano_host_executable(<name> <context library> [<host main library>])
function(veltrano_host_executable name context)
  set(main host_main)
  if(ARGC GREATER 2)
    set(main ${ARGV2})
  endif()
  add_executable(${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/src/entry.cpp)
  target_compile_options(${name} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(${name} PRIVATE ${main} ${context})
endfunction()

veltrano_host_executable(tessarine-veltrano shell_context)

# In a test build: the host as a release build has it (no automation compiled in), for the check
# that such a host opens no inspector port whatever its arguments and environment.
if(TARGET shell_webkitgtk_plain)
  host_main_library(host_main_plain shell_webkitgtk_plain)
  veltrano_host_executable(tessarine-veltrano-plain shell_context host_main_plain)
endif()

# Test builds only, for the update end-to-end test (tests/e2e/update): the program as it ships but
# trusting the test's own certificate authority for the update feed, and the same program as the
# next version with its own page. The shipped executable is never built with these settings.
set(VELTRANO_UPDATE_TEST_CA "" CACHE FILEPATH "test builds only: certificate authority of a test update feed")
set(VELTRANO_UPDATE_TEST_NEXT_VERSION "" CACHE STRING "test builds only: version of the next-version test host")
set(VELTRANO_UPDATE_TEST_NEXT_PAGE "" CACHE PATH "test builds only: front end of the next-version test host")
if(VELTRANO_UPDATE_TEST_CA)
  veltrano_application_context(shell_context_update_test "${VELTRANO_FRONTEND_DIST}" TEST_CA "${VELTRANO_UPDATE_TEST_CA}")
  veltrano_host_executable(tessarine-veltrano-update-test shell_context_update_test)
  if(VELTRANO_UPDATE_TEST_NEXT_VERSION AND VELTRANO_UPDATE_TEST_NEXT_PAGE)
    veltrano_application_context(shell_context_update_next "${VELTRANO_UPDATE_TEST_NEXT_PAGE}"
      VERSION "${VELTRANO_UPDATE_TEST_NEXT_VERSION}" TEST_CA "${VELTRANO_UPDATE_TEST_CA}")
    veltrano_host_executable(tessarine-veltrano-update-next shell_context_update_next)
  endif()
endif()

# The same executable with the small test front end of the end-to-end test compiled in.
veltrano_application_context(shell_context_e2e "${CMAKE_SOURCE_DIR}/tests/e2e/host/page")
veltrano_host_executable(tessarine-veltrano-e2e shell_context_e2e host_main_test)

# The shipped executable knows no test-only switch.
add_test(NAME host_ships_without_test_switches
  COMMAND sh -c "! grep -q VELTRANO_TEST_ $<TARGET_FILE:tessarine-veltrano> && grep -q VELTRANO_TEST_FAIL_CONTEXT $<TARGET_FILE:tessarine-veltrano-e2e>")

add_component_test(NAME host_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/command_router_test.cpp
  LIBS host_main_test shell_context_fixture)
target_include_directories(host_tests PRIVATE ${CMAKE_SOURCE_DIR}/shell/tests)

add_test(NAME host_e2e COMMAND bash ${CMAKE_SOURCE_DIR}/tests/e2e/host/run.sh $<TARGET_FILE:tessarine-veltrano-e2e>)
set_tests_properties(host_e2e PROPERTIES TIMEOUT 400)

# The Windows executable resources, compiled with mingw-w64's windres to prove they are well formed.
find_program(VELTRANO_WINDRES x86_64-w64-mingw32-windres)
if(VELTRANO_WINDRES)
  add_test(NAME host_windows_resources
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/check_windows_resources.sh ${VELTRANO_WINDRES}
            ${CMAKE_CURRENT_SOURCE_DIR}/resources ${CMAKE_CURRENT_BINARY_DIR}/resources-check)
endif()
