# The search over 1,000,000 recipes beside ripgrep, and the results window on
# 100,000 found recipes (a plain timing run on the offscreen platform).
if(TARGET tarvel_app AND TARGET tarvel_search_core)
    add_executable(search_bench ${CMAKE_CURRENT_LIST_DIR}/search_bench.cpp)
    target_link_libraries(search_bench PRIVATE tarvel_app tarvel_search_core)
endif()
