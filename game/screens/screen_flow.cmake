# The screens of a level's road beside the main menu. Included once from the
# build, wherever it is first asked for.
include_guard(GLOBAL)
set(_flow ${CMAKE_CURRENT_LIST_DIR})
ha_library(game_screen_flow
  SOURCES ${_flow}/transition_view.cpp ${_flow}/drawing_screens.cpp ${_flow}/result_buttons.cpp
          ${_flow}/camera_button.cpp ${_flow}/screen_flow_classes.cpp
  DEPS game_camera game_phases game_items toolbox_state toolbox_events toolbox_streams toolbox_service_locator
       toolbox_singletons engine_ui engine_rx engine_assets engine_core)
