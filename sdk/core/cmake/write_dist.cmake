# cmake -DWASM=<module> -DGLUE=<quill_sdk.js> -DDIST=<dir> -P write_dist.cmake
# Copies the module (and the glue when it exists) into DIST and writes digests.json with their SHA-256.
file(MAKE_DIRECTORY "${DIST}")
file(COPY_FILE "${WASM}" "${DIST}/quill_sdk_bg.wasm" ONLY_IF_DIFFERENT)
file(SHA256 "${DIST}/quill_sdk_bg.wasm" wasm_digest)

if(EXISTS "${GLUE}")
  file(COPY_FILE "${GLUE}" "${DIST}/quill_sdk.js" ONLY_IF_DIFFERENT)
  file(SHA256 "${DIST}/quill_sdk.js" glue_digest)
  set(digests "{\n  \"quill_sdk.js\": \"${glue_digest}\",\n  \"quill_sdk_bg.wasm\": \"${wasm_digest}\"\n}\n")
else()
  # No glue yet: a stale copy must not be served with digests that no longer describe it.
  file(REMOVE "${DIST}/quill_sdk.js")
  set(digests "{\n  \"quill_sdk_bg.wasm\": \"${wasm_digest}\"\n}\n")
endif()

set(digests_path "${DIST}/digests.json")
set(current "")
if(EXISTS "${digests_path}")
  file(READ "${digests_path}" current)
endif()
if(NOT current STREQUAL digests)
  file(WRITE "${digests_path}" "${digests}")
endif()
