# JUCE as Debian ships it (juce-modules-source 7.0.5), with the few mends this plug-in needs
# carried as patches in patches/juce/. The installed modules are never touched: at configure
# time they are copied into the build tree, the patches are applied to the copy, and the
# module targets (juce::juce_core, ...) are made from the copy, exactly as JUCE's own package
# configuration makes them from the installed folder.
#
# One numbered patch file per mend, each saying what it mends, why, and which JUCE files it
# touches, so a mend can be dropped alone once the JUCE in use has it. The copy is made again
# whenever a patch file changes. The patches are written against JUCE 7.0.5; with another JUCE
# the configure step stops, so a newer JUCE that has mended a fault is not patched by accident
# (drop that patch then).

set(OSTREL_JUCE_VERSION 7.0.5)

find_path(OSTREL_JUCE_CMAKE_DIR JUCEUtils.cmake
    PATH_SUFFIXES lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/JUCE-${OSTREL_JUCE_VERSION}
                  lib/cmake/JUCE-${OSTREL_JUCE_VERSION}
    DOC "JUCE ${OSTREL_JUCE_VERSION}'s CMake support folder (Debian: juce-modules-source)")
find_path(OSTREL_JUCE_INSTALLED_MODULES juce_core/juce_core.h
    PATH_SUFFIXES share/juce/modules
    DOC "The installed JUCE modules folder")
find_program(OSTREL_PATCH patch REQUIRED)

if(NOT OSTREL_JUCE_CMAKE_DIR OR NOT OSTREL_JUCE_INSTALLED_MODULES)
    message(FATAL_ERROR "JUCE ${OSTREL_JUCE_VERSION} not found (Debian package juce-modules-source)")
endif()

file(STRINGS "${OSTREL_JUCE_INSTALLED_MODULES}/juce_core/juce_core.h" _ostrel_juce_version_line
     REGEX "^[ \t]*version:[ \t]+")
string(REGEX REPLACE "^[ \t]*version:[ \t]+([0-9.]+).*" "\\1" _ostrel_found_version "${_ostrel_juce_version_line}")
if(NOT _ostrel_found_version STREQUAL OSTREL_JUCE_VERSION)
    message(FATAL_ERROR "The patches in patches/juce/ are for JUCE ${OSTREL_JUCE_VERSION}; "
                        "found ${_ostrel_found_version} in ${OSTREL_JUCE_INSTALLED_MODULES}.")
endif()

# The patches, applied in this order. OSTREL_PATCH_JUCE=OFF builds against the unpatched copy,
# to show what a patch mends (a test that needs one fails there).
option(OSTREL_PATCH_JUCE "Apply patches/juce/ to the build tree's copy of JUCE" ON)
set(_ostrel_juce_patches)
if(OSTREL_PATCH_JUCE)
    set(_ostrel_juce_patch_names
        01-vst3-input-mapping-by-reference.patch
        02-parameter-listener-lock-only-with-listeners.patch
        03-vst3-own-bypass-not-listened.patch
        04-vst3-optional-callback-lock.patch
        05-vst3-shared-host-run-loop.patch
        06-linux-message-thread-waits-in-poll.patch
        07-linux-vblank-timer-sleeps-when-idle.patch
        08-xml-hex-reference-at-end-of-text.patch
        09-linux-xlib-queued-events.patch
        10-linux-embedded-key-forwarding.patch
        11-vst3-private-data-size-checked.patch
        12-xml-processing-instruction-in-content.patch
        13-xml-nesting-depth-bounded.patch
        14-vst3-state-stream-bounded.patch
        15-value-tree-binary-reading-bounded.patch
        16-linux-plugin-x-errors-stay-with-plugin.patch
        17-vst3-ardour-reads-parameters-after-its-restore.patch)
    foreach(_name IN LISTS _ostrel_juce_patch_names)
        list(APPEND _ostrel_juce_patches "${CMAKE_CURRENT_LIST_DIR}/../patches/juce/${_name}")
    endforeach()
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_ostrel_juce_patches})

set(_ostrel_stamp_text "${OSTREL_JUCE_INSTALLED_MODULES} ${_ostrel_found_version}\n")
foreach(_patch IN LISTS _ostrel_juce_patches)
    file(SHA256 "${_patch}" _hash)
    get_filename_component(_name "${_patch}" NAME)
    string(APPEND _ostrel_stamp_text "${_name} ${_hash}\n")
endforeach()

set(JUCE_MODULES_DIR "${CMAKE_BINARY_DIR}/juce-patched/modules" CACHE INTERNAL "The path to JUCE modules")
set(_ostrel_stamp "${CMAKE_BINARY_DIR}/juce-patched/stamp")

set(_ostrel_old_stamp_text "")
if(EXISTS "${_ostrel_stamp}")
    file(READ "${_ostrel_stamp}" _ostrel_old_stamp_text)
endif()

if(NOT _ostrel_old_stamp_text STREQUAL _ostrel_stamp_text OR NOT EXISTS "${JUCE_MODULES_DIR}/juce_core/juce_core.h")
    message(STATUS "Copying JUCE ${OSTREL_JUCE_VERSION} into the build tree and applying patches/juce/")
    file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
    file(COPY "${OSTREL_JUCE_INSTALLED_MODULES}/" DESTINATION "${JUCE_MODULES_DIR}")
    foreach(_patch IN LISTS _ostrel_juce_patches)
        execute_process(
            COMMAND "${OSTREL_PATCH}" -p1 --batch --forward --silent -i "${_patch}"
            WORKING_DIRECTORY "${JUCE_MODULES_DIR}"
            RESULT_VARIABLE _result
            OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
        if(NOT _result EQUAL 0)
            file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
            message(FATAL_ERROR "Applying ${_patch} to JUCE failed:\n${_output}")
        endif()
    endforeach()
    file(WRITE "${_ostrel_stamp}" "${_ostrel_stamp_text}")
endif()

# What JUCE's package configuration does, with the copy in place of the installed folder.
if(NOT TARGET juce::juceaide)
    find_program(OSTREL_JUCEAIDE juceaide
        PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/juce /usr/lib/juce REQUIRED)
    add_executable(juce::juceaide IMPORTED)
    set_target_properties(juce::juceaide PROPERTIES IMPORTED_LOCATION "${OSTREL_JUCEAIDE}")
endif()

include("${OSTREL_JUCE_CMAKE_DIR}/JUCEModuleSupport.cmake")
include("${OSTREL_JUCE_CMAKE_DIR}/JUCEUtils.cmake")

foreach(_module IN ITEMS juce_analytics juce_audio_basics juce_audio_devices juce_audio_formats
                        juce_audio_plugin_client juce_audio_processors juce_audio_utils juce_box2d
                        juce_core juce_cryptography juce_data_structures juce_dsp juce_events
                        juce_graphics juce_gui_basics juce_gui_extra juce_opengl juce_osc
                        juce_product_unlocking juce_video)
    juce_add_module("${JUCE_MODULES_DIR}/${_module}" ALIAS_NAMESPACE juce)
endforeach()
