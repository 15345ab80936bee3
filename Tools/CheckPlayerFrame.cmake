# Runs the player twice on a bundle with graphics, saving the same presented frame each time, and fails
# unless both runs end normally and the two PNG files are byte for byte the same.
#   cmake -DPLAYER=<plimo-player> -DBUNDLE=<folder> -DOUTPUT=<folder> [-DFRAME=<n>] -P CheckPlayerFrame.cmake
# The players draw without a window.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
if(NOT DEFINED FRAME)
    set(FRAME 3)
endif()
math(EXPR frames "${FRAME} + 2")
file(MAKE_DIRECTORY ${OUTPUT})
foreach(run 1 2)
    set(png ${OUTPUT}/frame-${run}.png)
    file(REMOVE ${png})
    execute_process(COMMAND ${PLAYER} -bundle ${BUNDLE} -frames ${frames} -capture-frame ${FRAME}
                            -capture-file ${png}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "run ${run} of ${PLAYER} ended with ${status}")
    endif()
    if(NOT EXISTS ${png})
        message(FATAL_ERROR "run ${run} wrote no ${png}")
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT}/frame-1.png ${OUTPUT}/frame-2.png
                RESULT_VARIABLE different)
if(NOT different EQUAL 0)
    message(FATAL_ERROR "frame ${FRAME} differs between two runs: ${OUTPUT}/frame-1.png ${OUTPUT}/frame-2.png")
endif()
message(STATUS "frame ${FRAME} of two runs: ${OUTPUT}/frame-1.png, identical")
