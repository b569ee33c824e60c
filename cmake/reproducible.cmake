# reproducible.cmake: the same sources give the same program files, whatever folder they are built
# in. Dates come from SOURCE_DATE_EPOCH, which the compilers and CPack read themselves.

# No build paths in the programs: file names in assertions and debug information are written
# relative to the source and build folders. The build folder is mapped last, as it may lie inside
# the source folder and the last matching map wins.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
if(WIN32)
    # The linker would stamp each program with the time it was linked.
    add_link_options(-Wl,--no-insert-timestamp)
endif()
