#pragma once
#include <string>

// The skyscrapers' walls. One copy of a texture covers a whole wall: u runs up the wall from its foot to
// its top and v along it, so the texture's columns are storeys and its rows run across the facade.
const int WALL_A_TEXELS_UP    = 1024;
const int WALL_A_TEXELS_ALONG = 512;
const int WALL_B_TEXELS_UP    = 2048;
const int WALL_B_TEXELS_ALONG = 256;

bool WriteWallTextureA(const std::string &strPath);
bool WriteWallTextureB(const std::string &strPath);
