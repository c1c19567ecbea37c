# The screens of a level's road beside the main menu. Included once from the
# build, wherever it is first asked for.
include_guard(GLOBAL)
ha_test(game_screen_flow_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/screen_flow_test.cpp
  DEPS game_screen_flow game_test_support game_classes test_support)
