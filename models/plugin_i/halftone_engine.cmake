# plugin_i's third-generation halftone engine: set-up chains, line dispatch and kernels. Included by the
# model's directory and by the generators' own tree, whose dot-size and colour tables are fitted to what
# this engine prints.
set(_ht3 ${CMAKE_CURRENT_LIST_DIR})
add_library(plugin_i_halftone STATIC ${_ht3}/ht3_engine.cpp ${_ht3}/ht3_dispatch.cpp ${_ht3}/ht3_thresh.cpp
            ${_ht3}/ht3_kernels_mono.cpp ${_ht3}/ht3_colour.cpp ${_ht3}/ht3_kernels_code18.cpp)
target_include_directories(plugin_i_halftone PUBLIC ${_ht3})
target_link_libraries(plugin_i_halftone PUBLIC prt_halftone)
