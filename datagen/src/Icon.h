#pragma once
#include <string>

// The program's icon: a green hill under a blue sky with the sun, 32 x 32 and 16 x 16, 32-bit BGRA with
// an AND mask, in the Windows .ico format.
const int ICON_SIZES[2] = { 32, 16 };

bool WriteIcon(const std::string &strPath);
