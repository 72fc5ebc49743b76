# One static library per layer of tools/layers.txt, each linking only the
# layers below it, so a call up the layer order fails the link and not only an
# include check. The layer table's syntax is described in tools/layers.txt.
#
#   morvalen_layers(SOURCES)  defines morvalen_<layer> for every layer and the
#                             interface target "morvalen" (the top layer).
#   MORVALEN_LOWEST_LAYER     the first layer's target (owner of the shared
#                             precompiled header).

function(morvalen_layers)
  file(STRINGS ${CMAKE_SOURCE_DIR}/tools/layers.txt table_lines)
  set(layers "")
  set(current "")
  foreach(raw IN LISTS table_lines)
    string(REGEX REPLACE "#.*" "" line "${raw}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^layer +(.+)$")
      set(current ${CMAKE_MATCH_1})
      list(APPEND layers ${current})
      set(folders_${current} "")
      set(files_${current} "")
      continue()
    endif()
    string(REGEX REPLACE "/$" "" member "${line}")
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${member})
      list(APPEND folders_${current} ${member})
    else()
      list(APPEND files_${current} ${member})
    endif()
  endforeach()

  # A file listed by itself wins over its folder; otherwise the deepest
  # listed folder holding the file decides.
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/src ${source})
    set(owner "")
    foreach(layer IN LISTS layers)
      if(rel IN_LIST files_${layer})
        set(owner ${layer})
      endif()
    endforeach()
    if(owner STREQUAL "")
      set(depth -1)
      foreach(layer IN LISTS layers)
        foreach(folder IN LISTS folders_${layer})
          string(LENGTH "${folder}/" n)
          string(SUBSTRING "${rel}" 0 ${n} head)
          if(head STREQUAL "${folder}/" AND n GREATER depth)
            set(owner ${layer})
            set(depth ${n})
          endif()
        endforeach()
      endforeach()
    endif()
    if(owner STREQUAL "")
      message(FATAL_ERROR "src/${rel} is in no layer of tools/layers.txt")
    endif()
    list(APPEND sources_${owner} ${source})
  endforeach()

  set(below "")
  foreach(layer IN LISTS layers)
    if(NOT sources_${layer})
      message(FATAL_ERROR "layer '${layer}' of tools/layers.txt has no source file")
    endif()
    add_library(morvalen_${layer} STATIC ${sources_${layer}})
    if(below)
      target_link_libraries(morvalen_${layer} PUBLIC morvalen_${below})
    else()
      set(MORVALEN_LOWEST_LAYER morvalen_${layer} PARENT_SCOPE)
    endif()
    set(below ${layer})
  endforeach()
  add_library(morvalen INTERFACE)
  target_link_libraries(morvalen INTERFACE morvalen_${below})
  set(MORVALEN_LAYERS ${layers} PARENT_SCOPE)
endfunction()

# A layer check per layer: a program that takes every object of the layer and
# whatever it needs from the layers below. Link order alone lets a reference
# up the order pass when the higher object happens to be loaded already; here
# no higher layer is on the link line, so such a reference is an undefined
# symbol and the build fails. The checks are part of the default build.
function(morvalen_layer_checks)
  foreach(layer IN LISTS MORVALEN_LAYERS)
    set(check layercheck_${layer})
    add_executable(${check} ${CMAKE_SOURCE_DIR}/cmake/layercheck.cpp)
    set_target_properties(${check} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layercheck)
    target_link_libraries(${check} PRIVATE
      -Wl,--whole-archive $<TARGET_FILE:morvalen_${layer}> -Wl,--no-whole-archive morvalen_${layer})
  endforeach()
endfunction()
