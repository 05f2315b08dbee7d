# Near-duplicates over 1,000,000 recipes with copies planted among them: the
# time and the peak memory of tarvel --duplicates on the file (a plain timing
# run; it writes the collection into the temporary folder once).
if(TARGET tarvel_cli)
    add_executable(duplicates_bench ${CMAKE_CURRENT_LIST_DIR}/duplicates_bench.cpp)
    target_link_libraries(duplicates_bench PRIVATE tarvel_cli)
endif()
