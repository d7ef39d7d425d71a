/*
 * Writes a byte buffer to disk as one file, first creating the folders its path needs.
 */
#include "Files.h"

#include <cstdio>
#include <filesystem>

bool MakeParentFolder(const std::string &strPath)
{
    std::error_code Error;
    std::filesystem::path Parent = std::filesystem::path(strPath).parent_path();
    if (!Parent.empty())
        std::filesystem::create_directories(Parent, Error);
    return !Error;
}

bool WriteFileBytes(const std::string &strPath, const uint8_t *pBytes, size_t nCount)
{
    if (!MakeParentFolder(strPath))
        return false;
    FILE *pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return false;
    bool bWritten = std::fwrite(pBytes, 1, nCount, pFile) == nCount;
    // Buffered bytes may reach the disk only in fclose, so its result counts too; it runs even
    // after a short write.
    return std::fclose(pFile) == 0 && bWritten;
}
