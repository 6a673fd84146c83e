# cmake -DROOT=<folder> -DTESTS=<name>,<name>... -P VelorinTestHomes.cmake
# Gives each named test program an empty home under ROOT, with its
# configuration, cache and data folders and a runtime folder only its user
# may enter.
string(REPLACE "," ";" tests "${TESTS}")
file(REMOVE_RECURSE "${ROOT}")
foreach(test IN LISTS tests)
  set(home "${ROOT}/${test}")
  file(MAKE_DIRECTORY "${home}/.config" "${home}/.cache" "${home}/.local/share" "${home}/runtime")
  file(CHMOD "${home}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
