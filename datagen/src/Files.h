#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Creates the folder of strPath (and its parents) if it does not exist yet.
bool MakeParentFolder(const std::string &strPath);

// Writes the bytes as the whole file, creating its folder. False when anything failed.
bool WriteFileBytes(const std::string &strPath, const uint8_t *pBytes, size_t nCount);
