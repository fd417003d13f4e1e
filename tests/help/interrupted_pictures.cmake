# A picture run refused after it wrote pictures still marks the help to be made again: "changed" is newer than
# before the run, though the run failed. The last picture the tool takes, hollin.png, is a folder here, so its
# write is refused once every other picture is written.
#   cmake -DTOOL=<make_help_pictures> -DFOLDER=<scratch folder> -P interrupted_pictures.cmake
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/hollin.png)
file(WRITE ${FOLDER}/changed "changed\n")
execute_process(COMMAND touch -d "2000-01-01 00:00:00 UTC" ${FOLDER}/changed COMMAND_ERROR_IS_FATAL ANY)
# The tool's working files go in the scratch folder: the program keeps the paths it is
# given in fixed-length fields, and the suite also runs under a temporary folder longer than they hold.
file(MAKE_DIRECTORY ${FOLDER}/work)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen TMPDIR=${FOLDER}/work ${TOOL} ${FOLDER}
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(result EQUAL 0)
  message(FATAL_ERROR "the run was not refused: ${errors}")
endif()
if(NOT errors MATCHES "cannot write .*hollin.png")
  message(FATAL_ERROR "refused for another reason: ${errors}")
endif()
if(NOT EXISTS ${FOLDER}/layout.png)
  message(FATAL_ERROR "no picture was written before the refusal")
endif()
file(TIMESTAMP ${FOLDER}/changed stamp "%s" UTC)
if(stamp LESS 1000000000)
  message(FATAL_ERROR "the refused run left \"changed\" as it was: the help would stay stale")
endif()
