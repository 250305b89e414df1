# The status lines of tasklane.exe on a console under Wine: `script` gives the run a terminal,
# Wine makes that its console, and the program writes characters there (WriteConsoleW), not
# bytes. The line must read as it does on a pipe: the UTF-8 name whole, the backslashes single.
# cmake -D WINE=<wine> -D PROGRAM=<tasklane.exe> -D WORK=<folder> -P windowsconsole.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
string(REPLACE "/" "\\" windows_work "Z:${WORK}")
set(folder "${windows_work}\\café €")
file(WRITE "${WORK}/job.tln"
     "Tasklane 3.0\r\nMakeDir ${folder}\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n")
execute_process(
  COMMAND script -qefc "'${WINE}' '${PROGRAM}' --exit-status -execute '${windows_work}\\job.tln'"
          /dev/null
  OUTPUT_VARIABLE console
  RESULT_VARIABLE result
  TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the run ended with ${result}:\n${console}")
endif()
string(FIND "${console}" "Creating Directory ${folder}..." at)
if(at EQUAL -1)
  message(FATAL_ERROR "no line \"Creating Directory ${folder}...\" on the console:\n${console}")
endif()
if(NOT IS_DIRECTORY "${WORK}/café €")
  message(FATAL_ERROR "the folder was not made")
endif()
