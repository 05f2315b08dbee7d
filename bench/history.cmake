# Undo and redo on large collections, and the memory of a long history (a
# plain timing run on the offscreen platform).
if(TARGET tarvel_tree)
    add_executable(history_bench ${CMAKE_CURRENT_LIST_DIR}/history_bench.cpp)
    target_link_libraries(history_bench PRIVATE tarvel_tree)
endif()
