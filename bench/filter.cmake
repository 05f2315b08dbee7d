# The tree's filter on 1,000,000 recipes: the picture of the collection, its
# index, each keystroke of a word typed, and the view of the matches (a plain
# timing run on the offscreen platform).
if(TARGET tarvel_tree)
    add_executable(filter_bench ${CMAKE_CURRENT_LIST_DIR}/filter_bench.cpp)
    target_link_libraries(filter_bench PRIVATE tarvel_tree tarvel_bench_gen)
endif()
