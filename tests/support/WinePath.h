#pragma once
#include <string>

// A Linux path as a program under Wine opens it: Wine shows the Linux root as drive Z:.
std::string WinePath(const std::string &strLinuxPath);
