# The Windows zip: unpacked, it holds the program with its help pages beside it in one folder,
# and the program from it runs a batch under Wine.
# Usage: cmake -D ZIP=<zip> -D WORK=<folder> -D TOP=<folder in the zip> -D WINE=<wine> -P ...
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${WORK})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
list(SORT files)
set(expected
  ${TOP}/help/createbatchfiles.htm
  ${TOP}/help/index.html
  ${TOP}/help/ourotherproducts.htm
  ${TOP}/help/style.css
  ${TOP}/help/tasklanestatus.htm
  ${TOP}/tasklane.exe)
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "The zip holds\n  ${files}\nnot\n  ${expected}")
endif()

# Wine's drive Z: is the build machine's root folder.
string(REPLACE "/" "\\" made "Z:${WORK}/made by the zip")
string(REPLACE "/" "\\" script "Z:${WORK}/make.tln")
file(WRITE ${WORK}/make.tln "Tasklane 3.0\r\nMakeDir ${made}\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n")
execute_process(COMMAND ${WINE} ${WORK}/${TOP}/tasklane.exe -execute ${script}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT IS_DIRECTORY "${WORK}/made by the zip")
  message(FATAL_ERROR "tasklane.exe from the zip ended with ${result}, output:\n${output}")
endif()
# A run in execute mode saves nothing, so the folder holds what the zip brought.
file(GLOB_RECURSE after LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/${TOP}/*)
list(SORT after)
if(NOT after STREQUAL expected)
  message(FATAL_ERROR "After the run the folder holds\n  ${after}\nnot\n  ${expected}")
endif()
