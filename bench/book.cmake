# The printed cookbook: a PDF of 1,000 and of 10,000 generated recipes.
if(TARGET tarvel_recipeview)
    add_executable(book_bench ${CMAKE_CURRENT_LIST_DIR}/book_bench.cpp)
    target_link_libraries(book_bench PRIVATE tarvel_recipeview tarvel_bench_gen)
endif()
