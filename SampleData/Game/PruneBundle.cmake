# cmake -DFOLDER=<folder> "-DKEEP=<name;...>" -P PruneBundle.cmake: removes the files of the folder the
# build no longer writes, so a build folder of an older layout ships what a fresh one does.
cmake_policy(SET CMP0057 NEW)
file(GLOB present RELATIVE ${FOLDER} ${FOLDER}/*)
foreach(name ${present})
    if(NOT name IN_LIST KEEP)
        file(REMOVE ${FOLDER}/${name})
    endif()
endforeach()
