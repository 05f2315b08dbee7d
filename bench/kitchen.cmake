# Reading ingredient lines, and a recipe scaled and converted as the recipe
# pane shows it (its text and its formatted document).
find_package(benchmark QUIET)
if(benchmark_FOUND AND TARGET tarvel_recipeview)
    add_executable(kitchen_bench ${CMAKE_CURRENT_LIST_DIR}/kitchen_bench.cpp)
    target_link_libraries(kitchen_bench PRIVATE tarvel_recipeview tarvel_kitchen benchmark::benchmark)
endif()
