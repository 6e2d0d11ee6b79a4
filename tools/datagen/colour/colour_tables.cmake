# Colour tables are generated at build time. Include this file from a model's CMakeLists.txt and call
#   libprt_colour_tables(MODEL OUT_VAR [INDEX_HEADER_VAR])
# to run the generator into that directory's build tree; OUT_VAR receives the generated source, which
# the model compiles with its own colour_tables.h. With INDEX_HEADER_VAR the generator also writes the
# model's LUT index text as a header, <model>_lut_index.h, in that directory's build tree.
if(NOT TARGET colour_table_gen)
  add_library(colour_table_model STATIC ${CMAKE_CURRENT_LIST_DIR}/colour_model.cpp
                                        ${CMAKE_CURRENT_LIST_DIR}/model_tables.cpp)
  target_include_directories(colour_table_model PUBLIC ${CMAKE_CURRENT_LIST_DIR}
                                                       ${PROJECT_SOURCE_DIR}/framework/colour)
  add_executable(colour_table_gen ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(colour_table_gen PRIVATE colour_table_model)
endif()

function(libprt_colour_tables model out_var)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${model}_colour_tables.cpp)
  if(ARGC GREATER 2)
    set(index ${CMAKE_CURRENT_BINARY_DIR}/${model}_lut_index.h)
    add_custom_command(OUTPUT ${out} ${index}
      COMMAND colour_table_gen ${model} ${out} ${index}
      DEPENDS colour_table_gen
      COMMENT "Generating the colour tables and index text of ${model}"
      VERBATIM)
    set(${ARGV2} ${index} PARENT_SCOPE)
  else()
    add_custom_command(OUTPUT ${out}
      COMMAND colour_table_gen ${model} ${out}
      DEPENDS colour_table_gen
      COMMENT "Generating the colour tables of ${model}"
      VERBATIM)
  endif()
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
