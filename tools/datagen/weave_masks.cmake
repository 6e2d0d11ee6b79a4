# libprt_weave_mask_tables(OUT NAMESPACE): generates the weave engine's dot-mask lookup tables into the
# build tree at build time and names the generated source in OUT.
function(libprt_weave_mask_tables out ns)
  if(NOT TARGET weave_masks_gen)
    add_executable(weave_masks_gen ${PROJECT_SOURCE_DIR}/tools/datagen/weave_masks.cpp)
  endif()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${ns}_weave_masks.cpp)
  add_custom_command(OUTPUT ${file} COMMAND weave_masks_gen ${file} ${ns} DEPENDS weave_masks_gen
                     COMMENT "Generating the weave mask tables of ${ns}")
  set(${out} ${file} PARENT_SCOPE)
endfunction()
