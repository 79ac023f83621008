# One INTERFACE target carries the compiler policy; every target of ours links it.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_library(cpe_policy INTERFACE)
target_compile_features(cpe_policy INTERFACE cxx_std_20)
target_compile_options(cpe_policy INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual
                                            -Wold-style-cast)
if(CPE_WERROR)
  target_compile_options(cpe_policy INTERFACE -Werror)
endif()

if(CPE_SANITIZE)
  if(NOT CPE_SANITIZE MATCHES "^(address,undefined|undefined,address|address|undefined|thread)$")
    message(FATAL_ERROR "CPE_SANITIZE must be address,undefined or thread (got '${CPE_SANITIZE}')")
  endif()
  target_compile_options(cpe_policy INTERFACE -fsanitize=${CPE_SANITIZE} -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(cpe_policy INTERFACE -fsanitize=${CPE_SANITIZE})
  # GCC's flow analysis reports false maybe-uninitialized warnings inside libstdc++ (std::regex,
  # std::function) once sanitizers are on.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(cpe_policy INTERFACE -Wno-maybe-uninitialized)
  endif()
endif()

# Adds a library of ours with the policy. Its include root shows only its own folder (FOLDER,
# relative to src/; default the folder it is declared in), so a target can include nothing but its
# own headers and those of the targets it links: an include that runs up a layer does not compile.
# Libraries outside src/ (the tools) carry their own include folders.
function(cpe_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(NOT ARG_FOLDER)
    file(RELATIVE_PATH ARG_FOLDER ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT ARG_FOLDER MATCHES "^\\.\\.")
    cpe_expose_folder(${name} ${ARG_FOLDER})
  endif()
  target_link_libraries(${name} PUBLIC cpe_policy ${ARG_LIBS})
endfunction()

# Puts src/<folder> under the target's own include root (a folder of links in the build tree).
function(cpe_expose_folder name folder)
  set(root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT EXISTS ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
endfunction()

# A fuzzing build instruments all of our code for coverage, so the fuzzers see inside the decoders.
# Undefined behaviour stops the run, so the fuzzer keeps the input that caused it.
if(CPE_FUZZ)
  target_compile_options(cpe_policy INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined)
  target_link_options(cpe_policy INTERFACE -fsanitize=address,undefined)
endif()
