# Reading, writing and sorting generated collections of 1k, 10k and 100k recipes.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(model_bench ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
    target_link_libraries(model_bench PRIVATE tarvel_model benchmark::benchmark)
else()
    message(STATUS "Google Benchmark (libbenchmark-dev) not found: model_bench is not built")
endif()
