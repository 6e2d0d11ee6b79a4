# One deliverable's model: its data, generated and committed, its model library and its plug-in.
#
#   libprt_add_model(NAME
#     SOURCES file...          its profile, its own code and its committed data
#     [WEAVE_SOURCES file...]  its committed weave tables
#     [GENERATE what...]       more data made at build time: lut_index (its LUT index text), mode_tables
#                              (its printer-mode data and weave tables), weave_masks (the weave dot-mask
#                              tables, which every model carries; one model makes them, the others share them),
#                              gamma (the gamma-difference tables its colour matching reads)
#     [SHARES model...]        the deliverables whose data it names
#     [ATTRIBUTE_BAND])        its plug-in also exports libprt_out_at (a band with an attribute plane)
#
# Every model's colour tables, threshold matrices and dot-size tables are generated (tools/datagen), each
# with the header that declares it, and its resource directory of colour and halftone resources is
# assembled from lut_directory.h.in. The sources include NAME.h, which declares the profile and the model
# data the generated files name. Makes NAME_weave_tables (the weave tables alone, for the weave engine's
# tests), NAME_model (the whole model, for the plug-in and for tests that link several models) and the
# plug-in NAME, whose entry points are bound to NAME::profile (exports.cpp.in).
set(LIBPRT_MODEL_DIR ${CMAKE_CURRENT_LIST_DIR})
function(libprt_add_model name)
  cmake_parse_arguments(M "ATTRIBUTE_BAND" "" "SOURCES;WEAVE_SOURCES;GENERATE;SHARES" ${ARGN})
  set(attr_export)
  if(M_ATTRIBUTE_BAND)
    set(attr_export "LIBPRT_DEFINE_ATTR_EXPORT(${name}::profile)")
  endif()
  set(index)
  if(lut_index IN_LIST M_GENERATE)
    set(index lut_index.h)
  endif()
  libprt_generate(colour colour_table_gen ${name} "colour tables" colour_tables.cpp colour_tables.h
                colour_aims.txt ${index})
  libprt_generate(halftone halftone_table_gen ${name} "halftone resources" halftone_tables.cpp halftone_tables.h)
  set(model_data ${colour} ${halftone})
  set(weave_data)
  if(mode_tables IN_LIST M_GENERATE)
    libprt_generate(modes mode_table_gen ${name} "printer-mode data and weave tables"
                    mode_data.cpp weave_tables.cpp mode_tables.h)
    list(GET modes 1 weave_data)
    list(REMOVE_AT modes 1)
    list(APPEND model_data ${modes})
  endif()
  if(gamma IN_LIST M_GENERATE)
    libprt_generate(gamma gamma_table_gen ${name} "gamma-difference tables" gamma_tables.cpp gamma_tables.h)
    list(APPEND model_data ${gamma})
  endif()
  if(weave_masks IN_LIST M_GENERATE)
    libprt_generate(masks weave_masks_gen ${name} "weave dot-mask tables" weave_masks.cpp weave_masks.h)
    list(APPEND weave_data ${masks})
  endif()
  configure_file(${LIBPRT_MODEL_DIR}/lut_directory.h.in ${CMAKE_CURRENT_BINARY_DIR}/${name}_luts.h @ONLY)
  configure_file(${LIBPRT_MODEL_DIR}/exports.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/${name}_exports.cpp @ONLY)

  # Each generator runs once, before either library compiles.
  add_custom_target(${name}_data DEPENDS ${model_data} ${weave_data})

  list(TRANSFORM M_SHARES APPEND _weave_tables OUTPUT_VARIABLE shared_weave_tables)
  add_library(${name}_weave_tables STATIC ${M_WEAVE_SOURCES} ${weave_data})
  target_include_directories(${name}_weave_tables PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name}_weave_tables PUBLIC prt_base ${shared_weave_tables})
  add_dependencies(${name}_weave_tables ${name}_data)

  list(TRANSFORM M_SHARES APPEND _model OUTPUT_VARIABLE shared_models)
  add_library(${name}_model STATIC ${M_SOURCES} ${model_data} ${CMAKE_CURRENT_BINARY_DIR}/${name}_luts.h)
  target_link_libraries(${name}_model PUBLIC prt_job prt_colour ${name}_weave_tables ${shared_models})
  add_dependencies(${name}_model ${name}_data)

  libprt_add_plugin(${name} SOURCES ${CMAKE_CURRENT_BINARY_DIR}/${name}_exports.cpp LIBS ${name}_model)
endfunction()
