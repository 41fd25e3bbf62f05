# A program's numbers never print: they hand back what they have to say and
# the dialogue shows it, so the numbers run in tests and benchmarks without a
# console. This script fails, naming the file and the line, when a file of
# the numbers (common/ and each program folder, all but the screen side)
# includes a header of the screen side.
#
#   cmake -DQV_SOURCE_DIR=<the source folder> -P numbers_without_console.cmake
#
# The screen side: in common/ the console, its questions, the banner, the
# program runner, the shared dialogue pieces and a graph's dialogue; in a
# program folder main.cc, dialogue.* and *_dialogue.*, and the notices that
# blink on the screen while a search runs (*_notice.*).
cmake_minimum_required(VERSION 3.20)
if(NOT QV_SOURCE_DIR)
  message(FATAL_ERROR "numbers_without_console.cmake: set QV_SOURCE_DIR")
endif()

set(common_screen console questions banner program dialogue_pieces plotdialogue)
list(JOIN common_screen "|" common_screen_names)
set(screen_header "#include \"(common/(${common_screen_names})|[a-z]+/([a-z_]*_)?(dialogue|notice))\\.h\"")

set(folders common)
file(GLOB program_lists ${QV_SOURCE_DIR}/*/CMakeLists.txt)
foreach(list_file IN LISTS program_lists)
  file(READ ${list_file} text)
  if(text MATCHES "qv_add_program\\(")
    get_filename_component(folder ${list_file} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    list(APPEND folders ${folder})
  endif()
endforeach()

set(faults "")
set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB files RELATIVE ${QV_SOURCE_DIR} ${QV_SOURCE_DIR}/${folder}/*.h ${QV_SOURCE_DIR}/${folder}/*.cc)
  foreach(file IN LISTS files)
    get_filename_component(name ${file} NAME)
    get_filename_component(stem ${file} NAME_WE)
    if(folder STREQUAL "common")
      if(stem IN_LIST common_screen)
        continue()
      endif()
    elseif(name STREQUAL "main.cc" OR stem MATCHES "^(.*_)?dialogue$" OR stem MATCHES "_notice$")
      continue()
    endif()
    math(EXPR checked "${checked} + 1")
    file(STRINGS ${QV_SOURCE_DIR}/${file} lines)
    set(line_number 0)
    foreach(line IN LISTS lines)
      math(EXPR line_number "${line_number} + 1")
      if(line MATCHES "${screen_header}")
        string(APPEND faults "\n  ${file}:${line_number}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "numbers_without_console.cmake: no file of the numbers found under ${QV_SOURCE_DIR}")
endif()
if(faults)
  message(FATAL_ERROR "These files of the numbers include a header of the screen side; "
                      "hand back what they have to say instead (common/notes.h):${faults}")
endif()
message(STATUS "${checked} files of the numbers in ${folders}: none includes the screen side")
