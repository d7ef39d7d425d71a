#pragma once

// The numbers of the world that the data has to agree with: the map's size and scale, the water level,
// the heights at which the program plants trees and weeds, the places it puts the player, the flowers,
// the rain and the two skyscrapers. World x and z run along the height map's columns and rows.
namespace World
{
    const int   MAP_SIZE            = 257;        // samples per row and rows of the height map
    const float CELL_SIZE           = 64.0f;      // world units between two samples
    const float HEIGHT_STEP         = 16.0f;      // world units per height-map step
    const float MAP_EXTENT          = (MAP_SIZE - 1) * CELL_SIZE;   // 16384

    const int   WATER_LEVEL_SAMPLE  = 54;         // the water surface, 864 units
    const float WATER_LEVEL         = WATER_LEVEL_SAMPLE * HEIGHT_STEP;
    const float WEED_MAX_HEIGHT     = 770.0f;     // weeds grow only below this
    const float PLANT_MIN_HEIGHT    = 900.0f;     // trees and flowers grow only above this
    const float RAIN_SETTLE_HEIGHT  = 1000.0f;    // falling drops stop here and wait
    const float RAIN_STREAK_LENGTH  = 32.0f;      // a drop is drawn this tall above its foot

    const float WALK_MIN            = 1000.0f;    // the player walks inside this square
    const float WALK_MAX            = 15000.0f;

    // An axis-aligned world rectangle, bounds included.
    struct CRect
    {
        float x0, x1;
        float z0, z1;
    };

    const float START_X             = 1500.0f;    // where the player starts
    const float START_Z             = 1500.0f;
    const float FIXED_TREE_X        = 1500.0f;    // the one tree that is always planted
    const float FIXED_TREE_Z        = 7000.0f;
    const CRect FLOWER_SQUARE       = {  700.0f, 2200.0f,  700.0f, 2200.0f };
    const CRect RAIN_SQUARE         = {  500.0f, 2500.0f,  500.0f, 2500.0f };

    // The two skyscrapers' footprints and wall heights, and the margin around them where nothing grows.
    const CRect BUILDING_A          = { 2000.0f, 4000.0f, 3000.0f, 5000.0f };
    const CRect BUILDING_B          = { 6000.0f, 8000.0f, 3000.0f, 5000.0f };
    const float BUILDING_BOTTOM     = 500.0f;
    const float BUILDING_A_TOP      = 7000.0f;
    const float BUILDING_B_TOP      = 28000.0f;
    const float BUILDING_MARGIN     = 200.0f;

    // Towards the sun, the same direction for the light baked into the ground and the sun in the sky.
    const float SUN_DIRECTION[3]    = { 0.5145f, 0.6860f, -0.5145f };
}
