# The tree pane on large collections: building, rebuilding a second pane,
# sorting, moving and deleting (a plain timing run on the offscreen platform).
if(TARGET tarvel_tree)
    add_executable(tree_bench ${CMAKE_CURRENT_LIST_DIR}/tree_bench.cpp)
    target_link_libraries(tree_bench PRIVATE tarvel_tree)
endif()
