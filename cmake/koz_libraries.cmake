# The program and its platform are built as libraries, one for each folder
# of src/ (a level of the platform, or a folder of the program), each linked
# only against the libraries below it.  src/CMakeLists.txt declares them,
# bottom first.

# koz_layer(<target> FOLDERS <own path>... ALLOWED <path>...): the folders
# (or files) of the source tree that hold the target's files, and those
# below it that it may include.  They go to layers.txt in the build folder;
# the CTest test layer_order holds each target to them by the dependencies
# its compiles recorded.
function(koz_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;ALLOWED")
  if(NOT arg_FOLDERS OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "koz_layer(${target} FOLDERS <own path>... ALLOWED <path>...)")
  endif()
  foreach(path IN LISTS arg_FOLDERS arg_ALLOWED)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "koz_layer(${target}): no ${path} in the source tree")
    endif()
  endforeach()
  list(JOIN arg_FOLDERS " " own)
  list(JOIN arg_ALLOWED " " allowed)
  string(STRIP "${target} ${own} : ${allowed}" line)
  set_property(GLOBAL APPEND PROPERTY KOZ_LAYERS "${line}")
endfunction()

# Files that include curses, whose macros take common words (lines,
# columns, ...), are compiled alone, never together with others.
function(koz_compile_curses_alone)
  foreach(source ${ARGN})
    file(STRINGS ${source} curses_includes REGEX "#include (<n?curses|<term\\.h>|\"platform/terminal/curses_api\\.h\")")
    if(curses_includes)
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# koz_library(<name> FOLDER <folder of src/> [HEADERS <files of src/>...]
#             [DEPENDS <names below>...] [LINK <other libraries>...]
#             [SOURCES <more sources>...] [EXCLUDE <file names>...] [TEST_ONLY])
# Makes koz_<name> of the folder's sources (not its *_test.cpp files) and
# the headers of src/ it implements, linked against the libraries of the
# names below it.  koz_<name>_alone links the whole library with nothing but
# those: a call into a library above it, or into none, fails to link.
#
# Unoptimized code runs several times slower under the sanitizers: a debug
# build checks the program at -O1, as their authors advise, so that the long
# tests (a million keys, the deletion audit) stay short.  Its debug
# information is the line tables (-g1), all that a sanitizer's report needs
# to name each frame's function, file and line, at two thirds of the
# compile time.
function(koz_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "TEST_ONLY" "FOLDER" "HEADERS;DEPENDS;LINK;SOURCES;EXCLUDE")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${arg_FOLDER}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  foreach(excluded ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  koz_compile_curses_alone(${sources})
  set(target koz_${name})
  add_library(${target} STATIC ${sources} ${arg_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  # A header that lets its library write shared state refuses every other
  # library (see core/program_state.h).
  target_compile_definitions(${target} PRIVATE KOZ_LIBRARY_${name})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KOZ_UNITY_BATCH})
  if(KOZ_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O1 -g1>)
  endif()
  set(owned src/${arg_FOLDER})
  foreach(header ${arg_HEADERS})
    list(APPEND owned src/${header})
  endforeach()
  set(allowed)
  foreach(below ${arg_DEPENDS})
    target_link_libraries(${target} PUBLIC koz_${below})
    get_property(below_owned GLOBAL PROPERTY KOZ_OWNED_${below})
    get_property(below_allowed GLOBAL PROPERTY KOZ_ALLOWED_${below})
    list(APPEND allowed ${below_owned} ${below_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  target_link_libraries(${target} PRIVATE ${arg_LINK})
  set_property(GLOBAL PROPERTY KOZ_OWNED_${name} ${owned})
  set_property(GLOBAL PROPERTY KOZ_ALLOWED_${name} ${allowed})
  set_property(GLOBAL APPEND PROPERTY KOZ_LIBRARIES ${name})
  koz_layer(${target} FOLDERS ${owned} ALLOWED ${allowed})
  add_executable(${target}_alone ${CMAKE_SOURCE_DIR}/cmake/links_alone.cpp)
  target_link_libraries(${target}_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
endfunction()

# The paths a library owns and those it may include.
function(koz_library_paths name owned_out allowed_out)
  get_property(owned GLOBAL PROPERTY KOZ_OWNED_${name})
  get_property(allowed GLOBAL PROPERTY KOZ_ALLOWED_${name})
  set(${owned_out} ${owned} PARENT_SCOPE)
  set(${allowed_out} ${allowed} PARENT_SCOPE)
endfunction()
