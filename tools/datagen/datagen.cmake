# The generators of the model data given only as a format, built once for every model (included from the
# top-level CMakeLists.txt), and libprt_generate, which runs one of them for a model at build time.
set(_datagen ${CMAKE_CURRENT_LIST_DIR})

# What every generator writes with: the generated files.
add_library(datagen_output STATIC ${_datagen}/source_file.cpp)
target_include_directories(datagen_output PUBLIC ${_datagen})

# Patches printed through the framework's halftone engine (or a model's own) and measured by the reference
# printer model.
add_library(datagen_print_sim STATIC ${_datagen}/print_sim/patch_printer.cpp ${_datagen}/print_sim/characterisation.cpp
                                     ${_datagen}/print_sim/inversion.cpp)
target_include_directories(datagen_print_sim PUBLIC ${_datagen}/print_sim)
target_link_libraries(datagen_print_sim PUBLIC prt_halftone prt_colourmodel)

# The halftone resources' descriptions: the colour tables are made for the printing they describe.
add_library(halftone_table_model STATIC ${_datagen}/halftone/halftone_model.cpp ${_datagen}/halftone/model_tables.cpp
                                        ${_datagen}/halftone/shared_cmd_tables.cpp)
target_include_directories(halftone_table_model PUBLIC ${_datagen}/halftone PRIVATE ${_datagen})
# plugin_i's tables are fitted to its own engine.
target_link_libraries(halftone_table_model PUBLIC datagen_print_sim plugin_i_halftone)

# Where an inverted colour table aims each colour: the generator's, and the chart test's scoring.
add_library(colour_aim STATIC ${_datagen}/colour/aim.cpp)
target_include_directories(colour_aim PUBLIC ${_datagen}/colour ${PROJECT_SOURCE_DIR}/tools/colourmodel/include)

add_library(colour_table_model STATIC ${_datagen}/colour/colour_model.cpp ${_datagen}/colour/model_tables.cpp
                                      ${_datagen}/colour/shared_cmd_tables.cpp ${_datagen}/colour/inverted_tables.cpp
                                      ${_datagen}/colour/clip.cpp ${_datagen}/colour/black_shade.cpp
                                      ${_datagen}/colour/grey_pass.cpp ${_datagen}/colour/relax.cpp
                                      ${_datagen}/colour/node_black.cpp)
target_include_directories(colour_table_model PUBLIC ${_datagen}/colour ${PROJECT_SOURCE_DIR}/framework/colour
                                              PRIVATE ${_datagen})
target_link_libraries(colour_table_model PUBLIC halftone_table_model colour_aim)

add_library(mode_table_model STATIC ${_datagen}/modes/mode_model.cpp ${_datagen}/modes/model_modes.cpp
            ${_datagen}/modes/seg_modes.cpp ${_datagen}/modes/shared_cmd_modes.cpp
            ${_datagen}/modes/plugin_i_modes.cpp)
target_include_directories(mode_table_model PUBLIC ${_datagen}/modes PRIVATE ${_datagen})

# The programs that make data at build time: the generators, and the reference model's reader of its
# primaries (tools/colourmodel).
set(LIBPRT_GENERATORS colour_table_gen halftone_table_gen mode_table_gen weave_masks_gen gamma_table_gen make_primaries)
if(LIBPRT_HOST_GENERATORS)
  # They only make data: a sanitizer or 32-bit build runs optimised, uninstrumented copies of them for the
  # build machine, built from the same sources in a tree of their own (generators/ in the build tree). The
  # data is the same, made in a fraction of the time; the libraries above stay instrumented (or 32-bit)
  # here for the tests that link them.
  include(ExternalProject)
  set(_host ${CMAKE_BINARY_DIR}/generators)
  list(TRANSFORM LIBPRT_GENERATORS PREPEND ${_host}/ OUTPUT_VARIABLE _host_tools)
  set(_host_targets)
  foreach(tool ${LIBPRT_GENERATORS})
    list(APPEND _host_targets --target ${tool})
  endforeach()
  ExternalProject_Add(host_generators
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${_host}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DLIBPRT_GENERATORS_ONLY=ON -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${_host}
               -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    # Its own jobs, beside the rest of this build, which goes on meanwhile.
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${_host} ${_host_targets} -j ${LIBPRT_GENERATOR_JOBS}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${_host_tools}
    INSTALL_COMMAND "")
  foreach(tool ${LIBPRT_GENERATORS})
    add_executable(${tool} IMPORTED GLOBAL)
    set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${_host}/${tool})
    add_dependencies(${tool} host_generators)
  endforeach()
else()
  add_executable(colour_table_gen ${_datagen}/colour/main.cpp)
  target_link_libraries(colour_table_gen PRIVATE colour_table_model datagen_output)

  add_executable(halftone_table_gen ${_datagen}/halftone/main.cpp)
  target_link_libraries(halftone_table_gen PRIVATE halftone_table_model datagen_output)

  add_executable(mode_table_gen ${_datagen}/modes/main.cpp)
  target_link_libraries(mode_table_gen PRIVATE mode_table_model datagen_output)

  add_executable(weave_masks_gen ${_datagen}/weave_masks.cpp)
  target_link_libraries(weave_masks_gen PRIVATE datagen_output)

  # The gamma-difference tables, from the colour module's own integer power.
  add_executable(gamma_table_gen ${_datagen}/gamma/main.cpp)
  target_link_libraries(gamma_table_gen PRIVATE prt_colour datagen_output)
endif()

# libprt_generate(OUT_VAR TOOL MODEL WHAT FILE...): runs `TOOL MODEL <MODEL>_FILE...` at build time into the
# current build directory (WHAT names the data in the build's messages) and puts the files' paths, in the
# order given, into OUT_VAR.
function(libprt_generate out tool model what)
  list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_BINARY_DIR}/${model}_ OUTPUT_VARIABLE files)
  add_custom_command(OUTPUT ${files} COMMAND ${tool} ${model} ${files} DEPENDS ${tool}
                     COMMENT "Generating the ${what} of ${model}" VERBATIM)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
