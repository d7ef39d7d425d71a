/*
 * Prefixes the drive and turns forward slashes into backslashes throughout.
 */
#include "WinePath.h"

std::string WinePath(const std::string &strLinuxPath)
{
    std::string strPath = "Z:" + strLinuxPath;
    for (char &c : strPath) if (c == '/') c = '\\';
    return strPath;
}
