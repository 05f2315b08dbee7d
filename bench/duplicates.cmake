# Near-duplicates over 1,000,000 recipes with copies planted among them: the
# time and the peak memory of the program's tarvel --duplicates on the file
# (a plain timing run; it writes the collection into the temporary folder
# once).
if(TARGET tarvel)
    add_executable(duplicates_bench ${CMAKE_CURRENT_LIST_DIR}/duplicates_bench.cpp)
    target_link_libraries(duplicates_bench PRIVATE tarvel_storage)
    target_compile_definitions(duplicates_bench PRIVATE TARVEL_EXE="$<TARGET_FILE:tarvel>")
    add_dependencies(duplicates_bench tarvel)
endif()
