# The plug-ins need libc alone. The C++ runtime is linked in statically; its exception support refers to
# two symbols of the dynamic loader (__tls_get_addr, _dl_find_object), which the loader, always present
# in a process, resolves at load time. The system's libc.so link script would add the loader as a
# dependency of its own, so the plug-ins link through a copy of that script without it.
set(_m32)
if(LIBPRT_M32)
  set(_m32 -m32)
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${_m32} -print-file-name=libc.so
  OUTPUT_VARIABLE _libc_script OUTPUT_STRIP_TRAILING_WHITESPACE)
set(LIBPRT_LIBC_DIR ${CMAKE_BINARY_DIR}/libc-only)
if(EXISTS "${_libc_script}")
  file(READ "${_libc_script}" _libc_text)
  string(REGEX REPLACE "AS_NEEDED[ ]*\\([^)]*\\)" "" _libc_text "${_libc_text}")
  file(WRITE ${LIBPRT_LIBC_DIR}/libc.so "${_libc_text}")
endif()

# libprt_add_plugin(NAME SOURCES... LIBS ... [EXPORT_MAP file]): one deliverable as a shared library that
# exports only the libprt_* entry points, or what its own version script lists.
function(libprt_add_plugin name)
  cmake_parse_arguments(P "" "EXPORT_MAP" "SOURCES;LIBS" ${ARGN})
  if(NOT P_EXPORT_MAP)
    set(P_EXPORT_MAP ${PROJECT_SOURCE_DIR}/cmake/exports.map)
  endif()
  add_library(${name} SHARED ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins)
  target_link_options(${name} PRIVATE
    -static-libstdc++ -static-libgcc -L${LIBPRT_LIBC_DIR}
    -Wl,--version-script=${P_EXPORT_MAP}
    -Wl,--as-needed)
endfunction()
