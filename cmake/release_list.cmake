# The release's list of files: the SHA-256 and size of every file that goes under dll on the media,
# written at configure time from INSTALLER_PAYLOAD_DIR in the format that resource_ids.h gives for
# IDR_RELEASE_LIST. Lines are sorted by path in byte order, so the same files give the same list.
# Every file of the folder is a configure dependency, and the folder is globbed again before each
# build: a changed, added or removed file writes the list anew on the next build.

# write_release_list(FOLDER OUTPUT): writes the list of FOLDER to OUTPUT, touching OUTPUT only when
# the list changes, so that an unchanged folder rebuilds nothing.
function(write_release_list folder output)
  if(NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "INSTALLER_PAYLOAD_DIR ${folder} is not a folder; "
                        "give -DINSTALLER_PAYLOAD_DIR= for a build without a list of files")
  endif()
  # The folder's own name is no pattern: each of the glob's special characters in it stands for
  # itself, written as a class of one character.
  string(REGEX REPLACE "([][*?])" "[\\1]" literal_folder "${folder}")
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${folder}" CONFIGURE_DEPENDS "${literal_folder}/*")
  if(NOT files)
    message(FATAL_ERROR "INSTALLER_PAYLOAD_DIR ${folder} holds no files")
  endif()
  list(SORT files COMPARE STRING)
  set(list_text "")
  foreach(relative IN LISTS files)
    # The list is ASCII with one path a line; a path that it cannot carry cannot be shipped.
    if(NOT relative MATCHES "^[ -~]+$" OR relative MATCHES "\\\\")
      message(FATAL_ERROR "INSTALLER_PAYLOAD_DIR: the path ${relative} has characters that the list of files cannot carry")
    endif()
    set(path "${folder}/${relative}")
    file(SHA256 "${path}" digest)
    file(SIZE "${path}" size)
    string(APPEND list_text "${digest} ${size} dll/${relative}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
  endforeach()
  file(WRITE "${output}.new" "${list_text}")
  configure_file("${output}.new" "${output}" COPYONLY)
  file(REMOVE "${output}.new")
endfunction()
