# The grid's interaction side: selection, navigation, sorting, clipboard text,
# number editors' filters and print layout (portable), with their tests,
# fuzzers and benchmarks.
set(GRID_UI_DIR ${CMAKE_CURRENT_LIST_DIR})

companions_core(zandor_grid_interaction_core
  ${GRID_UI_DIR}/core/grid_controller.cpp
  ${GRID_UI_DIR}/core/grid_controller_mouse.cpp
  ${GRID_UI_DIR}/core/grid_controller_keys.cpp
  ${GRID_UI_DIR}/core/grid_controller_edit.cpp
  ${GRID_UI_DIR}/core/grid_controller_clipboard.cpp
  ${GRID_UI_DIR}/core/grid_controller_drop.cpp
  ${GRID_UI_DIR}/core/grid_controller_sort.cpp
  ${GRID_UI_DIR}/core/grid_controller_title_tip.cpp
  ${GRID_UI_DIR}/core/grid_sort.cpp
  ${GRID_UI_DIR}/core/grid_clipboard_text.cpp
  ${GRID_UI_DIR}/core/grid_navigation.cpp
  ${GRID_UI_DIR}/core/number_edit_filter.cpp
  ${GRID_UI_DIR}/core/grid_print_layout.cpp)
target_link_libraries(zandor_grid_interaction_core PUBLIC zandor_grid_core)

companions_native_test(zandor_grid_interaction_tests
  SOURCES
    ${GRID_UI_DIR}/tests/grid_selection_test.cpp
    ${GRID_UI_DIR}/tests/grid_sort_test.cpp
    ${GRID_UI_DIR}/tests/grid_clipboard_text_test.cpp
    ${GRID_UI_DIR}/tests/grid_navigation_test.cpp
    ${GRID_UI_DIR}/tests/number_edit_filter_test.cpp
    ${GRID_UI_DIR}/tests/grid_print_layout_test.cpp
    ${GRID_UI_DIR}/tests/grid_controller_test.cpp
    ${GRID_UI_DIR}/tests/grid_test_platform.cpp
  LIBS zandor_grid_interaction_core)

# The core's main paths with each allocation failing in turn (operator new is
# replaced in this program only).
companions_native_test(zandor_grid_allocation_sweep_tests
  SOURCES ${GRID_UI_DIR}/tests/grid_allocation_sweep_test.cpp ${GRID_UI_DIR}/tests/grid_test_platform.cpp
  LIBS zandor_grid_interaction_core support_allocation_faults)

companions_fuzzer(zandor_grid_clipboard_fuzz SOURCE ${GRID_UI_DIR}/fuzz/clipboard_text_fuzz.cpp
  LIBS zandor_grid_interaction_core CORPUS ${GRID_UI_DIR}/fuzz/clipboard_text)

companions_benchmark(zandor_grid_interaction_bench
  SOURCES ${GRID_UI_DIR}/bench/grid_interaction_bench.cpp ${GRID_UI_DIR}/tests/grid_test_platform.cpp
  LIBS zandor_grid_interaction_core)

if(WIN32)
  add_library(zandor_grid_interaction_win STATIC
    ${GRID_UI_DIR}/win/grid_drag_drop.cpp
    ${GRID_UI_DIR}/win/title_tip.cpp
    ${GRID_UI_DIR}/win/in_place_edit.cpp
    ${GRID_UI_DIR}/win/grid_print.cpp)
  target_link_libraries(zandor_grid_interaction_win PUBLIC zandor_grid_interaction_core support_win
    comctl32 ole32 uuid shell32 gdi32 user32)
endif()
