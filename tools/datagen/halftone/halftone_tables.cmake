# Threshold matrices and dot-size tables are generated at build time. Include this file from a model's
# CMakeLists.txt and call
#   libprt_halftone_tables(MODEL OUT_VAR)
# to run the generator into that directory's build tree; OUT_VAR receives the generated source, which
# the model compiles with its own halftone_tables.h.
if(NOT TARGET halftone_table_gen)
  add_executable(halftone_table_gen ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/halftone_model.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/model_tables.cpp)
  target_include_directories(halftone_table_gen PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()

function(libprt_halftone_tables model out_var)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${model}_halftone_tables.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND halftone_table_gen ${model} ${out}
    DEPENDS halftone_table_gen
    COMMENT "Generating the halftone resources of ${model}"
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
