# The collection generator shared by the benchmarks, and the program that
# writes generated collections for bench/compare.sh.
add_library(tarvel_bench_gen STATIC ${CMAKE_CURRENT_LIST_DIR}/CollectionGenerator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CollectionGenerator.h)
target_link_libraries(tarvel_bench_gen PUBLIC tarvel_storage)
add_executable(collection_gen ${CMAKE_CURRENT_LIST_DIR}/collection_gen.cpp)
target_link_libraries(collection_gen PRIVATE tarvel_bench_gen)

# Reading, writing and sorting generated collections of 1k, 10k and 100k recipes.
find_package(benchmark QUIET)
if(benchmark_FOUND)
    add_executable(model_bench ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
    target_link_libraries(model_bench PRIVATE tarvel_bench_gen benchmark::benchmark)
else()
    message(STATUS "Google Benchmark (libbenchmark-dev) not found: model_bench is not built")
endif()
# Opening and saving one collection file as the window does (bench/pictures.sh).
add_executable(collection_open ${CMAKE_CURRENT_LIST_DIR}/collection_open.cpp)
target_link_libraries(collection_open PRIVATE tarvel_storage)
