# SPDX-License-Identifier: MIT
# orv_glob_sources(VAR DIR...) collects the .cpp files of the given folders
# (recursively), so adding a source file needs no CMake edit.
function(orv_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Links the client and engine libraries whole: script bindings, tool
# commands and the type registry's entries (ORV_TYPE) register themselves
# from static initialisers, which a plain static link would drop. Every
# target that links orv_engine names it this way (CMake refuses a library
# linked both whole and plainly).
function(orv_link_client target)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,orv_client>"
    orv_luabind "$<LINK_LIBRARY:WHOLE_ARCHIVE,orv_engine>" orv::asio PkgConfig::PCRE2 PkgConfig::SPEEX PkgConfig::SPEEXDSP JPEG::JPEG)
endfunction()
