# qv_add_program(<name>
#                [SOURCES <file>...]   the program's numbers and dialogue, built
#                                      as <name>_lib (default: every *.cc of the
#                                      folder but the main file)
#                [MAIN <file>]         the main file (default: main.cc)
#                [LIBS <target>...])   what <name>_lib links besides qvcommon
#
# Declares one program of the suite: the library <name>_lib that its tests
# and benchmarks link, the program <name> in bin/ of the build folder, and
# its installation into the prefix's bin folder.
#
# A library the program needs from outside (an imported target such as
# GSL::gsl, found by the program's own find_package) that this machine lacks
# doesn't stop the configure: the program is left out with a warning naming
# the target, and its tests and benchmarks are left out with it.
#
#   find_package(GSL QUIET)
#   qv_add_program(fitron SOURCES fit.cc datafile.cc dialogue.cc LIBS GSL::gsl)
function(qv_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN" "SOURCES;LIBS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qv_add_program(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_MAIN)
    set(arg_MAIN main.cc)
  endif()
  if(NOT arg_SOURCES)
    file(GLOB arg_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
    list(REMOVE_ITEM arg_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${arg_MAIN})
  endif()

  set(missing "")
  foreach(lib IN LISTS arg_LIBS)
    if(lib MATCHES "::" AND NOT TARGET ${lib})
      list(APPEND missing ${lib})
    endif()
  endforeach()
  if(missing)
    list(JOIN missing ", " missing_text)
    message(WARNING "${name} is left out of this build, with its tests and benchmarks: "
                    "${missing_text} not found (bash .ci/deps installs what is missing)")
    set_property(GLOBAL APPEND PROPERTY QV_SKIPPED_PROGRAMS ${name})
    return()
  endif()

  add_library(${name}_lib STATIC ${arg_SOURCES})
  target_link_libraries(${name}_lib PUBLIC qvcommon ${arg_LIBS})

  add_executable(${name} ${arg_MAIN})
  target_link_libraries(${name} PRIVATE ${name}_lib)
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set_property(GLOBAL APPEND PROPERTY QV_BUILT_PROGRAMS ${name})
endfunction()

# True in <out> when <name>'s tests or benchmarks belong in this build: the
# program is among QV_ONLY (when that is set) and wasn't left out for a
# missing library.
function(qv_program_wanted out name)
  get_property(skipped GLOBAL PROPERTY QV_SKIPPED_PROGRAMS)
  if(name IN_LIST skipped OR (QV_ONLY AND NOT name IN_LIST QV_ONLY))
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()
