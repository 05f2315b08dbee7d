# One shopping list merged from 1,000 recipes (and 10,000), as the pane and
# --shopping-list make it.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(shopping_bench ${CMAKE_CURRENT_LIST_DIR}/shopping_bench.cpp)
    target_link_libraries(shopping_bench PRIVATE tarvel_kitchen benchmark::benchmark)
endif()
