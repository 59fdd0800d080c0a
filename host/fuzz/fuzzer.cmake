# tapquarry_add_fuzzer(<name> SOURCES <files> [DEPENDS <headers>] [LINK <flags>]): a libFuzzer target
# built with clang beside the g++ build (with the host sources and nlohmann_json on the include path),
# run for five seconds as the ctest test host_<name> over the committed seeds/ beside the caller.
function(tapquarry_add_fuzzer name)
  cmake_parse_arguments(FUZZ "" "" "SOURCES;DEPENDS;LINK" ${ARGN})
  if(NOT CLANGXX_FOR_FUZZ)
    return()
  endif()
  find_package(nlohmann_json REQUIRED)
  get_target_property(json_includes nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  set(include_flags -I${PROJECT_SOURCE_DIR}/host/src)
  foreach(dir IN LISTS json_includes)
    list(APPEND include_flags -I${dir})
  endforeach()
  set(fuzzer ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(
    OUTPUT ${fuzzer}
    COMMAND ${CLANGXX_FOR_FUZZ} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
            ${include_flags} ${FUZZ_SOURCES} ${FUZZ_LINK} -o ${fuzzer}
    DEPENDS ${FUZZ_SOURCES} ${FUZZ_DEPENDS}
    COMMENT "Building ${name} with clang"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${fuzzer})

  # libFuzzer adds what it finds to the first folder; the committed seeds stay read-only.
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus)
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME host_${name}
    COMMAND ${fuzzer} -max_total_time=5 -max_len=4096 ${corpus} ${CMAKE_CURRENT_SOURCE_DIR}/seeds)
  set_tests_properties(host_${name} PROPERTIES LABELS "host;fuzz" TIMEOUT 60)
endfunction()
