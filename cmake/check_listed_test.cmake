# Plants small source folders and configures each with qv_check_listed: a
# folder whose every source is listed configures; a forgotten source (also
# one in a subfolder without a CMakeLists.txt of its own) stops the configure
# with its name; a subfolder with its own CMakeLists.txt is left to it.
#   cmake -DQV_CMAKE=<this folder> -DWORK=<scratch folder> -P check_listed_test.cmake
cmake_minimum_required(VERSION 3.20)
# name | files planted | files listed | forgotten file named, or - when it configures
set(cases
  "all_listed|a.cpp b.cpp|a.cpp b.cpp|-"
  "one_forgotten|a.cpp b.cpp|a.cpp|b.cpp"
  "header_not_a_source|a.cpp a.hpp|a.cpp|-"
  "own_subfolder|a.cpp lib/c.cpp lib/CMakeLists.txt|a.cpp|-"
  "deep_in_own_subfolder|a.cpp lib/x/c.cpp lib/CMakeLists.txt|a.cpp|-"
  "bare_subfolder|a.cpp lib/c.cpp|a.cpp|lib/c.cpp"
  "table_entry_without_name|a.cpp|:a.cpp|no <name>:")
set(failed 0)
foreach(c ${cases})
  string(REPLACE "|" ";" f "${c}")
  list(GET f 0 name)
  list(GET f 1 planted)
  list(GET f 2 listed)
  list(GET f 3 named)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  separate_arguments(planted)
  foreach(p ${planted})
    file(WRITE ${dir}/${p} "")
  endforeach()
  string(SUBSTRING "${listed}" 0 1 lead)
  if(lead STREQUAL ":")
    # An entry of a program table with nothing before its colon.
    set(call "qv_split_entry(\"${listed}\" head tail)")
  else()
    set(call "qv_check_listed(${listed})")
  endif()
  file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.20)\nproject(probe NONE)\n"
                                   "include(${QV_CMAKE}/qv.cmake)\n${call}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build RESULT_VARIABLE rc OUTPUT_QUIET
                  ERROR_VARIABLE err)
  # Messages come wrapped and indented.
  string(REPLACE "\n  " " " err "${err}")
  string(REPLACE "\n" " " err "${err}")
  if(named STREQUAL "-")
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "${name}: the configure stopped: ${err}")
      set(failed 1)
    endif()
  elseif(rc EQUAL 0)
    message(SEND_ERROR "${name}: the configure went on with ${named} in no list")
    set(failed 1)
  else()
    string(FIND "${err}" "${named}" at)
    if(at LESS 0)
      message(SEND_ERROR "${name}: the configure stopped without naming ${named}: ${err}")
      set(failed 1)
    endif()
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "check_listed: some cases failed")
endif()
message(STATUS "check_listed: every case as expected")
