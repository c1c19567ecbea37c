#include "game/app/game_runner.h"

int main(int argc, char** argv) { return game::RunGameMain(argc, argv); }
