# Printer-mode data and weave tables are generated at build time. Include this file from a model's
# CMakeLists.txt and call
#   libprt_mode_tables(MODEL MODE_DATA_VAR WEAVE_TABLES_VAR)
# to run the generator into that directory's build tree; the variables receive the two generated
# sources, which the model compiles with its own MODEL.h.
if(NOT TARGET mode_table_gen)
  add_library(mode_table_model STATIC ${CMAKE_CURRENT_LIST_DIR}/mode_model.cpp ${CMAKE_CURRENT_LIST_DIR}/model_modes.cpp)
  target_include_directories(mode_table_model PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  add_executable(mode_table_gen ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
  target_link_libraries(mode_table_gen PRIVATE mode_table_model)
endif()

function(libprt_mode_tables model mode_data_var weave_var)
  set(mode_data ${CMAKE_CURRENT_BINARY_DIR}/${model}_mode_data.cpp)
  set(weave ${CMAKE_CURRENT_BINARY_DIR}/${model}_weave_tables.cpp)
  add_custom_command(OUTPUT ${mode_data} ${weave}
    COMMAND mode_table_gen ${model} ${mode_data} ${weave}
    DEPENDS mode_table_gen
    COMMENT "Generating the printer-mode data and weave tables of ${model}"
    VERBATIM)
  set(${mode_data_var} ${mode_data} PARENT_SCOPE)
  set(${weave_var} ${weave} PARENT_SCOPE)
endfunction()
