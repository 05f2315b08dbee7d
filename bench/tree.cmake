# The tree pane on large collections: opening, a second window following
# edits, sorting, moving and deleting (a plain timing run on the offscreen
# platform).
if(TARGET tarvel_tree)
    add_executable(tree_bench ${CMAKE_CURRENT_LIST_DIR}/tree_bench.cpp)
    target_link_libraries(tree_bench PRIVATE tarvel_tree)
endif()
# The randomized edits of the tree tests, run much longer.
if(TARGET tst_left_view)
    add_custom_target(tree_random_edits
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen TARVEL_RANDOM_STEPS=50000
                $<TARGET_FILE:tst_left_view> randomEdits
        DEPENDS tst_left_view USES_TERMINAL)
endif()
