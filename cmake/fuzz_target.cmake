# tapquarry_add_fuzzer(<name> SOURCES <files...> [INCLUDES <dirs...>] [LINK <flags...>]
#                      [DEPENDS <files...>] [SEEDS <dir>] [MAX_LEN <bytes>] [LABELS <labels...>])
# A libFuzzer target built with clang beside the main (g++) build, run for a few seconds as a ctest
# test. What it finds goes to a corpus folder in the build tree; committed seeds stay read-only.
set(TAPQUARRY_FUZZ_SECONDS 3 CACHE STRING "seconds each fuzz target runs in the tests")

function(tapquarry_add_fuzzer name)
  if(NOT CLANGXX_FOR_FUZZ)
    return()
  endif()
  cmake_parse_arguments(FUZZ "" "SEEDS;MAX_LEN" "SOURCES;INCLUDES;LINK;DEPENDS;LABELS" ${ARGN})
  set(binary ${CMAKE_CURRENT_BINARY_DIR}/${name})
  list(TRANSFORM FUZZ_INCLUDES PREPEND -I)
  add_custom_command(
    OUTPUT ${binary}
    COMMAND ${CLANGXX_FOR_FUZZ} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
            -fno-sanitize-recover=undefined ${FUZZ_INCLUDES} ${FUZZ_SOURCES} ${FUZZ_LINK} -o ${binary}
    DEPENDS ${FUZZ_SOURCES} ${FUZZ_DEPENDS}
    COMMENT "Building the ${name} fuzzer with clang"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${binary})

  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(inputs ${corpus})
  if(FUZZ_SEEDS)
    list(APPEND inputs ${FUZZ_SEEDS})
  endif()
  if(NOT FUZZ_MAX_LEN)
    set(FUZZ_MAX_LEN 4096)
  endif()
  add_test(NAME ${name}
           COMMAND ${binary} -max_total_time=${TAPQUARRY_FUZZ_SECONDS} -timeout=10
                   -max_len=${FUZZ_MAX_LEN} -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${inputs})
  set_tests_properties(${name} PROPERTIES LABELS "${FUZZ_LABELS};fuzz" TIMEOUT 120)
endfunction()
