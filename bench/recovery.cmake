# The window thread's share of keeping unsaved work at 100,000 and 1,000,000
# recipes, and the start to a recovered window (a plain timing run on the
# offscreen platform).
if(TARGET tarvel_app)
    add_executable(recovery_bench ${CMAKE_CURRENT_LIST_DIR}/recovery_bench.cpp)
    target_link_libraries(recovery_bench PRIVATE tarvel_app tarvel_bench_gen)
endif()
