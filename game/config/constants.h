/*
 * Gives the game one shared set of compile-time values, grouped in structs that serve only as name
 * scopes. The layer masks are computed from the layer indices; the other values are written out,
 * so a change to one must be matched wherever the same number or string is authored.
 */
#pragma once
// Names the engine's tags and layers and the game's owner ids. Plain
// constants: the literal values are what scenes and other code agree on.

#include <cstdint>

namespace game {

// Neither side uses 0, the value a Territory holds before it is created, so an id not yet set
// matches no side.
struct OwnerIds {
    static constexpr std::uint8_t PlayerId = 2;
    static constexpr std::uint8_t EnemyId = 1;
};

// These are bit positions, not masks. Passing Ground (7, binary 111) where a mask is expected
// would select layers 0, 1 and 2 instead.
struct Layers {
    static constexpr int Default = 0;
    static constexpr int TransparentFX = 1;
    static constexpr int Ignore_Raycast = 2;
    static constexpr int Water = 4;
    static constexpr int UI = 5;
    static constexpr int Attractable = 6;
    static constexpr int Ground = 7;
    static constexpr int Shadow = 8;
    static constexpr int HitFlash = 9;
    static constexpr int SoldierFinder = 10;

    // Each mask has the one bit of its layer set, so layer 0 gives 1, not 0. Masks combine with |:
    // GroundMask is 128 and SoldierFinderMask 1024, together 1152. An index below 31 keeps the
    // mask a positive int.
    static constexpr int DefaultMask = 1 << Default;
    static constexpr int TransparentFXMask = 1 << TransparentFX;
    static constexpr int Ignore_RaycastMask = 1 << Ignore_Raycast;
    static constexpr int WaterMask = 1 << Water;
    static constexpr int UIMask = 1 << UI;
    static constexpr int AttractableMask = 1 << Attractable;
    static constexpr int GroundMask = 1 << Ground;
    static constexpr int ShadowMask = 1 << Shadow;
    static constexpr int HitFlashMask = 1 << HitFlash;
    static constexpr int SoldierFinderMask = 1 << SoldierFinder;
};

// These are character pointers, so compare them by text; == between two of them compares
// addresses.
struct Tags {
    static constexpr const char* Untagged = "Untagged";
    static constexpr const char* Respawn = "Respawn";
    static constexpr const char* Finish = "Finish";
    static constexpr const char* EditorOnly = "EditorOnly";
    static constexpr const char* MainCamera = "MainCamera";
    static constexpr const char* Player = "Player";
    static constexpr const char* GameController = "GameController";
    static constexpr const char* Truck = "Truck";
    static constexpr const char* SoldierFinder = "SoldierFinder";
    static constexpr const char* Territory = "Territory";
    static constexpr const char* Soldier = "Soldier";
};

// Build indices; the level sequence works on 1..maxCircularIndexCount instead.
struct Scenes {
    // Not a level, which is why the level sequence starts at 1.
    static constexpr int EmptyScene = 0;
    static constexpr int Level01 = 1;
    static constexpr int Level02 = 2;
};

struct SortingLayers {
    static constexpr int Default = 0;
};

// Where the text has a space the identifier has an underscore: Mouse_X stands for "Mouse X". Look
// axes up by the constant's value, not by its spelling.
struct Axes {
    static constexpr const char* Horizontal = "Horizontal";
    static constexpr const char* Vertical = "Vertical";
    static constexpr const char* Fire1 = "Fire1";
    static constexpr const char* Fire2 = "Fire2";
    static constexpr const char* Fire3 = "Fire3";
    static constexpr const char* Jump = "Jump";
    static constexpr const char* Mouse_X = "Mouse X";
    static constexpr const char* Mouse_Y = "Mouse Y";
    static constexpr const char* Mouse_ScrollWheel = "Mouse ScrollWheel";
    static constexpr const char* Submit = "Submit";
    static constexpr const char* Cancel = "Cancel";
    static constexpr const char* Enable_Debug_Button_1 = "Enable Debug Button 1";
    static constexpr const char* Enable_Debug_Button_2 = "Enable Debug Button 2";
    static constexpr const char* Debug_Reset = "Debug Reset";
    static constexpr const char* Debug_Next = "Debug Next";
    static constexpr const char* Debug_Previous = "Debug Previous";
    static constexpr const char* Debug_Validate = "Debug Validate";
    static constexpr const char* Debug_Persistent = "Debug Persistent";
    static constexpr const char* Debug_Multiplier = "Debug Multiplier";
    static constexpr const char* Debug_Horizontal = "Debug Horizontal";
    static constexpr const char* Debug_Vertical = "Debug Vertical";
};

}  // namespace game
