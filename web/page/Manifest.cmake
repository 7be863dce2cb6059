# Lays out the page's folder: the page's own files, the program, the resource pack, manifest.json (each
# fetched file with its size and SHA-256, which the page checks what it kept against) and a gzip'd copy of
# each file that compresses by a tenth or more, which the server sends to browsers that take gzip.
#   cmake -DPAGE_DIR=... -DSOURCE_DIR=... -DPACK_DIR=... -P Manifest.cmake
foreach(page index.html loader.js page.css)
  file(COPY ${SOURCE_DIR}/${page} DESTINATION ${PAGE_DIR})
endforeach()
foreach(part RES_INFO RES_DATA)
  if(NOT EXISTS ${PACK_DIR}/${part})
    message(FATAL_ERROR "no resource pack in ${PACK_DIR}: build the desktop program first (./run build)")
  endif()
  file(COPY ${PACK_DIR}/${part} DESTINATION ${PAGE_DIR})
endforeach()

set(entries "")
foreach(name skylarken.wasm RES_INFO RES_DATA)
  file(SIZE ${PAGE_DIR}/${name} size)
  file(SHA256 ${PAGE_DIR}/${name} hash)
  string(APPEND entries "    {\"name\": \"${name}\", \"size\": ${size}, \"sha256\": \"${hash}\", \"keep\": true},\n")
endforeach()
file(SIZE ${PAGE_DIR}/skylarken.js size)
file(SHA256 ${PAGE_DIR}/skylarken.js hash)
string(APPEND entries "    {\"name\": \"skylarken.js\", \"size\": ${size}, \"sha256\": \"${hash}\", \"keep\": false}\n")
file(WRITE ${PAGE_DIR}/manifest.json
     "{\n  \"wasm\": \"skylarken.wasm\",\n  \"js\": \"skylarken.js\",\n  \"files\": [\n${entries}  ]\n}\n")

foreach(name index.html loader.js page.css manifest.json skylarken.js skylarken.wasm RES_INFO RES_DATA)
  execute_process(COMMAND gzip -9 -n -k -f ${PAGE_DIR}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${name}")
  endif()
  file(SIZE ${PAGE_DIR}/${name} plain)
  file(SIZE ${PAGE_DIR}/${name}.gz packed)
  math(EXPR packed "${packed} * 10")
  math(EXPR plain "${plain} * 9")
  if(packed GREATER plain)
    file(REMOVE ${PAGE_DIR}/${name}.gz)
  endif()
endforeach()
