# The transfer core of download_file: libcurl, a temporary file beside the destination, progress.
find_package(nlohmann_json REQUIRED)
find_package(CURL REQUIRED)
add_library(host_download STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/src/download_file.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/download_progress.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/download_proxy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/download_temp_file.cpp)
target_include_directories(host_download PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_compile_options(host_download PRIVATE -Wall -Wextra -Werror)
target_link_libraries(host_download PUBLIC nlohmann_json::nlohmann_json PRIVATE CURL::libcurl)

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/download_file_test.cpp)
  find_package(Threads REQUIRED)
  find_package(OpenSSL REQUIRED)
  add_component_test(NAME download_file_tests
    SOURCES
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/download_file_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/download_file_units_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/download_file_tls_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/download_file_test_server.cpp
    LIBS host_download CURL::libcurl OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
endif()
