# cmake -P: copies SOURCE into TARGET and adds the SNIPPET file's text to its index.html.
# Files are copied over, never removed: the packer's dependency list may still name a file that a
# newer UI build dropped, and an unused extra file changes nothing that is measured.
if(NOT IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "${SOURCE} does not exist; build the web UI first")
endif()
file(COPY "${SOURCE}/" DESTINATION "${TARGET}" PATTERN index.html EXCLUDE)
file(READ "${SOURCE}/index.html" page)
file(READ "${SNIPPET}" snippet)
string(REPLACE "</body>" "${snippet}</body>" page "${page}")
file(WRITE "${TARGET}/index.html.new" "${page}")
file(COPY_FILE "${TARGET}/index.html.new" "${TARGET}/index.html" ONLY_IF_DIFFERENT)
file(REMOVE "${TARGET}/index.html.new")
