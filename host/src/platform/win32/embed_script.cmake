# cmake -P embed_script.cmake: writes OUTPUT, a C++ source defining `const std::string_view NAME`
# in namespace tapquarry::platform::win32 with the text of SCRIPT.
file(READ "${SCRIPT}" text)
string(FIND "${text}" ")tqjs\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} contains the raw-string delimiter")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from ${SCRIPT}; do not edit.\n#include <string_view>\n\nnamespace tapquarry::platform::win32 {\n\nextern const std::string_view ${NAME};\nconst std::string_view ${NAME} = R\"tqjs(${text})tqjs\";\n\n}  // namespace tapquarry::platform::win32\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
