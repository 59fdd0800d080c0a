# tapquarry_pack_assets(<target> DIST <dir> NAMESPACE <c++ namespace> [BUILT_BY <file>])
# Packs <dir> into a generated source added to <target>; it defines
# `const tapquarry::assets::PackedTable& <namespace>::table()`. A changed file repacks; an added or
# removed one re-runs the configure step first (CONFIGURE_DEPENDS), so the table never goes stale.
# A <dir> that this build writes itself names the file its producing command touches as BUILT_BY:
# its files cannot be listed when CMake configures, so the table repacks whenever that file changes.
function(tapquarry_pack_assets target)
  cmake_parse_arguments(PACK "" "DIST;NAMESPACE;BUILT_BY" "" ${ARGN})
  string(MAKE_C_IDENTIFIER "${PACK_NAMESPACE}" stem)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${stem}")
  if(PACK_BUILT_BY)
    set(inputs "${PACK_BUILT_BY}")
  else()
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${PACK_DIST}/*")
    # Rewritten only when the list changes, so a removed file repacks too.
    list(JOIN inputs "\n" listing)
    file(CONFIGURE OUTPUT "${out}.inputs" CONTENT "${listing}\n" @ONLY)
    list(PREPEND inputs "${out}.inputs")
  endif()
  add_custom_command(
    OUTPUT "${out}.cpp" "${out}.bin"
    COMMAND asset_packer --dist "${PACK_DIST}" --source "${out}.cpp" --blobs "${out}.bin"
            --namespace "${PACK_NAMESPACE}" --cache "${out}.cache"
    DEPENDS asset_packer ${inputs}
    COMMENT "Packing web content from ${PACK_DIST}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}.cpp")
endfunction()
