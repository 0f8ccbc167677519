# Project-wide build settings and helpers shared by every subsystem's CMakeLists.

if(MSVC)
  add_compile_options(/W4 /utf-8)
else()
  add_compile_options(-Wall -Wextra)
endif()

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  set(VIRETA_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
  set(VIRETA_SIM_BIN_DIR ${CMAKE_BINARY_DIR}/sim-bin)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VIRETA_BIN_DIR})
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VIRETA_BIN_DIR})
  if(MINGW)
    # No MinGW runtime DLLs beside the binaries.
    add_link_options(-static -static-libgcc -static-libstdc++)
    # The runner owns this tree's Wine prefix: created on first use, stand-ins on its search path.
    set(VIRETA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  endif()
elseif(VIRETA_SANITIZE)
  add_compile_options(-fsanitize=${VIRETA_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${VIRETA_SANITIZE})
endif()

# A portable core: bytes or text in and out, no Windows header; built in both trees.
function(vireta_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# Places a stand-in in its own output folder, never beside the deliverables.
function(vireta_sim_output target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VIRETA_SIM_BIN_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${VIRETA_SIM_BIN_DIR})
endfunction()
