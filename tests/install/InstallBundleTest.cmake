# Installs the built bundle the way a musician does and loads the installed copy in the
# render host: with the home folder as the prefix (the default) it must land in ~/.vst3, with
# a system prefix in <prefix>/lib/vst3, and both copies must load and process audio.
#   cmake -DBUILD_DIR=<build tree> -DRENDER=<ostrel-render> -DSCRATCH=<empty folder> -P InstallBundleTest.cmake
foreach(var BUILD_DIR RENDER SCRATCH)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
set(home "${SCRATCH}/home")
set(system "${SCRATCH}/usr")
file(MAKE_DIRECTORY "${home}")
# The render host's plug-in keeps its settings under HOME: keep them in the scratch folder.
set(ENV{HOME} "${home}")

function(install_and_load prefix expected)
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cmake --install --prefix ${prefix} failed: ${status}")
    endif()

    set(binary "${expected}/Contents/x86_64-linux/Ostrel Spindown.so")
    if(NOT EXISTS "${binary}")
        message(FATAL_ERROR "expected the plug-in at ${binary}")
    endif()

    set(output "${SCRATCH}/render.wav")
    file(REMOVE "${output}")
    execute_process(COMMAND "${RENDER}" --plugin "${expected}" -o "${output}"
                            --seconds 1 --on 0.25 --off 0.75 --quiet
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT EXISTS "${output}")
        message(FATAL_ERROR "the installed bundle at ${expected} did not render (exit ${status})")
    endif()
endfunction()

install_and_load("${home}" "${home}/.vst3/Ostrel Spindown.vst3")
install_and_load("${system}" "${system}/lib/vst3/Ostrel Spindown.vst3")

